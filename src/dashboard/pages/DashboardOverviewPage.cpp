/*
 * Turns one dashboard report into the widgets of the overview page: the key figure tiles, the data
 * brief card, and the traffic trend and visit quality panels. Figures that need arithmetic or a
 * decision (views per session, the leading website, the share widths, the chart points) come from
 * functions that take just a report, so the widget code is left with formatting and layout. A
 * missing count stays an empty optional until it is formatted or skipped. The data brief can be
 * null, so its caller must check before placing it. The buttons open nothing themselves: they call
 * the detail setter the page was given.
 */
#include "dashboard/pages/DashboardOverviewPage.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardTrendChart.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DesktopDashboardMetricTile.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardTexts.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

using DesktopDashboardTheme::withOpacity;

// Reads the setting at the moment of the call, so a grid laid out from it keeps its column count
// until it is built again.
bool atAccessibilitySize()
{
    return isAccessibilitySize(TextSizeSetting::current());
}

// Sets both roles because labels draw their text with WindowText and buttons with ButtonText. The
// palette is changed in a copy and set back, which leaves the widget's other colours as they were.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The brief's card: `surface` rounded 18 with a `line` border at 0.8 inside its edge.
class BriefCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(theme::line, 0.8), 1));
        painter.setBrush(theme::surface);
        // A pen 1 wide is centred on the path, so half of it falls outside. Moving the path in by
        // 0.5 keeps the whole border inside the widget: at width 100 the path runs from 0.5 to
        // 99.5 and the stroke covers 0 to 100.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(shape, 18, 18);
    }
};

// The brief's share bar: one capsule per website in its colour, 3 apart, each as wide as
// the website's part of the sessions. Drawn only; assistive technology skips it.
class ShareBar final : public QWidget
{
public:
    // Copies just what shareWidths reads, so the bar can repaint without reaching back to the
    // page's report. The other fields of its own report stay at their defaults and must not be
    // used here.
    ShareBar(const DesktopDashboardReport &report, QWidget *parent)
        : QWidget(parent)
    {
        m_report.sites = report.sites;
        m_report.metrics.sessions = report.metrics.sessions;
        setObjectName(u"dashboard-share-bar"_s);
        setFixedHeight(4);
        setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Worked out again at each paint from the current width, so a resize needs no handling of
        // its own. The list has one entry per website in the same order, which lets the index
        // below serve both lists.
        const QList<double> widths = DashboardOverviewPage::shareWidths(m_report, width());
        double x = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            if (widths[i] > 0) {
                painter.setBrush(dashboardSiteColor(m_report.sites[i].id));
                painter.drawRoundedRect(QRectF(x, 0, widths[i], height()), height() / 2.0, height() / 2.0);
            }
            // Moves on even past a website that drew nothing, because shareWidths set aside a gap
            // for it too. With 75 and 25 of 100 sessions in a bar 103 wide, the capsules span 0 to
            // 75 and 78 to 103.
            x += widths[i] + 3;
        }
    }

private:
    // Only the websites and the sessions total.
    DesktopDashboardReport m_report;
};

// A line across the panel in `line`.
class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), theme::line); }
};

// Stacks `parts` from top to bottom in a new box and makes the box their parent, so callers may
// create them without one. The alignment keeps a part at its own width on one side instead of
// stretching it across the box.
QWidget *overviewStack(QWidget *parent, int spacing, std::initializer_list<QWidget *> parts, Qt::Alignment alignment)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *part : parts) {
        part->setParent(box);
        layout->addWidget(part, 0, alignment);
    }
    return box;
}

// A plain container with no background of its own, so the surface behind it shows through.
QWidget *bare(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_TranslucentBackground);
    return box;
}

} // namespace

// Stores its inputs and makes no widgets; those come from the calls that build each block. `site`
// matters where the users tile picks its title, and `setDetail` is copied into the button
// handlers.
DashboardOverviewPage::DashboardOverviewPage(
    const DesktopDashboardReport &report, DesktopDashboardLanguage language, QString site, DetailSetter setDetail)
    : m_report(report)
    , m_language(language)
    , m_site(std::move(site))
    , m_setDetail(std::move(setDetail))
{
}

QString DashboardOverviewPage::text(const DashboardText &pair) const
{
    // The namespace is spelled out because this member has the same name and would hide the free
    // function.
    return nvl::text(m_language, pair);
}

