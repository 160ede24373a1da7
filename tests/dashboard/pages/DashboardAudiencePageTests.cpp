/*
 * Checks the audience page in two layers: the rules that turn report rows into names, shares,
 * shown events and links, and then the page built from them. The rules are called directly with
 * small tables of cases. The page tests go through a fixture that puts a chosen report into a real
 * content view with a fake loader, shows it and waits for the load to settle. They then find
 * panels by object name, click in them, and compare widgets, the view's state and rendered pixels.
 * The last test saves screenshots in several languages and sizes.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardAudiencePage.h"
#include "dashboard/pages/DashboardCountRows.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using testing::validMinSnapshot;
using View = DesktopDashboardContentView;
using CountRow = DesktopDashboardReport::CountRow;
using Flow = DesktopDashboardReport::SourceFlow;
namespace theme = DesktopDashboardTheme;
namespace audience = DashboardAudience;

const DesktopDashboardLanguage en = DesktopDashboardLanguage::en;
const DesktopDashboardLanguage zh = DesktopDashboardLanguage::zh;

// An empty name stands for a row without a key, and an empty value for one that was not measured,
// which the page treats differently from 0. Device rows in these tests pass {} as the name.
CountRow row(std::optional<QString> name, const QString &label, std::optional<qint64> value)
{
    return CountRow {std::move(name), label, value};
}

// An event row that has both a key and a value; the cases that lack one of them call row()
// instead.
CountRow event(const QString &name, const QString &label, qint64 value)
{
    return row(name, label, value);
}

// Missing devices and an empty list are different inputs here, and the card tests use both.
DesktopDashboardSnapshot::Site site(const QString &id, std::optional<QList<CountRow>> devices)
{
    DesktopDashboardSnapshot::Site result;
    result.id = id;
    result.devices = std::move(devices);
    return result;
}

// --- Rules -------------------------------------------------------------------------------------

TEST(DashboardAudience, DeviceNamesByTheLowerCasedLabel)
{
    // The whole label must match once lower-cased, in English or Chinese. A longer label such as
    // "Smart Watch", or one with a leading space, comes back exactly as it was given. Inside the
    // struct zh and en are expected texts; in the calls below they are the language constants.
    const struct
    {
        QString label, zh, en;
    } cases[] = {
        {u"Mobile"_s, u"手机"_s, u"Mobile"_s},
        {u"DESKTOP"_s, u"电脑"_s, u"Desktop"_s},
        {u"桌面"_s, u"电脑"_s, u"Desktop"_s},
        {u"电脑"_s, u"电脑"_s, u"Desktop"_s},
        {u"Smart TV"_s, u"电视"_s, u"TV"_s},
        {u"tablet"_s, u"平板"_s, u"Tablet"_s},
        {u"手机"_s, u"手机"_s, u"Mobile"_s},
        {u"watch"_s, u"watch"_s, u"watch"_s},
        {u"Smart Watch"_s, u"Smart Watch"_s, u"Smart Watch"_s},
        {u" mobile"_s, u" mobile"_s, u" mobile"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(audience::deviceName(c.label, zh), c.zh) << c.label.toStdString();
        EXPECT_EQ(audience::deviceName(c.label, en), c.en) << c.label.toStdString();
    }
    // A third language gets its own word for a known device, not the English one.
    EXPECT_EQ(audience::deviceName(u"Mobile"_s, DesktopDashboardLanguage::th), u"มือถือ"_s);
}

TEST(DashboardAudience, EventNamesFromTheLabelOrTheTable)
{
    // Chinese takes the row's label as it is. English looks up the key: page_view gives
    // "Pageviews", while form_submit has no entry and shows the raw key. A row without a key can
    // only show its label, in either language.
    const struct
    {
        CountRow row;
        QString zh, en;
    } cases[] = {
        {event(u"page_view"_s, u"页面浏览"_s, 1), u"页面浏览"_s, u"Pageviews"_s},
        {event(u"view_search_results"_s, u"搜索结果"_s, 1), u"搜索结果"_s, u"Search results viewed"_s},
        {event(u"scroll"_s, u"滚动"_s, 1), u"滚动"_s, u"Scroll"_s},
        {event(u"form_submit"_s, u"表单提交"_s, 1), u"表单提交"_s, u"form_submit"_s},
        {row(std::nullopt, u"无名事件"_s, 1), u"无名事件"_s, u"无名事件"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(audience::eventName(c.row, zh), c.zh) << c.row.label.toStdString();
        EXPECT_EQ(audience::eventName(c.row, en), c.en) << c.row.label.toStdString();
    }
    // Other languages: the translation of the Chinese label, else the English one.
    EXPECT_EQ(audience::eventName(event(u"click"_s, u"未译标签"_s, 1), DesktopDashboardLanguage::ja), u"Click"_s);
    // Without a key there is no English name to fall back on, so the untranslated label is kept.
    EXPECT_EQ(audience::eventName(row(std::nullopt, u"无名事件"_s, 1), DesktopDashboardLanguage::ko), u"无名事件"_s);
}

TEST(DashboardAudience, DeviceSharesOnlyForCompletePositiveTotals)
{
    // The largest 64-bit value sets up the overflow cases: top + 1 cannot be held and gives no
    // shares, whereas (top - 1) + 1 just fits.
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // Shares exist for the complete list or not at all. For 2, 1 and 1 the total is 4 and the
    // shares are 0.5, 0.25 and 0.25. A missing value makes the total unknown, and a total of 0
    // would mean dividing by zero. In the case at the limit, top - 1 and top round to the same
    // double, so the first share is exactly 1.
    const struct
    {
        const char *name;
        QList<CountRow> rows;
        std::optional<QList<double>> shares;
    } cases[] = {
        {"three", {row({}, u"a"_s, 2), row({}, u"b"_s, 1), row({}, u"c"_s, 1)}, QList<double> {0.5, 0.25, 0.25}},
        {"one without a value", {row({}, u"a"_s, 2), row({}, u"b"_s, std::nullopt)}, std::nullopt},
        {"zero total", {row({}, u"a"_s, 0), row({}, u"b"_s, 0)}, std::nullopt},
        {"none", {}, std::nullopt},
        {"beyond 64 bits", {row({}, u"a"_s, top), row({}, u"b"_s, 1)}, std::nullopt},
        {"at the limit", {row({}, u"a"_s, top - 1), row({}, u"b"_s, 1)}, QList<double> {1.0, 1.0 / double(top)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(audience::deviceShares(c.rows), c.shares) << c.name;
    // The opacity drops by 0.22 per position and stops at 0.22: position 3 gives 0.34, and
    // position 4 would give 0.12 but is held at the floor.
    const double opacities[] = {1, 0.78, 0.56, 0.34, 0.22, 0.22, 0.22};
    for (qsizetype i = 0; i < 7; ++i)
        EXPECT_NEAR(audience::segmentOpacity(i), opacities[i], 1e-12) << i;
}

TEST(DashboardAudience, ShownEventsAndTheButton)
{
    const CountRow pageView = event(u"page_view"_s, u"页面浏览"_s, 9);
    const CountRow start = event(u"session_start"_s, u"会话开始"_s, 4);
    const CountRow scroll = event(u"scroll"_s, u"滚动"_s, 5);
    const CountRow click = event(u"click"_s, u"点击"_s, 3);
    // Collapsing leaves out basic events such as page_view and session_start, unless that would
    // leave nothing, in which case they stay. The button depends only on whether a basic event
    // exists, so it is there even when both states list the same rows.
    const struct
    {
        const char *name;
        QList<CountRow> events;
        QList<CountRow> collapsed, expanded;
        bool button;
    } cases[] = {
        {"mixed", {pageView, scroll, click}, {scroll, click}, {pageView, scroll, click}, true},
        {"only basic", {pageView, start}, {pageView, start}, {pageView, start}, true},
        {"no basic", {scroll, click}, {scroll, click}, {scroll, click}, false},
        {"none", {}, {}, {}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(audience::shownEvents(c.events, false), c.collapsed) << c.name;
        EXPECT_EQ(audience::shownEvents(c.events, true), c.expanded) << c.name;
        EXPECT_EQ(audience::hasBasicEvent(c.events), c.button) << c.name;
    }
}

// A list of ten thousand devices or events names its rows only as it draws them or is asked
// about them: naming them all would hold the window while the page is made.
TEST(DashboardCountRowsNaming, NamesOnlyTheRowsDrawnOrAskedFor)
{
    // Counts the calls to the naming function, which is how the test sees when a label is really
    // needed.
    int named = 0;
    // The parentheses matter: they make 10000 values of 5, while braces would make a list holding
    // just 10000 and 5.
    DashboardCountRows rows(
        DashboardCountRows::Kind::device, QList<std::optional<qint64>>(10000, 5),
        [&named](qsizetype row) {
            ++named;
            return u"Row %1"_s.arg(row);
        },
        [](std::optional<qint64> value) { return QString::number(value.value_or(0)); });
    // Neither construction nor count() may ask for a name.
    EXPECT_EQ(named, 0);
    EXPECT_EQ(rows.count(), 10000);
    // The widget gets its full height for all the rows, so it is the drawn region below, not the
    // widget's size, that limits the work.
    rows.resize(300, rows.sizeHint().height());
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Only the top 200 pixels are requested, so painting has to work out from this region which
    // rows it touches.
    rows.render(&image, QPoint(), QRegion(0, 0, 300, 200));
    EXPECT_GT(named, 0);
    EXPECT_LT(named, 20) << "only the rows drawn";
    EXPECT_EQ(rows.label(9999), u"Row 9999"_s);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&rows);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 10000);
    EXPECT_EQ(list->child(5000)->text(QAccessible::Name), u"Row 5000"_s);
    EXPECT_EQ(list->child(5000)->text(QAccessible::Value), u"5"_s);
    // At most 19 names were made by drawing; label(9999) and the accessible name of child 5000 add
    // one each, which makes 21. Counting the children and reading a value must therefore not name
    // anything.
    EXPECT_LT(named, 22);
}

TEST(DashboardAudience, LinksOnlyForRowsWithAValue)
{
    // A flow gives the website before the source, and a link gives the source before the website.
    // A missing value drops the flow, but 0 is a value and stays, so two of the three remain.
    const QList<Flow> flows {{u"asset"_s, u"a"_s, 3}, {u"union"_s, u"b"_s, std::nullopt}, {u"personal"_s, u"a"_s, 0}};
    EXPECT_EQ(audience::links(flows),
        (QList<DesktopDashboardSourceLink> {{u"a"_s, u"asset"_s, 3}, {u"a"_s, u"personal"_s, 0}}));
    EXPECT_TRUE(audience::links({{u"asset"_s, u"a"_s, std::nullopt}}).isEmpty());
}

// --- The page ------------------------------------------------------------------------------------

class AudiencePage : public ::testing::Test
{
protected:
    // With reduce motion on, the checks of pixels and positions do not depend on how far an
    // animation has run.
    void SetUp() override { ReduceMotion::setOverride(true); }
    // The view goes first, so that no live screen is there to react when the overrides are
    // cleared. The text size is reset for the sake of the one test that changes it.
    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }

    // The screen on the audience page, its report replaced by `shown`.
    View &showReport(DesktopDashboardReport shown, QSize size = {1320, 860}, DesktopDashboardLanguage language = en)
    {
        // Kept in a member because the builder below reads it again whenever the view asks for a
        // report. A page switch or another website therefore sees the same rows, whatever the
        // snapshot or the arguments say.
        report = std::move(shown);
        // The snapshot's contents do not matter to these tests, but the load must succeed, or the
        // view has no result to show a page for.
        fake.immediate = resultOf(validMinSnapshot());
        // This destroys the view of an earlier call, so widgets found in that one must not be used
        // after a second showReport.
        view = std::make_unique<View>(language, fake.loader());
        view->setReportBuilder([this](const DesktopDashboardSnapshot &, const QString &, const QString &,
                                   const std::optional<QString> &, const std::optional<QString> &) { return report; });
        view->setPage(DashboardPage::audience);
        view->resize(size);
        view->show();
        // These are EXPECT and not ASSERT because ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        return *view;
    }

    // Without a name it finds a descendant by type alone. The answer is null when nothing matches,
    // which several tests rely on to prove absence, but the view itself must exist.
    template<typename T = QWidget> T *child(const QString &name = {}) const { return view->findChild<T *>(name); }
    QWidget *panel(const QString &name) const { return child(u"dashboard-audience-"_s + name); }

    // The labels in row order, as the list would draw them. An events panel without a row list
    // gives an empty result; the panel itself must be there, since it is used without a check.
    QStringList eventLabels() const
    {
        QStringList labels;
        if (auto *rows = panel(u"events"_s)->findChild<DashboardCountRows *>()) {
            for (qsizetype row = 0; row < rows->count(); ++row)
                labels.append(rows->label(row));
        }
        return labels;
    }
    // Looked up anew on each call, so a button replaced when the panel is rebuilt is not held on
    // to. It is null when there is no basic event to hide.
    QAbstractButton *eventsButton() const { return child<QAbstractButton>(u"dashboard-events-toggle"_s); }

    // The view is declared last and so is destroyed first, before the report and the loader that
    // it was set up with.
    DesktopDashboardReport report;
    FakeLoader fake;
    std::unique_ptr<View> view;
};

TEST_F(AudiencePage, TakesThePendingPanelsPlace)
{
    DesktopDashboardReport shown;
    shown.sourceFlows = {{u"asset"_s, u"直接或来源不明"_s, 10}};
    showReport(shown);
    EXPECT_EQ(child(u"pending-dashboard-audience"_s), nullptr);
    ASSERT_NE(child(u"dashboard-audience"_s), nullptr);
    EXPECT_TRUE(child(u"dashboard-audience"_s)->isVisible());
    EXPECT_TRUE(child(u"dashboard-footer"_s)->isVisible());
    // Wide: sources and devices side by side, sharing the row.
    QWidget *sources = panel(u"sources"_s);
    QWidget *devices = panel(u"devices"_s);
    // Delivers waiting layout requests now; without it the positions below could still be those
    // from before the layout.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(sources->y(), devices->y());
    // Strictly less, so the two panels have a gap between them and cannot overlap.
    EXPECT_LT(sources->x() + sources->width(), devices->x());
    // An odd number of pixels cannot be shared equally, so the widths may differ by one.
    EXPECT_NEAR(sources->width(), devices->width(), 1);
    // Positions are relative to the parent widget, so both panels are mapped to the view before
    // they are compared.
    EXPECT_GT(panel(u"events"_s)->mapTo(view.get(), QPoint()).y(), sources->mapTo(view.get(), QPoint()).y());
}

TEST_F(AudiencePage, NarrowStacksSourcesAboveDevices)
{
    DesktopDashboardReport shown;
    shown.sourceFlows = {{u"asset"_s, u"a"_s, 10}};
    // The same page at 640 wide, too narrow for two columns.
    showReport(shown, {640, 560});
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *sources = panel(u"sources"_s);
    QWidget *devices = panel(u"devices"_s);
    EXPECT_EQ(sources->x(), devices->x());
    // The devices start at least 14 below the end of the sources, so the stacked panels keep a
    // gap.
    EXPECT_GE(devices->y(), sources->y() + sources->height() + 14);
}

TEST_F(AudiencePage, SourcesPanelCases)
{
    // No rows and no values are different states. Without rows the panel shows the empty state and
    // no flow; with rows that all lack a value the flow is there but has no lines. In the last
    // case source a has values from two websites, which make one row, and b has none and is left
    // out.
    const struct
    {
        const char *name;
        QList<Flow> flows;
        bool empty;
        qsizetype rows;
    } cases[] = {
        {"no source rows", {}, true, 0},
        {"rows without values", {{u"asset"_s, u"a"_s, std::nullopt}, {u"union"_s, u"b"_s, std::nullopt}}, false, 0},
        {"some values", {{u"asset"_s, u"a"_s, 4}, {u"union"_s, u"b"_s, std::nullopt}, {u"union"_s, u"a"_s, 2}}, false,
            1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopDashboardReport shown;
        shown.sourceFlows = c.flows;
        showReport(shown);
        QWidget *sources = panel(u"sources"_s);
        EXPECT_EQ(sources->findChild<QWidget *>(u"dashboard-empty"_s) != nullptr, c.empty);
        auto *flow = sources->findChild<DesktopDashboardSourceFlow *>();
        ASSERT_EQ(flow != nullptr, !c.empty);
        if (flow) {
            EXPECT_EQ(flow->flow().rows().size(), c.rows);
        }
        // The note must be there in every case, the empty one included. Only its beginning is
        // compared, so more text may follow.
        bool note = false;
        for (QLabel *label : sources->findChildren<QLabel *>())
            note = note || label->text().startsWith(u"Source selection highlights connections."_s);
        EXPECT_TRUE(note);
    }
}

TEST_F(AudiencePage, FlowPicksGoToTheScreenAndAnotherWebsiteClearsThem)
{
    DesktopDashboardReport shown;
    // The larger value puts a in the first row and b in the second, which the click positions
    // below depend on.
    shown.sourceFlows = {{u"asset"_s, u"a"_s, 40}, {u"union"_s, u"b"_s, 20}};
    shown.events = {event(u"page_view"_s, u"页面浏览"_s, 9), event(u"scroll"_s, u"滚动"_s, 5)};
    showReport(shown);
    auto *flow = child<DesktopDashboardSourceFlow>();
    ASSERT_NE(flow, nullptr);
    // Rows are 48 high, so 24 is the middle of the first row and 24 + 48 = 72 the middle of the
    // second: this click picks b, the next one a.
    QTest::mouseClick(flow->area(), Qt::LeftButton, {}, QPoint(30, 24 + 48));
    EXPECT_EQ(view->highlightedSource(), u"b"_s);
    QTest::mouseClick(flow->area(), Qt::LeftButton, {}, QPoint(30, 24));
    EXPECT_EQ(view->highlightedSource(), u"a"_s);
    // Clearing leaves no pick at all, not an empty name.
    QTest::mouseClick(flow->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view->highlightedSource(), std::nullopt);
    QTest::mouseClick(flow->area(), Qt::LeftButton, {}, QPoint(30, 24));
    ASSERT_EQ(view->highlightedSource(), u"a"_s);
    // The events are expanded before the website changes, to show below that the change drops the
    // pick and nothing more.
    QTest::mouseClick(eventsButton(), Qt::LeftButton);
    ASSERT_TRUE(view->expandedEvents());
    // Another page and back keeps the pick in the rebuilt flow.
    view->setPage(DashboardPage::overview);
    view->setPage(DashboardPage::audience);
    // The flow is searched for again because the pointer from before belongs to the page that was
    // replaced.
    ASSERT_NE(child<DesktopDashboardSourceFlow>(), nullptr);
    EXPECT_EQ(child<DesktopDashboardSourceFlow>()->selected(), u"a"_s);
    // A source picked for one website may not exist for another, so the pick is cleared in the
    // view and in the flow. The expanded events are a matter of display and stay, so "Pageviews"
    // is still listed.
    view->selectSite(u"asset"_s);
    EXPECT_EQ(view->highlightedSource(), std::nullopt);
    EXPECT_TRUE(view->expandedEvents());
    EXPECT_EQ(child<DesktopDashboardSourceFlow>()->selected(), std::nullopt);
    EXPECT_EQ(eventLabels(), (QStringList {u"Pageviews"_s, u"Scroll"_s}));
}

TEST_F(AudiencePage, TheFlowTakesTallRowsAtAccessibilityTextSizes)
{
    DesktopDashboardReport shown;
    // Five different sources, each with a value, make five rows, so the expected heights divide
    // evenly.
    for (int i = 0; i < 5; ++i)
        shown.sourceFlows.append({u"asset"_s, u"source "_s + QString::number(i), 10 - i});
    // 240 is five rows of 48, and 410 is five rows of 82 at the accessibility size.
    for (const auto &[size, height] : {std::pair {TextSize::large, 240}, std::pair {TextSize::accessibility2, 410}}) {
        // Set before showReport, so the new view is built at this size from the start.
        TextSizeSetting::setOverride(size);
        showReport(shown);
        auto *flow = child<DesktopDashboardSourceFlow>();
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->area()->height(), height) << raw(size).toStdString();
    }
}

TEST_F(AudiencePage, DeviceCardsCases)
{
    DesktopDashboardReport shown;
    // One website without device data, one with an empty list and one with two devices, the second
    // of them without a value. Only the last one gets a card.
    shown.sites = {site(u"asset"_s, std::nullopt), site(u"union"_s, QList<CountRow> {}),
        site(u"personal"_s, QList<CountRow> {row({}, u"Mobile"_s, 12), row({}, u"watch"_s, std::nullopt)})};
    showReport(shown);
    QWidget *devices = panel(u"devices"_s);
    EXPECT_EQ(devices->findChild<QWidget *>(u"dashboard-devices-asset"_s), nullptr);
    EXPECT_EQ(devices->findChild<QWidget *>(u"dashboard-devices-union"_s), nullptr);
    QWidget *card = devices->findChild<QWidget *>(u"dashboard-devices-personal"_s);
    ASSERT_NE(card, nullptr);
    // A single card is enough to keep the empty state away, although two websites have nothing to
    // show.
    EXPECT_EQ(devices->findChild<QWidget *>(u"dashboard-empty"_s), nullptr);
    // One row without a value: no bar, and that row reads "—".
    EXPECT_EQ(card->findChild<QWidget *>(u"dashboard-device-bar"_s), nullptr);
    auto *rows = card->findChild<DashboardCountRows *>();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->label(0), u"Mobile"_s);
    // A known value is formatted as a number, while the missing one reads as a dash and not as 0,
    // which would claim a measurement.
    EXPECT_EQ(rows->number(0), u"12"_s);
    EXPECT_EQ(rows->label(1), u"watch"_s);
    EXPECT_EQ(rows->number(1), u"—"_s);
    // The card has to carry a display name for the website, not its id "personal".
    bool named = false;
    for (QLabel *label : card->findChildren<QLabel *>())
        named = named || label->text() == u"Orlen K.M."_s;
    EXPECT_TRUE(named);
    // Read out row by row.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
    // One accessible child for each row, giving the same label and number as on screen, dash
    // included.
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), u"watch"_s);
    EXPECT_EQ(list->child(1)->text(QAccessible::Value), u"—"_s);

    // Values summing to 0: no bar either; no devices anywhere: the empty state alone.
    shown.sites = {site(u"asset"_s, QList<CountRow> {row({}, u"desktop"_s, 0), row({}, u"mobile"_s, 0)})};
    showReport(shown);
    // The card is still there with zeros, because they are values. Only the bar is left out, since
    // a total of 0 gives no shares.
    ASSERT_NE(panel(u"devices"_s)->findChild<QWidget *>(u"dashboard-devices-asset"_s), nullptr);
    EXPECT_EQ(panel(u"devices"_s)->findChild<QWidget *>(u"dashboard-device-bar"_s), nullptr);
    shown.sites = {site(u"asset"_s, std::nullopt), site(u"union"_s, QList<CountRow> {})};
    showReport(shown);
    // Missing data and an empty list together count as no devices, so the panel falls back to the
    // empty state and makes no row list.
    EXPECT_NE(panel(u"devices"_s)->findChild<QWidget *>(u"dashboard-empty"_s), nullptr);
    EXPECT_EQ(panel(u"devices"_s)->findChild<DashboardCountRows *>(), nullptr);
}

TEST_F(AudiencePage, DeviceBarSegmentsFadeByPosition)
{
    QList<CountRow> devices;
    // Equal values make equal segments, so the middle of each one can be computed from the bar's
    // width alone.
    for (int i = 0; i < 6; ++i)
        devices.append(row({}, u"device "_s + QString::number(i), 10));
    DesktopDashboardReport shown;
    shown.sites = {site(u"union"_s, devices)};
    showReport(shown);
    QWidget *bar = child(u"dashboard-device-bar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 7);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(bar)->state().invisible) << "hidden from accessibility";
    QImage image(bar->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // DrawChildren without DrawWindowBackground keeps the widget's own background out of the
    // picture, so the black fill stays as the ground.
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const double segment = bar->width() / 6.0;
    // Six segments reach past the floor of the opacity rule: the fifth and sixth share 0.22.
    const double expected[] = {1, 0.78, 0.56, 0.34, 0.22, 0.22};
    for (int i = 0; i < 6; ++i) {
        // Samples the middle of segment i, away from its edges. In a bar 600 wide the segments are
        // 100 each and the samples lie at 50, 150 and so on; y = 3 is the middle of the 7 rows.
        const QColor pixel = image.pixelColor(int((i + 0.5) * segment), 3);
        // Violet over black scales each channel by the opacity, so measured green over full green
        // gives the opacity back. The tolerance leaves room for rounding to whole channel values.
        EXPECT_NEAR(pixel.green() / double(theme::violet.green()), expected[i], 0.01) << i;
    }
    // The capsule's ends are cut round.
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(bar->width() - 1, 0), QColor(Qt::black).rgb());
}

TEST_F(AudiencePage, EventsPanelCases)
{
    // One basic event and two others, so the collapsed and the expanded lists differ.
    const CountRow pageView = event(u"page_view"_s, u"页面浏览"_s, 9);
    const CountRow scroll = event(u"scroll"_s, u"滚动"_s, 5);
    const CountRow click = event(u"click"_s, u"点击"_s, 3);

    DesktopDashboardReport shown;
    shown.events = {pageView, scroll, click};
    showReport(shown);
    // A new view starts collapsed, so the basic event is missing until the button is clicked.
    EXPECT_EQ(eventLabels(), (QStringList {u"Scroll"_s, u"Click"_s}));
    ASSERT_NE(eventsButton(), nullptr);
    EXPECT_EQ(eventsButton()->text(), u"Show all events"_s);
    EXPECT_GE(eventsButton()->height(), 44);
    // The click changes the view's state, the list and the button's text together, and the second
    // click must bring all three back.
    QTest::mouseClick(eventsButton(), Qt::LeftButton);
    EXPECT_TRUE(view->expandedEvents());
    EXPECT_EQ(eventLabels(), (QStringList {u"Pageviews"_s, u"Scroll"_s, u"Click"_s}));
    EXPECT_EQ(eventsButton()->text(), u"Hide basic events"_s);
    QTest::mouseClick(eventsButton(), Qt::LeftButton);
    EXPECT_FALSE(view->expandedEvents());
    EXPECT_EQ(eventLabels(), (QStringList {u"Scroll"_s, u"Click"_s}));

    // In Chinese: the snapshot's labels and the button's Chinese texts.
    showReport(shown, {1320, 860}, zh);
    // Chinese shows the rows' own labels instead of the English names found by key.
    EXPECT_EQ(eventLabels(), (QStringList {u"滚动"_s, u"点击"_s}));
    EXPECT_EQ(eventsButton()->text(), u"显示全部事件"_s);
    QTest::mouseClick(eventsButton(), Qt::LeftButton);
    EXPECT_EQ(eventsButton()->text(), u"收起基础事件"_s);

    // Only basic events: all listed, the button still there.
    shown.events = {pageView, event(u"user_engagement"_s, u"用户互动"_s, 2)};
    showReport(shown);
    // Hiding the basic events would leave an empty list, so they are shown although the view is
    // still collapsed.
    EXPECT_EQ(eventLabels(), (QStringList {u"Pageviews"_s, u"User engagement"_s}));
    EXPECT_NE(eventsButton(), nullptr);

    // No basic event: no button, every event whatever expandedEvents holds.
    shown.events = {scroll, event(u"form_submit"_s, u"表单提交"_s, 1), row(std::nullopt, u"无名"_s, 1)};
    // Both states are tried, because with no button the user could not change the state and must
    // not lose rows to it.
    for (bool expanded : {false, true}) {
        showReport(shown);
        // The state is set from outside, and the switch to another page and back makes the page
        // build its panel with that value.
        view->setExpandedEvents(expanded);
        view->setPage(DashboardPage::overview);
        view->setPage(DashboardPage::audience);
        // The three ways to name an event in English side by side: a name found by key, the raw
        // key where none is known, and the label where there is no key.
        EXPECT_EQ(eventLabels(), (QStringList {u"Scroll"_s, u"form_submit"_s, u"无名"_s}));
        EXPECT_EQ(eventsButton(), nullptr);
    }
    showReport(shown, {1320, 860}, zh);
    // In Chinese all three rows use their label, key or not.
    EXPECT_EQ(eventLabels(), (QStringList {u"滚动"_s, u"表单提交"_s, u"无名"_s}));

    // No events: the empty state and no button.
    shown.events = {};
    showReport(shown);
    // An empty list shows the empty state; eventLabels() then finds no row list and returns
    // nothing.
    EXPECT_NE(panel(u"events"_s)->findChild<QWidget *>(u"dashboard-empty"_s), nullptr);
    EXPECT_TRUE(eventLabels().isEmpty());
    EXPECT_EQ(eventsButton(), nullptr);
}

TEST_F(AudiencePage, BarsScaleToTheLargestAndLabelsStayOnOneLine)
{
    DesktopDashboardReport shown;
    // Awkward rows on purpose: a very long label with markup in it, a right-to-left label with a
    // line break, a missing value and a negative one.
    shown.events = {event(u"a"_s, QString(u"<b>很长的标签 & "_s).repeated(300), 200), event(u"b"_s, u"b"_s, 100),
        row(u"c"_s, u"מרחב\nשני"_s, std::nullopt), event(u"d"_s, u"d"_s, -5)};
    showReport(shown, {1320, 860}, zh);
    auto *rows = panel(u"events"_s)->findChild<DashboardCountRows *>();
    ASSERT_NE(rows, nullptr);
    // The largest value, 200, fills the whole width, so 100 fills half. A missing or negative
    // value has no bar, as a width below 0 cannot be drawn.
    EXPECT_EQ(rows->scale(), 200);
    EXPECT_DOUBLE_EQ(rows->fill(0), rows->width());
    EXPECT_DOUBLE_EQ(rows->fill(1), rows->width() / 2.0);
    EXPECT_DOUBLE_EQ(rows->fill(2), 0);
    EXPECT_DOUBLE_EQ(rows->fill(3), 0);
    EXPECT_EQ(rows->number(2), u"—"_s);
    // Every row keeps its height whatever its label holds.
    for (qsizetype i = 1; i < rows->count(); ++i)
        EXPECT_EQ(rows->rowRect(i).height(), rows->rowRect(0).height());
    // Drawing the rows also runs the text painting with these labels, and the picture is kept to
    // be looked at.
    QImage image(rows->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    rows->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    testing::saveScreenshot(image, u"dashboard-audience-long-labels"_s);
}

// --- Screenshots ---------------------------------------------------------------------------------

using testing::typicalSnapshot;

// A report with the labels the analytics data uses.
DesktopDashboardReport screenshotReport()
{
    // The sources repeat across websites, so their lines meet in shared rows. One website has no
    // device data and so gets no card, the device lists include an unsorted one, and the events
    // mix basic ones with one that has no English name.
    DesktopDashboardReport shown;
    shown.sourceFlows = {{u"asset"_s, u"直接或来源不明"_s, 1840}, {u"union"_s, u"直接或来源不明"_s, 920},
        {u"personal"_s, u"Google自然搜索"_s, 1390}, {u"asset"_s, u"Google自然搜索"_s, 310},
        {u"union"_s, dashboardHost() + u"引荐"_s, 480}, {u"personal"_s, u"其他来源"_s, 260},
        {u"union"_s, unionWebsiteHost() + u"引荐"_s, 150}};
    shown.sites
        = {site(u"asset"_s,
               QList<CountRow> {row({}, u"desktop"_s, 820), row({}, u"mobile"_s, 510), row({}, u"tablet"_s, 40)}),
            site(u"union"_s, std::nullopt),
            site(u"personal"_s,
                QList<CountRow> {row({}, u"mobile"_s, 1300), row({}, u"desktop"_s, 640), row({}, u"smart tv"_s, 12),
                    row({}, u"tablet"_s, 55), row({}, u"watch"_s, 3)})};
    shown.events = {event(u"page_view"_s, u"页面浏览"_s, 24800), event(u"session_start"_s, u"会话开始"_s, 6100),
        event(u"scroll"_s, u"滚动"_s, 9300), event(u"click"_s, u"点击"_s, 2750),
        event(u"file_download"_s, u"文件下载"_s, 420), event(u"form_submit"_s, u"表单提交"_s, 38)};
    return shown;
}

TEST_F(AudiencePage, ScreenshotsInThreeLanguagesWideNarrowAndSelected)
{
    // Each language is taken wide and narrow. A source is picked in two of the shots, and its text
    // must equal a label in the report above to match a row.
    const struct
    {
        const char *code;
        DesktopDashboardLanguage language;
        QSize size;
        std::optional<QString> selected;
    } shots[] = {
        {"en", en, {1320, 860}, std::nullopt},
        {"en", en, {640, 560}, std::nullopt},
        {"th", DesktopDashboardLanguage::th, {1320, 860}, u"Google自然搜索"_s},
        {"th", DesktopDashboardLanguage::th, {640, 560}, std::nullopt},
        {"zh", zh, {1320, 860}, std::nullopt},
        {"zh", zh, {640, 560}, u"直接或来源不明"_s},
    };
    for (const auto &shot : shots) {
        // Width and selection are part of the name, so shots do not overwrite each other, as in
        // "dashboard-audience-th-1320-selected".
        const QString name = u"dashboard-audience-"_s + QLatin1String(shot.code) + u'-'
            + QString::number(shot.size.width()) + (shot.selected ? u"-selected"_s : QString());
        SCOPED_TRACE(name.toStdString());
        showReport(screenshotReport(), shot.size, shot.language);
        // The pick is set on the view and not by a click. Leaving the page and coming back
        // rebuilds the flow, which must then take the pick over from the view.
        view->setHighlightedSource(shot.selected);
        view->setPage(DashboardPage::overview);
        view->setPage(DashboardPage::audience);
        auto *flow = child<DesktopDashboardSourceFlow>();
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->selected(), shot.selected);
        // The page scrolled to the flow.
        QScrollArea *scroll = view->scrollArea();
        // The layout has to be settled before the panel's position is read, or the page would
        // scroll to an old place.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int top = panel(u"sources"_s)->mapTo(scroll->widget(), QPoint()).y();
        // Stops 120 above the panel so that what comes before it stays in sight. The scroll bar
        // limits the value to its own range.
        scroll->verticalScrollBar()->setValue(top - 120);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, name);
        // Dark, and the panels' titles and the flow's curves stand out.
        EXPECT_LT(testing::relativeLuminance(image.pixelColor(image.width() - 3, image.height() - 3)), 0.05);
        // The flow may reach beyond the window, above all at 560 high, so only the part inside the
        // image is measured. An empty part would mean that the scrolling missed it.
        const QRect area(flow->area()->mapTo(view.get(), QPoint()), flow->area()->size());
        const QRect shown = area.intersected(image.rect());
        ASSERT_FALSE(shown.isEmpty());
        // This is the strongest contrast found anywhere in the visible part, so it proves that
        // something stands out from the surface, not that every line does.
        EXPECT_GE(testing::highestContrast(image, shown, theme::surface), 4.5);
        // A picked source brings up the clear button and a line of text for the websites; without
        // a pick neither is checked.
        if (shot.selected) {
            EXPECT_TRUE(flow->clearButton()->isVisible());
            EXPECT_FALSE(flow->siteLines().isEmpty());
        }
    }
    // And a real snapshot's page, wide.
    fake.immediate = resultOf(typicalSnapshot());
    // Built without showReport, which would put in the fixed report. Here no builder is set, so
    // the page shows what the view itself makes of the snapshot.
    view = std::make_unique<View>(en, fake.loader());
    view->setPage(DashboardPage::audience);
    view->resize(1320, 860);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(testing::loadSettled(*view));
    ASSERT_NE(child<DesktopDashboardSourceFlow>(), nullptr);
    // All three websites must come through from the snapshot to the flow.
    EXPECT_EQ(child<DesktopDashboardSourceFlow>()->flow().sites().size(), 3);
    // As in the loop above, the layout is settled before the panel's position decides where to
    // scroll.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->scrollArea()->verticalScrollBar()->setValue(
        panel(u"sources"_s)->mapTo(view->scrollArea()->widget(), QPoint()).y() - 120);
    testing::saveScreenshot(view->grab().toImage(), u"dashboard-audience-typical-en"_s);
}

} // namespace
} // namespace nvl
