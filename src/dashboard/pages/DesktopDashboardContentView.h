#pragma once

#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/pages/DashboardReportLayouts.h"
#include "dashboard/pages/DashboardRoutes.h"
#include "dashboard/pages/DashboardWorldSites.h"
#include "dashboard/pages/DesktopDashboardLoader.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace nvl {

class DashboardDetailSheet;
class DashboardHudButton;
class DashboardSpinner;
class DashboardStatusStrip;
class DesktopDashboardAmbientBackdrop;
class DesktopDashboardNeuralMark;

// The dashboard screen: it loads the snapshot through its loader, says where the snapshot
// came from, and frames the page chosen on its rails. It owns every selection of the
// dashboard; they survive every load and refresh and go with the screen. Nothing is stored.
class DesktopDashboardContentView final : public QWidget
{
    Q_OBJECT

public:
    using Page = DashboardPage;
    using Detail = DashboardDetail;
    // What the router builds its report with: report() of the dashboard's data, or a spy.
    using ReportBuilder = std::function<DesktopDashboardReport(const DesktopDashboardSnapshot &snapshot,
        const QString &siteID, const QString &language, const std::optional<QString> &contentSiteID,
        const std::optional<QString> &section)>;

    // A scroll area at least this wide is wide: 25 of margin on each side, else 20.
    static constexpr int wideWidth = 690;
    static constexpr int maximumColumnWidth = 1140;
    static constexpr int scrollBackMs = 240;

    DesktopDashboardContentView(
        DesktopDashboardLanguage language, DesktopDashboardLoader loader, QWidget *parent = nullptr);
    ~DesktopDashboardContentView() override;

    // The state.
    DesktopDashboardLanguage language() const { return m_language; }
    const std::optional<DesktopDashboardResult> &result() const { return m_result; }
    const QString &site() const { return m_site; }
    Page page() const { return m_page; }
    const QString &contentLanguage() const { return m_contentLanguage; }
    const std::optional<QString> &contentSite() const { return m_contentSite; }
    const std::optional<QString> &contentSection() const { return m_contentSection; }
    const std::optional<QString> &highlightedSource() const { return m_highlightedSource; }
    bool expandedEvents() const { return m_expandedEvents; }
    std::optional<Detail> detail() const { return m_detail; }
    const QString &comparison() const { return m_comparison; }
    bool isLoading() const { return m_isLoading; }
    int refreshID() const { return m_refreshID; }
    bool refreshFailed() const { return m_refreshFailed; }
    bool wide() const { return m_wide; }
    // "loading", "cached", "fallback" or "ready".
    QString statusWord() const;
    double mastheadSize() const;

    // Re-renders every text in `language`, keeping the result and every selection.
    void setLanguage(DesktopDashboardLanguage language);
    // Adds 1 to refreshID: stops the running load and starts the next.
    void refresh();
    // Chooses a website ("all" or an id) and clears the content filters and the highlighted
    // source, in that order; the page and the detail stay.
    void selectSite(const QString &id);
    // Shows `page`; the column then scrolls back to the controls.
    void setPage(Page page);
    void setDetail(std::optional<Detail> detail);
    // The comparison sheet's metric; an open comparison sheet shows it at once.
    void setComparison(const QString &tag);
    // The content page's filters (its own controls arrive with it).
    void setContentFilters(const QString &language, std::optional<QString> site, std::optional<QString> section);
    void setHighlightedSource(std::optional<QString> source);
    // The audience page's events button; the page shows the change itself.
    void setExpandedEvents(bool expanded);

    // The report of the current result and filters, built once per change of them. A
    // loaded result's first report is built off the window's thread before it is taken.
    const DesktopDashboardReport *report();
    void setReportBuilder(ReportBuilder builder);
    // What the pages derive from that report as plain data, made once per report, language
    // and text size, off the window's thread as soon as the report is built.
    const DashboardReportLayouts *reportLayouts();
    // What the world page hands its map.
    QList<DashboardWorldSite> worldSites();

    // Shared number formats in the screen's language.
    QString number(std::optional<qint64> value) const;
    QString percentage(std::optional<double> value) const;
    QString decimal(std::optional<double> value, const QString &unit) const;