// --- Figures ---------------------------------------------------------------------------------

std::optional<double> DashboardOverviewPage::viewsPerSession(const DesktopDashboardReport &report)
{
    const auto &metrics = report.metrics;
    // Without views or sessions there is no ratio, and zero sessions would divide by zero. Missing
    // app views are milder: they count as 0 in the sum below.
    if (!metrics.views || !metrics.sessions || *metrics.sessions <= 0)
        return std::nullopt;
    // Both counts are at most 2^53 - 1: their sum fits the integer before it becomes a double.
    const qint64 views = *metrics.views + report.appViews.value_or(0);
    // With 900 views, 100 app views and 400 sessions this gives 1000 / 400 = 2.5.
    return double(views) / double(*metrics.sessions);
}

// Finds the website with strictly the most sessions in one pass, keeping the highest so far and
// how many websites share it. A tie for the top gives no leader: for 50, 70, 70 the count goes 1,
// 1, 2 and the result is empty.
std::optional<DashboardOverviewPage::Leader> DashboardOverviewPage::leader(const DesktopDashboardReport &report)
{
    const auto &total = report.metrics.sessions;
    // One website has nothing to lead, and the total must be positive because the share is divided
    // by it.
    if (report.sites.size() < 2 || !total || *total <= 0)
        return std::nullopt;
    const DesktopDashboardSnapshot::Site *first = nullptr;
    int leaders = 0;
    for (const auto &site : report.sites) {
        // A website with an unknown count might be the highest, so no leader can be named at all.
        if (!site.metrics.sessions)
            return std::nullopt;
        // `first` can be dereferenced here because a website gets this far only when its count is
        // known. A new highest restarts the count, so ties among lower websites are forgotten.
        if (!first || *site.metrics.sessions > *first->metrics.sessions) {
            first = &site;
            leaders = 1;
        } else if (*site.metrics.sessions == *first->metrics.sessions) {
            ++leaders;
        }
    }
    if (leaders != 1)
        return std::nullopt;
    // The share is of the report's total, not of the sum over the websites: 70 sessions of a total
    // of 200 give 0.35.
    return Leader {first->id, double(*first->metrics.sessions) / double(*total)};
}

// Returns one width per website, in report order. A website whose part can't be worked out gets 0
// rather than being dropped, since ShareBar matches widths to websites by index.
QList<double> DashboardOverviewPage::shareWidths(const DesktopDashboardReport &report, double width)
{
    QList<double> widths;
    const qsizetype count = report.sites.size();
    const auto &total = report.metrics.sessions;
    // The gaps come off before the width is shared out: three websites in 206 leave 206 - 6 = 200,
    // and 100 of 400 sessions then get 50. The inner bound covers an empty list, the outer one a
    // bar narrower than its gaps.
    const double room = std::max(0.0, width - 3.0 * double(std::max<qsizetype>(0, count - 1)));
    for (const auto &site : report.sites) {
        const bool known = total && *total > 0 && site.metrics.sessions;
        widths << (known ? room * double(*site.metrics.sessions) / double(*total) : 0.0);
    }
    return widths;
}

// Keeps the order of the report's trend. The result may be empty, which trendPanel takes as the
// sign to show the empty notice instead of a chart.
QList<DesktopDashboardChartPoint> DashboardOverviewPage::chartPoints(const DesktopDashboardReport &report)
{
    QList<DesktopDashboardChartPoint> points;
    for (const auto &point : report.trend) {
        // A day without sessions is left out, never drawn as 0.
        if (point.sessions)
            points.append({point.siteID, point.day, point.segment, *point.sessions});
    }
    return points;
}

// Large text wins over width: even a wide page then gets a single column. For the four tiles, 4
// columns make one row and 2 make two.
int DashboardOverviewPage::kpiColumns(bool wide, bool accessibilitySize)
{
    if (accessibilitySize)
        return 1;
    return wide ? 4 : 2;
}

// --- Key figures ----------------------------------------------------------------------------

