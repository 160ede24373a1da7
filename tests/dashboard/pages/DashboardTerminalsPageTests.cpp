/*
 * Builds the terminals page from hand-made reports, or inside the full dashboard view from a fake
 * loader's snapshot, and reads the drawn widgets back. Small helpers turn the widget tree into
 * plain values: figures found by accessible name, rows found by screen position, cards found by
 * object name. The tests then compare layout, texts, colours and totals with tables of cases, and
 * end with screenshots checked for contrast and cut text. Settings such as the text size are
 * overridden before a page is built, and geometry is read after the pending layout requests have
 * been delivered.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DesktopDashboardSectionHeader.h"
#include "dashboard/pages/DashboardTerminalsPage.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using testing::validMinSnapshot;
using View = DesktopDashboardContentView;
using Terminal = DesktopDashboardReport::Terminal;
namespace theme = DesktopDashboardTheme;

// Leaving out `sessions` or `views` makes the figure absent, which the page draws as a dash;
// passing 0 would be a real count.
Terminal terminal(const QString &id, const QString &status, std::optional<qint64> sessions = {},
    std::optional<qint64> views = {}, int coverage = 0, int expected = 3)
{
    return {
        .id = id, .status = status, .sessions = sessions, .views = views, .coverage = coverage, .expected = expected};
}

using testing::typicalSnapshot;

// Five ready terminals, as the report always carries five.
DesktopDashboardReport fiveReady()
{
    // The totals are deliberately unlike the sums of the cards: five cards of 10 sessions make 50,
    // not 12,345. A page that added up its cards would therefore fail the totals test.
    DesktopDashboardReport built;
    built.metrics.sessions = 12'345;
    built.webViews = 20'000;
    built.appViews = 300;
    // Tests replace entries by index, such as `terminals[1]` for iphone and `terminals[3]` for
    // android, so they depend on this order.
    for (const QString &id : DesktopDashboardReport::terminalOrder())
        built.terminals << terminal(id, u"ready"_s, 10, 20, 3, 3);
    return built;
}

// The value of the label and value pair (an inline metric or a metric cell) named `label`.
QString figure(const QWidget *within, const QString &label)
{
    // The search goes through all descendants and the first match wins. A widget with the right
    // name but no accessible value is passed over, so a plain label cannot hide the pair.
    for (const QWidget *child : within->findChildren<QWidget *>()) {
        if (child->accessibleName() == label && !dashboardAccessibleValue(child).isEmpty())
            return dashboardAccessibleValue(child);
    }
    // Differs from the dash on purpose: "—" is a pair drawn without a number, "(none)" means that
    // no such pair is drawn at all.
    return u"(none)"_s;
}

// `label` shows all its text inside `card`: tall enough for its lines at its width.
void expectWhole(const QLabel *label, const QWidget *card)
{
    SCOPED_TRACE(card->objectName().toStdString());
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // card.
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut: " << label->text().toStdString();
    // The label's far corner is mapped into the card's coordinates, so a label that is big enough
    // but pushed past the card's right edge is caught too.
    EXPECT_LE(label->mapTo(card, QPoint(label->width(), label->height())).x(), card->width());
    // It wraps only when the row has no room for the whole line.
    if (label->fontMetrics().horizontalAdvance(label->text()) <= label->width()) {
        // Under two line spacings means a single line: with a spacing of 16, a height of 20 passes
        // and 32 fails.
        EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << label->text().toStdString();
    }
}

// QLabel paints plain text in the WindowText role, so the palette gives the colour without
// sampling pixels.
QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// The distinct tops of `widgets`, each with how many widgets share it, top to bottom.
QList<int> rowCounts(const QList<QWidget *> &widgets)
{
    // The map sorts by top edge, so the order of `widgets` does not matter: tops of 100, 340, 100,
    // 340, 100 give {3, 2}. Tops must be equal to the pixel to count as one row.
    std::map<int, int> rows;
    for (const QWidget *widget : widgets)
        ++rows[widget->mapToGlobal(QPoint(0, 0)).y()];
    QList<int> counts;
    for (const auto &[top, count] : rows)
        counts << count;
    return counts;
}

// Holds at most one bare page and one full view. Showing another of the same kind destroys the one
// before, so a reference from an earlier call must not be used afterwards.
class TerminalsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        TextSizeSetting::setOverride(std::nullopt);
    }

    void TearDown() override
    {
        // The widgets go first, while the overrides still hold, so that no live widget meets the
        // change of settings and nothing leaks into the next test.
        page.reset();
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }

    // The page alone in a window `width` wide.
    QWidget &showPage(const DesktopDashboardReport &built, bool wide, const QString &site = u"all"_s,
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en, int width = 1000)
    {
        // `wide` goes straight to the page and is not worked out from `width`, so a caller has to
        // pass two values that agree.
        page = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(page.get());
        layout->addWidget(dashboardTerminalsPage(built, wide, site, language, page.get()));
        // The stretch takes the spare height of the window; without it the page itself would be
        // drawn out and its rows spread.
        layout->addStretch(1);
        page->resize(width, 900);
        page->show();
        // EXPECT rather than ASSERT, because an ASSERT can stand only in a function that returns
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Delivers the layout requests still queued for any widget, so that positions and heights
        // are final when a test reads them.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *page;
    }

    View &showScreen(QSize size = {1320, 860}, DesktopDashboardLanguage language = DesktopDashboardLanguage::en,
        const DesktopDashboardSnapshot &snapshot = validMinSnapshot())
    {
        // The answer is in place before the view exists, so the first load already finds it.
        fake.immediate = resultOf(snapshot);
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        // The page is switched after the load has settled and its result was checked, so a failed
        // load is reported here and not as missing cards.
        view->setPage(DashboardPage::terminals);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *view;
    }

    // Parts of a card share this prefix, as in "dashboard-terminal-status", so `id` must be a
    // terminal's id. Gives null when there is no such card.
    QWidget *card(const QWidget &within, const QString &id) const
    {
        return within.findChild<QWidget *>(u"dashboard-terminal-"_s + id);
    }

    QList<QWidget *> cards(const QWidget &within) const
    {
        QList<QWidget *> found;
        for (const QString &id : DesktopDashboardReport::terminalOrder()) {
            // A missing card is skipped, which moves the later ones forward. Check the size before
            // relying on an index.
            if (QWidget *each = card(within, id))
                found << each;
        }
        return found;
    }

    // `within` must contain the totals grid. Direct children are the cells; a deeper search would
    // also count the widgets inside them.
    QList<QWidget *> totals(const QWidget &within) const
    {
        QList<QWidget *> cells;
        const auto *grid = within.findChild<QWidget *>(u"dashboard-terminal-totals"_s);
        for (QWidget *child : grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            cells << child;
        return cells;
    }

    // Declared before `view` so that it outlives it: members are destroyed in reverse order, and
    // the view loads through this object.
    FakeLoader fake;
    std::unique_ptr<View> view;
    std::unique_ptr<QWidget> page;
};

// --- Layout -------------------------------------------------------------------------------------

TEST_F(TerminalsPage, WideScreenLaysTheFiveCardsOutInThreePlusTwo)
{
    View &screen = showScreen();
    ASSERT_TRUE(screen.wide());
    const QList<QWidget *> found = cards(screen);
    // Stops the test here on a wrong count, since the checks below index up to `found[4]`.
    ASSERT_EQ(found.size(), 5);
    EXPECT_EQ(rowCounts(found), (QList<int> {3, 2}));
    // Equal columns: the fourth card sits under the first, the fifth under the second.
    EXPECT_EQ(found[3]->mapToGlobal(QPoint()).x(), found[0]->mapToGlobal(QPoint()).x());
    EXPECT_EQ(found[4]->mapToGlobal(QPoint()).x(), found[1]->mapToGlobal(QPoint()).x());
    // One pixel of slack, because a width that does not divide by three leaves a remainder: 1000
    // splits into 334, 333 and 333.
    EXPECT_NEAR(found[0]->width(), found[1]->width(), 1);
    EXPECT_EQ(rowCounts(totals(screen)), (QList<int> {3}));
    EXPECT_TRUE(screen.findChild<QWidget *>(u"dashboard-terminals"_s)->isVisible());
}

TEST_F(TerminalsPage, ColumnsFollowTheWidthAndOnlyTheTotalsFollowTheTextSize)
{
    struct Case
    {
        const char *name;
        bool wide;
        std::optional<TextSize> size;
        QList<int> cardRows;
        QList<int> totalRows;
    };
    // Accessibility sizes put the totals in one column at either width, while xxxLarge still
    // counts as an ordinary size and keeps three across. The cards keep 3 + 2 when wide even at
    // accessibility5.
    const Case cases[] {
        {"narrow", false, std::nullopt, {1, 1, 1, 1, 1}, {2, 1}},
        {"narrow, accessibility size", false, TextSize::accessibility3, {1, 1, 1, 1, 1}, {1, 1, 1}},
        {"wide, accessibility size", true, TextSize::accessibility5, {3, 2}, {1, 1, 1}},
        {"wide", true, TextSize::xxxLarge, {3, 2}, {3}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        TextSizeSetting::setOverride(each.size);
        QWidget &shown
            = showPage(fiveReady(), each.wide, u"all"_s, DesktopDashboardLanguage::en, each.wide ? 1000 : 560);
        EXPECT_EQ(rowCounts(cards(shown)), each.cardRows);
        EXPECT_EQ(rowCounts(totals(shown)), each.totalRows);
        // Inside this loop `each` is a card and hides the case of the same name.
        for (QWidget *each : cards(shown))
            expectWhole(each->findChild<QLabel *>(u"dashboard-terminal-status"_s), each);
    }
}

// --- Texts ----------------------------------------------------------------------------------------

TEST_F(TerminalsPage, SubtitleAndCoverageLineFollowTheSite)
{
    View &screen = showScreen();
    // Looks the header up again on every call, so it reads the one the screen holds after a change
    // of site or language.
    auto subtitle = [&] {
        return screen.findChild<QWidget *>(u"dashboard-terminals"_s)
            ->findChild<DesktopDashboardSectionHeader *>()
            ->subtitleLabel()
            ->text();
    };
    EXPECT_EQ(subtitle(), u"Terminal totals across all platforms"_s);
    EXPECT_EQ(screen.findChild<QWidget *>(u"dashboard-terminals"_s)
                  ->findChild<DesktopDashboardSectionHeader *>()
                  ->titleLabel()
                  ->text(),
        u"Terminal analytics"_s);
    screen.selectSite(u"asset"_s);
    EXPECT_EQ(subtitle(), u"Terminal data for this platform"_s);
    EXPECT_EQ(screen.findChild<QLabel *>(u"dashboard-terminal-coverage"_s), nullptr);
    // The site is still "asset", so the Chinese text expected is the one for a single platform.
    screen.setLanguage(DesktopDashboardLanguage::zh);
    EXPECT_EQ(subtitle(), u"当前平台终端明细"_s);
}

TEST_F(TerminalsPage, CoverageLineOnlyWithAllSitesAndAlsoWhenComplete)
{
    struct Case
    {
        const char *name;
        QString site;
        int coverage;
        DesktopDashboardLanguage language;
        // No value means that the label must not exist at all, not that it is empty.
        std::optional<QString> line;
    };
    const Case cases[] {
        {"1 of 3", u"all"_s, 1, DesktopDashboardLanguage::en, u"1 / 3 platforms reporting"_s},
        {"3 of 3", u"all"_s, 3, DesktopDashboardLanguage::en, u"3 / 3 platforms reporting"_s},
        {"in Chinese", u"all"_s, 1, DesktopDashboardLanguage::zh, u"1 / 3 平台有终端统计"_s},
        {"one site", u"union"_s, 1, DesktopDashboardLanguage::en, std::nullopt},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        DesktopDashboardReport built = fiveReady();
        built.terminals[1] = terminal(u"iphone"_s, u"ready"_s, 4, 5, each.coverage, 3);
        QWidget &shown = showPage(built, true, each.site, each.language);
        // Searched for inside the iphone card, because the other ready cards have a label with the
        // same object name, reading 3 / 3.
        auto *line = card(shown, u"iphone"_s)->findChild<QLabel *>(u"dashboard-terminal-coverage"_s);
        if (!each.line) {
            EXPECT_EQ(line, nullptr);
            EXPECT_EQ(shown.findChild<QLabel *>(u"dashboard-terminal-coverage"_s), nullptr);
            continue;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), *each.line);
        EXPECT_EQ(textColour(line), theme::muted);
    }
}

TEST_F(TerminalsPage, ReadyCardShowsItsTwoFiguresAndADashForAnAbsentOne)
{
    // One card lacks its views and the other its sessions, so each figure is shown to fall back to
    // the dash on its own.
    DesktopDashboardReport built = fiveReady();
    built.terminals[0] = terminal(u"web"_s, u"ready"_s, 1'234, std::nullopt, 1, 3);
    built.terminals[2] = terminal(u"macos"_s, u"ready"_s, std::nullopt, 56, 1, 3);
    QWidget &shown = showPage(built, true);
    EXPECT_EQ(figure(card(shown, u"web"_s), u"Sessions"_s), u"1,234"_s);
    EXPECT_EQ(figure(card(shown, u"web"_s), u"Web pageviews"_s), u"—"_s);
    EXPECT_EQ(figure(card(shown, u"macos"_s), u"Sessions"_s), u"—"_s);
    EXPECT_EQ(figure(card(shown, u"macos"_s), u"App screen views"_s), u"56"_s);
    // Page views belong to the website's card; an app's card has screen views in that place, not a
    // second pair with a dash.
    EXPECT_EQ(figure(card(shown, u"macos"_s), u"Web pageviews"_s), u"(none)"_s);
}

TEST_F(TerminalsPage, StatusTextColourAndFiguresByStatus)
{
    struct Case
    {
        QString status;
        QString text;
        QColor colour;
        bool figures;
    };
    // The last two rows fix the fallback: an unknown status reads as not developed, and matching
    // is case-sensitive, so "Ready" is unknown as well.
    const Case cases[] {
        {u"ready"_s, u"Connected to GA4"_s, theme::ink, true},
        {u"no_data"_s, u"No data for this period"_s, theme::muted, false},
        {u"pending_setup"_s, u"GA4 setup pending"_s, theme::muted, false},
        {u"awaiting_snapshot"_s, u"Waiting for updated snapshot"_s, theme::muted, false},
        {u"undeveloped"_s, u"App not developed"_s, theme::muted, false},
        {u"paused"_s, u"App not developed"_s, theme::muted, false},
        {u"Ready"_s, u"App not developed"_s, theme::muted, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.status.toStdString());
        DesktopDashboardReport built = fiveReady();
        // Every status gets the same counts, so figures missing from the card are due to the
        // status and not to absent data.
        built.terminals[3] = terminal(u"android"_s, each.status, 7, 8, 1, 3);
        QWidget &shown = showPage(built, true);
        QWidget *android = card(shown, u"android"_s);
        auto *status = android->findChild<QLabel *>(u"dashboard-terminal-status"_s);
        EXPECT_EQ(status->text(), each.text);
        EXPECT_EQ(textColour(status), each.colour);
        EXPECT_EQ(figure(android, u"Sessions"_s) != u"(none)"_s, each.figures);
        EXPECT_EQ(android->findChild<QLabel *>(u"dashboard-terminal-coverage"_s) != nullptr, each.figures);
    }
    EXPECT_EQ(dashboardTerminalStatus(u"ready"_s, DesktopDashboardLanguage::zh), u"已接入 GA4"_s);
    EXPECT_EQ(dashboardTerminalStatus(u"other"_s, DesktopDashboardLanguage::zh), u"应用未开发"_s);
}

TEST_F(TerminalsPage, NamesAndSymbolsByIdWithWindowsForAnyOther)
{
    struct Case
    {
        QString id;
        DesktopDashboardLanguage language;
        QString name;
        QString symbol;
    };
    // Android shares the iphone symbol, and an unknown id such as "linux" takes the name and
    // symbol of Windows in any language tried here.
    const Case cases[] {
        {u"web"_s, DesktopDashboardLanguage::en, u"Website"_s, u"globe"_s},
        {u"web"_s, DesktopDashboardLanguage::zh, u"网站"_s, u"globe"_s},
        {u"iphone"_s, DesktopDashboardLanguage::zh, u"iPhone"_s, u"iphone"_s},
        {u"macos"_s, DesktopDashboardLanguage::th, u"macOS"_s, u"laptopcomputer"_s},
        {u"android"_s, DesktopDashboardLanguage::en, u"Android"_s, u"iphone"_s},
        {u"android"_s, DesktopDashboardLanguage::zh, u"安卓"_s, u"iphone"_s},
        {u"windows"_s, DesktopDashboardLanguage::en, u"Windows"_s, u"desktopcomputer"_s},
        {u"linux"_s, DesktopDashboardLanguage::zh, u"Windows"_s, u"desktopcomputer"_s},
        {u""_s, DesktopDashboardLanguage::en, u"Windows"_s, u"desktopcomputer"_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.id.toStdString());
        DesktopDashboardReport built = fiveReady();
        built.terminals[4] = terminal(each.id, u"ready"_s, 1, 1, 1, 3);
        QWidget &shown = showPage(built, true, u"all"_s, each.language);
        // An id such as "web" is now on the page twice, as the first and the fifth card. The last
        // match is the replaced entry.
        QWidget *drawn = shown.findChildren<QWidget *>(u"dashboard-terminal-"_s + each.id).last();
        EXPECT_EQ(drawn->findChild<QLabel *>(u"dashboard-terminal-name"_s)->text(), each.name);
        auto *symbol = drawn->findChild<QLabel *>(u"dashboard-terminal-symbol"_s);
        EXPECT_EQ(symbol->property("symbol").toString(), each.symbol);
        // The property only names the symbol; this shows that a picture was really made for it.
        EXPECT_FALSE(symbol->pixmap().isNull());
    }
}

TEST_F(TerminalsPage, TotalsShowTheirFiguresAndADashWhenAbsent)
{
    DesktopDashboardReport built = fiveReady();
    QWidget &shown = showPage(built, true);
    EXPECT_EQ(figure(&shown, u"Total sessions"_s), u"12,345"_s);
    // The website's card has a pair with this same label and the value 20, so the check relies on
    // the totals coming first in the search.
    EXPECT_EQ(figure(&shown, u"Web pageviews"_s), u"20,000"_s);
    EXPECT_EQ(figure(&shown, u"App screen views"_s), u"300"_s);
    // Only the totals are cleared. The cards keep their 10 and 20, so a dash shows that the page
    // does not fill a gap from them.
    built.metrics.sessions.reset();
    built.webViews.reset();
    built.appViews.reset();
    QWidget &absent = showPage(built, true);
    const QList<QWidget *> cells = totals(absent);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_EQ(cells.size(), 3);
    for (const QWidget *cell : cells)
        EXPECT_EQ(dashboardAccessibleValue(cell), u"—"_s) << cell->accessibleName().toStdString();
}

TEST_F(TerminalsPage, AReloadRedrawsThePageFromTheNewResult)
{
    View &screen = showScreen();
    // The smallest valid snapshot carries no session total, which gives the reload a visible
    // change to make.
    EXPECT_EQ(figure(&screen, u"Total sessions"_s), u"—"_s);
    fake.immediate = resultOf(typicalSnapshot());
    screen.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
    EXPECT_EQ(figure(&screen, u"Total sessions"_s),
        DashboardICU::number(screen.report()->metrics.sessions, screen.language()));
    // Rules out that both sides of the comparison above were merely the dash of an absent figure.
    EXPECT_NE(figure(&screen, u"Total sessions"_s), u"—"_s);
}

// --- Screenshots ----------------------------------------------------------------------------------

// The page in English, Thai and Chinese, wide and at the narrowest width: the dark page, the
// cards on their darker ground, the status text and the note legible.
TEST_F(TerminalsPage, ScreenshotsInEnglishThaiAndChinese)
{
    for (const auto &[language, code] : {std::pair {DesktopDashboardLanguage::en, "en"},
             std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        for (const QSize size : {QSize(1320, 860), QSize(700, 860)}) {
            const QString name = u"dashboard-terminals-"_s + QLatin1String(code) + u'-' + QString::number(size.width());
            SCOPED_TRACE(name.toStdString());
            View &screen = showScreen(size, language, typicalSnapshot());
            QWidget *panel = screen.findChild<QWidget *>(u"dashboard-terminals"_s);
            ASSERT_NE(panel, nullptr);
            // The panel's top just under the pinned controls.
            const int top = panel->mapTo(screen.scrollArea()->widget(), QPoint(0, 0)).y();
            // With the panel at 400 and controls 120 high, the bar goes to 272 and the panel
            // starts 8 pixels below the controls. The scroll bar limits the value to its range, so
            // a short page scrolls as far as it can.
            screen.scrollArea()->verticalScrollBar()->setValue(top - screen.controls()->height() - 8);
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage image = screen.grab().toImage();
            testing::saveScreenshot(image, name);

            QWidget *web = card(screen, u"web"_s);
            // Four pixels in from the right edge at half height, to sample the card's ground clear
            // of its border and text.
            const QPoint inside = web->mapTo(&screen, QPoint(web->width() - 4, web->height() / 2));
            EXPECT_EQ(image.pixelColor(inside), theme::background) << "the card's ground";
            for (const char *label : {"dashboard-terminal-status", "dashboard-terminal-name"}) {
                auto *text = web->findChild<QLabel *>(QLatin1String(label));
                const QRect area(text->mapTo(&screen, QPoint(0, 0)), text->size());
                // The text must lie within the view, or the contrast would be measured on pixels
                // outside the image.
                ASSERT_TRUE(screen.rect().contains(area)) << label;
                // 4.5 to 1 is the WCAG AA minimum for text of normal size.
                EXPECT_GE(testing::highestContrast(image, area, theme::background), 4.5) << label;
            }
            // Nothing runs past the screen's right edge, and no status is cut.
            EXPECT_LE(panel->mapTo(&screen, QPoint(panel->width(), 0)).x(), screen.width());
            // Goes over all the cards, unlike the contrast check on the website's card, since the
            // length of a status differs by terminal and language.
            for (QWidget *each : cards(screen))
                expectWhole(each->findChild<QLabel *>(u"dashboard-terminal-status"_s), each);
        }
    }
}

} // namespace
} // namespace nvl
