/*
 * Turns a report into a page of three panels: a flow of traffic sources, a card of devices for
 * each site that has them, and a list of events. The functions in DashboardAudience decide which
 * rows appear, what they are called and how large their shares are, and the panel builders turn
 * those answers into widgets. The highlighted source and the expanded state belong to the view:
 * user actions write them there, and dashboardAudiencePageShows() compares a built page with such
 * values. Callbacks in the widgets refer to the view, so it must outlive the page.
 */
#include "dashboard/pages/DashboardAudiencePage.h"

#include "dashboard/charts/DashboardBorderedButton.h"
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardCountRows.h"
#include "dashboard/pages/DashboardTexts.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "platform/ui/TextSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace theme = DesktopDashboardTheme;

// --- Rules ---------------------------------------------------------------------------------------

namespace DashboardAudience {

// Keeps the order of the flows and leaves out those without a value. The test is for presence, so
// a flow of 0 still becomes a link.
QList<DesktopDashboardSourceLink> links(const QList<DesktopDashboardReport::SourceFlow> &flows)
{
    QList<DesktopDashboardSourceLink> result;
    result.reserve(flows.size());
    for (const DesktopDashboardReport::SourceFlow &flow : flows) {
        if (flow.value)
            result.append({flow.source, flow.siteID, *flow.value});
    }
    return result;
}

// Accepts English labels in any letter case as well as Chinese ones, whatever the display
// language: "Smart TV" is compared as "smart tv". An unknown label is returned as it came, not in
// lower case.
QString deviceName(const QString &label, DesktopDashboardLanguage language)
{
    const QString key = label.toLower();
    if (key == u"mobile" || key == u"手机")
        return text(language, DashboardTexts::mobile);
    if (key == u"desktop" || key == u"电脑" || key == u"桌面")
        return text(language, DashboardTexts::desktop);
    if (key == u"tablet" || key == u"平板")
        return text(language, DashboardTexts::tablet);
    if (key == u"smart tv" || key == u"电视")
        return text(language, DashboardTexts::tv);
    return label;
}

// Values of 60, 30 and 10 give shares of 0.6, 0.3 and 0.1. The result is all or nothing: with one
// value missing, the others would be measured against too small a total.
std::optional<QList<double>> deviceShares(const QList<DesktopDashboardReport::CountRow> &rows)
{
    qint64 total = 0;
    for (const DesktopDashboardReport::CountRow &row : rows) {
        // The order of the test matters: the value is read only once it is known to be present.
        // The built-in returns true when the sum does not fit in 64 bits.
        if (!row.value || __builtin_add_overflow(total, *row.value, &total))
            return std::nullopt;
    }
    // Rules out a division by zero. Past this point every row is known to have a value, so the
    // loop below reads them unchecked.
    if (rows.isEmpty() || total <= 0)
        return std::nullopt;
    QList<double> shares;
    shares.reserve(rows.size());
    for (const DesktopDashboardReport::CountRow &row : rows)
        shares.append(double(*row.value) / double(total));
    return shares;
}

double segmentOpacity(qsizetype index)
{
    // Successive segments get 1, 0.78, 0.56 and 0.34. The fifth would fall to 0.12 and is held at
    // 0.22, as are all later ones, so they stay visible.
    return std::max(1.0 - 0.22 * double(index), 0.22);
}

bool hasBasicEvent(const QList<DesktopDashboardReport::CountRow> &events)
{
    return std::any_of(events.cbegin(), events.cend(), [](const auto &row) { return isBasicEvent(row); });
}

// Returns positions in the full list rather than rows, so that a caller can find both the value
// and the name of a shown row. With a basic event at 0 and 2 and another kind at 1, the collapsed
// list is just position 1.
QList<qsizetype> shownEventPositions(const QList<DesktopDashboardReport::CountRow> &events, bool expanded)
{
    QList<qsizetype> positions;
    positions.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (expanded || !isBasicEvent(events[i]))
            positions.append(i);
    }
    // When every event is basic, the collapsed list would be blank, so all of them are shown
    // instead. The result is empty only for an empty input.
    if (positions.isEmpty()) {
        for (qsizetype i = 0; i < events.size(); ++i)
            positions.append(i);
    }
    return positions;
}

