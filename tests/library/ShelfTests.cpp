/*
 * Checks how shelves are named, listed, linked to website pages and split into categories, by
 * comparing the library's answers with values written out by hand. One table drives the first
 * test: each row is compared with the shelf at the same index, and its flags build the lists that
 * the collections and sidebar must equal. Later tests cover website labels, paths and addresses,
 * category tables and the order of category menus. The menu-order tests change the process-wide
 * default locale, so they run in a fixture that sets it before and restores it after each test.
 */
#include "QtPrinting.h"
#include "library/Shelf.h"
#include "library/Site.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// One expected row. The strings stay plain UTF-16 literals and become QString through text() only
// where they are compared.
struct ShelfRow
{
    Shelf shelf;
    const char16_t *name;
    const char16_t *symbol;
    // Rows with this flag, taken in table order, form the exact list expected from collections();
    // inSidebar does the same for sidebarCollections().
    bool inCollections;
    bool inSidebar;
    bool landingPageList;
    bool sidebarCategories;
};

// clang-format off
const ShelfRow shelfRows[] = {
    // shelf              name            symbol                          coll.  sidebar landing categories
    { Shelf::all,        u"all",        u"square.grid.2x2",             true,  true,  false, false },
    { Shelf::journal,    u"journal",    u"text.book.closed",            true,  true,  false, true  },
    { Shelf::papers,     u"papers",     u"doc.text.magnifyingglass",    true,  true,  false, false },
    { Shelf::books,      u"books",      u"books.vertical",              true,  true,  false, false },
    { Shelf::blog,       u"blog",       u"newspaper",                   true,  true,  false, true  },
    { Shelf::meditation, u"meditation", u"sparkle",                     true,  true,  false, true  },
    { Shelf::services,   u"services",   u"briefcase",                   false, true,  true,  false },
    { Shelf::solutions,  u"solutions",  u"square.stack.3d.up",          false, true,  true,  false },
    { Shelf::tools,      u"tools",      u"wrench.and.screwdriver",      false, true,  false, false },
    { Shelf::saved,      u"saved",      u"bookmark",                    false, false, false, false },
    { Shelf::recent,     u"recent",     u"clock.arrow.circlepath",      false, false, false, false },
    { Shelf::dashboard,  u"dashboard",  u"chart.bar.xaxis",             false, false, false, false },
    { Shelf::about,      u"about",      u"person.crop.circle",          false, false, false, false },
};
// clang-format on

QString text(const char16_t *characters)
{
    // No length is passed, so fromUtf16 reads up to the terminating null; the argument must be a
    // null-terminated literal.
    return QString::fromUtf16(characters);
}

// Category order depends on the current locale; each test states the one it needs.
class CategoryOrderTest : public ::testing::Test
{
protected:
    // The default locale is shared by the whole process. Fixing it to US English makes the
    // expected orders independent of the machine's own setting.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    // Default-constructed along with the fixture, before SetUp runs, so it holds the default
    // locale that was in force earlier. TearDown hands that back to the tests that follow.
    QLocale m_saved;
};

} // namespace

TEST(Shelf, TableOfNamesSymbolsAndRoles)
{
    // Must be an ASSERT: the loop indexes shelfRows by positions in allShelves, and a shorter
    // table would be read past its end.
    ASSERT_EQ(allShelves.size(), std::size(shelfRows));
    QList<Shelf> expectedCollections;
    QList<Shelf> expectedSidebar;
    for (std::size_t index = 0; index < allShelves.size(); ++index) {
        const ShelfRow &row = shelfRows[index];
        SCOPED_TRACE(text(row.name).toStdString());
        // Rows are matched by position, so the table has to list the shelves in the same order as
        // allShelves.
        EXPECT_EQ(allShelves[index], row.shelf);
        EXPECT_EQ(raw(row.shelf), text(row.name));
        EXPECT_EQ(shelfFromRaw(text(row.name)), row.shelf);
        // Both parsers return an optional, and an empty optional equals no shelf, so a refused
        // name fails here too.
        EXPECT_EQ(shelfFromRawUtf8(text(row.name).toStdString()), row.shelf);
        EXPECT_EQ(symbol(row.shelf), text(row.symbol));
        EXPECT_EQ(showsLandingPageList(row.shelf), row.landingPageList);
        EXPECT_EQ(hasSidebarCategories(row.shelf), row.sidebarCategories);
        if (row.inCollections)
            expectedCollections.append(row.shelf);
        if (row.inSidebar)
            expectedSidebar.append(row.shelf);
    }
    // List equality includes order. The flags give six collections, from all to meditation, and
    // the sidebar adds services, solutions and tools after them.
    EXPECT_EQ(collections(), expectedCollections);
    EXPECT_EQ(sidebarCollections(), expectedSidebar);
}

