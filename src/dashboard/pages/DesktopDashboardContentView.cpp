/*
 * Runs the dashboard screen: it loads a snapshot in a coroutine, builds a report from it for the
 * chosen filters, and shows one page of widgets under floating site and page controls. A load goes
 * from runLoad() through prepare() and the staged pieces to applyState(), which swaps the finished
 * controls and page in. Language, site and filter changes go through rebuildPage(), a change of
 * page through showPage(), which reuses kept parts while their inputs still match. Between events,
 * makeAhead() builds the other pages on a hidden shelf. Cached reports and pages are checked
 * against the inputs they were made from before they are used again.
 */
#include "dashboard/pages/DesktopDashboardContentView.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardPalette.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "dashboard/kit/DashboardUnshownLayout.h"
#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"
#include "dashboard/kit/DesktopDashboardNeuralMark.h"
#include "dashboard/kit/DesktopDashboardSignalDivider.h"
#include "dashboard/pages/DashboardAudiencePage.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardContentPage.h"
#include "dashboard/pages/DashboardDetailSheet.h"
#include "dashboard/pages/DashboardOverviewPage.h"
#include "dashboard/pages/DashboardStatusStrip.h"
#include "dashboard/pages/DashboardTerminalsPage.h"
#include "dashboard/pages/DashboardTexts.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

using DesktopDashboardTheme::withOpacity;

// A plain fill behind a bar of the screen. An opaque fill tells Qt so: nothing under it
// is drawn, so nothing under it can show through, whatever draws it.
class DashboardFill final : public QWidget
{
public:
    DashboardFill(QColor colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        // Qt skips painting what lies behind a widget with this attribute, so it may be set only
        // when the fill hides everything under it. At alpha 254 it stays off and the background is
        // painted first.
        setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    }

protected:
    // Fills the whole rectangle: a widget marked opaque has to paint all its pixels itself, or old
    // contents stay visible.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// Sets both text roles because labels draw with WindowText and buttons with ButtonText. Starting
// from the widget's own palette leaves its other colours as they were.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The pixmap is asked for at the parent's pixel ratio, or at 1 without a parent, while the label's
// fixed size stays in logical pixels.
QLabel *symbolLabel(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SymbolIcons::pixmap(name, colour, QSize(size, size), parent ? parent->devicePixelRatioF() : 1));
    label->setFixedSize(size, size);
    return label;
}

QFont spaced(QFont font, qreal spacing)
{
    // Absolute spacing is added between letters in pixels, so -1.5 tightens the title and 1.8
    // opens the eyebrow out. The font is a copy; the caller's own is untouched.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Noto Sans draws its digits at one width already: the figures line up without a font feature.
QFont digits(QFont font)
{
    return font;
}

// Deletes a kept page's parts that are still there.
void deleteParts(QList<QPointer<QWidget>> &parts)
{
    // A QPointer turns null once its widget is gone, and deleting null does nothing. Deleting a
    // widget also takes it out of its parent and layout, so parts on show can be dropped this way
    // too.
    for (QWidget *part : std::as_const(parts))
        delete part;
    parts.clear();
}

// Lays a part not on show out whole at `width` and the height the page area's layout gives
// it there, so that showing it later only moves it.
void layOutPart(QWidget &part, int width)
{
    // Wrapped text makes a part's height depend on its width. Such a part is asked for its height
    // at `width`; one without that dependence gives its size hint.
    layOutUnshown(part, {width, part.hasHeightForWidth() ? part.heightForWidth(width) : part.sizeHint().height()});
}

} // namespace

// What one load's worker thread hands back. The inputs travel with the report so that the window's
// thread can tell whether the filters changed while it was being built.
struct DesktopDashboardContentView::Prepared
{
    std::shared_ptr<const DesktopDashboardReport> report;
    ReportInputs inputs;
    // Only when the content filters make the strip's report another one.
    std::shared_ptr<const DesktopDashboardReport> qualityReport;
};

// Controls and page parts made for a new result while the old ones are still on show. The pointers
// do not own: the widgets belong to the viewport and the shelf until showStaged() takes them over
// or dropStaged() deletes them.
struct DesktopDashboardContentView::Staged
{
    // What the controls and the page were made for.
    KeptPagesInputs inputs;
    // showStaged() refuses the parts when the reader has moved to another page since.
    Page page = Page::overview;
    QPointer<QWidget> controls;
    QList<QPointer<QWidget>> parts;
    // The pieces still to run, in order.
    QList<std::function<void()>> pieces;
};

// Builds the frame once and leaves the language-dependent texts empty; applyTexts() and
// applyStatus() fill them. No load starts here: the first showEvent() does that. Until then there
// is no result, so neither controls nor a page are made.
DesktopDashboardContentView::DesktopDashboardContentView(
    DesktopDashboardLanguage language, DesktopDashboardLoader loader, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_loader(std::move(loader))
    , m_site(u"all"_s)
    , m_contentLanguage(u"all"_s)
    , m_comparison(u"engagementRate"_s)
    , m_reportBuilder(
          [](const DesktopDashboardSnapshot &snapshot, const QString &siteID, const QString &contentLanguage,
              const std::optional<QString> &contentSiteID, const std::optional<QString> &section) {
              // Qualified because the unqualified name would find the member function report()
              // instead of the free one.
              return nvl::report(snapshot, siteID, contentLanguage, contentSiteID, section);
          })
{
    // The dashboard is dark whatever the window's appearance.
    useDashboardPalette(this);
    setAutoFillBackground(true);
    setDashboardReduceMotion(this, ReduceMotion::isOn());
    connect(
        &ReduceMotion::notice(), &ReduceMotion::changed, this, [this](bool on) { setDashboardReduceMotion(this, on); });

    // Kept out of the layout, so resizeEvent() has to give it its rectangle and lower it beneath
    // its siblings. It shows through the scroll area because the viewport, host and column draw no
    // fill of their own.
    m_backdrop = new DesktopDashboardAmbientBackdrop(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildNavigationBar());
    outer->addWidget(new DesktopDashboardSignalDivider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"dashboard-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden, yet the bar still holds the scroll position: placeControls() reads it and the scroll
    // animation drives it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // The viewport's width, not the screen's, decides the margins and the wide layout, so
    // eventFilter() listens to its resizes.
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll, 1);

    // The column, at most 1140 wide with its margins, centred in the scroll area.
    auto *host = new QWidget;
    host->setAutoFillBackground(false);
    auto *hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    m_column = new QWidget(host);
    m_column->setMaximumWidth(maximumColumnWidth);
    hostLayout->addStretch(1);
    // Stretch 1000 against 1 on each side gives the column nearly all the width until its maximum
    // stops it. The side stretches then share the rest: in 1400, a column of 1140 leaves 130 on
    // either side.
    hostLayout->addWidget(m_column, 1000);
    hostLayout->addStretch(1);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(20);
    m_columnLayout->setContentsMargins(20, 0, 20, 32);
    m_columnLayout->addWidget(buildMasthead());
    m_columnLayout->addWidget(buildStatusStrip());
    // Reserves room in the column for the floating controls; placeControls() gives it their
    // height. It is watched because a masthead text that wraps differently moves it, and the
    // controls must follow.
    m_placeholder = new QWidget(m_column);
    m_placeholder->installEventFilter(this);
    m_columnLayout->addWidget(m_placeholder);
    m_pageArea = new QWidget(m_column);
    m_pageArea->setObjectName(u"dashboard-page-area"_s);
    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(20);
    m_columnLayout->addWidget(m_pageArea);
    m_columnLayout->addWidget(buildInitialPanel());
    // Takes up spare height, so that a page shorter than the viewport stays at the top instead of
    // being stretched.
    m_columnLayout->addStretch(1);
    m_scroll->setWidget(host);

    // The controls are not part of the scrolled content, so each change of the scroll position has
    // to move them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeControls(); });
    // Single-shot: each run of makeAhead() does one step and starts the timer again with 0, which
    // lets the window handle its events between two steps.
    m_aheadTimer = new QTimer(this);
    m_aheadTimer->setSingleShot(true);
    connect(m_aheadTimer, &QTimer::timeout, this, &DesktopDashboardContentView::makeAhead);
    // Animating the bar's value sends valueChanged on each step, so the controls follow through
    // placeControls() without an animation of their own.
    m_scrollAnimation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(scrollBackMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    // The width comes first, so that the margins and m_wide are settled before anything depends on
    // them. If it asks for a rebuild, showPage() finds no result and makes no parts.
    applyWidth();
    applyState();
}

DesktopDashboardContentView::~DesktopDashboardContentView()
{
    // A load still running stops; its late outcome finds the screen gone and touches nothing.
    m_stop.request_stop();
}

// --- Building ----------------------------------------------------------------------------

QWidget *DesktopDashboardContentView::buildNavigationBar()
{
    auto *bar = new DashboardFill(withOpacity(theme::background, 0.97), this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 7, 20, 7);
    layout->setSpacing(12);
    QLabel *brand = dashboardLabel(u"K.M."_s, spaced(dashboardFont(18, QFont::Black), -1), theme::ink, bar);
    brand->setFixedSize(44, 44);
    brand->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand);
    m_observatory = dashboardLabel({}, spaced(dashboardFont(12, QFont::DemiBold), 1.2), theme::secondary, bar);
    m_observatory->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_observatory, 1);
    m_refreshButton = new DashboardHudButton(u"arrow.clockwise"_s, {}, u"dashboard-refresh"_s, bar);
    connect(m_refreshButton, &QAbstractButton::clicked, this, &DesktopDashboardContentView::refresh);
    layout->addWidget(m_refreshButton);
    return bar;
}

