#pragma once

#include "library/Language.h"
#include "platform/Clock.h"
#include "platform/ui/Appearance.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace nvl {

class BrandMark;
class DesktopOpeningSurface;
class OpeningPlayer;

// What the opening takes from its surroundings; the defaults are the program's own.
struct OpeningSurroundings
{
    using PlayerFactory = std::function<std::unique_ptr<OpeningPlayer>(const QUrl &clip)>;

    // The bundle folder that holds "Startup"; the program's bundle folder when empty.
    QString resourceDirectory;
    Clock *clock = &Clock::system();
    // The clip's player; Qt Multimedia's when empty.
    PlayerFactory makePlayer;
};

// The opening that covers the window at start: a muted clip from the bundle's "Startup"
// folder played over its first-frame poster on a plain background, with a Skip button
// in the top trailing corner. The clip starts once the opening has been painted on
// screen (the poster shows meanwhile), not when the view is shown: on a busy machine
// the window's first paint can come late. It calls `finish` exactly once, when the
// first of these happens: the cap (1.6 s after the start; 0.3 s under reduce motion,
// which shows the last-frame poster and plays nothing), a missing clip (at the start),
// the end or failure of
// its own player's clip, the application turning from active to inactive, Skip, or
// Escape anywhere in its window while it is up. A view destroyed before that pauses its
// player and never calls `finish`.
//
// `finish` must not destroy the view while it runs (it runs inside the view's own
// events): use deleteLater().
class DesktopOpeningView final : public QWidget
{
    Q_OBJECT

public:
    using PlayerFactory = OpeningSurroundings::PlayerFactory;
    using Surroundings = OpeningSurroundings;

    static constexpr std::chrono::milliseconds cap {1600};
    static constexpr std::chrono::milliseconds reducedCap {300};
    // The picture block: 16 : 9, at most this wide.
    static constexpr double pictureMaxWidth = 1000;
    static constexpr double pictureMaxHeight = 562.5;
    static constexpr int skipPadding = 28;

    DesktopOpeningView(Language language, std::function<void()> finish, Appearance &appearance,
        Surroundings surroundings = {}, QWidget *parent = nullptr);
    ~DesktopOpeningView() override;

    // The single way out: the first call pauses and drops the player and calls `finish`;
    // later calls do nothing.
    void complete();

    bool consumed() const { return m_consumed; }
    // The opening has been painted on screen and has started: the clip plays (or the
    // reduced poster's time runs) and the cap counts.
    bool hasStarted() const { return m_begun; }
    // The clip's player while it plays.
    OpeningPlayer *player() const { return m_player.get(); }
    DesktopOpeningSurface *surface() const { return m_surface; }
    QPushButton *skipButton() const { return m_skip; }
    // Reduce motion as read when the view was made.
    bool reduced() const { return m_reduced; }

    // The resource names in the "Startup" folder for a scheme: the clip, and the poster
    // (the last frame's under reduce motion, else the first frame's).
    static QString stem(ColorScheme scheme);
    static QString clipName(ColorScheme scheme);
    static QString posterName(ColorScheme scheme, bool reduced);
    static QColor background(ColorScheme scheme);

    // The poster of the current scheme, null when its file is missing or unreadable.
    const QImage &poster() const { return m_poster; }
    // The picture block's rectangle in the view.
    QRectF pictureRect() const;

Q_SIGNALS:
    // The start after the first paint on screen, before the clip plays.
    void started();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    bool onScreen() const;
    void followScheme();
    void layOut();
    QString startupPath(const QString &name) const;
    void applicationStateChanged(Qt::ApplicationState state);

    Language m_language;
    std::function<void()> m_finish;
    Appearance &m_appearance;
    Surroundings m_surroundings;
    bool m_reduced;
    ColorScheme m_scheme;

    bool m_shown = false;
    // The start is queued (after the first paint on screen) or has run.
    bool m_startQueued = false;
    bool m_begun = false;
    bool m_consumed = false;
    Qt::ApplicationState m_applicationState;
    std::unique_ptr<OpeningPlayer> m_player;
    std::unique_ptr<Clock::Timer> m_timer;
    QImage m_poster;

    QWidget *m_fallback = nullptr;
    BrandMark *m_mark = nullptr;
    QLabel *m_name = nullptr;
    DesktopOpeningSurface *m_surface = nullptr;
    QPushButton *m_skip = nullptr;
};

} // namespace nvl