TEST(Shelf, FromRawRefusesEverythingButTheExactName)
{
    // Covers wrong case, a trailing space, the empty string, a mere prefix ("book" of "books") and
    // an unknown word. Matching has to be exact, without trimming or case folding.
    const char16_t *refused[] = {u"All", u"JOURNAL", u"journal ", u"", u"book", u"settings"};
    for (const char16_t *candidate : refused) {
        SCOPED_TRACE(text(candidate).toStdString());
        EXPECT_EQ(shelfFromRaw(text(candidate)), std::nullopt);
        EXPECT_EQ(shelfFromRawUtf8(text(candidate).toStdString()), std::nullopt);
    }
    // The name behind a UTF-8 byte order mark is refused. The hex escape ends by itself because
    // "j" is not a hex digit; a name starting with a to f would be swallowed into it.
    EXPECT_EQ(shelfFromRawUtf8("\xef\xbb\xbfjournal"), std::nullopt);
    // The explicit length 8 keeps the trailing null inside the view. Without it the view would
    // stop after seven characters and hold the valid name "journal".
    EXPECT_EQ(shelfFromRawUtf8(std::string_view("journal\0", 8)), std::nullopt);
}

TEST(Shelf, SitePagesOfEveryShelf)
{
    const QList<SitePage> services = sitePages(Shelf::services);
    // Stops the test on a wrong count before first() and last() are called, which need a non-empty
    // list.
    ASSERT_EQ(services.size(), 8);
    EXPECT_EQ(services.first(), (SitePage {u"site-strategy-planning"_s, u"services/strategy-planning"_s}));
    EXPECT_EQ(services.last(), (SitePage {u"site-visual-expression"_s, u"services/visual-expression"_s}));
    EXPECT_EQ(services, landingPages(serviceSlugs()));

    const QList<SitePage> solutions = sitePages(Shelf::solutions);
    // Guards the access to index 6 below as well as first() and last().
    ASSERT_EQ(solutions.size(), 10);
    // Solutions share the "services/" folder of the website.
    EXPECT_EQ(solutions.first(), (SitePage {u"site-project-sto"_s, u"services/project-sto"_s}));
    EXPECT_EQ(solutions[6], (SitePage {u"site-stakeholder-wallet-card"_s, u"services/stakeholder-wallet-card"_s}));
    EXPECT_EQ(solutions.last(), (SitePage {u"site-web3-ecosystem"_s, u"services/web3-ecosystem"_s}));
    EXPECT_EQ(solutions, landingPages(solutionSlugs()));

    // Tools, dashboard and about have labels and paths of their own, not the "site-" and
    // "services/" prefixes that the landing pages get.
    EXPECT_EQ(sitePages(Shelf::tools),
        (QList<SitePage> {{u"siteSkills"_s, u"skills"_s}, {u"siteNavigation"_s, u"navigation"_s}}));
    EXPECT_EQ(sitePages(Shelf::dashboard), (QList<SitePage> {{u"dashboard"_s, u"tools/pellar-platform-dashboard"_s}}));
    EXPECT_EQ(sitePages(Shelf::about), (QList<SitePage> {{u"about"_s, u"about"_s}}));
    // These eight shelves and the five checked above make up all thirteen rows of the shelf table,
    // so a new shelf needs a line in one of the two groups.
    for (Shelf shelf : {Shelf::all, Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation,
             Shelf::saved, Shelf::recent}) {
        SCOPED_TRACE(raw(shelf).toStdString());
        EXPECT_TRUE(sitePages(shelf).isEmpty());
    }
}