QList<DesktopDashboardReport::CountRow> shownEvents(
    const QList<DesktopDashboardReport::CountRow> &events, bool expanded)
{
    QList<DesktopDashboardReport::CountRow> shown;
    for (qsizetype position : shownEventPositions(events, expanded))
        shown.append(events[position]);
    return shown;
}

// A row without a name has just its label to show. Otherwise the language chooses between the
// label and an English wording, and a name absent from the table serves as its own wording.
QString eventName(const DesktopDashboardReport::CountRow &row, DesktopDashboardLanguage language)
{
    if (!row.name)
        return row.label;
    static const QHash<QString, QString> english {{u"page_view"_s, u"Pageviews"_s},
        {u"session_start"_s, u"Session start"_s}, {u"user_engagement"_s, u"User engagement"_s},
        {u"first_visit"_s, u"First visit"_s}, {u"scroll"_s, u"Scroll"_s}, {u"click"_s, u"Click"_s},
        {u"file_download"_s, u"File download"_s}, {u"other_events"_s, u"Other events"_s},
        {u"form_start"_s, u"Form start"_s}, {u"view_search_results"_s, u"Search results viewed"_s}};
    return language.text(row.label, english.value(*row.name, *row.name));
}

} // namespace DashboardAudience

// --- Widgets -------------------------------------------------------------------------------------

namespace {

using namespace DashboardAudience;

using DesktopDashboardTheme::withOpacity;

// Two views side by side, top-aligned and sharing the row, when wide; else one above the other.
QWidget *split(bool wide, QWidget *first, QWidget *second, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"dashboard-audience-split"_s);
    // The cast gives both branches of the conditional a common type; the two layout classes do not
    // convert to each other.
    QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    first->setParent(box);
    second->setParent(box);
    if (wide) {
        // Equal stretch shares the width evenly, and the top alignment keeps the shorter panel at
        // its own height instead of stretching it to match the taller one.
        layout->addWidget(first, 1, Qt::AlignTop);
        layout->addWidget(second, 1, Qt::AlignTop);
    } else {
        layout->addWidget(first);
        layout->addWidget(second);
    }
    return box;
}

// A panel's content: its items 18 apart, as the panel's own stack spaces them.
QVBoxLayout *panelStack(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    return layout;
}

// The stacked device bar: 7 high, one segment per value, clipped to a capsule.
class DeviceBar final : public QWidget
{
public:
    DeviceBar(QList<double> shares, QColor tint, QWidget *parent)
        : QWidget(parent)
        , m_shares(std::move(shares))
        , m_tint(tint)
    {
        setObjectName(u"dashboard-device-bar"_s);
        setFixedHeight(7);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    }

    const QList<double> &shares() const { return m_shares; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 3.5, 3.5);
        // The clip must be set before the fills: the segments are plain rectangles, and it alone
        // rounds the ends of the bar. The radius of 3.5 is half the fixed height.
        painter.setClipPath(capsule);
        double x = 0;
        for (qsizetype i = 0; i < m_shares.size(); ++i) {
            // Widths stay fractional so that neighbours meet without rounding gaps: a bar 200 wide
            // with shares 0.6, 0.3 and 0.1 has segments of 120, 60 and 20.
            const double w = double(width()) * m_shares[i];
            painter.fillRect(QRectF(x, 0, w, height()), withOpacity(m_tint, segmentOpacity(i)));
            x += w;
        }
    }

private:
    QList<double> m_shares;
    QColor m_tint;
};

