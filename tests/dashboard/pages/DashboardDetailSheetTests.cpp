/*
 * Checks the four detail sheets of the dashboard (methodology, monthly, comparison, sections) in
 * two setups. Some tests pass a hand-made report to showSheet, which puts a sheet alone in its own
 * window; the others load a snapshot into the whole screen with showLoaded and reach the sheet it
 * opens through body(). What a sheet shows is read back by object name, layout position and
 * accessible value through the small helpers at the top, so renaming a widget breaks tests here.
 * The fixture owns the loader, the view and the sheet, and keeps the reduced-motion override on
 * while a test runs.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardDetailSheet.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using testing::validMinSnapshot;
using View = DesktopDashboardContentView;
using Month = DesktopDashboardReport::Month;
using Metrics = DesktopDashboardSnapshot::Metrics;
namespace theme = DesktopDashboardTheme;

using testing::typicalSnapshot;

// The report of the largest valid snapshot for all three websites: 1,200 months.
const DesktopDashboardReport &worstReport()
{
    // Decoded on the first call and kept for the rest of the run, so the reference stays good for
    // as long as a sheet needs it.
    static const DesktopDashboardReport built = report(
        DesktopDashboardSnapshot::decode(snapshots::worst(testing::snapshotHosts())), u"all"_s, u"all"_s, {}, {});
    return built;
}

DesktopDashboardSnapshot::Site sheetSite(const QString &id, Metrics metrics)
{
    // Only the id and the metrics are filled in, so the site names expected in the rows have to
    // come from the id.
    DesktopDashboardSnapshot::Site made;
    made.id = id;
    made.metrics = metrics;
    return made;
}

Metrics fullMetrics()
{
    // The values differ from each other, so a figure shown under the wrong label is caught. They
    // also exercise the formats: 4321 reads "4,321", 0.4567 reads "45.7%" and 12.5 reads "12.5 s".
    return {.views = 4'321,
        .activeUsers = 876,
        .sessions = 1'234,
        .events = 99'000,
        .engagedSessions = 600,
        .engagementRate = 0.4567,
        .averageEngagementSeconds = 12.5};
}

// Three months: one complete, one still running with a through day, one with two of three
// websites and no figures at all.
Month month(const QString &key, Metrics metrics, int coverage, std::optional<QString> through = {})
{
    Month made;
    made.month = key;
    made.metrics = metrics;
    made.coverage = coverage;
    // Expected is fixed at 3, so coverage alone decides on the coverage line: 3 gives none, 2
    // gives "2 / 3".
    made.expected = 3;
    made.through = through;
    return made;
}

QList<Month> threeMonths()
{
    // Tests address these by index: 0 has the through day, 1 is complete, 2 has neither full
    // coverage nor figures.
    return {month(u"2025-06"_s, fullMetrics(), 3, u"2025-06-18"_s), month(u"2025-05"_s, fullMetrics(), 3),
        month(u"2025-04"_s, {}, 2)};
}

QStringList labelTexts(const QWidget *within, const QString &name)
{
    // The search goes through all levels below `within`. No match gives an empty list, which tests
    // use to prove that a label is absent.
    QStringList found;
    for (const QLabel *label : within->findChildren<QLabel *>(name))
        found << label->text();
    return found;
}

// The figures (label and value pairs) inside `within`, in reading order.
QStringList figures(const QWidget *within)
{
    QStringList found;
    // findChildren walks the widget tree in child order, not by position on the screen, so the
    // reading order holds only while figures are created in that order.
    for (const QWidget *child : within->findChildren<QWidget *>()) {
        // A widget counts as a figure only if it has both an accessible name and an accessible
        // value; plain labels and containers drop out here.
        if (!child->accessibleName().isEmpty() && !dashboardAccessibleValue(child).isEmpty())
            found << child->accessibleName() + u'=' + dashboardAccessibleValue(child);
    }
    return found;
}

// The direct parts of the sheet's stack, top to bottom, each by its name (or its class when
// it has none).
QStringList stackParts(const DashboardDetailSheet *sheet)
{
    QStringList parts;
    QLayout *layout = sheet->widget()->layout();
    for (int index = 0; index < layout->count(); ++index) {
        // Layout items that hold no widget, such as spacers and nested layouts, are skipped, so a
        // position in the result can be lower than the item's index in the layout.
        if (const QWidget *part = layout->itemAt(index)->widget())
            parts << (part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                   : part->objectName());
    }
    return parts;
}

// The sheet alone in a window of the dashboard's sheet size.
class DetailSheet : public ::testing::Test
{
protected:
    // Set before any widget exists, so that views and sheets are built with the override already
    // in force.
    void SetUp() override { ReduceMotion::setOverride(true); }

    void TearDown() override
    {
        // The widgets go first, while the override still holds; only then is it lifted, so that it
        // does not carry over into the next test.
        sheet.reset();
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
    }

    DashboardDetailSheet &showSheet(DashboardDetail detail, const DesktopDashboardReport &built,
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en,
        const QString &comparison = u"engagementRate"_s)
    {
        // Each call destroys the sheet of the call before, so references and pointers taken from
        // that one must not be used again.
        sheet.reset();
        sheet = std::make_unique<DashboardDetailSheet>(detail, built, language, comparison);
        sheet->resize(720, 620);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // Delivers the waiting layout requests now, for all receivers, so that the positions and
        // heights read by the tests are final.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *sheet;
    }

    View &showLoaded(const DesktopDashboardSnapshot &snapshot = validMinSnapshot(),
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        // The result has to be in the fake before the view exists, so that the first load finds
        // it.
        fake.immediate = resultOf(snapshot);
        // On a second call in the same test the new view is built before the assignment destroys
        // the old one. Pointers into the old view end here.
        view = std::make_unique<View>(language, fake.loader());
        view->resize(1320, 860);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        return *view;
    }

    DashboardDetailSheet *body() const
    {
        // Null while no sheet is open. The lookup is made afresh on each call, so tests ask again
        // after a language change or a reload instead of keeping an old pointer.
        return view->sheet() ? view->sheet()->findChild<DashboardDetailSheet *>() : nullptr;
    }

    // The view's loader goes on reading this object: the reload test changes `immediate` after the
    // view is built and gets the new result. It must therefore outlive the view, which the
    // declaration order also ensures.
    FakeLoader fake;
    std::unique_ptr<View> view;
    std::unique_ptr<DashboardDetailSheet> sheet;
};

// --- Frame and header -----------------------------------------------------------------------------

TEST_F(DetailSheet, EachCaseShowsItsTitleAndIdentifierAndClosesByItsButton)
{
    showLoaded();
    const std::tuple<DashboardDetail, QString, QString> cases[] {
        {DashboardDetail::methodology, u"Methodology"_s, u"口径说明"_s},
        {DashboardDetail::monthly, u"Monthly key metrics"_s, u"每月关键数据"_s},
        {DashboardDetail::comparison, u"Compare platforms"_s, u"平台访问质量对比"_s},
        {DashboardDetail::sections, u"All section records"_s, u"完整栏目明细"_s},
    };
    for (const auto &[detail, en, zh] : cases) {
        SCOPED_TRACE(raw(detail).toStdString());
        // The pass before ended in Chinese, so English has to be set again before the sheet opens.
        view->setLanguage(DesktopDashboardLanguage::en);
        view->setDetail(detail);
        DashboardDetailSheet *shown = body();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName(), u"dashboard-detail-"_s + raw(detail));
        EXPECT_EQ(shown->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(shown->geometry(), view->sheet()->rect()) << "the sheet fills its window";
        EXPECT_EQ(shown->findChild<QLabel *>(u"dashboard-detail-title"_s)->text(), en);
        EXPECT_EQ(stackParts(shown).first(), u"dashboard-detail-header"_s);
        view->setLanguage(DesktopDashboardLanguage::zh);
        // Asked for again because the language changed while the sheet was open; the title in the
        // sheet and the title of the window must both follow.
        ASSERT_NE(body(), nullptr) << "a language change keeps the sheet open";
        EXPECT_EQ(body()->findChild<QLabel *>(u"dashboard-detail-title"_s)->text(), zh);
        EXPECT_EQ(view->sheet()->windowTitle(), zh);

        auto *close = body()->findChild<DashboardHudButton *>(u"dashboard-detail-close"_s);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(close->symbol(), u"xmark"_s);
        EXPECT_EQ(close->accessibleName(), u"关闭"_s);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        // Closing by the button must reset the screen's own state as well as remove the window;
        // otherwise the screen would still hold a detail with no sheet to show for it.
        EXPECT_EQ(view->detail(), std::nullopt);
        EXPECT_EQ(view->sheet(), nullptr);
    }
}

TEST_F(DetailSheet, EachSheetOpensFromItsButton)
{
    showLoaded(typicalSnapshot());
    struct Case
    {
        DashboardPage page;
        QString button;
        DashboardDetail detail;
    };
    const Case cases[] {
        {DashboardPage::overview, u"dashboard-methodology"_s, DashboardDetail::methodology},
        {DashboardPage::overview, u"dashboard-monthly"_s, DashboardDetail::monthly},
        {DashboardPage::overview, u"dashboard-comparison"_s, DashboardDetail::comparison},
        {DashboardPage::content, u"dashboard-sections"_s, DashboardDetail::sections},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.button.toStdString());
        // The page comes first because the buttons are spread over two pages: three sit on the
        // overview, the one for sections on the content page.
        view->setPage(each.page);
        auto *button = view->findChild<QAbstractButton *>(each.button);
        ASSERT_NE(button, nullptr);
        view->scrollArea()->ensureWidgetVisible(button);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        button->click();
        ASSERT_NE(body(), nullptr);
        EXPECT_EQ(body()->detail(), each.detail);
        EXPECT_TRUE(view->sheet()->isVisible());
        // Closes the sheet so that the next pass cannot succeed on one left open.
        view->setDetail(std::nullopt);
    }
}

TEST_F(DetailSheet, EscapeClosesTheSheetAndResetsTheDetail)
{
    showLoaded();
    view->setDetail(DashboardDetail::sections);
    ASSERT_NE(view->sheet(), nullptr);
    QTest::keyClick(view->sheet(), Qt::Key_Escape);
    EXPECT_EQ(view->detail(), std::nullopt);
    // Opening a different sheet afterwards shows that Escape left the screen able to open one
    // again.
    view->setDetail(DashboardDetail::methodology);
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(body()->detail(), DashboardDetail::methodology);
}

// --- Methodology --------------------------------------------------------------------------------

TEST_F(DetailSheet, MethodologyHasItsFourParagraphsAndNoFigures)
{
    DesktopDashboardReport built;
    // The report holds a site with every figure filled in, so finding no figures in the sheet
    // means that it ignores them, not that there were none.
    built.sites = {sheetSite(u"asset"_s, fullMetrics())};
    DashboardDetailSheet &shown = showSheet(DashboardDetail::methodology, built);
    const QStringList parts = stackParts(&shown);
    // The header and four paragraphs. Stopping here on another count protects the loop below,
    // which reads fixed positions.
    ASSERT_EQ(parts.size(), 5) << parts.join(u", "_s).toStdString();
    QStringList paragraphs;
    QLayout *layout = shown.widget()->layout();
    // Index 0 is the header. The cast is unchecked, so layout items 1 to 4 must be labels.
    for (int index = 1; index < 5; ++index)
        paragraphs << static_cast<QLabel *>(layout->itemAt(index)->widget())->text();
    EXPECT_TRUE(paragraphs[0].startsWith(u"This view reads the regional GA4 snapshot"_s));
    EXPECT_TRUE(paragraphs[1].startsWith(u"Active users are added"_s));
    EXPECT_TRUE(paragraphs[2].startsWith(u"Content language comes from page paths."_s));
    EXPECT_EQ(
        paragraphs[3], u"The map shows regional aggregates. Rows with no geographic position remain in the list."_s);
    EXPECT_TRUE(figures(&shown).isEmpty());
}

// --- Monthly ------------------------------------------------------------------------------------

TEST_F(DetailSheet, MonthlyWithoutMonthsShowsTheParagraphAndTheEmptyState)
{
    DashboardDetailSheet &shown = showSheet(DashboardDetail::monthly, DesktopDashboardReport {});
    const QStringList parts = stackParts(&shown);
    // The header, the paragraph and the label for the empty state, in that order.
    ASSERT_EQ(parts.size(), 3) << parts.join(u", "_s).toStdString();
    EXPECT_EQ(parts[2], u"dashboard-empty"_s);
    EXPECT_EQ(shown.findChild<QLabel *>(u"dashboard-empty"_s)->text(), u"No data for this period"_s);
    // Without months there is no list at all, so users of monthList() must expect null.
    EXPECT_EQ(shown.monthList(), nullptr);
}

TEST_F(DetailSheet, MonthlyGivesEachMonthItsCardFiguresAverageAndDivider)
{
    DesktopDashboardReport built;
    built.months = threeMonths();
    DashboardDetailSheet &shown = showSheet(DashboardDetail::monthly, built);
    DashboardMonthList *list = shown.monthList();
    ASSERT_NE(list, nullptr);
    // With only three months all blocks are built at once, which is what allows the loop to ask
    // for each by index.
    ASSERT_EQ(list->builtCount(), 3);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        QWidget *block = list->block(index);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->objectName(), u"dashboard-detail-month-"_s + built.months[index].month);
        QLayout *layout = block->layout();
        // The four items are the month's card, a nested layout with more figures, the average line
        // and the divider.
        ASSERT_EQ(layout->count(), 4);
        EXPECT_EQ(layout->itemAt(0)->widget()->objectName(), u"dashboard-month-"_s + built.months[index].month);
        EXPECT_NE(layout->itemAt(1)->layout(), nullptr) << "the second row of figures";
        EXPECT_EQ(layout->itemAt(2)->widget()->objectName(), u"dashboard-month-average"_s);
        EXPECT_EQ(layout->itemAt(3)->widget()->height(), 1) << "the divider";
        EXPECT_EQ(block->findChild<QLabel *>(u"dashboard-month-label"_s)->text(), built.months[index].month);
        // Blocks follow each other 16 apart and show whole.
        EXPECT_EQ(block->y(), list->top(index));
        EXPECT_GE(block->height(), block->sizeHint().height());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A block at y 0
        // with height 200 has its bottom at 199, so the next one starts at 199 + 1 + 16 = 216.
        if (index > 0) {
            EXPECT_EQ(block->y(), list->block(index - 1)->geometry().bottom() + 1 + 16);
        }
    }
    // An exact list: the average engagement is not among the pairs, because it is a plain label
    // that is checked separately below.
    EXPECT_EQ(figures(list->block(0)),
        (QStringList {u"Sessions=1,234"_s, u"Pageviews=4,321"_s, u"Active users=876"_s, u"Engaged sessions=600"_s,
            u"Engagement rate=45.7%"_s, u"Total events=99,000"_s}));
    EXPECT_EQ(labelTexts(list->block(0), u"dashboard-month-average"_s),
        QStringList {u"Average engagement per session 12.5 s"_s});
    // Absent figures are dashes, never zeros, and carry no unit.
    for (const QString &pair : figures(list->block(2)))
        EXPECT_TRUE(pair.endsWith(u"=—"_s)) << pair.toStdString();
    EXPECT_EQ(
        labelTexts(list->block(2), u"dashboard-month-average"_s), QStringList {u"Average engagement per session —"_s});
}

TEST_F(DetailSheet, MonthlyShowsTheThroughNoteAndTheCoverageLineOnlyWhereTheyApply)
{
    DesktopDashboardReport built;
    built.months = threeMonths();
    // The through note follows the month's through day, so only block 0 has it. The coverage line
    // appears only below the expected count: blocks 0 and 1 have 3 of 3, block 2 has 2 of 3.
    for (const auto &[language, through, coverage] :
        {std::tuple {DesktopDashboardLanguage::en, u"Through 2025-06-18"_s, u"2 / 3 platforms reporting"_s},
            std::tuple {DesktopDashboardLanguage::zh, u"截至 2025-06-18"_s, u"2 / 3 平台有记录"_s}}) {
        SCOPED_TRACE(language.code().toStdString());
        DashboardMonthList *list = showSheet(DashboardDetail::monthly, built, language).monthList();
        EXPECT_EQ(labelTexts(list->block(0), u"dashboard-month-through"_s), QStringList {through});
        EXPECT_TRUE(labelTexts(list->block(1), u"dashboard-month-through"_s).isEmpty());
        EXPECT_TRUE(labelTexts(list->block(0), u"dashboard-month-coverage"_s).isEmpty()) << "3 of 3";
        EXPECT_TRUE(labelTexts(list->block(1), u"dashboard-month-coverage"_s).isEmpty());
        EXPECT_EQ(labelTexts(list->block(2), u"dashboard-month-coverage"_s), QStringList {coverage});
    }
}

TEST_F(DetailSheet, MonthlyOfTheLargestSnapshotBuildsOnlyWhatIsInViewAndReachesEveryMonth)
{
    const DesktopDashboardReport &built = worstReport();
    ASSERT_EQ(built.months.size(), 1200);
    DashboardDetailSheet &shown = showSheet(DashboardDetail::monthly, built);
    DashboardMonthList *list = shown.monthList();
    ASSERT_NE(list, nullptr);
    // The cap only has to lie far below 1,200: it fails if the list builds every month up front,
    // yet leaves room for a few blocks beyond the visible ones.
    EXPECT_LE(list->builtCount(), 30) << "the sheet opens with the months in view";
    ASSERT_NE(list->block(0), nullptr);
    EXPECT_EQ(list->block(0)->findChild<QLabel *>(u"dashboard-month-label"_s)->text(), built.months.first().month);

    QScrollBar *bar = shown.verticalScrollBar();
    for (const int index : {600, 1199}) {
        SCOPED_TRACE(index);
        // top() answers for months that are not built yet, in the list's coordinates; mapTo turns
        // that into the scroll bar's scale. Near the end the bar cannot go so far: with content
        // 10,000 high and a viewport of 620 the maximum is 9,380, so a month at 9,700 is reached
        // by scrolling to 9,380.
        bar->setValue(std::min(bar->maximum(), list->mapTo(shown.widget(), QPoint(0, list->top(index))).y()));
        QWidget *block = list->block(index);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->findChild<QLabel *>(u"dashboard-month-label"_s)->text(), built.months[index].month);
        // Being built is not enough: the block is mapped into the viewport to prove that it can be
        // seen after the scroll.
        const QRect inView(block->mapTo(shown.viewport(), QPoint(0, 0)), block->size());
        EXPECT_TRUE(shown.viewport()->rect().intersects(inView));
        EXPECT_LE(list->builtCount(), 30) << "months out of view are let go";
    }
    // Holds because the last pass went to month 1199, whose top lies at or past the furthest
    // scroll position.
    EXPECT_EQ(bar->value(), bar->maximum());
    // The last month ends the list.
    EXPECT_EQ(list->block(1199)->geometry().bottom() + 1, list->height());
}

// --- Comparison -----------------------------------------------------------------------------------

DesktopDashboardReport threeSites()
{
    DesktopDashboardReport built;
    // This site has more sessions than the first (99,999 against 1,234) but a lower engagement
    // rate (10.0% against 45.7%). Rows sorted by the chosen metric would thus change places, which
    // the order check would notice. Its average engagement is left unset to give a dash.
    Metrics unionMetrics {.views = 10, .sessions = 99'999, .engagedSessions = 5, .engagementRate = 0.1};
    built.sites
        = {sheetSite(u"asset"_s, fullMetrics()), sheetSite(u"union"_s, unionMetrics), sheetSite(u"personal"_s, {})};
    return built;
}

QStringList comparisonRows(const DashboardDetailSheet &shown)
{
    QList<QWidget *> rows;
    // Only direct children may be taken: the labels inside a row are named
    // dashboard-detail-row-name, -value and -site, so they match the same prefix.
    for (QWidget *each : shown.widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (each->objectName().startsWith(u"dashboard-detail-row-"_s))
            rows << each;
    }
    // Sorted by position on the screen, so the result is what a reader sees rather than the order
    // of creation. This needs a sheet that has been laid out.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QWidget *each : rows) {
        texts << each->findChild<QLabel *>(u"dashboard-detail-row-name"_s)->text() + u'='
                + each->findChild<QLabel *>(u"dashboard-detail-row-value"_s)->text();
    }
    return texts;
}

TEST_F(DetailSheet, ComparisonSwitchesTheMetricInEveryRowKeepingTheReportOrder)
{
    DashboardDetailSheet &shown = showSheet(DashboardDetail::comparison, threeSites());
    QComboBox *picker = shown.comparisonPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->accessibleName(), u"Metric"_s);
    QStringList options;
    for (int index = 0; index < picker->count(); ++index)
        options << picker->itemText(index);
    // The order counts, since the tests choose by index: 0 is the engagement rate, 1 sessions, 2
    // pageviews, 3 engaged sessions, 4 average engagement.
    EXPECT_EQ(options,
        (QStringList {u"Engagement rate"_s, u"Sessions"_s, u"Pageviews"_s, u"Engaged sessions"_s,
            u"Average engagement per session"_s}));
    EXPECT_EQ(picker->palette().color(QPalette::ButtonText), theme::cyan);
    EXPECT_EQ(
        comparisonRows(shown), (QStringList {u"PELLAR Asset=45.7%"_s, u"ZURAROVEDAZ=10.0%"_s, u"Orlen K.M.=—"_s}));

    QList<QString> chosen;
    // Connected once the sheet is up, so the list records only the choices made from here on. One
    // pick must give exactly one signal, carrying the metric's tag and not its visible name.
    QObject::connect(&shown, &DashboardDetailSheet::comparisonChosen, [&](const QString &tag) { chosen << tag; });
    picker->setCurrentIndex(1);
    EXPECT_EQ(chosen, QList<QString> {u"sessions"_s});
    EXPECT_EQ(
        comparisonRows(shown), (QStringList {u"PELLAR Asset=1,234"_s, u"ZURAROVEDAZ=99,999"_s, u"Orlen K.M.=—"_s}));
    // The second site has other figures but no average, so it shows a dash without the unit.
    picker->setCurrentIndex(4);
    EXPECT_EQ(comparisonRows(shown), (QStringList {u"PELLAR Asset=12.5 s"_s, u"ZURAROVEDAZ=—"_s, u"Orlen K.M.=—"_s}));
}

TEST_F(DetailSheet, ComparisonOfAverageEngagementInChineseAndOfAnUnknownTag)
{
    DashboardDetailSheet &zh = showSheet(
        DashboardDetail::comparison, threeSites(), DesktopDashboardLanguage::zh, u"averageEngagementSeconds"_s);
    EXPECT_EQ(zh.comparisonPicker()->currentIndex(), 4);
    EXPECT_EQ(comparisonRows(zh).first(), u"PELLAR Asset=12.5 秒"_s);
    EXPECT_EQ(zh.findChild<QLabel *>(u"dashboard-detail-title"_s)->text(), u"平台访问质量对比"_s);
    EXPECT_EQ(zh.comparisonPicker()->accessibleName(), u"比较指标"_s);

    // Tags are matched exactly, including case: "Sessions" is not "sessions". Whatever matches
    // nothing falls back to the first metric, here 45.7% for the first site.
    for (const QString &tag : {u"bounceRate"_s, u""_s, u"Sessions"_s}) {
        SCOPED_TRACE(tag.toStdString());
        DashboardDetailSheet &shown
            = showSheet(DashboardDetail::comparison, threeSites(), DesktopDashboardLanguage::en, tag);
        EXPECT_EQ(shown.comparisonPicker()->currentIndex(), 0);
        EXPECT_EQ(comparisonRows(shown).first(), u"PELLAR Asset=45.7%"_s);
    }
}

TEST_F(DetailSheet, ComparisonWithoutSitesShowsTheHeaderAndThePickerOnly)
{
    DashboardDetailSheet &shown = showSheet(DashboardDetail::comparison, DesktopDashboardReport {});
    // The header and the picker. Unlike the monthly sheet, this one has no label for the empty
    // state.
    EXPECT_EQ(stackParts(&shown).size(), 2) << stackParts(&shown).join(u", "_s).toStdString();
    EXPECT_NE(shown.comparisonPicker(), nullptr);
    EXPECT_TRUE(comparisonRows(shown).isEmpty());
}

TEST_F(DetailSheet, TheScreensComparisonIsBoundBothWaysAndSurvivesClosing)
{
    showLoaded();
    EXPECT_EQ(view->comparison(), u"engagementRate"_s);
    view->setDetail(DashboardDetail::comparison);
    QComboBox *picker = body()->comparisonPicker();
    picker->setCurrentIndex(2);
    EXPECT_EQ(view->comparison(), u"views"_s);
    view->setDetail(std::nullopt);
    // A new sheet is built from the value the screen holds, so the choice must have reached the
    // screen before the old sheet closed.
    view->setDetail(DashboardDetail::comparison);
    EXPECT_EQ(body()->comparisonPicker()->currentIndex(), 2);
    // The screen's own write shows at once in the open sheet.
    view->setComparison(u"engagedSessions"_s);
    EXPECT_EQ(body()->comparisonPicker()->currentIndex(), 3);
    // The picker moves from 3 to 0 here, but that move must not be reported back as a choice, or
    // the stored tag would turn into engagementRate.
    view->setComparison(u"unknown"_s);
    EXPECT_EQ(body()->comparisonPicker()->currentIndex(), 0);
    EXPECT_EQ(view->comparison(), u"unknown"_s) << "the stored tag stays as it was written";
}

// --- Sections -----------------------------------------------------------------------------------

TEST_F(DetailSheet, SectionsListEverySectionInReportOrder)
{
    DesktopDashboardReport built;
    // The sites come as union, asset, personal, unlike the order used for the comparison, so
    // grouping the sections by site would show up as a wrong order.
    built.sections = {
        {.siteID = u"union"_s, .section = u"blog"_s, .title = u"Blog"_s, .views = 9'000},
        {.siteID = u"asset"_s, .section = u"site-map"_s, .title = u"网站地图"_s, .views = 12},
        {.siteID = u"personal"_s, .section = u"<b>odd</b>"_s, .title = u"<b>odd</b>"_s, .views = std::nullopt},
    };
    DashboardDetailSheet &shown = showSheet(DashboardDetail::sections, built);
    // A known section is named from its key in the sheet's language: site-map reads "Site Map"
    // although its title is Chinese. An unknown one shows its title as it stands.
    EXPECT_EQ(comparisonRows(shown),
        (QStringList {dashboardSectionName(u"blog"_s, u"Blog"_s, DesktopDashboardLanguage::en) + u"=9,000"_s,
            u"Site Map=12"_s, u"<b>odd</b>=—"_s}));
    // The row's object name joins the site id and the section with a slash, which keeps the same
    // section on two sites apart.
    auto *row = shown.findChild<QWidget *>(u"dashboard-detail-row-personal/<b>odd</b>"_s);
    ASSERT_NE(row, nullptr);
    // Plain text makes markup in a title appear letter by letter instead of being rendered by the
    // label.
    EXPECT_EQ(row->findChild<QLabel *>(u"dashboard-detail-row-name"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->findChild<QLabel *>(u"dashboard-detail-row-site"_s)->text(), u"Orlen K.M."_s);
    // The header plus two parts for each of the three sections: 7.
    EXPECT_EQ(stackParts(&shown).size(), 1 + 2 * 3);

    // This replaces the sheet above, so `shown` and `row` are no longer valid.
    DashboardDetailSheet &none = showSheet(DashboardDetail::sections, DesktopDashboardReport {});
    EXPECT_EQ(stackParts(&none), QStringList {u"dashboard-detail-header"_s});
}

// --- Reload ---------------------------------------------------------------------------------------

TEST_F(DetailSheet, AReloadRedrawsTheOpenSheetFromTheNewReportWithoutClosing)
{
    showLoaded();
    view->setDetail(DashboardDetail::monthly);
    QDialog *open = view->sheet();
    // Copied as text, because the label itself may be gone after the reload.
    const QString before = body()->monthList()->block(0)->findChild<QLabel *>(u"dashboard-month-label"_s)->text();
    fake.immediate = resultOf(typicalSnapshot());
    view->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }));
    // The same window must still be open; closing it and opening another would give a different
    // pointer or none.
    EXPECT_EQ(view->sheet(), open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(view->detail(), DashboardDetail::monthly);
    ASSERT_NE(body(), nullptr);
    ASSERT_TRUE(body()->isVisible());
    QWidget *first = body()->monthList()->block(0);
    ASSERT_NE(first, nullptr);
    const QString after = first->findChild<QLabel *>(u"dashboard-month-label"_s)->text();
    EXPECT_EQ(after, view->report()->months.first().month);
    // Rests on the two snapshots starting with different months; with equal ones a sheet that was
    // never redrawn could not be told apart.
    EXPECT_NE(after, before);
    // A body left over from before the reload would make this 2.
    EXPECT_EQ(open->findChildren<DashboardDetailSheet *>().size(), 1);
}

// --- Screenshots ----------------------------------------------------------------------------------

// Each sheet over the screen in English, Thai and Chinese: the dark ground, a legible title
// and the cyan close button.
TEST_F(DetailSheet, ScreenshotsOfTheFourSheetsInEnglishThaiAndChinese)
{
    for (const auto &[language, code] : {std::pair {DesktopDashboardLanguage::en, "en"},
             std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        showLoaded(typicalSnapshot(), language);
        view->setComparison(u"sessions"_s);
        for (DashboardDetail detail : allDashboardDetails) {
            const QString name = u"dashboard-detail-"_s + raw(detail) + u'-' + QLatin1String(code);
            SCOPED_TRACE(name.toStdString());
            view->setDetail(detail);
            QDialog *open = view->sheet();
            // The window has to be exposed and laid out before it is grabbed, or the image could
            // show an unfinished state.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage image = open->grab().toImage();
            testing::saveScreenshot(image, name);
            // The equal size also proves one image pixel per widget unit, on which the mapped
            // rectangles and points below depend.
            EXPECT_EQ(image.size(), QSize(720, 620));
            EXPECT_EQ(image.pixelColor(4, image.height() - 4), theme::background);
            auto *title = open->findChild<QLabel *>(u"dashboard-detail-title"_s);
            const QRect titleArea(title->mapTo(open, QPoint(0, 0)), title->size());
            EXPECT_GE(testing::highestContrast(image, titleArea, theme::background), 4.5);
            // Contrast alone would not reveal a shortened title, so the width of the full text is
            // compared with the label's.
            EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width()) << "title cut";
            auto *close = open->findChild<QWidget *>(u"dashboard-detail-close"_s);
            const QRect closeArea(close->mapTo(open, QPoint(0, 0)), close->size());
            // Stops before pixels outside the image are read.
            ASSERT_TRUE(image.rect().contains(closeArea));
            EXPECT_GE(testing::highestContrast(image, closeArea, theme::surface), 3.0) << "the cyan cross";
            // The bar is shown, and dark like the sheet.
            QScrollBar *bar = body()->verticalScrollBar();
            ASSERT_TRUE(bar->isVisible());
            // A point halfway across the bar and 30 above its lower end, mapped to the dialog
            // because the image covers the whole dialog.
            const QPoint groove = bar->mapTo(open, QPoint(bar->width() / 2, bar->height() - 30));
            EXPECT_LT(testing::relativeLuminance(image.pixelColor(groove)), 0.1);
            view->setDetail(std::nullopt);
        }
    }
}

} // namespace
} // namespace nvl