// Scales the base size 32 with the user's text size; buildMasthead() reads it once, when the title
// is made.
double DesktopDashboardContentView::mastheadSize() const
{
    return scaledMetric(32, TextStyle::largeTitle, TextSizeSetting::current());
}

// Title, subtitle and summary start empty and get their texts from applyTexts(), which also runs
// when the language changes. The eyebrow's text is fixed and is set here.
QWidget *DesktopDashboardContentView::buildMasthead()
{
    auto *masthead = new QWidget(m_column);
    auto *layout = new QVBoxLayout(masthead);
    layout->setContentsMargins(0, 25, 0, 2);
    layout->setSpacing(10);

    auto *eyebrow = new QWidget(masthead);
    eyebrow->setAccessibleName({});
    auto *eyebrowLayout = new QHBoxLayout(eyebrow);
    eyebrowLayout->setContentsMargins(0, 0, 0, 0);
    eyebrowLayout->setSpacing(8);
    auto *bar = new DashboardFill(theme::cyan, eyebrow);
    bar->setFixedSize(16, 2);
    eyebrowLayout->addWidget(bar);
    eyebrowLayout->addWidget(dashboardLabel(u"K.M. / PLATFORM OPERATIONS"_s,
        spaced(dashboardMonospacedFont(10, QFont::Medium), 1.8), theme::cyan, eyebrow));
    eyebrowLayout->addStretch(1);
    layout->addWidget(eyebrow);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    m_title = dashboardLabel({}, spaced(dashboardFont(mastheadSize(), QFont::Bold), -1.5), theme::ink, masthead);
    m_title->setObjectName(u"dashboard-title"_s);
    m_title->setWordWrap(true);
    setDashboardAccessibleKind(m_title, DashboardAccessibleKind::heading);
    titles->addWidget(m_title);
    m_subtitle = dashboardLabel({}, dashboardFont(14, QFont::Medium), theme::secondary, masthead);
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_subtitle);
    titleRow->addLayout(titles, 1);
    // At accessibility sizes the title needs the room the mark would take.
    if (!isAccessibilitySize(TextSizeSetting::current())) {
        m_mastheadMark = new DesktopDashboardNeuralMark(Clock::system(), masthead);
        m_mastheadMark->setFixedSize(92, 104);
        titleRow->addWidget(m_mastheadMark);
    }
    layout->addLayout(titleRow);
    m_summary = dashboardLabel({}, dashboardFont(12, QFont::Normal), theme::muted, masthead);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    return masthead;
}