QWidget *sourcesPanel(DesktopDashboardContentView &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    auto *content = new QWidget;
    QVBoxLayout *layout = panelStack(content);
    if (report.sourceFlows.isEmpty()) {
        layout->addWidget(dashboardEmpty(language, content));
    } else {
        // The screen's report comes with its flow made off the window's thread.
        const DashboardReportLayouts *layouts = view.report() == &report ? view.reportLayouts() : nullptr;
        // The prepared layout is used only if this report is the very object the view holds,
        // compared by address; an equal copy does not count. For any other report the links are
        // made here, and the text size is passed along with them.
        auto *flow = layouts
            ? new DesktopDashboardSourceFlow(layouts->sourceFlow, view.highlightedSource(), language, content)
            : new DesktopDashboardSourceFlow(links(report.sourceFlows), view.highlightedSource(), language,
                isAccessibilitySize(TextSizeSetting::current()), content);
        // The view is the context object, so the connection ends when either the view or the flow
        // is destroyed.
        QObject::connect(flow, &DesktopDashboardSourceFlow::selectedChanged, &view,
            [&view](const std::optional<QString> &selected) { view.setHighlightedSource(selected); });
        layout->addWidget(flow);
    }
    layout->addWidget(dashboardNote(text(language, DashboardTexts::sourcesNote), content));
    QWidget *panel = dashboardPanel(u"01"_s, text(language, DashboardTexts::sourcesTitle),
        text(language, DashboardTexts::sourcesSubtitle), content, parent);
    panel->setObjectName(u"dashboard-audience-sources"_s);
    return panel;
}

QWidget *deviceCard(DesktopDashboardContentView &view, const DesktopDashboardSnapshot::Site &site, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    auto *card = dashboardFilledCard(9, theme::background, parent);
    card->setObjectName(u"dashboard-devices-"_s + site.id);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(dashboardLabel(dashboardSiteName(site.id, language),
        dashboardFont(TextStyle::subheadline, QFont::DemiBold), theme::ink, card));
    // The caller must have checked that the site has devices, as devicesPanel() does.
    const QList<DesktopDashboardReport::CountRow> &devices = *site.devices;
    // Without usable shares the bar is left out, but the rows below still appear, including those
    // with no value.
    if (const std::optional<QList<double>> shares = deviceShares(devices))
        layout->addWidget(new DeviceBar(*shares, theme::siteColor(site.id), card));
    auto *list = new DashboardCountRows(
        DashboardCountRows::Kind::device, DashboardCountRows::valuesOf(devices),
        [devices, language](qsizetype row) { return deviceName(devices[row].label, language); },
        [&view](std::optional<qint64> value) { return view.number(value); }, card);
    list->setObjectName(u"dashboard-device-rows"_s);
    layout->addWidget(list);
    return card;
}

QWidget *devicesPanel(DesktopDashboardContentView &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    auto *content = new QWidget;
    QVBoxLayout *layout = panelStack(content);
    for (const DesktopDashboardSnapshot::Site &site : report.sites) {
        if (site.devices && !site.devices->isEmpty())
            layout->addWidget(deviceCard(view, site, content));
    }
    // An empty layout means that no site had devices to show, so the panel gets the placeholder
    // instead of a blank body.
    if (layout->isEmpty())
        layout->addWidget(dashboardEmpty(language, content));
    QWidget *panel = dashboardPanel(u"02"_s, text(language, DashboardTexts::devicesTitle),
        text(language, DashboardTexts::devicesSubtitle), content, parent);
    panel->setObjectName(u"dashboard-audience-devices"_s);
    return panel;
}

// The events panel's content: the listed events and, when some event is a basic one, the
// button that shows or hides them. A tap writes expandedEvents and relists in place.
class EventsContent final : public QWidget
{
public:
    EventsContent(DesktopDashboardContentView &view, QList<DesktopDashboardReport::CountRow> events)
        : m_view(view)
        , m_events(std::move(events))
    {
        m_layout = panelStack(this);
        // The test covers the full list, not the shown one, so the button stays available after
        // the basic events are hidden. It is created before the first relist(), which gives it its
        // text.
        if (hasBasicEvent(m_events)) {
            m_button = new DashboardBorderedButton(QString(), theme::cyan, this);
            m_button->setObjectName(u"dashboard-events-toggle"_s);
            QObject::connect(m_button, &QAbstractButton::clicked, this, [this] {
                // The view is written first because relist() reads the state back from it.
                m_view.setExpandedEvents(!m_view.expandedEvents());
                relist();
            });
            m_layout->addWidget(m_button, 0, Qt::AlignLeft);
        }
        relist();
    }