    // Whether `page` is made for the report on show and kept, ready to be shown as it is.
    bool isKept(Page page) const;

    // Parts the window tests look at.
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *controls() const { return m_controls; }
    QWidget *controlsPlaceholder() const { return m_placeholder; }
    QWidget *column() const { return m_column; }
    QWidget *pageArea() const { return m_pageArea; }
    DashboardHudButton *refreshButton() const { return m_refreshButton; }
    QDialog *sheet() const { return m_sheet; }
    QPropertyAnimation *scrollAnimation() const { return m_scrollAnimation; }

Q_SIGNALS:
    // A load ended (with a result or an error); a cancelled or superseded one does not count.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building, top to bottom.
    QWidget *buildNavigationBar();
    QWidget *buildMasthead();
    QWidget *buildStatusStrip();
    QWidget *buildInitialPanel();
    void buildControls();
    // The controls for a snapshot of `sites`, not yet shown.
    QWidget *makeControls(const QList<DesktopDashboardSnapshot::Site> &sites);
    QWidget *buildSiteRail(QWidget *controls, const QList<DesktopDashboardSnapshot::Site> &sites);
    QWidget *buildPageRail(QWidget *controls);
    // Drops the pages made so far and shows the page chosen, made afresh.
    void rebuildPage();
    // Shows the page chosen: the one kept for the report on show, or one made now.
    void showPage();
    // Draws the window on the loop's next turn rather than before it.
    void drawOnNextTurn();
    // Makes one part of a page, under `parent`.
    using PartMaker = std::function<QWidget *(QWidget *parent)>;
    // The page's parts for the report on show, top to bottom, the footer last.
    QList<PartMaker> pagePartMakers(Page page);
    QList<PartMaker> pagePartMakers(Page page, const std::shared_ptr<const DesktopDashboardReport> &built);
    void dropKeptPages();
    QWidget *shelf();
    // One step of making the pages not yet made: a part made, or one laid out.
    void makeAhead();
    QWidget *buildWorldMap(QWidget *parent);
    void showSheetBody();
    QWidget *buildFooter(QWidget *parent);

    // The load task.
    void startLoad();
    QCoro::Task<> runLoad(int id, std::stop_token stop);

    // Showing the state.
    void applyState();
    void applyTexts();
    void applyStatus();
    void applyWidth();
    void placeControls();
    void scrollToControls();
    const DesktopDashboardReport *qualityReport();

    // State.
    DesktopDashboardLanguage m_language;
    DesktopDashboardLoader m_loader;
    std::optional<DesktopDashboardResult> m_result;
    QString m_site;
    Page m_page = Page::overview;
    QString m_contentLanguage;
    std::optional<QString> m_contentSite;
    std::optional<QString> m_contentSection;
    std::optional<QString> m_highlightedSource;
    bool m_expandedEvents = false;
    std::optional<Detail> m_detail;
    QString m_comparison;
    bool m_isLoading = true;
    int m_refreshID = 0;
    bool m_refreshFailed = false;
    bool m_wide = false;
    bool m_started = false;
    std::stop_source m_stop;

    // The reports, with the inputs they were built from.
    struct ReportInputs
    {
        int result = -1;
        QString site;
        QString language;
        std::optional<QString> contentSite;
        std::optional<QString> section;
        bool operator==(const ReportInputs &) const = default;
        bool differsOnlyInResult(const ReportInputs &other) const
        {
            return site == other.site && language == other.language && contentSite == other.contentSite
                && section == other.section;
        }
    };
    int m_resultGeneration = 0;
    // The result the controls and the page were built for.
    int m_shownGeneration = 0;
    ReportBuilder m_reportBuilder;
    ReportInputs m_reportInputs;
    // Shared: without content filters the strip's report is the page's.
    std::shared_ptr<const DesktopDashboardReport> m_report;
    ReportInputs m_qualityInputs;
    std::shared_ptr<const DesktopDashboardReport> m_qualityReport;
    std::shared_ptr<DashboardPreparedLayouts> m_layouts;
    ReportInputs currentInputs() const;
    // Starts making the layouts of m_report in the current language and text size.
    void prepareLayouts();
    // A loaded result's reports, made on a worker thread.
    struct Prepared;
    QFuture<Prepared> prepare(const DesktopDashboardSnapshot &snapshot, const ReportInputs &inputs) const;
    void install(const Prepared &prepared);