// Builds the strip with empty texts: applyTexts() fills the fixed ones, applyStatus() those that
// come from the result. applyState() keeps the whole strip hidden until there is a result.
QWidget *DesktopDashboardContentView::buildStatusStrip()
{
    m_status = new DashboardStatusStrip(m_column);
    auto *layout = new QVBoxLayout(m_status);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(10);
    auto *source = new QWidget(m_status);
    source->setObjectName(u"dashboard-source"_s);
    auto *sourceLayout = new QHBoxLayout(source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(6);
    sourceLayout->addWidget(symbolLabel(u"circle.fill"_s, theme::cyan, 8, source));
    m_sourceText = dashboardLabel({}, dashboardFont(11, QFont::Medium), theme::cyan, source);
    sourceLayout->addWidget(m_sourceText);
    sourceRow->addWidget(source);
    sourceRow->addStretch(1);
    m_methodology = new QPushButton(m_status);
    m_methodology->setObjectName(u"dashboard-methodology"_s);
    m_methodology->setFlat(true);
    m_methodology->setFont(dashboardFont(12, QFont::Medium));
    m_methodology->setMinimumSize(44, 44);
    m_methodology->setCursor(Qt::PointingHandCursor);
    setTextColour(m_methodology, theme::secondary);
    connect(m_methodology, &QPushButton::clicked, this, [this] { setDetail(Detail::methodology); });
    sourceRow->addWidget(m_methodology);
    layout->addLayout(sourceRow);

    m_period = dashboardLabel({}, digits(dashboardFont(TextStyle::subheadline, QFont::Medium)), theme::ink, m_status);
    m_period->setObjectName(u"dashboard-period"_s);
    layout->addWidget(m_period);
    m_region = dashboardLabel({}, digits(dashboardFont(TextStyle::caption2, QFont::Normal)), theme::muted, m_status);
    m_region->setObjectName(u"dashboard-region"_s);
    m_region->setWordWrap(true);
    layout->addWidget(m_region);
    m_quality = dashboardNote({}, m_status);
    m_quality->setObjectName(u"dashboard-quality"_s);
    layout->addWidget(m_quality);

    // Spinner and icon share one place in this row; applyStatus() shows the spinner during a load
    // and the icon otherwise.
    m_statusRow = new QWidget(m_status);
    m_statusRow->setObjectName(u"dashboard-status-row"_s);
    auto *rowLayout = new QHBoxLayout(m_statusRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(7);
    m_statusSpinner = new DashboardSpinner(12, m_statusRow);
    rowLayout->addWidget(m_statusSpinner);
    m_statusIcon = new QLabel(m_statusRow);
    m_statusIcon->setFixedSize(11, 11);
    rowLayout->addWidget(m_statusIcon);
    m_statusText = dashboardLabel({}, dashboardFont(12, QFont::Normal), theme::amber, m_statusRow);
    m_statusText->setObjectName(u"dashboard-status-text"_s);
    rowLayout->addWidget(m_statusText);
    rowLayout->addStretch(1);
    layout->addWidget(m_statusRow);
    return m_status;
}

// Stands in for the page until the first result arrives. Both blocks are built now and
// applyState() shows one of them: loading, or failure with its refresh button. Once a result
// exists, a failed refresh is told in the status row instead.
QWidget *DesktopDashboardContentView::buildInitialPanel()
{
    m_initial = new QWidget(m_column);
    m_initial->setMinimumHeight(270);
    auto *layout = new QVBoxLayout(m_initial);
    layout->setContentsMargins(0, 0, 0, 0);
    // Centred in height only: the panel's texts take the column's width to wrap in.
    layout->setAlignment(Qt::AlignVCenter);

    m_initialLoading = new QWidget(m_initial);
    auto *loading = new QVBoxLayout(m_initialLoading);
    loading->setSpacing(18);
    loading->setAlignment(Qt::AlignVCenter);
    auto *mark = new DesktopDashboardNeuralMark(Clock::system(), m_initialLoading);
    mark->setFixedSize(130, 130);
    loading->addWidget(mark, 0, Qt::AlignHCenter);
    auto *progress = new QHBoxLayout;
    progress->setSpacing(8);
    progress->addStretch(1);
    progress->addWidget(new DashboardSpinner(16, m_initialLoading));
    m_initialLoadingText = dashboardLabel({}, dashboardFont(13, QFont::Normal), theme::secondary, m_initialLoading);
    progress->addWidget(m_initialLoadingText);
    progress->addStretch(1);
    loading->addLayout(progress);
    layout->addWidget(m_initialLoading);

    m_initialFailure = new QWidget(m_initial);
    auto *failure = new QVBoxLayout(m_initialFailure);
    failure->setSpacing(18);
    failure->setAlignment(Qt::AlignVCenter);
    failure->addWidget(symbolLabel(u"chart.xyaxis.line"_s, theme::cyan, 34, m_initialFailure), 0, Qt::AlignHCenter);
    m_initialFailureText
        = dashboardLabel({}, dashboardFont(TextStyle::headline, QFont::DemiBold), theme::ink, m_initialFailure);
    m_initialFailureText->setWordWrap(true);
    m_initialFailureText->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_initialFailureText);
    m_initialRefresh = new QPushButton(m_initialFailure);
    m_initialRefresh->setObjectName(u"dashboard-load-error-refresh"_s);
    m_initialRefresh->setMinimumHeight(44);
    m_initialRefresh->setMinimumWidth(120);
    m_initialRefresh->setCursor(Qt::PointingHandCursor);
    connect(m_initialRefresh, &QPushButton::clicked, this, &DesktopDashboardContentView::refresh);
    failure->addWidget(m_initialRefresh, 0, Qt::AlignHCenter);
    layout->addWidget(m_initialFailure);
    return m_initial;
}

// Makes the controls afresh, since their chips depend on the result's sites and on the language.
// Used directly after a language change, and for a new result when the staged controls do not fit.
void DesktopDashboardContentView::buildControls()
{
    delete m_controls;
    // Without a result there are no sites to offer; null tells placeControls(), selectSite() and
    // setPage() to skip the controls.
    m_controls = nullptr;
    if (!m_result)
        return;
    m_controls = makeControls(m_result->snapshot.sites);
    m_controls->show();
    placeControls();
}

QWidget *DesktopDashboardContentView::makeControls(const QList<DesktopDashboardSnapshot::Site> &sites)
{
    // The controls float in the viewport over a placeholder of their height: a scroll area
    // has no pinned headers of its own. They stand on the page's own background, opaque, so
    // that the page scrolling under them never shows through.
    auto *controls = new DashboardFill(theme::background, m_scroll->viewport());
    // Staged controls share the viewport with the ones on show and must not cover them.
    // buildControls() or showStaged() shows them when their turn comes.
    controls->hide();
    controls->setObjectName(u"dashboard-controls"_s);
    auto *layout = new QVBoxLayout(controls);
    layout->setContentsMargins(0, 10, 0, 12);
    layout->setSpacing(11);
    layout->addWidget(buildSiteRail(controls, sites));
    layout->addWidget(buildPageRail(controls));
    // Not added to the layout: placeControls() finds it by its object name and draws it along the
    // bottom edge, across the full width and outside the layout's margins.
    auto *divider = new DesktopDashboardSignalDivider(controls);
    divider->setObjectName(u"dashboard-controls-divider"_s);
    return controls;
}

QWidget *DesktopDashboardContentView::buildSiteRail(
    QWidget *controls, const QList<DesktopDashboardSnapshot::Site> &sites)
{
    auto *rail = new QScrollArea(controls);
    rail->setObjectName(u"dashboard-filters"_s);
    rail->setFrameShape(QFrame::NoFrame);
    rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail->setWidgetResizable(true);
    rail->viewport()->setAutoFillBackground(false);
    auto *chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(chips);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    // Used only inside this function, so it may capture by reference. The click handler outlives
    // the call and therefore holds its own copy of the id. The object name, such as
    // "dashboard-site-all", is what selectSite() later matches to move the check mark.
    auto addChip = [&](const QString &title, const QString &id, std::optional<QColor> dot) {
        auto *chip = new DashboardChip(title, u"dashboard-site-"_s + id, dot, chips);
        // Marking the current site sends no clicked signal, so it does not run selectSite() and
        // reset the filters.
        chip->setChecked(m_site == id);
        connect(chip, &QAbstractButton::clicked, this, [this, id] { selectSite(id); });
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    };
    addChip(text(m_language, DashboardTexts::allPlatforms), u"all"_s, std::nullopt);
    for (const DesktopDashboardSnapshot::Site &site : sites)
        addChip(dashboardSiteName(site.id, m_language), site.id, theme::siteColor(site.id));
    layout->addStretch(1);
    rail->setWidget(chips);
    // A scroll area does not take its content's height by itself. Fixing it to the chips' height
    // leaves sideways scrolling as the only kind.
    rail->setFixedHeight(chips->sizeHint().height());
    return rail;
}

// Builds the page buttons in one of two forms. At ordinary text sizes they share the rail's width
// equally; at accessibility sizes they keep a fixed width inside a scroll area.
QWidget *DesktopDashboardContentView::buildPageRail(QWidget *controls)
{
    const bool accessibility = isAccessibilitySize(TextSizeSetting::current());
    auto *buttons = new QWidget;
    buttons->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(accessibility ? 8 : 3);
    int height = 0;
    for (Page page : allDashboardPages) {
        auto *button = new DashboardPageButton(
            symbol(page), title(page, m_language), u"dashboard-view-"_s + raw(page), accessibility, buttons);
        button->setChecked(m_page == page);
        // With a gap of 8 between them, five buttons need 5 × 148 + 4 × 8 = 772, which is why this
        // form has to scroll in a narrow window.
        if (accessibility)
            button->setFixedWidth(148);
        connect(button, &QAbstractButton::clicked, this, [this, page] { setPage(page); });
        layout->addWidget(button, accessibility ? 0 : 1, Qt::AlignTop);
        // The rail takes the tallest button's height, as titles may differ in height; the buttons
        // themselves are aligned to the top.
        height = std::max(height, button->sizeHint().height());
    }
    QWidget *rail = buttons;
    if (accessibility) {
        // Five 148-wide buttons scroll sideways rather than squeeze.
        auto *scroller = new QScrollArea(controls);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidgetResizable(true);
        scroller->viewport()->setAutoFillBackground(false);
        layout->addStretch(1);
        scroller->setWidget(buttons);
        scroller->setFixedHeight(height);
        rail = scroller;
    } else {
        // In the other branch the scroll area adopts the buttons. Here they are the rail
        // themselves and need the controls as their parent.
        buttons->setParent(controls);
        buttons->setFixedHeight(height);
    }
    rail->setObjectName(u"dashboard-view-rail"_s);
    rail->setAccessibleName(text(m_language, DashboardTexts::switchView));
    return rail;
}

// The thorough way to refresh, for a changed language, site, content filter or width: all kept
// pages go, whatever their inputs. showPage() by itself would keep those that still match.
void DesktopDashboardContentView::rebuildPage()
{
    // An open sheet follows the new report and language.
    showSheetBody();
    dropKeptPages();
    showPage();
}

// Deletes kept parts wherever they are, on the shelf or in the page area. A world map on show is
// in no kept list; showPage() removes that one. With m_keptFor emptied, makeAhead() stops until
// showPage() sets it again.
void DesktopDashboardContentView::dropKeptPages()
{
    for (QList<QPointer<QWidget>> &parts : m_keptPages)
        deleteParts(parts);
    // A page still being made ahead has parts on the shelf that no kept list names yet, so they
    // are deleted separately.
    if (m_ahead) {
        deleteParts(m_ahead->made);
        m_ahead.reset();
    }
    m_keptFor = {};
}

// Brings the current page into the page area: checks the kept pages against their inputs, shelves
// or deletes the parts on show, takes over or makes the new ones, and lays everything out once. It
// can be called with nothing changed, and then puts the same parts back.
void DesktopDashboardContentView::showPage()
{
    auto *layout = static_cast<QVBoxLayout *>(m_pageArea->layout());
    if (m_result) {
        // Called for its effect: it brings m_report up to date. The inputs compared below hold
        // that pointer and would otherwise describe the previous report.
        report();
        const KeptPagesInputs inputs {.report = m_report,
            .language = m_language,
            .wide = m_wide,
            .site = m_site,
            .accessibilitySize = isAccessibilitySize(TextSizeSetting::current())};
        if (inputs != m_keptFor) {
            dropKeptPages();
            m_keptFor = inputs;
        }
    }
    // The page area's layout waits while the parts change and while the layouts around it
    // find its new height, and then runs once, in its final rectangle: the parts, laid out
    // ahead at its width, only move. Run at each step, it would squeeze them into the old
    // heights first, and they everything inside them. Hidden meanwhile, the page area shows
    // the new parts in one go.
    layout->setEnabled(false);
    const bool onShow = m_pageArea->isVisible();
    if (onShow)
        m_pageArea->hide();
    // The page on show goes to the shelf when it is kept, else it goes.
    while (QLayoutItem *item = layout->takeAt(0)) {
        QWidget *part = item->widget();
        delete item;
        if (!part)
            continue;
        const bool kept = std::any_of(m_keptPages.cbegin(), m_keptPages.cend(),
            [part](const QList<QPointer<QWidget>> &parts) { return parts.contains(part); });
        if (!kept) {
            delete part;
            continue;
        }
        part->hide();
        part->setParent(shelf());
    }
    // Leaving early has to undo both steps above: a layout left disabled would not arrange any
    // later page.
    if (!m_result) {
        layout->setEnabled(true);
        m_pageArea->setVisible(onShow);
        return;
    }

    // A reference into the array, so that what is filled in, deleted or cleared below changes the
    // kept page itself.
    QList<QPointer<QWidget>> &kept = m_keptPages[std::size_t(m_page)];
    if (m_ahead && m_ahead->page == m_page) {
        // Being made ahead: the rest is made now.
        for (const PartMaker &make : std::as_const(m_ahead->makers)) {
            if (QWidget *part = make(shelf()))
                m_ahead->made << part;
        }
        kept = m_ahead->made;
        m_ahead.reset();
    }
    // Kept parts are no use when one has been deleted, or when the audience page shows another
    // highlight or event list than the one now chosen. The null test stands first because the
    // audience test dereferences the first part.
    const bool stale
        = std::any_of(kept.cbegin(), kept.cend(), [](const QPointer<QWidget> &part) { return part.isNull(); })
        || (m_page == Page::audience && !kept.isEmpty()
            && !dashboardAudiencePageShows(*kept.first(), m_highlightedSource, m_expandedEvents));
    if (stale)
        deleteParts(kept);
    QList<QWidget *> parts;
    if (kept.isEmpty()) {
        for (const PartMaker &make : pagePartMakers(m_page)) {
            if (QWidget *part = make(m_pageArea))
                parts << part;
        }
        // The world page is not kept, so its map is made again on a later visit; the other pages
        // are remembered for reuse.
        if (m_page != Page::world) {
            for (QWidget *part : std::as_const(parts))
                kept.append(part);
        }
    } else {
        for (QWidget *part : std::as_const(kept))
            parts.append(part);
        // A world map made ahead shows once: shown again, its page is made afresh.
        if (m_page == Page::world)
            kept.clear();
    }
    // The map is the first part, as pagePartMakers() lists it before the footer. Its selection is
    // noted together with the site, so that a rebuild for the same site can restore it.
    if (m_page == Page::world) {
        if (const auto *map = qobject_cast<const DesktopDashboardWorldMap *>(parts.first()))
            m_worldMap = WorldMapMemory {m_site, map->selection()};
    }
    // Moving a widget to another parent hides it, so each part has to be made visible again after
    // it has been placed.
    for (QWidget *part : std::as_const(parts)) {
        if (part->parentWidget() != m_pageArea)
            part->setParent(m_pageArea);
        layout->addWidget(part);
        part->setVisible(true);
    }
    // Shown and laid out now, not on the layouts' later round, so that the scroll back to the
    // controls measures the new page.
    if (onShow)
        m_pageArea->show();
    // Delivers the waiting layout requests now, which lets the outer layouts find the page area's
    // new rectangle before its own layout is switched on and runs in it.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout->setEnabled(true);
    layout->activate();
    // What the parts asked for while it waited (a list that measured its rows when shown,
    // say) reaches the layouts around it.
    m_pageArea->updateGeometry();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (onShow)
        drawOnNextTurn();
    // The other pages are made meanwhile, a part at a time, once this one has been drawn.
    m_aheadTimer->start(0);
}

void DesktopDashboardContentView::drawOnNextTurn()
{
    // Showing a page asks for the window's drawing, and the loop would take that request
    // before its next turn: showing and drawing would hold the window in one go. The request
    // is taken back and made again once the loop has turned; the screen keeps its last frame
    // whole meanwhile, and whatever else changes is drawn with the page.
    QWidget *top = window();
    QCoreApplication::removePostedEvents(top, QEvent::UpdateRequest);
    if (!m_drawTimer) {
        m_drawTimer = new QTimer(this);
        m_drawTimer->setSingleShot(true);
        // window() is looked up when the timer fires, so the request goes to whichever window
        // holds the screen by then. Low priority lets other waiting events go first. The queue
        // owns the posted event and deletes it.
        connect(m_drawTimer, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority); });
    }
    m_drawTimer->start(0);
}