    bool isExpanded() const { return m_expanded; }

private:
    // Replaces the list widget rather than updating it, and brings the button's wording into line
    // with the state.
    void relist()
    {
        const DesktopDashboardLanguage language = m_view.language();
        // Deleting the old list also takes it out of the layout. The pointer is null on the first
        // call, which delete accepts, and both branches below assign it again.
        delete m_list;
        m_expanded = m_view.expandedEvents();
        const QList<qsizetype> shown = shownEventPositions(m_events, m_expanded);
        if (shown.isEmpty()) {
            m_list = dashboardEmpty(language, this);
        } else {
            QList<std::optional<qint64>> values;
            values.reserve(shown.size());
            for (qsizetype position : shown)
                values.append(m_events[position].value);
            DesktopDashboardContentView *view = &m_view;
            m_list = new DashboardCountRows(
                DashboardCountRows::Kind::bar, std::move(values),
                [events = m_events, shown, language](qsizetype row) { return eventName(events[shown[row]], language); },
                [view](std::optional<qint64> value) { return view->number(value); }, this);
            m_list->setObjectName(u"dashboard-event-rows"_s);
        }
        // Position 0 keeps the list above the button, which was added to the layout earlier.
        m_layout->insertWidget(0, m_list);
        // A child created under an already visible parent starts hidden, so a list replaced after
        // a click has to be shown explicitly.
        m_list->show();
        if (m_button) {
            const QString label = text(
                language, m_view.expandedEvents() ? DashboardTexts::hideBasicEvents : DashboardTexts::showAllEvents);
            m_button->setText(label);
            m_button->setAccessibleName(label);
            // The two wordings differ in length, so the layout is told to ask for the button's
            // size again.
            m_button->updateGeometry();
        }
    }

    DesktopDashboardContentView &m_view;
    QList<DesktopDashboardReport::CountRow> m_events;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_list = nullptr;
    QAbstractButton *m_button = nullptr;
    // The state the current list was built with. It can differ from the view's once the view
    // changes by another route, and that difference is what the page check looks for.
    bool m_expanded = false;
};

QWidget *eventsPanel(DesktopDashboardContentView &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    QWidget *panel = dashboardPanel(u"03"_s, text(language, DashboardTexts::eventsTitle),
        text(language, DashboardTexts::eventsSubtitle), new EventsContent(view, report.events), parent);
    panel->setObjectName(u"dashboard-audience-events"_s);
    return panel;
}

} // namespace

bool dashboardAudiencePageShows(
    const QWidget &page, const std::optional<QString> &highlightedSource, bool expandedEvents)
{
    // A page built without source flows has no such child, and then any highlighted source counts
    // as a match.
    const auto *flow = page.findChild<const DesktopDashboardSourceFlow *>();
    if (flow && flow->selected() != highlightedSource)
        return false;
    // The events' content is a plain widget class, unknown to Qt's casts.
    const QList<QWidget *> parts = page.findChildren<QWidget *>();
    return std::none_of(parts.cbegin(), parts.cend(), [expandedEvents](const QWidget *part) {
        const auto *events = dynamic_cast<const EventsContent *>(part);
        return events && events->isExpanded() != expandedEvents;
    });
}

QWidget *buildDashboardAudiencePage(
    DesktopDashboardContentView &view, const DesktopDashboardReport &report, bool wide, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"dashboard-audience"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Both panels start without a parent because split() puts them into its own box. Only this
    // pair depends on the width; the events panel below always takes the full row.
    layout->addWidget(split(wide, sourcesPanel(view, report, nullptr), devicesPanel(view, report, nullptr), page));
    layout->addWidget(eventsPanel(view, report, page));
    return page;
}

} // namespace nvl