TEST(Shelf, LandingPagesPrefixLabelAndPath)
{
    // The slug goes unchanged behind both prefixes, inner hyphens included: "b-c" gives "site-b-c"
    // and "services/b-c".
    EXPECT_EQ(landingPages({u"a"_s, u"b-c"_s}),
        (QList<SitePage> {{u"site-a"_s, u"services/a"_s}, {u"site-b-c"_s, u"services/b-c"_s}}));
    EXPECT_TRUE(landingPages({}).isEmpty());
}

TEST(Shelf, PrimaryCategoryCutsAtTheFirstMiddleDotOnBlogAndMeditation)
{
    struct Case
    {
        Shelf shelf;
        const char16_t *category;
        const char16_t *expected;
    };
    // The separator is the middle dot with a space on each side. "A · B · C" is cut at the first
    // one and leaves "A"; " · Kyoto" starts with it and leaves an empty name. Journal and papers
    // show that other shelves keep the full text.
    const Case cases[] = {
        {Shelf::blog, u"Life · Kyoto", u"Life"},
        {Shelf::meditation, u"Life · Kyoto", u"Life"},
        {Shelf::journal, u"Life · Kyoto", u"Life · Kyoto"},
        {Shelf::papers, u"Life · Kyoto", u"Life · Kyoto"},
        {Shelf::blog, u"A · B · C", u"A"},
        {Shelf::blog, u"Life", u"Life"},
        {Shelf::blog, u"Life·Kyoto", u"Life·Kyoto"}, // no spaces around the dot
        {Shelf::blog, u"Life . Kyoto", u"Life . Kyoto"}, // a full stop is no middle dot
        {Shelf::blog, u" · Kyoto", u""},
        {Shelf::blog, u"", u""},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(raw(testCase.shelf).toStdString() + " " + text(testCase.category).toStdString());
        EXPECT_EQ(primaryCategory(testCase.shelf, text(testCase.category)), text(testCase.expected));
    }
}

TEST(Shelf, CategoryTablesHaveOneRowPerCategoryInEveryLanguage)
{
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        EXPECT_EQ(categoryOrder(Shelf::journal, language).size(), 6);
        EXPECT_EQ(categoryOrder(Shelf::blog, language).size(), 7);
        EXPECT_EQ(categoryOrder(Shelf::meditation, language).size(), 10);
        // removeDuplicates() returns how many entries it removed, so 0 means that no name occurs
        // twice.
        for (Shelf shelf : {Shelf::journal, Shelf::blog, Shelf::meditation})
            EXPECT_EQ(categoryOrder(shelf, language).removeDuplicates(), 0) << raw(shelf).toStdString();
        // The reading label is kept out of the blog table because orderedCategories adds it only
        // when it is among the found names; in the table it would be offered at all times.
        EXPECT_FALSE(categoryOrder(Shelf::blog, language).contains(blogReadingLabel(language)));
        for (Shelf shelf : {Shelf::all, Shelf::papers, Shelf::books, Shelf::services, Shelf::tools})
            EXPECT_TRUE(categoryOrder(shelf, language).isEmpty()) << raw(shelf).toStdString();
    }
}

TEST(Shelf, CategoryTablesSpotChecks)
{
    EXPECT_EQ(categoryOrder(Shelf::journal, Language::zh),
        (QStringList {u"思维"_s, u"方法"_s, u"模型"_s, u"方案"_s, u"工具"_s, u"培训"_s}));
    EXPECT_EQ(categoryOrder(Shelf::journal, Language::en),
        (QStringList {u"Thinking"_s, u"Methods"_s, u"Models"_s, u"Playbooks"_s, u"Tools"_s, u"Training"_s}));
    EXPECT_EQ(categoryOrder(Shelf::blog, Language::vi).first(), u"Ứng dụng"_s);
    EXPECT_EQ(categoryOrder(Shelf::blog, Language::ja)[4], u"現場"_s);
    EXPECT_EQ(categoryOrder(Shelf::meditation, Language::ko)[1], u"뜻과 사업, 선택"_s);
    EXPECT_EQ(categoryOrder(Shelf::meditation, Language::en)[6], u"Action & Getting Things Done"_s);
    EXPECT_EQ(categoryOrder(Shelf::meditation, Language::id).last(), u"Kontribusi dan Pewarisan"_s);
    EXPECT_EQ(categoryOrder(Shelf::meditation, Language::th)[8], u"การแสดงออกและสร้างสรรค์"_s);

    // Listed in the order of allLanguages and read by the same index, so a language added or moved
    // there has to be added or moved here.
    const QStringList reading {
        u"读书"_s, u"Reading"_s, u"読書"_s, u"독서"_s, u"อ่านหนังสือ"_s, u"Đọc sách"_s, u"Bacaan"_s};
    for (std::size_t index = 0; index < allLanguages.size(); ++index)
        EXPECT_EQ(blogReadingLabel(allLanguages[index]), reading[qsizetype(index)]);
}