// Makers for the report on show, as showPage() and makeAhead() need them. startStaging() calls the
// other overload with a report that is not installed yet.
QList<DesktopDashboardContentView::PartMaker> DesktopDashboardContentView::pagePartMakers(Page page)
{
    return pagePartMakers(page, m_report);
}

// Lists a page's parts from top to bottom as functions, so that callers can spread the making over
// several turns or do it at once. The report must not be null, as it is dereferenced here already.
// A maker may return null, and callers skip such a part.
QList<DesktopDashboardContentView::PartMaker> DesktopDashboardContentView::pagePartMakers(
    Page page, const std::shared_ptr<const DesktopDashboardReport> &built)
{
    // Each maker keeps the report it makes its part for, and the choices of this moment.
    const bool wide = m_wide;
    QList<PartMaker> makers;
    switch (page) {
    case Page::overview: {
        // Three makers share this object. Each also holds the report, so both live until the last
        // maker is gone, even if the screen has moved on to another report.
        const auto overview = std::make_shared<const DashboardOverviewPage>(
            *built, m_language, m_site, [this](Detail detail) { setDetail(detail); });
        makers << [overview, built, wide](QWidget *parent) { return overview->kpis(wide, parent); };
        makers << [overview, built](QWidget *parent) { return overview->dataBrief(parent); };
        makers << [overview, built, wide](QWidget *parent) { return overview->overview(wide, parent); };
        break;
    }
    case Page::content:
        makers << [this, built](QWidget *parent) { return DashboardContentPage::filter(*this, *built, parent); };
        makers <<
            [this, built, wide](QWidget *parent) { return DashboardContentPage::content(*this, *built, wide, parent); };
        break;
    case Page::terminals:
        makers << [built, wide, site = m_site, language = m_language](
                      QWidget *parent) { return dashboardTerminalsPage(*built, wide, site, language, parent); };
        break;
    case Page::audience:
        makers <<
            [this, built, wide](QWidget *parent) { return buildDashboardAudiencePage(*this, *built, wide, parent); };
        break;
    case Page::world:
        // Does not use `built`: the map comes from the screen's own report through
        // reportLayouts(). That is why startStaging() leaves this page out.
        makers << [this](QWidget *parent) { return buildWorldMap(parent); };
        break;
    }
    // The footer ends every page. Each page has its own, because a page's parts move to and from
    // the shelf together.
    makers << [this](QWidget *parent) { return buildFooter(parent); };
    return makers;
}

// True only when all the parts are alive and belong to the current report. The reports are
// compared by address; m_keptFor holds a share of its report, so a later one cannot turn up at the
// same address.
bool DesktopDashboardContentView::isKept(Page page) const
{
    const QList<QPointer<QWidget>> &parts = m_keptPages[std::size_t(page)];
    return !parts.isEmpty() && m_keptFor.report == m_report
        && std::none_of(parts.cbegin(), parts.cend(), [](const QPointer<QWidget> &part) { return part.isNull(); });
}