QWidget *DashboardOverviewPage::kpis(bool wide, QWidget *parent) const
{
    struct Tile
    {
        DashboardText title;
        QString value;
        QString symbol;
        QColor accent;
        bool featured;
        QString id;
    };
    const auto &metrics = m_report.metrics;
    // The order here is the reading order of the grid. The users tile changes only its title with
    // the chosen site; its value comes from the same field either way.
    const Tile tiles[] {
        {DashboardTexts::sessions, DashboardICU::number(metrics.sessions, m_language), u"waveform.path"_s, theme::cyan,
            true, u"dashboard-kpi-sessions"_s},
        {DashboardTexts::pageviews, DashboardICU::number(metrics.views, m_language), u"rectangle.stack"_s,
            theme::violet, true, u"dashboard-kpi-views"_s},
        {m_site == u"all" ? DashboardTexts::combinedUsers : DashboardTexts::activeUsers,
            DashboardICU::number(metrics.activeUsers, m_language), u"person.2"_s, theme::mint, false,
            u"dashboard-kpi-users"_s},
        {DashboardTexts::engagementRate, DashboardICU::percentage(metrics.engagementRate, m_language),
            u"chart.line.uptrend.xyaxis"_s, theme::amber, false, u"dashboard-kpi-engagement"_s},
    };

    auto *grid = bare(parent);
    grid->setObjectName(u"dashboard-kpis"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(9);
    layout->setVerticalSpacing(11);
    const int columns = kpiColumns(wide, atAccessibilitySize());
    for (int i = 0; i < int(std::size(tiles)); ++i) {
        const Tile &tile = tiles[i];
        auto *cell = new DesktopDashboardMetricTile(
            text(tile.title), tile.value, tile.symbol, tile.accent, tile.featured, grid);
        cell->setObjectName(tile.id);
        // An explicit minimum replaces the one the tile would ask for, so a long title or value
        // can't force its column wider than the others.
        cell->setMinimumWidth(10);
        // Fills row by row: with 2 columns, tile 3 lands in row 1, column 1.
        layout->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
    }
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

// --- Data brief ------------------------------------------------------------------------------

QWidget *DashboardOverviewPage::dataBrief(QWidget *parent) const
{
    // No clear leader means no card, and the caller gets null.
    const std::optional<Leader> lead = leader(m_report);
    if (!lead)
        return nullptr;
    auto *card = new BriefCard(parent);
    card->setObjectName(u"dashboard-data-brief"_s);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    // Header: the sparkle and "Data brief", and how many websites the brief weighs.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *sparkle = new QLabel(card);
    // Drawn for the screen's pixel ratio, so the 12 by 12 symbol stays sharp on dense displays.
    sparkle->setPixmap(SymbolIcons::pixmap(u"sparkle"_s, theme::cyan, QSize(12, 12), card->devicePixelRatioF()));
    sparkle->setFixedSize(12, 12);
    header->addWidget(sparkle);
    QLabel *title
        = dashboardLabel(text(DashboardTexts::briefTitle), dashboardFont(12, QFont::DemiBold), theme::cyan, card);
    header->addWidget(title);
    header->addStretch(1);
    QLabel *count = dashboardLabel(DashboardICU::number(m_report.sites.size(), m_language) + u" / GA4"_s,
        dashboardFont(TextStyle::caption2, QFont::Normal), theme::muted, card);
    count->setObjectName(u"dashboard-data-brief-count"_s);
    header->addWidget(count);
    layout->addLayout(header);

    // The leader on the left, its share on the right.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // This label and the three after it are created without a parent; overviewStack gives them
    // one.
    QLabel *leading
        = dashboardLabel(text(DashboardTexts::leadingPlatform), dashboardFont(12, QFont::Normal), theme::muted);
    QLabel *name = dashboardLabel(dashboardSiteName(lead->siteID, m_language),
        dashboardFont(TextStyle::headline, QFont::DemiBold), dashboardSiteColor(lead->siteID));
    name->setObjectName(u"dashboard-data-brief-leader"_s);
    QLabel *share = dashboardLabel(DashboardICU::percentage(lead->share, m_language),
        dashboardFont(TextStyle::title2, QFont::DemiBold), theme::ink);
    share->setObjectName(u"dashboard-data-brief-share"_s);
    QLabel *shareLabel
        = dashboardLabel(text(DashboardTexts::shareOfSessions), dashboardFont(12, QFont::Normal), theme::muted);
    // The first label of each side sets its baseline, one ascent below its top. If `share` has an
    // ascent of 22 and `leading` 12, the difference is 10 and the left side gets a top margin of
    // 10, so both baselines lie at 22. A negative difference moves the right side instead.
    QWidget *left = overviewStack(card, 5, {leading, name}, Qt::AlignLeft);
    QWidget *right = overviewStack(card, 5, {share, shareLabel}, Qt::AlignRight);
    // The two sides stand on the baseline of their first lines.
    const int drop = share->fontMetrics().ascent() - leading->fontMetrics().ascent();
    (drop > 0 ? left : right)->layout()->setContentsMargins(0, std::abs(drop), 0, 0);
    // Both sides must hang from the top: centring them would shift them by their differing heights
    // and undo the margin above.
    row->addWidget(left, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(right, 0, Qt::AlignTop);
    layout->addLayout(row);

    layout->addWidget(new ShareBar(m_report, card));

    // One element for assistive technology: its parts are read as one line.
    card->setAccessibleName(
        QStringList {title->text(), leading->text(), name->text(), share->text(), shareLabel->text()}.join(u", "_s));
    // The search goes through all descendants, so it must run after the labels have been placed in
    // the card. Left unmarked, they would be read again besides the card's own name.
    for (QLabel *part : card->findChildren<QLabel *>())
        setDashboardAccessibleKind(part, DashboardAccessibleKind::decorative);
    return card;
}

// --- Overview panels -------------------------------------------------------------------------

QWidget *DashboardOverviewPage::overview(bool wide, QWidget *parent) const
{
    auto *box = bare(parent);
    box->setObjectName(u"dashboard-overview"_s);
    // The cast gives both branches of the conditional one type; the shared base class then lets
    // the lines below serve either direction.
    QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Side by side the two panels share the width equally and hang from the top.
    layout->addWidget(trendPanel(box), 1, wide ? Qt::AlignTop : Qt::Alignment());
    // In a column no alignment is set, so the panels fill the space they are given.
    layout->addWidget(qualityPanel(box), 1, wide ? Qt::AlignTop : Qt::Alignment());
    return box;
}

QWidget *DashboardOverviewPage::trendPanel(QWidget *parent) const
{
    // Created without a parent because the panel that will hold it doesn't exist yet;
    // dashboardPanel receives it below.
    auto *content = bare(nullptr);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QList<DesktopDashboardChartPoint> points = chartPoints(m_report);
    if (points.isEmpty()) {
        layout->addWidget(dashboardEmpty(m_language, content));
    } else {
        // Lists all the report's websites in order, including those that chartPoints left without
        // a single point.
        QStringList sites;
        for (const auto &site : m_report.sites)
            sites << site.id;
        layout->addWidget(new DesktopDashboardTrendChart(points, sites, m_language, content));
    }
    QLabel *note = dashboardNote(text(DashboardTexts::trendNote), content);
    note->setObjectName(u"dashboard-trend-note"_s);
    layout->addWidget(note);
    QWidget *panel = dashboardPanel(
        u"01"_s, text(DashboardTexts::trafficTrend), text(DashboardTexts::dailySessions), content, parent);
    panel->setObjectName(u"dashboard-trend-panel"_s);
    return panel;
}

QWidget *DashboardOverviewPage::qualityPanel(QWidget *parent) const
{
    auto *content = bare(nullptr);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(qualityGrid(content));

    // With a single website there is nothing to compare, so the button is left out.
    if (m_report.sites.size() >= 2) {
        // A button takes a single & as the mark of a shortcut letter and doesn't show it; doubling
        // it displays one.
        auto *compare = new QPushButton(text(DashboardTexts::comparePlatforms).replace(u'&', u"&&"_s), content);
        compare->setObjectName(u"dashboard-comparison"_s);
        compare->setFont(dashboardFont(14, QFont::Medium));
        compare->setMinimumHeight(44);
        compare->setCursor(Qt::PointingHandCursor);
        setTextColour(compare, theme::cyan);
        // The handler holds its own copy of the setter and doesn't refer to the page, so it works
        // however long the page object lives. With the button as context, the connection ends when
        // the button goes.
        QObject::connect(compare, &QPushButton::clicked, compare,
            [setDetail = m_setDetail] { setDetail(DashboardDetail::comparison); });
        layout->addWidget(compare);
    }

    layout->addWidget(new Divider(content));
    layout->addWidget(monthsHeader(content));
    addRecentMonths(layout, content);
    QLabel *note = dashboardNote(text(DashboardTexts::qualityNote), content);
    note->setObjectName(u"dashboard-quality-note"_s);
    layout->addWidget(note);

    QWidget *panel = dashboardPanel(
        u"02"_s, text(DashboardTexts::visitQuality), text(DashboardTexts::qualitySubtitle), content, parent);
    panel->setObjectName(u"dashboard-quality-panel"_s);
    return panel;
}

QWidget *DashboardOverviewPage::qualityGrid(QWidget *parent) const
{
    const auto &metrics = m_report.metrics;
    // Views per session is the one figure here the report doesn't hold ready; it is worked out on
    // the spot and shown without a unit.
    const std::pair<DashboardText, QString> cells[] {
        {DashboardTexts::engagedSessions, DashboardICU::number(metrics.engagedSessions, m_language)},
        {DashboardTexts::averageEngagement,
            DashboardICU::decimal(metrics.averageEngagementSeconds, text(DashboardTexts::seconds), m_language)},
        {DashboardTexts::viewsPerSession, DashboardICU::decimal(viewsPerSession(m_report), {}, m_language)},
        {DashboardTexts::totalEvents, DashboardICU::number(metrics.events, m_language)},
    };
    auto *grid = bare(parent);
    grid->setObjectName(u"dashboard-quality-grid"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(9);
    layout->setVerticalSpacing(8);
    // Unlike the key figures, this grid doesn't widen to four columns, as it sits inside a panel
    // that may have only half the page.
    const int columns = atAccessibilitySize() ? 1 : 2;
    for (int i = 0; i < int(std::size(cells)); ++i) {
        QWidget *cell = dashboardMetric(text(cells[i].first), cells[i].second, {}, grid);
        cell->setMinimumWidth(10);
        layout->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
    }
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

QWidget *DashboardOverviewPage::monthsHeader(QWidget *parent) const
{
    auto *row = bare(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *title = dashboardLabel(
        text(DashboardTexts::lastTwoMonths), dashboardFont(TextStyle::headline, QFont::DemiBold), theme::ink, row);
    title->setObjectName(u"dashboard-last-two-months"_s);
    layout->addWidget(title);
    layout->addStretch(1);
    auto *more = new QPushButton(text(DashboardTexts::viewMore).replace(u'&', u"&&"_s), row);
    more->setObjectName(u"dashboard-monthly"_s);
    more->setFlat(true);
    more->setFont(dashboardFont(14, QFont::Normal));
    // The button is flat and its text short, so the minimum keeps a target that is easy to hit.
    more->setMinimumSize(44, 44);
    more->setCursor(Qt::PointingHandCursor);
    setTextColour(more, theme::cyan);
    QObject::connect(
        more, &QPushButton::clicked, more, [setDetail = m_setDetail] { setDetail(DashboardDetail::monthly); });
    layout->addWidget(more);
    return row;
}

// Adds one line per key in `recentMonths`, in that order, by looking the key up in `months`. A key
// without a report still gets a line, so a gap is visible to the reader.
void DashboardOverviewPage::addRecentMonths(QVBoxLayout *layout, QWidget *parent) const
{
    // With no months at all, one empty notice stands in for a row of separate missing notes.
    if (m_report.months.isEmpty()) {
        layout->addWidget(dashboardEmpty(m_language, parent));
        return;
    }
    for (const QString &key : m_report.recentMonths) {
        const auto month = std::find_if(m_report.months.cbegin(), m_report.months.cend(),
            [&key](const DesktopDashboardReport::Month &each) { return each.month == key; });
        if (month == m_report.months.cend()) {
            QLabel *missing = dashboardNote(key + u" · "_s + text(DashboardTexts::noMonthlyReport), parent);
            // The key in the name keeps several missing months apart.
            missing->setObjectName(u"dashboard-month-missing-"_s + key);
            layout->addWidget(missing);
            // Goes on to the next key: `month` is the end iterator here and must not be
            // dereferenced below.
            continue;
        }
        layout->addWidget(dashboardMonthRow(key, month->metrics.sessions, month->metrics.views,
            month->metrics.activeUsers, month->coverage, month->expected, month->through, m_language, parent));
    }
}

} // namespace nvl