TEST_F(CategoryOrderTest, JournalKeepsTableOrderThenTheRest)
{
    // A set carries no order, so the result's order must come from the table. Table names that
    // were not found, such as the third one, are left out, and the name unknown to the table goes
    // last.
    const QSet<QString> found {u"方法"_s, u"其他"_s, u"思维"_s};
    EXPECT_EQ(orderedCategories(Shelf::journal, found, Language::zh), (QStringList {u"思维"_s, u"方法"_s, u"其他"_s}));
}

TEST_F(CategoryOrderTest, BlogOffersItsWholeList)
{
    // One found name is enough to get all seven table entries; unlike the journal, the blog does
    // not drop those not found.
    EXPECT_EQ(orderedCategories(Shelf::blog, {u"Essays"_s}, Language::en),
        (QStringList {u"Work"_s, u"Marketing"_s, u"Essays"_s, u"Notes"_s, u"Field Notes"_s, u"Life"_s, u"Travel"_s}));
}

TEST_F(CategoryOrderTest, BlogPutsReadingBeforeFieldNotesAndTheRestLast)
{
    // Seven table entries plus two found names give nine. Reading takes index 4 and pushes Field
    // Notes to 5, while Cooking, which is in no table, goes to the end.
    EXPECT_EQ(orderedCategories(Shelf::blog, {u"Reading"_s, u"Cooking"_s}, Language::en),
        (QStringList {u"Work"_s, u"Marketing"_s, u"Essays"_s, u"Notes"_s, u"Reading"_s, u"Field Notes"_s, u"Life"_s,
            u"Travel"_s, u"Cooking"_s}));
}

TEST_F(CategoryOrderTest, BlogReadingLabelIsPlacedInEveryLanguage)
{
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QStringList ordered = orderedCategories(Shelf::blog, {blogReadingLabel(language)}, language);
        // Seven table entries plus the label. ASSERT protects the indexing below, and its failure
        // ends the whole test, leaving the remaining languages unchecked.
        ASSERT_EQ(ordered.size(), 8);
        EXPECT_EQ(ordered[4], blogReadingLabel(language));
        // The entry at index 4 of the table has moved one place down to make room for the label.
        EXPECT_EQ(ordered[5], categoryOrder(Shelf::blog, language)[4]);
    }
}

TEST_F(CategoryOrderTest, ReadingLabelOfAnotherLanguageIsAnOrdinaryCategory)
{
    // The label is compared in the requested language only. For English that is "Reading", so the
    // Chinese word is treated as a leftover and lands behind the seven table entries.
    const QStringList ordered = orderedCategories(Shelf::blog, {u"读书"_s}, Language::en);
    EXPECT_EQ(ordered.size(), 8);
    EXPECT_EQ(ordered.last(), u"读书"_s);
}

TEST_F(CategoryOrderTest, MeditationKeepsOnlyTheNamesFound)
{
    // Two names come from the table and follow its order; Art and Zen are not in it and are sorted
    // among themselves behind them.
    const QSet<QString> found {u"Career & Wealth"_s, u"Origin & Values"_s, u"Zen"_s, u"Art"_s};
    EXPECT_EQ(orderedCategories(Shelf::meditation, found, Language::en),
        (QStringList {u"Origin & Values"_s, u"Career & Wealth"_s, u"Art"_s, u"Zen"_s}));
}