// A hidden widget without a parent, created at first use, that holds parts not on show. Its
// palette and font are set again on each call, so that it follows changes in the page area.
QWidget *DesktopDashboardContentView::shelf()
{
    if (!m_shelf)
        m_shelf = std::make_unique<QWidget>();
    // The colours and font the page area hands down, as explicit as it has them from its
    // ancestors: a part moved between the two then sees no change, which would make every
    // widget in it lay out and draw again.
    QPalette::ResolveMask paletteMask = 0;
    uint fontMask = 0;
    // Ends at the window, since by default a window does not take its palette or font from a
    // parent beyond it.
    for (const QWidget *widget = m_pageArea; widget; widget = widget->parentWidget()) {
        paletteMask |= widget->palette().resolveMask();
        fontMask |= widget->font().resolveMask();
        if (widget->isWindow())
            break;
    }
    QPalette palette = m_pageArea->palette();
    palette.setResolveMask(paletteMask);
    QFont font = m_pageArea->font();
    font.setResolveMask(fontMask);
    m_shelf->setPalette(palette);
    m_shelf->setFont(font);
    return m_shelf.get();
}

// Does one step for one page per call, then starts the timer again: make a part, lay a part out,
// or file the finished page. The overview page, with three parts and a footer, takes four making
// steps, four layout steps and one for filing, nine turns in all.
void DesktopDashboardContentView::makeAhead()
{
    // Stops without starting the timer again when there is nothing to build from, the screen is
    // hidden, or the kept pages belong to another report. showPage() starts it anew after bringing
    // them into line.
    if (!m_result || !m_report || !isVisible() || m_keptFor.report != m_report)
        return;
    // install() leaves the layouts unset when the page on show does not need them; their making
    // starts here, after that page has been shown.
    if (!m_layouts)
        prepareLayouts();
    if (!m_ahead) {
        bool waiting = false;
        for (Page page : allDashboardPages) {
            if (page == m_page || !m_keptPages[std::size_t(page)].isEmpty())
                continue;
            // The flow and the map's report come made off the window's thread; their pages
            // wait for them rather than the window.
            if ((page == Page::audience || page == Page::world) && !(m_layouts && m_layouts->isMade())) {
                waiting = true;
                continue;
            }
            m_ahead = AheadPage {.page = page, .makers = pagePartMakers(page), .made = {}, .unlaid = {}};
            break;
        }
        if (!m_ahead) {
            if (waiting) {
                // Resumed when they are made, on this thread; made meanwhile, at once.
                connect(m_layouts.get(), &DashboardPreparedLayouts::made, m_aheadTimer, qOverload<>(&QTimer::start),
                    Qt::UniqueConnection);
                // Asked again after connecting: had they been finished between the first question
                // and the connection, the signal could have been missed and these pages would not
                // be made ahead.
                if (m_layouts->isMade())
                    m_aheadTimer->start(0);
            }
            return;
        }
    }
    AheadPage &ahead = *m_ahead;
    if (!ahead.makers.isEmpty()) {
        // The maker leaves the list before it runs. If the reader opens this page halfway,
        // showPage() therefore runs the remaining ones and makes no part twice.
        if (QWidget *part = ahead.makers.takeFirst()(shelf())) {
            ahead.made << part;
            ahead.unlaid << part;
        }
    } else if (!ahead.unlaid.isEmpty()) {
        // Laid out at the page area's width: the texts' line breaks are found now, and the
        // page shown later finds them made.
        if (QWidget *part = ahead.unlaid.takeFirst())
            layOutPart(*part, m_pageArea->contentsRect().width());
    } else {
        m_keptPages[std::size_t(ahead.page)] = ahead.made;
        m_ahead.reset();
    }
    m_aheadTimer->start(0);
}

// Needs a result, or reportLayouts() would be null. showPage() and makeAhead() both return earlier
// without one.
QWidget *DesktopDashboardContentView::buildWorldMap(QWidget *parent)
{
    const DashboardReportLayouts &layouts = *reportLayouts();
    auto *map = DesktopDashboardWorldMap::withReport(layouts.worldMap, m_language, layouts.worldSites, m_wide, parent);
    // The selection returns only for the site it was made on. setPage() clears the memory, so it
    // survives rebuilds of the world page but not a visit to another page.
    if (m_worldMap && m_worldMap->site == m_site)
        map->restore(m_worldMap->selection);
    // Made ahead, it is laid out and its canvas drawn while it waits.
    if (parent != m_pageArea)
        map->layOutAhead(m_pageArea->contentsRect().width());
    // Only the map on show is remembered; one made ahead is remembered when it shows.
    connect(map, &DesktopDashboardWorldMap::stateChanged, this, [this, map] {
        if (m_worldMap && map->parentWidget() == m_pageArea)
            m_worldMap->selection = map->selection();
    });
    return map;
}

QWidget *DesktopDashboardContentView::buildFooter(QWidget *parent)
{
    auto *footer = new QWidget(parent);
    footer->setObjectName(u"dashboard-footer"_s);
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(new DesktopDashboardSignalDivider(footer));
    layout->addSpacing(5);
    for (const DashboardText &pair : {DashboardTexts::footerSource, DashboardTexts::footerUsers}) {
        QLabel *line = dashboardLabel(text(m_language, pair), dashboardFont(11, QFont::Normal), theme::muted, footer);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    return footer;
}

// --- Load task ---------------------------------------------------------------------------

void DesktopDashboardContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the screen a second time does not load again; from then on refresh() is the way to
    // start a load.
    if (!m_started) {
        m_started = true;
        startLoad();
    }
}

void DesktopDashboardContentView::refresh()
{
    // The new number outdates any run still waiting: runLoad() compares its own id with it after
    // each wait and leaves when they differ.
    ++m_refreshID;
    startLoad();
}

// Ends the previous run before starting the next. Its staged widgets go first, then its token is
// told to stop. A stop source cannot be reused after that, so the new run gets a fresh one while
// the old run still sees its own.
void DesktopDashboardContentView::startLoad()
{
    dropStaged();
    m_stop.request_stop();
    m_stop = std::stop_source();
    runLoad(m_refreshID, m_stop.get_token());
}

// The whole life of one load. The arguments are taken by value because they have to outlast the
// caller, which goes on at the first wait. After each wait the run checks that the screen still
// exists and that it is still the current run; otherwise it leaves without touching anything.
QCoro::Task<> DesktopDashboardContentView::runLoad(int id, std::stop_token stop)
{
    // The screen can be deleted during any wait. This pointer turns null then, whereas `this`
    // would dangle.
    QPointer<DesktopDashboardContentView> self(this);
    m_isLoading = true;
    m_refreshFailed = false;
    applyState();
    bool failed = false;
    std::optional<DesktopDashboardResult> loaded;
    try {
        loaded = co_await m_loader(stop);
    } catch (const DesktopDashboardCancelled &) {
        // A cancelled run changes nothing: a newer run or the screen's end stopped it.
        co_return;
    } catch (...) {
        // No error text is shown; the remedy is the refresh button.
        failed = true;
    }
    // `self` has to be tested first: the short circuit keeps m_refreshID from being read on a
    // deleted screen.
    if (!self || stop.stop_requested() || id != m_refreshID)
        co_return;
    if (failed) {
        m_refreshFailed = true;
    } else {
        // The new result is taken with its report: building the report of the largest
        // snapshots holds a thread for tens of milliseconds.
        const ReportInputs inputs = currentInputs();
        // A plain local: GCC 12 mishandles the temporaries of a call inside a co_await.
        const QFuture<Prepared> preparing = prepare(loaded->snapshot, inputs);
        // The report is built on another thread meanwhile and the window stays usable, so the
        // reader can change filters or ask for a refresh. Hence the same test once more.
        const Prepared prepared = co_await preparing;
        if (!self || stop.stop_requested() || id != m_refreshID)
            co_return;
        // What is on show stays until the new result's controls and page are made, a piece
        // per turn of the window's loop: no turn holds the window for all of them.
        startStaging(loaded->snapshot, prepared);
        do {
            // A sleep of zero hands control back to the event loop, so input and drawing are
            // served before the next piece runs.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || stop.stop_requested() || id != m_refreshID)
                co_return;
        } while (stageNext());
        // No wait lies between here and applyState(), so no turn of the loop sees the new result
        // beside the old page. The snapshot could not be moved earlier, as staging still read it
        // from `loaded`.
        m_result = std::move(loaded);
        // Part of the key under which reports are cached. The inputs taken before the wait carry
        // the older number, say 3 against 4 now, and so the comparison below leaves the result
        // out.
        ++m_resultGeneration;
        // The filters may have changed meanwhile; then the report is built when asked for.
        if (currentInputs().differsOnlyInResult(inputs))
            install(prepared);
    }
    // Reached after a failure as well. An earlier result is then still in place, and applyState()
    // keeps its controls and page while the status row changes.
    m_isLoading = false;
    applyState();
    Q_EMIT loadFinished();
}

