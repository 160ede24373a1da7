/*
 * Drives the dashboard's content page with small hand-built reports and checks the filters it
 * writes, its section and language panels, its layout, its bar rows and its drawn colours. The
 * fixture's showContent swaps the view's report builder for one that returns the test's report, so
 * changing a filter alters the page but not the data. Tests then set filters or click, and look
 * widgets up by object name, again after a change because a rebuild destroys the old ones. The
 * screenshot fixture instead leaves the view's own builder in place, loads a typical snapshot and
 * measures pixels in the grabbed image. The plain tests call static functions or a lone bar widget
 * and need no view.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/charts/DesktopDashboardTreemap.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardContentPage.h"
#include "dashboard/pages/DashboardCountRows.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using testing::validMinSnapshot;
using View = DesktopDashboardContentView;
using Report = DesktopDashboardReport;
namespace theme = DesktopDashboardTheme;

// Empty views mean that there is no figure, which is not the same as zero: a section without views
// gets no tile and is not counted, while one with 0 views gets both.
Report::ContentSection section(
    const QString &site, const QString &key, const QString &title, std::optional<qint64> views)
{
    return {.siteID = site, .section = key, .title = title, .views = views};
}

// Without a key this is a row for a whole website, with the site id as its title. With a key it is
// a row for one section, and the key doubles as the title unless the test overwrites it.
Report::LanguageRow languageRow(
    const QString &site, std::optional<QString> key, const QString &code, std::optional<qint64> value)
{
    return {.siteID = site, .section = key, .title = key.value_or(site), .language = code, .value = value};
}

// A total belongs to no website or section, so site id and title are both "all". An empty value
// stands for a language without a figure and is shown as a dash.
Report::LanguageRow total(const QString &code, std::optional<qint64> value)
{
    return {.siteID = u"all"_s, .section = std::nullopt, .title = u"all"_s, .language = code, .value = value};
}

// The websites of valid-min in report order, the first `count` of them.
QList<DesktopDashboardSnapshot::Site> sites(qsizetype count)
{
    // The outer loop walks the fixed site order and the inner one finds the matching snapshot
    // entry, so the result follows siteOrder() and not the snapshot's own order. An id missing
    // from the snapshot is skipped, and a count larger than the number of matches simply gives
    // fewer sites.
    QList<DesktopDashboardSnapshot::Site> kept;
    for (const QString &id : DesktopDashboardSnapshot::siteOrder()) {
        for (const auto &site : validMinSnapshot().sites) {
            if (site.id == id && kept.size() < count)
                kept.append(site);
        }
    }
    return kept;
}

// Three websites, sections with views, a matrix of two rows and language totals.
Report sampleReport()
{
    Report report;
    report.sites = sites(3);
    report.sections = {section(u"asset"_s, u"blog"_s, u"blog"_s, 500),
        section(u"union"_s, u"papers"_s, u"papers"_s, 300), section(u"personal"_s, u"books"_s, u"books"_s, 200)};
    // The asset website has both zh and en while union has only zh, so the matrix gets two rows,
    // two columns and one cell without data.
    report.languageRows = {languageRow(u"asset"_s, std::nullopt, u"zh"_s, 120),
        languageRow(u"asset"_s, std::nullopt, u"en"_s, 80), languageRow(u"union"_s, std::nullopt, u"zh"_s, 40)};
    // "other" is a total without a value here and also an available language below. Tests rely on
    // both: its bar row must show a dash, and the menu must leave it out.
    report.languageTotals = {total(u"zh"_s, 900), total(u"en"_s, 450), total(u"other"_s, std::nullopt)};
    report.availableLanguages = {u"zh"_s, u"en"_s, u"other"_s};
    return report;
}

using testing::typicalSnapshot;

// The members are public because the state table test passes the fixture to its lambdas as a
// DashboardContentPageTest reference. Code in a derived test class may not reach protected members
// through a reference to the base class.
class DashboardContentPageTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The scroll back to the controls is immediate.
        ReduceMotion::setOverride(true);
        // An empty override means that a text size set by an earlier test does not carry over into
        // the heights and positions measured here.
        TextSizeSetting::setOverride(std::nullopt);
    }

    void TearDown() override
    {
        // The view goes first, while reduced motion is still in force and while the report that
        // its builder reads through the fixture still exists.
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
    }

    // The content page of `shown`, whatever the filters (the router's builder is replaced).
    View &showContent(
        Report shown, QSize size = {1320, 1600}, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        // Stored in the fixture before the view is made, because the builder below captures this
        // and hands out a copy of the member each time the view asks for a report.
        report = std::move(shown);
        fake.immediate = resultOf(validMinSnapshot());
        view = std::make_unique<View>(language, fake.loader());
        // All five arguments are ignored, so filters naming an unknown language or a website that
        // the report lacks still leave the same sections, rows and totals on the page.
        view->setReportBuilder([this](const DesktopDashboardSnapshot &, const QString &, const QString &,
                                   const std::optional<QString> &, const std::optional<QString> &) { return report; });
        view->resize(size);
        view->show();
        // EXPECT is used here and below because the ASSERT macros return without a value, which a
        // function returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        view->setPage(DashboardPage::content);
        // Delivers the pending layout requests now instead of at some later turn of the event
        // loop, so that heights and positions read after the return are the settled ones.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *view;
    }

    // Searches the view's whole widget tree and gives null when nothing matches, which is how
    // tests check that something is absent. The pointer dies with the page it was found on, so
    // look it up again after a rebuild.
    template<typename T = QWidget> T *child(const QString &name = {}) const { return view->findChild<T *>(name); }

    QToolButton *menuButton() const { return child<QToolButton>(u"dashboard-content-language"_s); }
    QWidget *distribution() const { return child(u"dashboard-content-distribution"_s); }
    QWidget *languages() const { return child(u"dashboard-content-languages"_s); }

    // Does `act` and waits until the page has been built again from the new filters.
    void rebuiltAfter(const std::function<void()> &act)
    {
        // The scope bar serves as the marker of the old page. QPointer turns null when the widget
        // is destroyed, so once it is null the old page is really gone and lookups can only find
        // new widgets. The action must therefore cause a rebuild; one that leaves the page
        // standing fails when the wait runs out.
        QPointer<QWidget> scope = child(u"dashboard-content-scope"_s);
        ASSERT_NE(scope, nullptr);
        act();
        ASSERT_TRUE(testing::spinUntil([&] { return scope.isNull(); })) << "the page was not built again";
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    void chooseLanguage(const QString &code)
    {
        // Menu actions carry the language code as their object name, so the lookup does not depend
        // on the language the labels are written in. Triggering the action has the effect of
        // choosing it without opening the popup.
        QAction *action = menuButton()->menu()->findChild<QAction *>(code);
        ASSERT_NE(action, nullptr) << code.toStdString();
        rebuiltAfter([&] { action->trigger(); });
    }

    void tapSection(const QString &id)
    {
        // The id is the website and the section joined by a slash, such as "asset/blog", which
        // matches the button named "dashboard-treemap-section-asset/blog".
        auto *row = child<QAbstractButton>(u"dashboard-treemap-section-"_s + id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        rebuiltAfter([&] { QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center()); });
    }

    QStringList menuItems() const
    {
        // Each entry joins code and label in menu order, for example "en=English", so one
        // comparison covers the codes, the labels, their order and any extra entry.
        QStringList items;
        for (QAction *action : menuButton()->menu()->actions())
            items << action->objectName() + u'=' + action->text();
        return items;
    }

    // Members are destroyed in reverse order, so the view must stay last: its builder reads the
    // report through the fixture.
    FakeLoader fake;
    Report report;
    std::unique_ptr<View> view;
};

// --- Names and the menu --------------------------------------------------------------------

TEST(DashboardContentLanguageName, NamesTheCodeInTheDashboardLanguage)
{
    // The cases pin three rules. "all" and "other" are translated into the dashboard language, a
    // known language is named in its own script whatever the dashboard language, and an unknown
    // code gets the label of "other". The match is case-sensitive, so "EN" counts as unknown.
    const struct
    {
        QString code;
        DesktopDashboardLanguage language;
        QString name;
    } cases[] {
        {u"all"_s, DesktopDashboardLanguage::en, u"All languages"_s},
        {u"all"_s, DesktopDashboardLanguage::zh, u"全部语言"_s},
        {u"all"_s, DesktopDashboardLanguage::ja, u"すべての言語"_s},
        {u"zh"_s, DesktopDashboardLanguage::en, u"简体中文"_s},
        {u"en"_s, DesktopDashboardLanguage::zh, u"English"_s},
        {u"th"_s, DesktopDashboardLanguage::en, u"ไทย"_s},
        {u"other"_s, DesktopDashboardLanguage::en, u"Other / unprefixed"_s},
        {u"other"_s, DesktopDashboardLanguage::zh, u"其他／无前缀"_s},
        {u"xx"_s, DesktopDashboardLanguage::en, u"Other / unprefixed"_s},
        {u"EN"_s, DesktopDashboardLanguage::en, u"Other / unprefixed"_s},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(DashboardContentPage::languageName(each.code, each.language), each.name)
            << each.code.toStdString() << " in " << each.language.code().toStdString();
    }
}

TEST_F(DashboardContentPageTest, TheMenuOffersAllLanguagesAndTheReportsLanguagesButOther)
{
    showContent(sampleReport());
    // "All languages" comes first, then the report's languages in their given order. The sample
    // report also lists "other", which must not appear.
    EXPECT_EQ(menuItems(), (QStringList {u"all=All languages"_s, u"zh=简体中文"_s, u"en=English"_s}));
    EXPECT_EQ(menuButton()->popupMode(), QToolButton::InstantPopup);
    EXPECT_GE(menuButton()->height(), 44);
}

TEST_F(DashboardContentPageTest, TheMenuLabelNamesTheChosenLanguage)
{
    showContent(sampleReport());
    // "other" and "xx" cannot be picked from this menu, yet the filter can be set to them from
    // outside, so the button still needs a label for them.
    const std::pair<QString, QString> cases[] {{u"all"_s, u"All languages"_s}, {u"zh"_s, u"简体中文"_s},
        {u"other"_s, u"Other / unprefixed"_s}, {u"xx"_s, u"Other / unprefixed"_s}};
    for (const auto &[code, label] : cases) {
        view->setContentFilters(code, std::nullopt, std::nullopt);
        EXPECT_EQ(menuButton()->text(), label) << code.toStdString();
    }
    // The dashboard language and the content filter are separate settings: the first changes the
    // wording of the label, the second which language it names.
    view->setLanguage(DesktopDashboardLanguage::zh);
    view->setContentFilters(u"all"_s, std::nullopt, std::nullopt);
    EXPECT_EQ(menuButton()->text(), u"全部语言"_s);
}

// --- What the page writes ------------------------------------------------------------------

struct Filters
{
    // Bundles the three filters so that one comparison checks them together. Empty site and
    // section mean that nothing is focused.
    QString language;
    std::optional<QString> site;
    std::optional<QString> section;
    bool operator==(const Filters &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, which would
// otherwise show the raw bytes. A language filter without focus prints as "en nil/nil".
void PrintTo(const Filters &filters, std::ostream *out)
{
    *out << filters.language.toStdString() << " " << filters.site.value_or(u"nil"_s).toStdString() << "/"
         << filters.section.value_or(u"nil"_s).toStdString();
}

TEST_F(DashboardContentPageTest, WritesTheFiltersAsTheStateTableSays)
{
    // The rules in the table: choosing a language clears the focus, even when only the language
    // was meant to change. The back button and a tap on the focused section clear the focus but
    // keep the language. A tap on another section moves the focus there, website included.
    const struct
    {
        const char *name;
        Filters start;
        std::function<void(DashboardContentPageTest &)> act;
        Filters end;
    } cases[] {
        {"menu all", {u"en"_s, u"asset"_s, u"blog"_s}, [](auto &t) { t.chooseLanguage(u"all"_s); },
            {u"all"_s, std::nullopt, std::nullopt}},
        {"menu code", {u"all"_s, u"asset"_s, u"blog"_s}, [](auto &t) { t.chooseLanguage(u"en"_s); },
            {u"en"_s, std::nullopt, std::nullopt}},
        {"back", {u"zh"_s, u"asset"_s, u"blog"_s},
            [](auto &t) {
                // The word template is needed because t has a deduced type, so the compiler cannot
                // know by itself that child is a template.
                auto *back = t.template child<QPushButton>(u"dashboard-content-back"_s);
                ASSERT_NE(back, nullptr);
                t.rebuiltAfter([&] { QTest::mouseClick(back, Qt::LeftButton); });
            },
            {u"zh"_s, std::nullopt, std::nullopt}},
        {"tap the focused section", {u"zh"_s, u"asset"_s, u"blog"_s}, [](auto &t) { t.tapSection(u"asset/blog"_s); },
            {u"zh"_s, std::nullopt, std::nullopt}},
        {"tap another section", {u"zh"_s, u"asset"_s, u"blog"_s}, [](auto &t) { t.tapSection(u"union/papers"_s); },
            {u"zh"_s, u"union"_s, u"papers"_s}},
        {"tap with nothing focused", {u"en"_s, std::nullopt, std::nullopt},
            [](auto &t) { t.tapSection(u"personal/books"_s); }, {u"en"_s, u"personal"_s, u"books"_s}},
    };
    showContent(sampleReport());
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // The start state is set directly for each case, so the cases share one view without
        // depending on each other's outcome or order.
        view->setContentFilters(each.start.language, each.start.site, each.start.section);
        each.act(*this);
        EXPECT_EQ((Filters {view->contentLanguage(), view->contentSite(), view->contentSection()}), each.end);
        EXPECT_EQ(view->page(), DashboardPage::content);
    }
}

TEST_F(DashboardContentPageTest, TheSectionRecordsButtonOpensTheSectionsDetail)
{
    showContent(sampleReport());
    // All three filters are set to something other than the unfocused default, so a click that
    // reset any one of them would show up below.
    view->setContentFilters(u"en"_s, u"asset"_s, u"blog"_s);
    auto *records = child<QPushButton>(u"dashboard-sections"_s);
    ASSERT_NE(records, nullptr);
    EXPECT_GE(records->height(), 44);
    QTest::mouseClick(records, Qt::LeftButton);
    EXPECT_EQ(view->detail(), DashboardDetail::sections);
    // The filters stay.
    EXPECT_EQ((Filters {view->contentLanguage(), view->contentSite(), view->contentSection()}),
        (Filters {u"en"_s, u"asset"_s, u"blog"_s}));
}

TEST_F(DashboardContentPageTest, TheBackButtonShowsOnlyWhileSomethingIsFocused)
{
    showContent(sampleReport());
    // A website alone or a section alone already counts as focus; the two need not be set
    // together.
    const struct
    {
        std::optional<QString> site;
        std::optional<QString> section;
        bool shown;
    } cases[] {{std::nullopt, std::nullopt, false}, {u"asset"_s, std::nullopt, true}, {std::nullopt, u"blog"_s, true},
        {u"asset"_s, u"blog"_s, true}};
    for (const auto &each : cases) {
        view->setContentFilters(u"zh"_s, each.site, each.section);
        auto *back = child<QPushButton>(u"dashboard-content-back"_s);
        // A missing button and a hidden one both count as not shown, so the test does not
        // prescribe which of the two the page uses.
        EXPECT_EQ(back != nullptr && back->isVisible(), each.shown)
            << each.site.value_or(u"nil"_s).toStdString() << "/" << each.section.value_or(u"nil"_s).toStdString();
        if (back) {
            EXPECT_EQ(back->text(), u"Show all sections"_s);
        }
    }
}

// --- The distribution panel ----------------------------------------------------------------

TEST_F(DashboardContentPageTest, NoSectionWithViewsShowsTheEmptyStateAndKeepsTheNote)
{
    Report shown = sampleReport();
    // The list is not empty here, but its only section has no views. The empty state must depend
    // on sections with views, not on the length of the list.
    shown.sections = {section(u"asset"_s, u"blog"_s, u"blog"_s, std::nullopt)};
    showContent(shown);
    ASSERT_NE(distribution(), nullptr);
    auto *empty = distribution()->findChild<QLabel *>(u"dashboard-empty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"No data for this period"_s);
    EXPECT_EQ(distribution()->findChild<DesktopDashboardTreemap *>(), nullptr);
    // With no section to list, the button that opens the records goes away along with the treemap.
    EXPECT_EQ(child(u"dashboard-sections"_s), nullptr);
    QStringList texts;
    for (QLabel *label : distribution()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Grouped by platform and top-level section. Individual articles are not ranked."_s));
    // The other panel is not affected.
    EXPECT_NE(languages()->findChild<DesktopDashboardLanguageMatrix *>(), nullptr);
}

// An empty report: both panels keep their empty state and their note; one website and
// totals still give no totals block without a matrix; the menu offers "All languages" only.
TEST_F(DashboardContentPageTest, WithNothingToShowEachPanelKeepsItsEmptyStateAndItsNote)
{
    Report shown;
    shown.sites = sites(1);
    shown.languageTotals = {total(u"zh"_s, 5)};
    showContent(shown);
    const std::pair<QWidget *, QString> panels[] {
        {distribution(), u"Grouped by platform and top-level section. Individual articles are not ranked."_s},
        {languages(), u"Unrecognized or unprefixed paths are grouped separately. These are content languages."_s}};
    for (const auto &[panel, note] : panels) {
        ASSERT_NE(panel, nullptr);
        auto *empty = panel->findChild<QLabel *>(u"dashboard-empty"_s);
        ASSERT_NE(empty, nullptr) << note.toStdString();
        EXPECT_TRUE(empty->isVisible());
        QStringList texts;
        for (QLabel *label : panel->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(note)) << note.toStdString();
    }
    EXPECT_EQ(child(u"dashboard-language-totals"_s), nullptr);
    EXPECT_EQ(child(u"dashboard-language-matrix"_s), nullptr);
    EXPECT_EQ(child(u"dashboard-treemap"_s), nullptr);
    EXPECT_EQ(menuItems(), (QStringList {u"all=All languages"_s}));
}

TEST_F(DashboardContentPageTest, TheRecordsButtonCountsEverySectionWithViewsZeroIncluded)
{
    // In the first case 0, 5 and -3 have a value and the empty one does not, which gives 3. The
    // longer lists use round brackets on purpose: they make 1234 sections with one view each,
    // where braces would make a list of two values. The count 1,234 then also checks the thousands
    // separator.
    const struct
    {
        QList<std::optional<qint64>> views;
        DesktopDashboardLanguage language;
        QString label;
    } cases[] {
        {{0, 5, std::nullopt, -3}, DesktopDashboardLanguage::en, u"All section records · 3"_s},
        {QList<std::optional<qint64>>(1234, 1), DesktopDashboardLanguage::en, u"All section records · 1,234"_s},
        {QList<std::optional<qint64>>(1234, 1), DesktopDashboardLanguage::zh, u"完整栏目明细 · 1,234"_s},
    };
    for (const auto &each : cases) {
        Report shown = sampleReport();
        shown.sections.clear();
        for (qsizetype i = 0; i < each.views.size(); ++i)
            shown.sections.append(section(u"asset"_s, u"s"_s + QString::number(i), u"S"_s, each.views[i]));
        showContent(shown, {1320, 1600}, each.language);
        auto *records = child<QPushButton>(u"dashboard-sections"_s);
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(records->text(), each.label);
        auto *treemap = distribution()->findChild<DesktopDashboardTreemap *>();
        ASSERT_NE(treemap, nullptr);
        // The treemap must hold one tile for each section that the button counts, so four entries
        // with one empty give three tiles, the zero and the negative one among them.
        EXPECT_EQ(treemap->tiles().size(), qsizetype(each.views.size() - each.views.count(std::nullopt)));
    }
}

TEST(DashboardContentTiles, TitleSectionsInTheDashboardLanguageAndLeaveOutThoseWithoutViews)
{
    // Three sections go in and two tiles come out: the one without views is dropped, the one with
    // zero views is kept, and the order stays.
    Report shown;
    shown.sections = {section(u"asset"_s, u"site-map"_s, u"Plan du site"_s, 7), section(u"union"_s, u"x"_s, u"X"_s, {}),
        section(u"personal"_s, u"r-d"_s, u"<b>R&D</b>"_s, 0)};
    const QList<DesktopDashboardContentTile> tiles = DashboardContentPage::tiles(shown, DesktopDashboardLanguage::zh);
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0], (DesktopDashboardContentTile {u"asset"_s, u"site-map"_s, u"Plan du site"_s, 7}));
    // In Chinese a title other than the key is shown as it stands.
    EXPECT_EQ(tiles[1], (DesktopDashboardContentTile {u"personal"_s, u"r-d"_s, u"<b>R&D</b>"_s, 0}));
    // The same section has another title in English: the report's "Plan du site" gives way to
    // "Site Map".
    EXPECT_EQ(DashboardContentPage::tiles(shown, DesktopDashboardLanguage::en)[0].title, u"Site Map"_s);
}

// --- The language panel --------------------------------------------------------------------

TEST(DashboardContentCells, TitleRowsBySectionElseByWebsite)
{
    // The first row has no section and takes the website's display name, not the id that the
    // helper wrote as its title. The second has one and takes the section's name. Unlike a tile, a
    // cell without a value is kept, and so is an unknown language code.
    Report shown;
    shown.languageRows = {
        languageRow(u"union"_s, std::nullopt, u"en"_s, 4), languageRow(u"asset"_s, u"blog"_s, u"xx"_s, std::nullopt)};
    const QList<DesktopDashboardLanguageCell> cells = DashboardContentPage::cells(shown, DesktopDashboardLanguage::en);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0], (DesktopDashboardLanguageCell {u"union"_s, std::nullopt, u"ZURAROVEDAZ"_s, u"en"_s, 4}));
    EXPECT_EQ(cells[1],
        (DesktopDashboardLanguageCell {u"asset"_s, u"blog"_s,
            dashboardSectionName(u"blog"_s, u"blog"_s, DesktopDashboardLanguage::en), u"xx"_s, std::nullopt}));
}

// Checks each case twice, first through the static showsTotals and then on the built page, so that
// the rule and the widget cannot drift apart. The block needs totals, a matrix to go with it, and
// either a single website or some focus; two websites without focus are already too many.
TEST_F(DashboardContentPageTest, TheTotalsBlockFollowsTheWebsitesInViewAndTheFocus)
{
    const struct
    {
        const char *name;
        qsizetype siteCount;
        std::optional<QString> site;
        std::optional<QString> section;
        bool languageRows;
        bool totals;
        bool shown;
    } cases[] {
        {"three websites, nothing focused", 3, std::nullopt, std::nullopt, true, true, false},
        {"two websites, nothing focused", 2, std::nullopt, std::nullopt, true, true, false},
        {"one website", 1, std::nullopt, std::nullopt, true, true, true},
        {"three websites, a website focused", 3, u"asset"_s, std::nullopt, true, true, true},
        {"three websites, a section focused", 3, std::nullopt, u"blog"_s, true, true, true},
        {"one website, no totals", 1, std::nullopt, std::nullopt, true, false, false},
        {"one website, no language rows", 1, u"asset"_s, u"blog"_s, false, true, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        Report shown = sampleReport();
        shown.sites = sites(each.siteCount);
        if (!each.languageRows)
            shown.languageRows.clear();
        if (!each.totals)
            shown.languageTotals.clear();
        // The language rows are added as a condition of their own, because the page shows no
        // totals without a matrix. For the last case this makes the result false whatever
        // showsTotals returns.
        EXPECT_EQ(DashboardContentPage::showsTotals(shown, each.site, each.section) && each.languageRows, each.shown);
        showContent(shown);
        view->setContentFilters(u"all"_s, each.site, each.section);
        QWidget *totals = child(u"dashboard-language-totals"_s);
        EXPECT_EQ(totals != nullptr, each.shown);
        // The panel's empty label depends on the language rows alone: it stays away when only the
        // totals are missing.
        EXPECT_EQ(languages()->findChild<QLabel *>(u"dashboard-empty"_s) != nullptr, !each.languageRows);
        if (!totals)
            continue;
        auto *bars = totals->findChild<DashboardCountRows *>(u"dashboard-language-total-rows"_s);
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->kind(), DashboardCountRows::Kind::bar);
        QStringList shownRows;
        for (qsizetype i = 0; i < bars->count(); ++i)
            shownRows << bars->label(i) + u'=' + bars->number(i);
        // The rows keep the order of the report's totals, and the language without a value keeps
        // its row with a dash instead of a number.
        EXPECT_EQ(shownRows, (QStringList {u"简体中文=900"_s, u"English=450"_s, u"Other / unprefixed=—"_s}));
    }
}

TEST_F(DashboardContentPageTest, TheMatrixHighlightsTheChosenLanguage)
{
    showContent(sampleReport());
    view->setContentFilters(u"en"_s, std::nullopt, std::nullopt);
    auto *matrix = child<DesktopDashboardLanguageMatrix>(u"dashboard-language-matrix"_s);
    ASSERT_NE(matrix, nullptr);
    QStringList headers;
    for (QWidget *header : matrix->headers())
        headers << header->objectName();
    // "other" is among the available languages and the totals, but no language row uses it, and it
    // gets no column. The positions matter below: index 0 is zh and index 1 is the chosen en.
    EXPECT_EQ(headers, (QStringList {u"zh"_s, u"en"_s}));
    EXPECT_TRUE(matrix->headers()[1]->palette().color(QPalette::WindowText) == theme::cyan);
    EXPECT_FALSE(matrix->headers()[0]->palette().color(QPalette::WindowText) == theme::cyan);
}

TEST_F(DashboardContentPageTest, TitlesWithMarkupShowAsText)
{
    Report shown = sampleReport();
    shown.sections = {section(u"asset"_s, u"r-d"_s, u"<b>R&D</b>"_s, 10)};
    shown.languageRows = {languageRow(u"asset"_s, u"r-d"_s, u"zh"_s, 3)};
    // The helper copies the key into the title, so the title with markup has to be set afterwards.
    // The dashboard is in Chinese because there a title that differs from its key is shown as
    // written.
    shown.languageRows[0].title = u"<b>R&D</b>"_s;
    showContent(shown, {1320, 1600}, DesktopDashboardLanguage::zh);
    auto *row = child<QAbstractButton>(u"dashboard-treemap-section-asset/r-d"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), u"PELLAR Asset, <b>R&D</b>"_s);
    bool found = false;
    for (QLabel *label : languages()->findChildren<QLabel *>()) {
        if (label->text() == u"<b>R&D</b>"_s) {
            found = true;
            // The text alone would not prove much: a QLabel left at its automatic format keeps the
            // same string but draws it as rich text, with the tags turned into bold type.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(found) << "the matrix row's title is not shown as written";
}

// --- Layout ----------------------------------------------------------------------------------

TEST_F(DashboardContentPageTest, ThePanelsShareTheRowWhenWideAndStackWhenNot)
{
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        showContent(sampleReport(), wide ? QSize(1320, 1600) : QSize(640, 2200));
        // Makes sure that the chosen window width really falls on the intended side of the view's
        // own limit, as the positions below mean nothing otherwise.
        ASSERT_EQ(view->wide(), wide);
        // Both rectangles are mapped into the view's coordinates, since positions relative to
        // different parent widgets could not be compared.
        const QRect first(distribution()->mapTo(view.get(), QPoint()), distribution()->size());
        const QRect second(languages()->mapTo(view.get(), QPoint()), languages()->size());
        if (wide) {
            EXPECT_EQ(first.top(), second.top());
            // QRect::right() is the last pixel inside the rectangle, not the first one after it,
            // hence the extra 1. A panel from 0 with width 100 ends at 99, so a neighbour at 114
            // gives 114 - 99 - 1 = 14. The same holds for bottom() below.
            EXPECT_EQ(second.left() - first.right() - 1, 14);
            // One pixel of difference is allowed because an odd width cannot be split evenly.
            EXPECT_NEAR(first.width(), second.width(), 1);
        } else {
            EXPECT_EQ(first.left(), second.left());
            EXPECT_EQ(second.top() - first.bottom() - 1, 14);
        }
        // The filter bar sits above the body.
        QWidget *scope = child(u"dashboard-content-scope"_s);
        EXPECT_LT(scope->mapTo(view.get(), QPoint()).y(), first.top());
    }
}

// --- Bars --------------------------------------------------------------------------------

// The longest run of mint pixels on one line of `area`: the filled part of a row's bar.
int filledPixels(const QImage &image, const QRect &area)
{
    // The matching pixels of a line are added up wherever they sit on it, and the largest sum of
    // the lines is returned. The loops include the last row and column because bottom() and
    // right() lie inside the rectangle.
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int filled = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Green must be bright and also well above red. White or grey text fails the second
            // test because its channels are equal, and dark pixels fail the first.
            if (pixel.green() > 150 && pixel.green() > pixel.red() + 40)
                ++filled;
        }
        longest = std::max(longest, filled);
    }
    return longest;
}

// The totals' bar list, shown in a window of `width` and drawn.
struct ShownBars
{
    // The widget is kept beside its picture because tests compare the two: they take the row
    // rectangles and computed fills from the widget and count the pixels in the image.
    std::unique_ptr<DashboardCountRows> bars;
    QImage image;
};

ShownBars showBars(QList<DashboardCountRows::Row> rows, int width)
{
    ShownBars shown;
    shown.bars = std::make_unique<DashboardCountRows>(DashboardCountRows::Kind::bar, std::move(rows),
        [](std::optional<qint64> value) { return DashboardICU::number(value, DesktopDashboardLanguage::en); });
    // Only the width is chosen by the test; the height comes from the size hint, so the rows get
    // the room they ask for.
    shown.bars->resize(width, shown.bars->sizeHint().height());
    shown.bars->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.bars.get()));
    // The image has exactly the widget's logical size, so a rectangle from rowRect can be used on
    // it without scaling.
    shown.image = QImage(shown.bars->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Black gives the parts that the widget does not paint a
    // known colour that filledPixels does not count.
    shown.image.fill(Qt::black);
    shown.bars->render(&shown.image);
    return shown;
}

TEST(DashboardContentBars, ZeroAndNothingGiveEmptyBarsAndTheirNumbers)
{
    const ShownBars shown = showBars({{u"zero"_s, 0}, {u"none"_s, std::nullopt}}, 300);
    // With no value above zero the scale is 1 and not 0, so a share of the scale stays defined and
    // both bars come out empty.
    EXPECT_EQ(shown.bars->scale(), 1);
    EXPECT_EQ(shown.bars->number(0), u"0"_s);
    EXPECT_EQ(shown.bars->number(1), u"—"_s);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(shown.bars->fill(i), 0) << i;
        EXPECT_EQ(filledPixels(shown.image, shown.bars->rowRect(i)), 0) << i;
    }
}

TEST(DashboardContentBars, FillInProportionToTheLargestValue)
{
    const ShownBars shown = showBars({{u"one"_s, 1}, {u"five"_s, 5}, {u"ten"_s, 10}}, 400);
    EXPECT_EQ(shown.bars->scale(), 10);
    // The largest value fills the whole widget. At a width of 400 the values 1, 5 and 10 should
    // give bars of 40, 200 and 400 pixels.
    const double shares[] {0.1, 0.5, 1.0};
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_NEAR(shown.bars->fill(i), shares[i] * shown.bars->width(), 0.5) << i;
        // The drawn bar is given more leeway than the computed one, since blended pixels at its
        // ends may miss the colour test.
        EXPECT_NEAR(filledPixels(shown.image, shown.bars->rowRect(i)), shares[i] * shown.bars->width(), 3) << i;
    }
}

// --- Screenshots ---------------------------------------------------------------------------

class DashboardContentScreens : public DashboardContentPageTest
{
protected:
    // Unlike showContent this leaves the view's report builder alone, so the filters do shape the
    // report here. It also sends no layout requests; checkShot does that before it grabs the view.
    // Calling it again replaces the view, and pointers into the old one become invalid.
    View &showTypical(QSize size, DesktopDashboardLanguage language)
    {
        fake.immediate = resultOf(typicalSnapshot());
        view = std::make_unique<View>(language, fake.loader());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        view->setPage(DashboardPage::content);
        return *view;
    }

    // Saves the shot and checks it: the dark page, the notes legible on their panels, the
    // treemap's tiles drawn in their website's colour.
    void checkShot(const QString &name)
    {
        // The layout must be settled before the grab, because the widget positions read below are
        // used as coordinates in the image.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, name);
        const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
        EXPECT_LT(testing::relativeLuminance(corner), 0.05) << "not dark";
        int notes = 0;
        for (QWidget *panel : {distribution(), languages()}) {
            ASSERT_NE(panel, nullptr);
            for (QLabel *label : panel->findChildren<QLabel *>()) {
                // Visible, non-empty labels with word wrap are taken to be the notes; single-line
                // labels are passed over.
                if (!label->wordWrap() || !label->isVisible() || label->text().isEmpty())
                    continue;
                const QRect area(label->mapTo(view.get(), QPoint()), label->size());
                // A label that is partly outside the picture is skipped, so the contrast is
                // measured only on text that was grabbed in full.
                if (!image.rect().contains(area))
                    continue;
                EXPECT_GE(testing::highestContrast(image, area, theme::surface), 4.5) << label->text().toStdString();
                ++notes;
            }
        }
        // Without this the loop could skip each label and the shot would pass with no text
        // measured.
        EXPECT_GE(notes, 1) << "no note in view";
        auto *treemap = child<DesktopDashboardTreemap>(u"dashboard-treemap"_s);
        ASSERT_NE(treemap, nullptr);
        ASSERT_FALSE(treemap->sectionTiles().isEmpty());
        QAbstractButton *tile = treemap->sectionTiles().first();
        // Samples the tile three pixels in from its right edge at half its height, mapped into the
        // view's coordinates to match the image.
        const QPoint inside = tile->mapTo(view.get(), QPoint(tile->width() - 3, tile->height() / 2));
        ASSERT_TRUE(image.rect().contains(inside));
        const QColor face = image.pixelColor(inside);
        // Two equal colours have a contrast ratio of 1, so this asks only that the tile differs a
        // little from the page background, not that it stands out strongly.
        EXPECT_GT(testing::contrastRatio(face, theme::background), 1.05) << "the tile is not drawn";
        auto *scope = menuButton();
        const QRect label(scope->mapTo(view.get(), QPoint()), scope->size());
        // The notes are measured against the panels' surface colour, but the menu button against
        // the page background.
        EXPECT_GE(testing::highestContrast(image, label, theme::background), 4.5) << "menu label";
    }
};

TEST_F(DashboardContentScreens, EnglishThaiAndChineseWideAndNarrow)
{
    for (const auto &[language, code] : {std::pair {DesktopDashboardLanguage::en, "en"},
             std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        for (const QSize size : {QSize(1320, 1500), QSize(640, 2300)}) {
            // Language code and width make each name unique, for example
            // "dashboard-content-th-640", so the six shots do not overwrite one another.
            const QString name = u"dashboard-content-"_s + QLatin1String(code) + u'-' + QString::number(size.width());
            SCOPED_TRACE(name.toStdString());
            showTypical(size, language);
            checkShot(name);
        }
    }
}

TEST_F(DashboardContentScreens, ASectionFocusedAndVietnamese)
{
    showTypical({1320, 1500}, DesktopDashboardLanguage::en);
    const Report *shown = view->report();
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->sections.isEmpty());
    // Taken as a copy, because the pointer leads to a report owned by the view, and setting the
    // filters may replace it. The pointer must not be used after the second showTypical below,
    // which destroys that view.
    const Report::ContentSection first = shown->sections.first();
    view->setContentFilters(u"all"_s, first.siteID, first.section);
    // Both widgets depend on the focus, so finding them shows that the filters took effect before
    // the shot is taken.
    ASSERT_NE(child(u"dashboard-content-back"_s), nullptr);
    ASSERT_NE(child(u"dashboard-language-totals"_s), nullptr);
    checkShot(u"dashboard-content-focused-en"_s);

    showTypical({1320, 1500}, DesktopDashboardLanguage::vi);
    EXPECT_EQ(menuButton()->text(), u"Tất cả ngôn ngữ"_s);
    auto *records = child<QPushButton>(u"dashboard-sections"_s);
    ASSERT_NE(records, nullptr);
    // Keeps only the part of the label before the separator, so the check covers the translation
    // and not the number of sections in the typical snapshot.
    EXPECT_EQ(records->text().section(u" · "_s, 0, 0), u"Tất cả bản ghi chuyên mục"_s);
    checkShot(u"dashboard-content-vi"_s);
}

} // namespace
} // namespace nvl