TEST_F(CategoryOrderTest, ShelvesWithoutTableSortLikeFileNames)
{
    // Comparing plain character codes would give "Item 2", "beta", "item 10", since capitals come
    // before small letters. The expected order needs both case-insensitive comparison and digit
    // runs read as numbers, so that 2 comes before 10.
    EXPECT_EQ(orderedCategories(Shelf::papers, {u"item 10"_s, u"Item 2"_s, u"beta"_s}, Language::en),
        (QStringList {u"beta"_s, u"Item 2"_s, u"item 10"_s}));
    EXPECT_EQ(orderedCategories(Shelf::papers, {u"Part 100"_s, u"part 9"_s, u"Part 10"_s, u"alpha"_s}, Language::zh),
        (QStringList {u"alpha"_s, u"part 9"_s, u"Part 10"_s, u"Part 100"_s}));
    EXPECT_TRUE(orderedCategories(Shelf::papers, {}, Language::en).isEmpty());
}

// The expected tie order is that of the character codes, where capitals precede small letters:
// "NOTES", "Notes", "notes".
TEST_F(CategoryOrderTest, NamesEqualButForCaseComeInOneFixedOrder)
{
    // The collator holds these equal; whatever order the set hands them over in, the
    // menu must not reshuffle between two runs.
    EXPECT_EQ(orderedCategories(Shelf::papers, {u"notes"_s, u"Notes"_s, u"NOTES"_s, u"Atlas"_s}, Language::en),
        (QStringList {u"Atlas"_s, u"NOTES"_s, u"Notes"_s, u"notes"_s}));
}

// Replaces the English locale chosen in SetUp, and TearDown still restores the saved one. The
// input and result are those of the English case, so the order must not depend on which of the two
// locales is active.
TEST_F(CategoryOrderTest, CLocaleStillComparesDigitRunsAsNumbersAndIgnoresCase)
{
    // A system without a language setting runs in the C locale.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(orderedCategories(Shelf::papers, {u"item 10"_s, u"Item 2"_s, u"beta"_s}, Language::en),
        (QStringList {u"beta"_s, u"Item 2"_s, u"item 10"_s}));
}

TEST(Shelf, SitePageAddressIsTheWebsiteLanguageAndPath)
{
    struct Case
    {
        Shelf shelf;
        const char16_t *path;
        Language language;
        // Starts and ends with a slash, whereas path has neither; the language code and the
        // closing slash are added by sitePageURL.
        const char16_t *expectedPath;
    };
    const Case cases[] = {
        {Shelf::services, u"services/strategy-planning", Language::en, u"/en/services/strategy-planning/"},
        {Shelf::solutions, u"services/web3-ecosystem", Language::zh, u"/zh/services/web3-ecosystem/"},
        {Shelf::tools, u"skills", Language::ja, u"/ja/skills/"},
        {Shelf::about, u"about", Language::id, u"/id/about/"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(text(testCase.path).toStdString());
        const Url url = sitePageURL(testCase.shelf, text(testCase.path), testCase.language);
        // The expected text is built by plain joining, which relies on website().text() having no
        // slash at its end.
        EXPECT_EQ(url.text(), website().text() + text(testCase.expectedPath));
        EXPECT_TRUE(isOfficialURL(url));
    }
}

TEST(Shelf, DashboardAddressIgnoresPathAndLanguage)
{
    // Here the address has no language segment, and its path is fixed: the same text is expected
    // for a matching path in English and for an unrelated one in Korean.
    const QString expected = u"https://"_s + dashboardHost() + u"/tools/pellar-platform-dashboard/"_s;
    EXPECT_EQ(sitePageURL(Shelf::dashboard, u"tools/pellar-platform-dashboard"_s, Language::en).text(), expected);
    EXPECT_EQ(sitePageURL(Shelf::dashboard, u"anything"_s, Language::ko).text(), expected);
    // An empty path must still give a valid address, because the argument plays no part for this
    // shelf.
    EXPECT_TRUE(sitePageURL(Shelf::dashboard, {}, Language::zh).isValid());
}