// Only queues the work; stageNext() runs it. The controls come first, then the page's parts,
// unless the page has to be made from the installed report.
void DesktopDashboardContentView::startStaging(const DesktopDashboardSnapshot &snapshot, const Prepared &prepared)
{
    dropStaged();
    m_staged = std::make_unique<Staged>();
    Staged &staged = *m_staged;
    // Names the incoming report, which is not yet m_report. install() puts that same pointer
    // there, and this is what lets showStaged() recognise the parts as fitting.
    staged.inputs = keptPagesInputs(prepared.report);
    staged.page = m_page;
    // The piece runs after this function has returned, so it holds its own copy of the sites and
    // reaches the widgets through m_staged.
    staged.pieces << [this, sites = snapshot.sites] {
        m_staged->controls = makeControls(sites);
        layOutUnshown(
            *m_staged->controls, {m_columnLayout->contentsRect().width(), m_staged->controls->sizeHint().height()});
    };
    // The audience and world pages take their flow and map from the screen's own report;
    // they are made when shown, as is a page whose filters changed while the report was made.
    const bool ownReport = m_page == Page::audience || m_page == Page::world;
    // For the audience and world pages the controls alone are staged. showStaged() still accepts
    // them, and showPage() then finds no kept parts and makes the page.
    if (ownReport || !(currentInputs().differsOnlyInResult(prepared.inputs)))
        return;
    // Made on the shelf, as the pages made ahead are, and laid out once all are made.
    for (const PartMaker &make : pagePartMakers(m_page, prepared.report)) {
        // Each making piece adds its layout piece at the end of the queue, so all parts are made
        // before the first is laid out. For the overview page that gives the controls, four parts
        // and four layouts: nine pieces.
        staged.pieces << [this, make] {
            QWidget *part = make(shelf());
            if (!part)
                return;
            m_staged->parts << part;
            m_staged->pieces << [this, part = QPointer<QWidget>(part)] {
                if (part)
                    layOutPart(*part, m_columnLayout->contentsRect().width());
            };
        };
    }
}

// The report is an argument because staging asks on behalf of one that is not installed yet; the
// other inputs are those of the screen now.
DesktopDashboardContentView::KeptPagesInputs DesktopDashboardContentView::keptPagesInputs(
    std::shared_ptr<const DesktopDashboardReport> report) const
{
    return {.report = std::move(report),
        .language = m_language,
        .wide = m_wide,
        .site = m_site,
        .accessibilitySize = isAccessibilitySize(TextSizeSetting::current())};
}

bool DesktopDashboardContentView::stageNext()
{
    if (!m_staged || m_staged->pieces.isEmpty())
        return false;
    // Taken off the queue before it runs, because a piece may add to that same queue, which can
    // move its elements in memory.
    const std::function<void()> piece = m_staged->pieces.takeFirst();
    piece();
    return true;
}

void DesktopDashboardContentView::dropStaged()
{
    if (!m_staged)
        return;
    // The struct holds only weak pointers. Without these deletions the widgets would live on in
    // the viewport and on the shelf after it is gone.
    delete m_staged->controls;
    deleteParts(m_staged->parts);
    m_staged.reset();
}

// Swaps the staged controls and page in, or returns false after deleting them, and then
// applyState() builds both afresh. They fit only if all pieces have run, every part is alive, and
// report, page, site, language, width and text size are still the ones they were made for.
bool DesktopDashboardContentView::showStaged()
{
    if (!m_staged)
        return false;
    const KeptPagesInputs inputs = keptPagesInputs(m_report);
    const bool fits = m_staged->pieces.isEmpty() && m_staged->controls && m_staged->inputs == inputs
        && m_staged->page == m_page
        && std::none_of(m_staged->parts.cbegin(), m_staged->parts.cend(),
            [](const QPointer<QWidget> &part) { return part.isNull(); });
    if (!fits) {
        dropStaged();
        return false;
    }
    delete m_controls;
    // Takes the controls over; resetting m_staged below frees only the struct and leaves the
    // widgets alone.
    m_controls = m_staged->controls;
    m_controls->show();
    placeControls();
    showSheetBody();
    dropKeptPages();
    // Set after dropKeptPages(), which clears it, and before showPage(), which would otherwise see
    // different inputs and delete the parts just put in place.
    m_keptFor = inputs;
    m_keptPages[std::size_t(m_page)] = m_staged->parts;
    m_staged.reset();
    showPage();
    return true;
}

// --- State -------------------------------------------------------------------------------

QString DesktopDashboardContentView::statusWord() const
{
    // The first match wins. A cached result that is also a fallback reads "cached", and so does
    // any failed refresh, since what stays on show is older than what was asked for.
    if (m_isLoading)
        return u"loading"_s;
    if ((m_result && m_result->cached) || m_refreshFailed)
        return u"cached"_s;
    if (m_result && m_result->fallback)
        return u"fallback"_s;
    return u"ready"_s;
}

// The report does not depend on this language: its key holds the content language filter instead.
// Only texts, controls, layouts and page widgets are made again, and the open sheet's body through
// rebuildPage().
void DesktopDashboardContentView::setLanguage(DesktopDashboardLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    // The layouts in the new language are made meanwhile.
    if (m_report)
        prepareLayouts();
    applyTexts();
    applyStatus();
    buildControls();
    rebuildPage();
    if (m_sheet)
        m_sheet->setWindowTitle(m_detail ? title(*m_detail, m_language) : QString());
}

// Has no early return, so choosing the current site again still clears its content filters and
// highlighted source. The choice of expanded events is kept.
void DesktopDashboardContentView::selectSite(const QString &id)
{
    m_site = id;
    m_contentLanguage = u"all"_s;
    m_contentSite.reset();
    m_contentSection.reset();
    m_highlightedSource.reset();
    if (m_controls) {
        // The chips are updated in place by their object names, which keeps the rail's scroll
        // position; rebuilding the controls would lose it.
        for (auto *chip : m_controls->findChildren<DashboardChip *>())
            chip->setChecked(chip->objectName() == u"dashboard-site-"_s + id);
    }
    applyStatus();
    rebuildPage();
}

void DesktopDashboardContentView::setPage(Page page)
{
    if (page == m_page)
        return;
    m_page = page;
    // The world page shown again starts its map afresh.
    m_worldMap.reset();
    if (m_controls) {
        for (auto *button : m_controls->findChildren<DashboardPageButton *>())
            button->setChecked(button->objectName() == u"dashboard-view-"_s + raw(page));
    }
    // Calls showPage() rather than rebuildPage(), so pages kept or made ahead are reused. The
    // scroll comes after it because its target depends on the new page's height.
    showPage();
    scrollToControls();
}

void DesktopDashboardContentView::setContentFilters(
    const QString &language, std::optional<QString> site, std::optional<QString> section)
{
    m_contentLanguage = language;
    m_contentSite = std::move(site);
    m_contentSection = std::move(section);
    // The status strip needs no update here, as its quality flags come from a report without
    // content filters.
    rebuildPage();
}

// Only stores the choice. showPage() compares it with what the kept audience page shows and makes
// that page again when they differ.
void DesktopDashboardContentView::setHighlightedSource(std::optional<QString> source)
{
    m_highlightedSource = std::move(source);
}

// Stored without a rebuild, and checked by showPage() in the same way as the highlighted source.
void DesktopDashboardContentView::setExpandedEvents(bool expanded)
{
    m_expandedEvents = expanded;
}

