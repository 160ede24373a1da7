#pragma once

#include "about/profile/DesktopProfileFilm.h"
#include "dashboard/pages/DesktopDashboardLoader.h"
#include "home/landing/DesktopLandingView.h"
#include "library/Entry.h"
#include "library/Shelf.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopFeature.h"
#include "shell/DesktopOpeningView.h"
#include "shell/DesktopPlaybackBar.h"
#include "shell/DesktopRoute.h"
#include "shell/DesktopSection.h"
#include "shell/DesktopSidebar.h"
#include "shell/DesktopTopBar.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

namespace nvl {

class Appearance;
class Clock;
class DesktopAudio;
class MainViewEvents;
class PendingPage;
class ReaderModel;
class UserDefaults;

// The root of the window's content: decides whether the landing page, a collection
// page, a feature page or the reading workspace shows, keeps the back history, lays the
// sidebar and the top bar around the content, and applies the appearance and the
// interface language's locale to everything inside.
//
// Pages never change the route themselves: they are handed openEntry, openShelf and
// openFeature, and the menu commands reach the view through the notification hub.
class MainReaderView final : public QWidget
{
    Q_OBJECT

public:
    // Builds a page over the model, drawn in the window's appearance, as a child of `parent`.
    using PageFactory = std::function<QWidget *(ReaderModel &model, Appearance &appearance, QWidget *parent)>;

    // The pages the composition supplies; a page without a factory shows its pending
    // panel.
    struct Pages
    {
        PageFactory reading;
        // Where the dashboard page gets its snapshot; the page loads anew each time its
        // route is pushed.
        DesktopDashboardLoader dashboard {};
        // The clock of the automatic update checks; the system's when null.
        Clock *clock = nullptr;
        // The opening video's bundle folder, clock and player; the program's own by default.
        OpeningSurroundings opening {};
        // The about page's film: its transport (the website's when null), player and clock.
        DesktopProfileFilm::Services film {};
    };

    // Below this content width the sidebar goes and the top bar is compact.
    static constexpr int breakpoint = 820;
    static constexpr int sidebarWidth = 212;
    static constexpr QSize minimumContentSize {700, 560};
    // How long after switching to the explore section its search field is focused.
    static constexpr int searchFocusDelayMs = 100;

    // `audio` is the audio service the playback bar, the music page, the landing page's
    // narration and the alerts follow; `defaults` keep the collection pages' display
    // style. Both must outlive the view. `skipOpening` leaves the opening video out
    // ("--skip-opening").
    MainReaderView(ReaderModel &model, Appearance &appearance, DesktopAudio &audio, UserDefaults &defaults, Pages pages,
        bool skipOpening, QWidget *parent = nullptr);
    ~MainReaderView() override;

    DesktopSection section() const { return m_section; }
    const std::optional<DesktopRoute> &route() const { return m_route; }
    const QList<std::optional<DesktopRoute>> &history() const { return m_history; }
    bool opening() const { return m_opening; }
    // The opening video's overlay while `opening`.
    QWidget *openingView() const { return m_openingView; }
    bool sidebarVisible() const { return m_sidebarVisible; }
    void setSidebarVisible(bool visible);
    // Quiet reading: on the reading route while scrolling has hidden the reading controls.
    bool quiet() const;

    // Navigation, as the Part's pages and commands use it.
    void push(const DesktopRoute &route);
    void goBack();
    void openEntry(const Entry &entry);
    void openShelf(Shelf shelf);
    void openFeature(DesktopFeature feature);
    void search();
    // The landing page on `section`, with the history forgotten.
    void selectSection(DesktopSection section);

    // The layers and bars, for the views that come later and for tests: the landing
    // layer is always there; the reflections layer while the reflections page is the
    // route or in the history; the route's page while a route other than the
    // reflections one is set.
    QWidget *landingLayer() const { return m_landing; }
    QWidget *reflectionsLayer() const { return m_reflections; }
    QWidget *routePage() const { return m_page; }
    DesktopSidebar *sidebar() const { return m_sidebar; }
    DesktopTopBar *topBar() const { return m_topBar; }
    DesktopPlaybackBar *playbackBar() const { return m_playbackBar; }
    bool topBarCompact() const { return m_topBarCompact; }

    // The alert, the sheets and the update checks (MainViewEvents): the alert the window
    // raises now, or none, and its title.
    std::optional<DesktopAlert> activeAlert() const;
    QString alertTitle() const;
    MainViewEvents &events() const { return *m_events; }

Q_SIGNALS:
    void routeChanged();
    void sectionChanged();
    void openingChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void observeNotifications();
    void observeModel();
    void observe(const QString &name, const QVariantMap &payload);
    void finishOpening();

    // Every change of route and history goes through setPlace, which rebuilds the
    // layers and reports the reading route's visibility to the model.
    void setPlace(std::optional<DesktopRoute> route, QList<std::optional<DesktopRoute>> history);
    void showLayers();
    void showReflectionsLayer(bool needed);
    QWidget *buildPage(const DesktopRoute &route);
    PendingPage *pendingPage(const DesktopRoute &route);
    void layOutBars();
    void applyAppearance();
    void applyLocale();

    // openShelf's choice of the entry to show once the shelf's listing is published.
    void openShelfTarget();
    void cancelShelfTarget();

    ReaderModel &m_model;
    Appearance &m_appearance;
    DesktopAudio &m_audio;
    UserDefaults &m_defaults;
    Pages m_pages;

    DesktopSection m_section = DesktopSection::discover;
    std::optional<DesktopRoute> m_route;
    QList<std::optional<DesktopRoute>> m_history;
    bool m_sidebarVisible = true;
    bool m_opening = true;

    QWidget *m_row = nullptr;
    DesktopSidebar *m_sidebar = nullptr;
    QWidget *m_sidebarDivider = nullptr;
    DesktopTopBar *m_topBar = nullptr;
    QWidget *m_topBarDivider = nullptr;
    QWidget *m_stack = nullptr;
    DesktopPlaybackBar *m_playbackBar = nullptr;
    DesktopLandingView *m_landing = nullptr;
    QPointer<QWidget> m_reflections;
    QPointer<QWidget> m_page;
    bool m_topBarCompact = false;
    QMetaObject::Connection m_shelfTarget;
    MainViewEvents *m_events = nullptr;
    QPointer<QWidget> m_openingView;
};

} // namespace nvl