    // A loaded result's controls and page, made and laid out a piece at a time with the
    // window's loop turning between the pieces, while the screen still shows what it showed
    // (the loading state, or the previous result); the result is shown when all are done,
    // whole, in one frame.
    struct Staged;
    std::unique_ptr<Staged> m_staged;
    void startStaging(const DesktopDashboardSnapshot &snapshot, const Prepared &prepared);
    // Runs one piece; false when none is left.
    bool stageNext();
    void dropStaged();
    // Shows the staged controls and page when they were made for what is to be shown now.
    bool showStaged();

    // The world map's website and the reader's choices on it: a map that the same page
    // makes again for that website (after a reload, another language or width) takes them
    // over; another website or the page shown again starts a fresh one.
    struct WorldMapMemory
    {
        QString site;
        DesktopDashboardWorldMap::Selection selection;
    };
    std::optional<WorldMapMemory> m_worldMap;

    // The pages made for one report, language, width and website, kept while these hold:
    // a page shown again is shown as it was made, not made again. The page on show stands
    // in the page area; the others wait on the shelf, a widget that is never shown and
    // lies outside the screen's own widgets. The world page shows a map made afresh each
    // time: one made ahead shows once.
    struct KeptPagesInputs
    {
        std::shared_ptr<const DesktopDashboardReport> report;
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en;
        bool wide = false;
        QString site;
        bool accessibilitySize = false;
        bool operator==(const KeptPagesInputs &) const = default;
    };
    KeptPagesInputs m_keptFor;
    // The inputs of pages made now for `report`.
    KeptPagesInputs keptPagesInputs(std::shared_ptr<const DesktopDashboardReport> report) const;
    std::array<QList<QPointer<QWidget>>, allDashboardPages.size()> m_keptPages;
    std::unique_ptr<QWidget> m_shelf;
    // The pages not on show are made ahead while the window is idle, a part at a time, so
    // that no step holds the window long; a page asked for meanwhile is finished at once.
    struct AheadPage
    {
        Page page = Page::overview;
        QList<PartMaker> makers;
        QList<QPointer<QWidget>> made;
        QList<QPointer<QWidget>> unlaid;
    };
    std::optional<AheadPage> m_ahead;
    // Started at no interval; the pages waiting for the layouts start it when they are made.
    QTimer *m_aheadTimer = nullptr;
    // Asks for the window's drawing once the loop has turned (see drawOnNextTurn()).
    QTimer *m_drawTimer = nullptr;

    // Widgets.
    DesktopDashboardAmbientBackdrop *m_backdrop = nullptr;
    QLabel *m_observatory = nullptr;
    DashboardHudButton *m_refreshButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_summary = nullptr;
    DesktopDashboardNeuralMark *m_mastheadMark = nullptr;
    DashboardStatusStrip *m_status = nullptr;
    QLabel *m_sourceText = nullptr;
    QPushButton *m_methodology = nullptr;
    QLabel *m_period = nullptr;
    QLabel *m_region = nullptr;
    QLabel *m_quality = nullptr;
    QWidget *m_statusRow = nullptr;
    DashboardSpinner *m_statusSpinner = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QWidget *m_initial = nullptr;
    QWidget *m_initialLoading = nullptr;
    QLabel *m_initialLoadingText = nullptr;
    QWidget *m_initialFailure = nullptr;
    QLabel *m_initialFailureText = nullptr;
    QPushButton *m_initialRefresh = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_controls = nullptr;
    QWidget *m_pageArea = nullptr;
    QPropertyAnimation *m_scrollAnimation = nullptr;
    QPointer<QDialog> m_sheet;
    QPointer<DashboardDetailSheet> m_sheetBody;
};

} // namespace nvl