void DesktopDashboardContentView::setDetail(std::optional<Detail> detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    if (m_sheet) {
        // The old sheet is forgotten and disconnected before it closes; otherwise its finished
        // handler would clear the detail just chosen. It is deleted later because the request can
        // come from a signal of its own body.
        QDialog *open = m_sheet;
        m_sheet = nullptr;
        open->disconnect(this);
        open->close();
        open->deleteLater();
    }
    if (!m_detail)
        return;
    // The detail sheet: window-modal, fixed in size, dark like the screen.
    auto *sheet = new QDialog(this);
    sheet->setObjectName(u"dashboard-sheet"_s);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(720, 620);
    sheet->setPalette(dashboardPalette());
    sheet->setAutoFillBackground(true);
    sheet->setWindowTitle(title(*m_detail, m_language));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // For a sheet closed from within, by the Escape key for example. The comparison makes sure
    // that only the current sheet clears the state.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_detail.reset();
            sheet->deleteLater();
        }
    });
    // Has to be set before showSheetBody(), which returns at once without a sheet. The body is in
    // place before the sheet opens.
    m_sheet = sheet;
    showSheetBody();
    sheet->open();
}

void DesktopDashboardContentView::showSheetBody()
{
    if (!m_sheet || !m_detail)
        return;
    const DesktopDashboardReport *built = report();
    auto *body = new DashboardDetailSheet(
        *m_detail, built ? *built : DesktopDashboardReport {}, m_language, m_comparison, m_sheet);
    connect(body, &DashboardDetailSheet::closeRequested, this, [this] { setDetail(std::nullopt); });
    // Remembers the reader's choice, so that a body made again for a new report or language starts
    // with it.
    connect(body, &DashboardDetailSheet::comparisonChosen, this, [this](const QString &tag) { m_comparison = tag; });
    // The remembered body can belong to an earlier sheet that is still waiting to be deleted. The
    // parent tells whether there is one to replace in this sheet.
    if (m_sheetBody && m_sheetBody->parent() == m_sheet) {
        // A new report or language redraws the open sheet where the reader left it.
        const int position = m_sheetBody->verticalScrollBar()->value();
        // replaceWidget() returns the old body's layout item, which now belongs to the caller,
        // hence the delete. The old body itself is deleted separately.
        delete m_sheet->layout()->replaceWidget(m_sheetBody, body);
        delete m_sheetBody;
        body->show();
        // The new body's scroll range is known only after its layout has run. Set earlier, the
        // position would be cut down to the old range.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        body->verticalScrollBar()->setValue(position);
    } else {
        m_sheet->layout()->addWidget(body);
    }
    m_sheetBody = body;
}

void DesktopDashboardContentView::setComparison(const QString &tag)
{
    m_comparison = tag;
    if (m_sheetBody && m_sheetBody->parent() == m_sheet)
        m_sheetBody->setComparison(tag);
}

// The key of the report cache. The generation number stands for the snapshot, so a comparison does
// not have to go through its data.
DesktopDashboardContentView::ReportInputs DesktopDashboardContentView::currentInputs() const
{
    return {.result = m_resultGeneration,
        .site = m_site,
        .language = m_contentLanguage,
        .contentSite = m_contentSite,
        .section = m_contentSection};
}

// Returns the report for the current filters, building it on the calling thread when the cached
// one does not match, or null without a result. The pointer is good until m_report is replaced, so
// callers should not keep it across a change of filters.
const DesktopDashboardReport *DesktopDashboardContentView::report()
{
    if (!m_result)
        return nullptr;
    const ReportInputs inputs = currentInputs();
    if (!m_report || inputs != m_reportInputs) {
        m_report = std::make_shared<const DesktopDashboardReport>(
            m_reportBuilder(m_result->snapshot, m_site, m_contentLanguage, m_contentSite, m_contentSection));
        m_reportInputs = inputs;
        prepareLayouts();
    }
    return m_report.get();
}

// Replaces the layouts with ones for the current report, language and text size, or with none when
// there is no report.
void DesktopDashboardContentView::prepareLayouts()
{
    m_layouts = m_report
        ? DashboardPreparedLayouts::start(m_report, m_language, isAccessibilitySize(TextSizeSetting::current()))
        : nullptr;
}

const DashboardReportLayouts *DesktopDashboardContentView::reportLayouts()
{
    const DesktopDashboardReport *built = report();
    if (!built)
        return nullptr;
    // report() starts new layouts only along with a new report. A changed language or text size
    // leaves the report as it is, and is caught here.
    if (!m_layouts || !m_layouts->isFor(built, m_language, isAccessibilitySize(TextSizeSetting::current())))
        prepareLayouts();
    // Points into m_layouts, so it is valid only until the next prepareLayouts().
    return &m_layouts->layouts();
}

QFuture<DesktopDashboardContentView::Prepared> DesktopDashboardContentView::prepare(
    const DesktopDashboardSnapshot &snapshot, const ReportInputs &inputs) const
{
    // Everything is captured by value and `this` not at all, so the work may outlast the screen.
    // The builder runs on a pool thread here and therefore must not touch widgets.
    return QtConcurrent::run([builder = m_reportBuilder, snapshot, inputs] {
        Prepared prepared {.report = std::make_shared<const DesktopDashboardReport>(
                               builder(snapshot, inputs.site, inputs.language, inputs.contentSite, inputs.section)),
            .inputs = inputs,
            .qualityReport = {}};
        // With any content filter set, the status strip needs a second report for the whole site.
        // Without one, the two would be the same and qualityReport() shares the page's.
        if (inputs.language != u"all"_s || inputs.contentSite || inputs.section) {
            prepared.qualityReport = std::make_shared<const DesktopDashboardReport>(
                builder(snapshot, inputs.site, u"all"_s, std::nullopt, std::nullopt));
        }
        return prepared;
    });
}

void DesktopDashboardContentView::install(const Prepared &prepared)
{
    m_report = prepared.report;
    // Read after runLoad() has raised the generation, so the report is filed under the new result
    // and report() does not build it again.
    m_reportInputs = currentInputs();
    // Made meanwhile. The pages that need them ask at once; the others leave the machine
    // to the window until their first drawing is done, and the layouts are started with
    // the pages made while the window is idle.
    if (m_page == Page::audience || m_page == Page::world)
        prepareLayouts();
    else
        m_layouts.reset();
    // When there is none, the old quality report keeps its outdated key. qualityReport() notices
    // that and takes the page's report instead.
    if (prepared.qualityReport) {
        m_qualityReport = prepared.qualityReport;
        m_qualityInputs
            = {.result = m_resultGeneration, .site = m_site, .language = u"all"_s, .contentSite = {}, .section = {}};
    }
}

const DesktopDashboardReport *DesktopDashboardContentView::qualityReport()
{
    if (!m_result)
        return nullptr;
    // The strip's quality flags follow the site only, never the content filters.
    const ReportInputs inputs {
        .result = m_resultGeneration, .site = m_site, .language = u"all"_s, .contentSite = {}, .section = {}};
    if (m_qualityReport && inputs == m_qualityInputs)
        return m_qualityReport.get();
    // True when no content filter is set. The strip then shares the page's report and no second
    // one is built.
    if (inputs == ReportInputs {m_resultGeneration, m_site, m_contentLanguage, m_contentSite, m_contentSection}) {
        // Without content filters the page's report is this one.
        report();
        m_qualityReport = m_report;
    } else {
        m_qualityReport = std::make_shared<const DesktopDashboardReport>(
            m_reportBuilder(m_result->snapshot, m_site, u"all"_s, std::nullopt, std::nullopt));
    }
    m_qualityInputs = inputs;
    return m_qualityReport.get();
}

// Dropping both cached reports makes the next request use the new builder. A report already being
// prepared finishes with its own copy of the old one, and the page on show is not rebuilt here.
void DesktopDashboardContentView::setReportBuilder(ReportBuilder builder)
{
    m_reportBuilder = std::move(builder);
    m_report.reset();
    m_qualityReport.reset();
}

QList<DashboardWorldSite> DesktopDashboardContentView::worldSites()
{
    const DashboardReportLayouts *layouts = reportLayouts();
    return layouts ? layouts->worldSites : QList<DashboardWorldSite> {};
}

// This and the two formatters below follow the display language, not the content language filter.
QString DesktopDashboardContentView::number(std::optional<qint64> value) const
{
    return DashboardICU::number(value, m_language);
}

QString DesktopDashboardContentView::percentage(std::optional<double> value) const
{
    return DashboardICU::percentage(value, m_language);
}

QString DesktopDashboardContentView::decimal(std::optional<double> value, const QString &unit) const
{
    return DashboardICU::decimal(value, unit, m_language);
}

// --- Showing the state -------------------------------------------------------------------

void DesktopDashboardContentView::applyState()
{
    // Noted before anything changes: having a result without controls is one of the two cases
    // further down that call for controls and a page.
    const bool hadControls = m_controls != nullptr;
    m_refreshButton->setEnabled(!m_isLoading);
    m_initial->setVisible(!m_result);
    // The object name follows the state, so the panel can be found as loading or as failed.
    m_initial->setObjectName(m_isLoading ? u"dashboard-loading"_s : u"dashboard-load-error"_s);
    m_initialLoading->setVisible(m_isLoading);
    m_initialFailure->setVisible(!m_isLoading);
    m_status->setVisible(m_result.has_value());
    m_placeholder->setVisible(m_result.has_value());
    m_pageArea->setVisible(m_result.has_value());
    // The controls and the page follow a new result; a load that only starts or fails keeps them.
    const bool newResult = m_result && m_shownGeneration != m_resultGeneration;
    applyTexts();
    applyStatus();
    if (newResult || (m_result.has_value() != hadControls)) {
        // Marks the result as shown, so that later calls for a starting or failed load leave the
        // controls and page alone.
        m_shownGeneration = m_resultGeneration;
        if (!showStaged()) {
            buildControls();
            rebuildPage();
        }
    }
}

void DesktopDashboardContentView::applyTexts()
{
    m_observatory->setText(text(m_language, DashboardTexts::observatory));
    m_refreshButton->setAccessibleName(text(m_language, DashboardTexts::refresh));
    m_refreshButton->setToolTip(text(m_language, DashboardTexts::refresh));
    m_title->setText(text(m_language, DashboardTexts::title));
    m_status->setAccessibleName(text(m_language, DashboardTexts::reportStatus));
    m_subtitle->setText(text(m_language, DashboardTexts::subtitle));
    m_summary->setText(text(m_language, DashboardTexts::summary));
    m_sourceText->setText(text(m_language, DashboardTexts::source));
    m_methodology->setText(text(m_language, DashboardTexts::methodology));
    m_initialLoadingText->setText(text(m_language, DashboardTexts::syncing));
    m_initialFailureText->setText(text(m_language, DashboardTexts::unavailable));
    m_initialRefresh->setText(text(m_language, DashboardTexts::refresh));
    // This name depends on the load as well as the language, one reason why applyState() runs this
    // method at each change of state.
    m_initial->setAccessibleName(text(m_language, m_isLoading ? DashboardTexts::syncing : DashboardTexts::unavailable));
}

void DesktopDashboardContentView::applyStatus()
{
    // The word is set even without a result, since loading has to be reported from the start.
    // Everything after it reads the result.
    m_status->setStatusWord(statusWord());
    if (!m_result)
        return;
    const DesktopDashboardSnapshot &snapshot = m_result->snapshot;
    m_period->setText(snapshot.dateRange.start + u"  —  "_s + snapshot.dateRange.end);
    const QString node = text(m_language,
        m_result->node == DesktopDashboardNode::beijing ? DashboardTexts::beijing : DashboardTexts::hongKong);
    m_region->setText(node + u" · "_s + text(m_language, DashboardTexts::updated) + u' '
        + DashboardICU::dateTime(snapshot.generatedAt, snapshot.timeZone, m_language) + u" · "_s + snapshot.timeZone);

    QStringList flags;
    // Never null here, because the missing result was ruled out above. A flag that matches none of
    // the names falls through to the truncation text.
    for (const QString &flag : qualityReport()->qualityFlags) {
        if (flag == u"subjectToThresholding")
            flags << text(m_language, DashboardTexts::privacyThreshold);
        else if (flag == u"dataLossFromOtherRow")
            flags << text(m_language, DashboardTexts::dataLoss);
        else if (flag == u"sampled")
            flags << text(m_language, DashboardTexts::sampled);
        else
            flags << text(m_language, DashboardTexts::truncated);
    }
    m_quality->setText(flags.join(u" · "_s));
    m_quality->setVisible(!flags.isEmpty());

    // Tone and text are decided separately. Refreshing a cached result shows the syncing text in
    // amber beside a cyan spinner, since the data on show is still the older one.
    const bool amber = m_result->cached || m_refreshFailed;
    m_statusRow->setVisible(m_result->cached || m_result->fallback || m_isLoading || m_refreshFailed);
    const QColor colour = amber ? theme::amber : theme::cyan;
    m_statusRow->setProperty("tone", amber ? u"amber"_s : u"cyan"_s);
    m_statusSpinner->setVisible(m_isLoading);
    m_statusSpinner->setColor(theme::cyan);
    m_statusIcon->setVisible(!m_isLoading);
    m_statusIcon->setPixmap(
        SymbolIcons::pixmap(u"clock.arrow.circlepath"_s, colour, QSize(11, 11), devicePixelRatioF()));
    setTextColour(m_statusText, colour);
    // The fallback text is also set when none of the three cases applies, but the row is hidden
    // then and nobody sees it.
    m_statusText->setText(text(m_language,
        m_isLoading ? DashboardTexts::syncing
                    : (amber ? DashboardTexts::previousSnapshot : DashboardTexts::fallbackNode)));
}

// Runs on each resize of the viewport, yet rebuilds the page only when the width crosses the wide
// threshold. Within one form the layouts adapt by themselves.
void DesktopDashboardContentView::applyWidth()
{
    const int width = m_scroll->viewport()->width();
    const bool wide = width >= wideWidth;
    const int margin = wide ? 25 : 20;
    m_columnLayout->setContentsMargins(margin, 0, margin, 32);
    if (wide != m_wide) {
        m_wide = wide;
        rebuildPage();
    }
}

void DesktopDashboardContentView::placeControls()
{
    if (!m_controls)
        return;
    const int height = m_controls->sizeHint().height();
    // Set only when it differs: a new height moves the content below and would bring this method
    // back through eventFilter() for nothing.
    if (m_placeholder->height() != height)
        m_placeholder->setFixedHeight(height);
    QWidget *host = m_scroll->widget();
    const QPoint top = m_placeholder->mapTo(host, QPoint(0, 0));
    // Follows the placeholder until it would leave at the top, then stays there. With the
    // placeholder at 300, a scroll of 120 gives 180; a scroll of 450 gives -150, which becomes 0.
    const int y = std::max(0, top.y() - m_scroll->verticalScrollBar()->value());
    m_controls->setGeometry(top.x() - m_scroll->horizontalScrollBar()->value(), y, m_placeholder->width(), height);
    if (auto *divider = m_controls->findChild<DesktopDashboardSignalDivider *>(u"dashboard-controls-divider"_s))
        divider->setGeometry(0, height - 1, m_controls->width(), 1);
    // The scrolled content is a sibling in the same viewport, so the controls have to be put above
    // it.
    m_controls->raise();
}

void DesktopDashboardContentView::scrollToControls()
{
    // The new page's height must be known before the target is.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // At this position the controls just reach the top of the viewport. A short page may not
    // scroll that far: with the placeholder at 300 and a maximum of 200, the target is 200.
    const int target = std::min(bar->maximum(), m_placeholder->mapTo(m_scroll->widget(), QPoint(0, 0)).y());
    // Ends a scroll still running from an earlier page change; it would otherwise go on moving the
    // bar towards its old target, even after the direct jump below.
    m_scrollAnimation->stop();
    if (ReduceMotion::isOn() || dashboardReduceMotion(this)) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void DesktopDashboardContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();
}

bool DesktopDashboardContentView::eventFilter(QObject *watched, QEvent *event)
{
    // The width is applied before the controls are placed, because it can change the column's
    // margins and with them the placeholder's position.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyWidth();
    if ((watched == m_placeholder || watched == m_scroll->viewport())
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeControls();
    // Events are only observed here; passing them on leaves the viewport and the placeholder to
    // handle them as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace nvl
