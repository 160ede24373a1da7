/*
 * Checks the landing pages for research, updates and skills at three levels: the pure list
 * functions of LandingLists, the lazily built LandingGrid, and whole pages in a
 * DesktopLandingView. The page tests share a fixture that writes a prepared library, starts the
 * reader model on it and records what the view's callbacks report. They click tabs and facets
 * through the fixture's helpers, then read back both the view state and the widgets of the current
 * page. Where a test sets the state directly, it moves to another section and back so that the
 * page is built from the new values. The last tests also save screenshots, for which the view is
 * first grown to its full column height.
 */
#include "audio/AudioFixture.h"
#include "home/catalogue/MobileCatalogueView.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingEmptyState.h"
#include "home/landing/LandingFacet.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingGrid.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/landing/LandingTabRail.h"
#include "home/research/LandingLists.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Below the footer the landing column keeps this much room.
constexpr int bottomPadding = 40;

// ---- The derived lists -------------------------------------------------------------

TEST(LandingLists, YearAndMonthKeysAreTheFirstCharactersOrTheWholeShorterText)
{
    // A year key is at most four characters and a month key at most seven, with no check that the
    // text is a date. So "2025-06-14" gives "2025" and "2025-06", while "202" is too short for
    // either cut and comes back whole from both.
    const struct
    {
        QString date;
        QString year;
        QString month;
    } cases[] {
        {u"2025-06-14"_s, u"2025"_s, u"2025-06"_s},
        {u"2025-06"_s, u"2025"_s, u"2025-06"_s},
        {u"2025"_s, u"2025"_s, u"2025"_s},
        {u"202"_s, u"202"_s, u"202"_s},
        {QString(), QString(), QString()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.date.toStdString());
        EXPECT_EQ(LandingLists::yearKey(test.date), test.year);
        EXPECT_EQ(LandingLists::monthKey(test.date), test.month);
    }
    // An absent catalogue date counts as the empty text.
    EXPECT_EQ(LandingLists::monthKey(std::optional<QString>()), QString());
    EXPECT_EQ(LandingLists::monthKey(std::optional<QString>(u"2026-05-14"_s)), u"2026-05"_s);
}

// Keys compare as plain text in descending order, so a key that is a prefix of another sorts after
// it: "2024" comes before "202", which comes before "20", and the empty key ends up last. The year
// and month groups of the pages rely on this order.
TEST(LandingLists, KeysAreDistinctNewestFirstWithShorterAndEmptyKeysAfterTheLongerOnes)
{
    EXPECT_EQ(LandingLists::descendingKeys({u"2024"_s, u"2025"_s, u"202"_s, QString(), u"2025"_s, u"20"_s}),
        (QStringList {u"2025"_s, u"2024"_s, u"202"_s, u"20"_s, QString()}));
    EXPECT_EQ(LandingLists::descendingKeys({u"2025-05"_s, u"2025-06"_s, u"2024-12"_s, u"2025-06"_s}),
        (QStringList {u"2025-06"_s, u"2025-05"_s, u"2024-12"_s}));
    EXPECT_EQ(LandingLists::descendingKeys({}), QStringList());
    // Undated records still need a group of their own, so two empty keys collapse into one empty
    // key and not into an empty list. The line above shows the other case, where no keys at all
    // give no groups.
    EXPECT_EQ(LandingLists::descendingKeys({QString(), QString()}), QStringList {QString()});
}

// Builds a catalogue record whose title equals its id, so a test can identify it by id alone. An
// empty section leaves the item's own default in place, which lets a test express a record that
// has no section.
MobileCatalogueItem skill(const QString &id, const QString &url, const QString &section = {},
    const std::optional<QString> &date = std::nullopt)
{
    MobileCatalogueItem item;
    item.id = id;
    item.title = id;
    item.category = u"Skill"_s;
    item.url = url;
    if (!section.isEmpty())
        item.section = section;
    item.date = date;
    return item;
}

// Trailing slashes, a query and a fragment do not count towards the component. An address with
// only the root path gives "/", and one with no path at all gives the empty text. The space in the
// host makes an address unparsable, which also gives the empty text, so such a record can never
// match a skill by name.
TEST(LandingLists, LastPathComponentFollowsTheAddressAsWritten)
{
    const std::pair<QString, QString> cases[] {
        {u"https://norvale.example/en/skills/drawio-mechanism-mapping/"_s, u"drawio-mechanism-mapping"_s},
        {u"https://norvale.example/en/skills/drawio-mechanism-mapping"_s, u"drawio-mechanism-mapping"_s},
        {u"https://norvale.example/en/skills/drawio-mechanism-mapping//"_s, u"drawio-mechanism-mapping"_s},
        {u"https://norvale.example/en/skills/drawio-mechanism-mapping/?lang=en#top"_s, u"drawio-mechanism-mapping"_s},
        {u"https://norvale.example/"_s, u"/"_s},
        {u"https://norvale.example"_s, QString()},
        {u"https://exa mple.org/skills/drawio-mechanism-mapping/"_s, QString()},
        {QString(), QString()},
    };
    for (const auto &[url, expected] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(LandingLists::lastPathComponent(url), expected);
    }
}

// The match is on the last path component and not on a substring of the address. That is why
// ".../drawio-mechanism-mapping/notes/" loses: its last component is "notes". If nothing matches,
// the first record of the list is taken.
TEST(LandingLists, FeaturesTheMechanismMappingSkillWithOrWithoutATrailingSlashElseTheFirst)
{
    const MobileCatalogueItem first = skill(u"first"_s, u"https://norvale.example/en/skills/first/"_s);
    const MobileCatalogueItem slash
        = skill(u"slash"_s, u"https://norvale.example/en/skills/drawio-mechanism-mapping/"_s);
    const MobileCatalogueItem bare = skill(u"bare"_s, u"https://norvale.example/en/skills/drawio-mechanism-mapping"_s);
    const MobileCatalogueItem deeper
        = skill(u"deeper"_s, u"https://norvale.example/en/skills/drawio-mechanism-mapping/notes/"_s);
    const MobileCatalogueItem unparsable
        = skill(u"unparsable"_s, u"https://exa mple.org/skills/drawio-mechanism-mapping/"_s);

    // Each case gives the list to choose from, the chosen section and the id expected to be
    // featured. The order inside the list matters twice: it decides between two matches, and it
    // decides the fallback when there is no match.
    const struct
    {
        const char *name;
        QList<MobileCatalogueItem> filtered;
        QString section;
        std::optional<QString> expected;
    } cases[] {
        {"a trailing slash still names the component", {first, slash}, {}, u"slash"_s},
        {"without a trailing slash", {first, bare}, {}, u"bare"_s},
        {"the first of two matches", {first, bare, slash}, {}, u"bare"_s},
        {"a deeper path does not match", {first, deeper}, {}, u"first"_s},
        {"an unparsable address is never matched", {first, unparsable}, {}, u"first"_s},
        {"but it can be featured as the first", {unparsable, first}, {}, u"unparsable"_s},
        {"a chosen section features nothing", {first, slash}, u"Research"_s, std::nullopt},
        {"nothing to choose from", {}, {}, std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<MobileCatalogueItem> featured = LandingLists::featuredSkill(test.filtered, test.section);
        // Reduces the result to an optional id, so that "nothing featured" compares as a value of
        // its own and a failure prints an id instead of a whole record.
        EXPECT_EQ(featured ? std::optional<QString>(featured->id) : std::nullopt, test.expected);
    }
}

// An address below /skills/updates/ makes a record an update; the others belong to the directory.
// Both halves keep the order of the input. "Zeta" is carried by an update only, so it must not
// turn up among the directory's sections.
TEST(LandingLists, SplitsTheSkillsIntoDirectoryAndUpdatesAndListsTheSectionsAscending)
{
    const QList<MobileCatalogueItem> skills {
        skill(u"b"_s, u"https://norvale.example/en/skills/b/"_s, u"Writing"_s),
        skill(u"u1"_s, u"https://norvale.example/en/skills/updates/u1/"_s, u"Zeta"_s, u"2026-05-14"_s),
        skill(u"a"_s, u"https://norvale.example/en/skills/a/"_s, u"Research"_s),
        skill(u"c"_s, u"https://norvale.example/en/skills/c/"_s),
        skill(u"d"_s, u"https://norvale.example/en/skills/d/"_s, u"Writing"_s),
        skill(u"u2"_s, u"https://norvale.example/en/skills/updates/u2/"_s),
    };
    const QList<MobileCatalogueItem> directory = LandingLists::skillDirectory(skills);
    const QList<MobileCatalogueItem> updates = LandingLists::skillUpdates(skills);
    const auto ids = [](const QList<MobileCatalogueItem> &items) {
        QStringList found;
        for (const MobileCatalogueItem &item : items)
            found.append(item.id);
        return found;
    };
    EXPECT_EQ(ids(directory), (QStringList {u"b"_s, u"a"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(ids(updates), (QStringList {u"u1"_s, u"u2"_s}));
    // Only the directory's sections, without the empty one, each once.
    EXPECT_EQ(LandingLists::skillSections(directory), (QStringList {u"Research"_s, u"Writing"_s}));
    EXPECT_EQ(ids(LandingLists::skillsOfSection(directory, u"Writing"_s)), (QStringList {u"b"_s, u"d"_s}));
    // The empty section means no filter, which is what the "All" facet with its empty value asks
    // for. An unknown section gives an empty list, not the whole directory.
    EXPECT_EQ(ids(LandingLists::skillsOfSection(directory, QString())), ids(directory));
    EXPECT_TRUE(LandingLists::skillsOfSection(directory, u"Gone"_s).isEmpty());
}

// ---- The adaptive grid -------------------------------------------------------------

TEST(LandingGrid, FitsAsManyColumnsOfTheLeastWidthAsTheWidthHoldsAndAtLeastOne)
{
    // The numbers after the cell builder are the least column width, the gap between rows and the
    // gap between columns. Two columns need 210 + 16 + 210 = 436 points, so 435 still gives one.
    // At 1036 four columns take 4 * 210 + 3 * 16 = 888, while a fifth would need 1114.
    LandingGrid grid(
        0, [](qsizetype) { return new QWidget; }, 210, 22, 16);
    EXPECT_EQ(grid.columnsAt(100), 1);
    EXPECT_EQ(grid.columnsAt(435), 1);
    EXPECT_EQ(grid.columnsAt(436), 2);
    EXPECT_EQ(grid.columnsAt(1036), 4);
    // With no cells there are no rows and so no gaps either; the height must come out as zero and
    // not as a negative gap.
    EXPECT_EQ(grid.heightForWidth(800), 0);
}

// A grid must not build 300 cells up front, yet the scroll bar has to be right from the start. The
// test therefore checks two things together: few cells exist at first, and the height already
// accounts for every row.
TEST(LandingGrid, BuildsCellsWhenTheyComeNearTheVisibleArea)
{
    QScrollArea area;
    // Lets the scroll area set the width of its content, so the grid works out its columns from
    // the viewport. Near 500 points that gives two columns, since two need 376 and three would
    // need 572.
    area.setWidgetResizable(true);
    area.resize(500, 300);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // Records the index of each cell as the builder runs, so the end of the test can tell a cell
    // that was built once from one that was built again after scrolling.
    QList<qsizetype> built;
    auto *grid = new LandingGrid(
        300,
        [&built](qsizetype index) {
            built.append(index);
            auto *cell = new QWidget;
            cell->setFixedHeight(100);
            return cell;
        },
        180, 20, 16);
    layout->addWidget(grid);
    area.setWidget(content);
    area.show();
    // The second row starts within the visible 300 points.
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->cell(3) != nullptr; }, 10000));

    // Cell 3 is the second cell of the second row, so its existence shows that building has gone
    // past the first row. The upper bound below matters just as much: it fails if the grid builds
    // everything at once.
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_GT(grid->builtCount(), 2);
    EXPECT_LT(grid->builtCount(), 300);
    EXPECT_FALSE(grid->cell(299));
    // Every row keeps its height whether built or not: 150 rows of 100 and 149 gaps.
    EXPECT_EQ(grid->height(), 150 * 100 + 149 * 20);

    // Jumps straight to the end, without passing slowly over the rows between, so the last row has
    // to be built from the scroll position alone.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->cell(299) != nullptr; }, 10000));
    ASSERT_TRUE(grid->cell(299));
    // The last cell: the second column of the last row.
    EXPECT_GT(grid->cell(299)->x(), grid->cell(299)->width());
    // The last of 150 rows has index 149, and each row before it takes 100 points plus a gap of
    // 20, so it starts at 17880. With its own 100 points that reaches the full height of 17980
    // asserted above.
    EXPECT_EQ(grid->cell(299)->y(), 149 * 120);
    EXPECT_EQ(grid->cell(299)->height(), 100);
    EXPECT_EQ(built.count(299), 1);
}

// ---- The pages ---------------------------------------------------------------------

const QString journalPath = u"/journal/fixture-journal/"_s;
// The fixture's own blog entry. It gets the latest blog date below, so the updates page features
// it and leaves it out of the year groups.
const QString blogPath = u"/blog/fixture-blog/"_s;

// The fixture package with ten English journal entries (six "Method", four "Policy"),
// three papers, three books and six blog entries whose dates give the year groups
// 2026, 2025, "202" and the empty key.
package::PackageContent researchContent()
{
    package::PackageContent content = testing::fixturePackageContent();
    // Changes entries of the fixture in place, and only the English ones. The other languages keep
    // what the fixture gave them, which is why the Chinese journal later counts a single item. The
    // date of October 2026 makes the journal entry newer than the nine added below.
    for (package::PackageEntry &entry : content.entries) {
        if (entry.locale == u"en"_s && entry.id == journalPath) {
            entry.date = u"2026-10-10"_s;
            entry.category = u"Method"_s;
        } else if (entry.locale == u"en"_s && entry.id == blogPath) {
            entry.date = u"2026-09-01"_s;
            entry.category = u"Work"_s;
        }
    }
    // The month is 10 - index, so j1 is dated 2026-09-01 and j9 2026-01-01: a higher number means
    // an older entry. The "0" in front of the month holds only for indexes 1 to 9. Entries 1 to 5
    // join the fixture's own entry under "Method", making six, and 6 to 9 are the four under
    // "Policy".
    for (int index = 1; index <= 9; ++index) {
        package::PackageEntry entry = testing::fixtureEntry(Language::en, Shelf::journal,
            u"/journal/j"_s + QString::number(index) + u'/', u"Journal "_s + QString::number(index));
        entry.date = u"2026-0"_s + QString::number(10 - index) + u"-01"_s;
        entry.category = index <= 5 ? u"Method"_s : u"Policy"_s;
        content.entries.append(entry);
    }
    // Here a higher number means a newer entry, the reverse of the journal, so p2 must be listed
    // before p1. Together with the fixture's own records this gives three papers and three books.
    for (int index = 1; index <= 2; ++index) {
        package::PackageEntry paper = testing::fixtureEntry(Language::en, Shelf::papers,
            u"/papers/p"_s + QString::number(index) + u'/', u"Paper "_s + QString::number(index));
        paper.date = u"2025-0"_s + QString::number(index) + u"-01"_s;
        content.entries.append(paper);
        package::PackageEntry book = testing::fixtureEntry(Language::en, Shelf::books,
            u"/books/b"_s + QString::number(index) + u'/', u"Book "_s + QString::number(index));
        book.date = u"2024-0"_s + QString::number(index) + u"-01"_s;
        content.entries.append(book);
    }
    // The dates cover two entries in one year, a text shorter than a year and no date at all.
    // "Travel · Kyoto" carries a detail after the category name, and the facet "Travel" is
    // expected to find it all the same.
    const struct
    {
        const char *slug;
        const char16_t *date;
        const char16_t *category;
    } blog[] {
        {"b2026", u"2026-03-02", u"Work"},
        {"b2025-late", u"2025-12-01", u"Travel · Kyoto"},
        {"b2025-early", u"2025-01-01", u"Work"},
        {"short", u"202", u"Work"},
        {"undated", u"", u"Work"},
    };
    for (const auto &record : blog) {
        const QString slug = QString::fromLatin1(record.slug);
        package::PackageEntry entry
            = testing::fixtureEntry(Language::en, Shelf::blog, u"/blog/"_s + slug + u'/', u"Blog "_s + slug);
        entry.date = QString::fromUtf16(record.date);
        entry.category = QString::fromUtf16(record.category);
        content.entries.append(entry);
    }
    // Has to follow the last append, since it works on the content as it stands at the time of the
    // call.
    testing::updateCounts(content);
    return content;
}

// Holds everything a landing view refers to, so that a test needs only makeView() and the helpers.
// Members are destroyed in reverse order of declaration, so appearance goes before the defaults it
// was built on.
class ResearchPageTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        // The override is set through a static call and so reaches beyond this fixture; TearDown
        // clears it again so that later tests do not inherit it. The seed and the state are
        // written before start(), so the model begins with the prepared library in English.
        ReduceMotion::setOverride(true);
        narration.start();
        writeSeed(researchContent());
        writeState(englishState());
        start();
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        // The view goes first because it holds references to the model, the appearance and the
        // narration audio, and the base class is about to take down what it set up.
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        modeltest::ReaderModelTest::TearDown();
    }

    // Replaces an earlier view, if there is one, so widget pointers taken from that one must not
    // be used afterwards. Opened entries and shelves are only recorded in the lists below, which
    // means a click never navigates away from the page under test. Waiting for exposure gives the
    // layout a real size before a test measures anything.
    DesktopLandingView &makeView(const QString &section, int width = 1000)
    {
        view = std::make_unique<DesktopLandingView>(
            *m_model, section, [this](const Entry &entry) { opened.append(entry.key.path); },
            [this](Shelf shelf) { shelves.append(shelf); }, [](const QString &) {}, *appearance, *narration.audio,
            m_clock);
        view->resize(width, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Asked for anew on each use and not kept, because changing the section or its state can put a
    // different page widget in the view.
    QWidget *page() const { return view->sectionPage(); }

    // Makes the view as tall as its column, for a screenshot of the whole page: grids
    // build more cards as the view grows, until every card is built and the footer
    // ends the view.
    void fitHeight()
    {
        QWidget *column = view->column();
        // One round of a search for a stable height. Growing the view brings more cards near the
        // visible area, and built cards can change the height the column asks for, so each round
        // measures again, resizes if needed and tests the result. It succeeds when every grid is
        // complete, the height has stopped changing and the footer ends exactly bottomPadding
        // above the lower edge.
        const auto fits = [&] {
            const int height = column->heightForWidth(column->width());
            if (view->height() != height)
                view->resize(view->width(), height);
            const QList<LandingGrid *> grids = page()->findChildren<LandingGrid *>();
            // A page without grids passes this at once, since all_of is true for an empty list;
            // the height and the footer then decide alone.
            const bool built = std::all_of(grids.begin(), grids.end(),
                [](const LandingGrid *grid) { return grid->builtCount() == grid->count(); });
            const int footerBottom = view->footer()->mapTo(view.get(), QPoint(0, view->footer()->height())).y();
            return built && view->height() == height && footerBottom + bottomPadding == height;
        };
        waitUntil(fits);
        // Runs the check once more after the wait, so that running out of time is reported as a
        // failure here and not merely as an odd screenshot.
        EXPECT_TRUE(fits()) << "the view never came to fit its page";
    }

    template<typename T> QList<T *> all() const { return page()->findChildren<T *>(); }

    // The paths come in the order of the widget tree, so comparing this list checks both which
    // entries are shown and how they are sorted.
    QStringList rowPaths() const
    {
        QStringList paths;
        for (const LandingArticleRow *row : all<LandingArticleRow>())
            paths.append(row->entry().key.path);
        return paths;
    }

    QStringList headingNumbers() const
    {
        QStringList numbers;
        for (const LandingSectionHeading *heading : all<LandingSectionHeading>())
            numbers.append(heading->number());
        return numbers;
    }

    // The facets of the page in order, as (value, chosen) texts: "Method*" is chosen.
    QStringList facets() const
    {
        QStringList found;
        for (const LandingFacet *facet : all<LandingFacet>())
            found.append(facet->value() + (facet->isChecked() ? u"*"_s : QString()));
        return found;
    }

    // Returns right after the click, because a click changes what the page holds and the facets
    // collected before it may be gone. The "All" facet has the empty value, so
    // chooseFacet(QString()) clears a filter. A missing facet is reported, but the test carries
    // on.
    void chooseFacet(const QString &value)
    {
        for (LandingFacet *facet : all<LandingFacet>()) {
            if (facet->value() == value) {
                facet->click();
                return;
            }
        }
        ADD_FAILURE() << "no facet " << value.toStdString();
    }

    // The index is the position in the rail: on the research page 0 is the overview, 1 the
    // journal, 2 papers and 3 books; on the skills page 0 is the directory and 1 the updates. A
    // failed ASSERT leaves only this helper, so callers also check the resulting state.
    void chooseTab(int index)
    {
        auto *rail = page()->findChild<LandingTabRail *>();
        ASSERT_TRUE(rail);
        ASSERT_LT(index, rail->tabButtons().size());
        rail->tabButtons()[index]->click();
    }

    // The fallback text keeps a page with no count line apart from one that shows an empty or zero
    // count when a comparison fails.
    QString countLine() const
    {
        const auto *line = page()->findChild<LandingMutedLine *>(u"research-count"_s);
        return line ? line->text() : u"(no count line)"_s;
    }

    bool showsEmptyState() const { return page()->findChild<LandingEmptyState *>() != nullptr; }

    // The English journal from newest to oldest. Position 0 is the fixture's entry and position n
    // is entry jn, so mid(0, 4) is the overview's selection and mid(6) is j6 to j9, exactly the
    // "Policy" entries.
    QStringList journalPaths() const
    {
        QStringList paths {journalPath};
        for (int index = 1; index <= 9; ++index)
            paths.append(u"/journal/j"_s + QString::number(index) + u'/');
        return paths;
    }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    // The audio service the view narrates through; it outlives the view.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<DesktopLandingView> view;
    QStringList opened;
    QList<Shelf> shelves;
};

TEST_F(ResearchPageTest, FirstShowsTheOverviewWithTheNewestJournalEntryAndThreeSections)
{
    makeView(u"research"_s);
    EXPECT_EQ(view->state().researchTab, u"all"_s);
    EXPECT_EQ(view->state().researchCategory, QString());
    ASSERT_EQ(page()->objectName(), u"research-page"_s);

    auto *rail = page()->findChild<LandingTabRail *>();
    ASSERT_TRUE(rail);
    QStringList tabs;
    for (QAbstractButton *tab : rail->tabButtons())
        tabs.append(tab->text() + (tab->isChecked() ? u"*"_s : QString()));
    EXPECT_EQ(tabs, (QStringList {u"Overview*"_s, u"Think tank"_s, u"Papers"_s, u"Books"_s}));

    const QList<LandingFeatureCard *> featured = all<LandingFeatureCard>();
    ASSERT_EQ(featured.size(), 1);
    EXPECT_EQ(featured[0]->entry().key.path, journalPath);
    EXPECT_EQ(headingNumbers(), (QStringList {u"01"_s, u"02"_s, u"03"_s}));
    QStringList titles;
    for (const LandingSectionHeading *heading : all<LandingSectionHeading>())
        titles.append(heading->title());
    EXPECT_EQ(titles, (QStringList {u"Think tank"_s, u"Papers"_s, u"Books"_s}));

    // Four of the ten journal entries (the featured one again first), then all three papers.
    QStringList expected = journalPaths().mid(0, 4);
    expected += QStringList {u"/papers/fixture-papers/"_s, u"/papers/p2/"_s, u"/papers/p1/"_s};
    EXPECT_EQ(rowPaths(), expected);
    auto *books = page()->findChild<LandingGrid *>(u"research-books"_s);
    ASSERT_TRUE(books);
    EXPECT_EQ(books->count(), 3);
    // Unlike the long grid tested above, three books fit near the visible area, so all of them are
    // expected to exist without scrolling.
    EXPECT_EQ(books->builtCount(), 3);
    // At least 210 points a column: the 916-point column holds four.
    EXPECT_EQ(books->columns(), books->columnsAt(books->width()));
    EXPECT_EQ(books->columnsAt(435), 1);
    EXPECT_EQ(all<LandingFacet>().size(), 0);
    EXPECT_FALSE(showsEmptyState());
}

// The callbacks only record the shelf or entry, so the page stays as it is and the loop can safely
// go on to the next heading after a click. Row 1 is j1, because row 0 repeats the featured entry.
TEST_F(ResearchPageTest, OverviewHeadingsOpenTheirShelvesAndRowsTheirEntries)
{
    makeView(u"research"_s);
    for (LandingSectionHeading *heading : all<LandingSectionHeading>()) {
        ASSERT_TRUE(heading->link());
        heading->link()->click();
    }
    EXPECT_EQ(shelves, (QList<Shelf> {Shelf::journal, Shelf::papers, Shelf::books}));
    all<LandingFeatureCard>().value(0)->click();
    all<LandingArticleRow>().value(1)->click();
    EXPECT_EQ(opened, (QStringList {journalPath, u"/journal/j1/"_s}));
}

TEST_F(ResearchPageTest, AShelfTabListsEveryEntryUnderItsChipsAndCount)
{
    makeView(u"research"_s);
    chooseTab(1);
    EXPECT_EQ(view->state().researchTab, u"journal"_s);
    // The first facet has the empty value and is the chosen one, which reads as a bare "*". Its
    // object name is the prefix "facet-" followed by that empty value, hence the lookup just
    // below.
    EXPECT_EQ(facets(), (QStringList {u"*"_s, u"Method"_s, u"Policy"_s}));
    EXPECT_EQ(page()->findChild<LandingFacet *>(u"facet-"_s)->text(), u"All"_s);
    EXPECT_EQ(countLine(), u"10 items"_s);
    EXPECT_EQ(rowPaths(), journalPaths());
    EXPECT_TRUE(all<LandingFeatureCard>().isEmpty());
    EXPECT_FALSE(showsEmptyState());

    chooseFacet(u"Policy"_s);
    EXPECT_EQ(view->state().researchCategory, u"Policy"_s);
    EXPECT_EQ(facets(), (QStringList {QString(), u"Method"_s, u"Policy*"_s}));
    EXPECT_EQ(countLine(), u"4 items"_s);
    EXPECT_EQ(rowPaths(), journalPaths().mid(6));
}

// Categories belong to one shelf, so a filter carried over to another could hide everything there.
// Coming back to the journal must not bring "Method" back either: the count returns to 10, not to
// 6.
TEST_F(ResearchPageTest, ChangingTheTabResetsTheCategory)
{
    makeView(u"research"_s);
    chooseTab(1);
    chooseFacet(u"Method"_s);
    ASSERT_EQ(countLine(), u"6 items"_s);

    chooseTab(2);
    EXPECT_EQ(view->state().researchTab, u"papers"_s);
    EXPECT_EQ(view->state().researchCategory, QString());
    EXPECT_EQ(facets().value(0), u"*"_s);
    EXPECT_EQ(countLine(), u"3 items"_s);

    chooseTab(1);
    EXPECT_EQ(view->state().researchCategory, QString());
    EXPECT_EQ(countLine(), u"10 items"_s);
    EXPECT_EQ(facets(), (QStringList {u"*"_s, u"Method"_s, u"Policy"_s}));
}

TEST_F(ResearchPageTest, AChangeOfLanguageResetsAllThreeCategoriesAndKeepsTheTabs)
{
    makeView(u"research"_s);
    chooseTab(1);
    chooseFacet(u"Policy"_s);
    // The other two categories are given values directly, without visiting their pages, so that
    // the reset has something to clear. The skills tab is moved off its first value for the
    // opposite reason: it has to survive.
    view->changeState([](LandingViewState &state) {
        state.updateCategory = u"Work"_s;
        state.aiCategory = u"Research"_s;
        state.aiTab = u"updates"_s;
    });

    m_model->setLanguage(Language::zh);
    EXPECT_EQ(view->state().researchCategory, QString());
    EXPECT_EQ(view->state().updateCategory, QString());
    EXPECT_EQ(view->state().aiCategory, QString());
    EXPECT_EQ(view->state().researchTab, u"journal"_s);
    EXPECT_EQ(view->state().aiTab, u"updates"_s);
    // The journal tab of the Chinese library, with all its categories.
    EXPECT_EQ(countLine(), u"1 篇内容"_s);
    EXPECT_EQ(facets().value(0), u"*"_s);
}

TEST_F(ResearchPageTest, ACategoryNoEntryCarriesShowsZeroAndTheEmptyState)
{
    makeView(u"research"_s);
    chooseTab(1);
    // As after a newer library without the chosen category: the page is built again.
    view->changeState([](LandingViewState &state) { state.researchCategory = u"Gone"_s; });
    // Leaving the section and returning builds the research page from the state just set, with a
    // category that no facet stands for.
    view->setSection(u"updates"_s);
    view->setSection(u"research"_s);
    EXPECT_EQ(countLine(), u"0 items"_s);
    EXPECT_TRUE(rowPaths().isEmpty());
    auto *empty = page()->findChild<LandingEmptyState *>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), u"No results"_s);
    EXPECT_EQ(empty->hint(), u"Try a shorter keyword or a different section."_s);
    // No chip is chosen until the user picks one.
    EXPECT_EQ(facets(), (QStringList {QString(), u"Method"_s, u"Policy"_s}));
    // The panel gets its final width only once the layout has run. Its height depends on that
    // width, so comparing the two earlier could measure a passing size.
    waitUntil([&] { return empty->width() == page()->width(); });
    EXPECT_EQ(empty->height(), empty->heightForWidth(empty->width()));
    EXPECT_EQ(empty->width(), page()->width());

    // Both images come from the same view: the appearance changes while the page is shown, and the
    // height is fitted again before each picture.
    for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
        appearance->setSetting(setting);
        fitHeight();
        EXPECT_FALSE(testing::saveScreenshot(
            *view, setting == AppearanceSetting::dark ? u"research-empty-en-dark"_s : u"research-empty-en-light"_s)
                         .isEmpty());
    }
}

TEST_F(ResearchPageTest, TheBooksTabShowsEveryBookAndNothingElse)
{
    makeView(u"research"_s);
    chooseTab(3);
    auto *books = page()->findChild<LandingGrid *>(u"research-books"_s);
    ASSERT_TRUE(books);
    EXPECT_EQ(books->count(), 3);
    // The books tab asks for slightly wider columns than the overview. There a second column
    // already fits at 436 points; here 451 is still too narrow and 456 is enough.
    EXPECT_EQ(books->columnsAt(451), 1);
    EXPECT_EQ(books->columnsAt(456), 2);
    EXPECT_TRUE(all<LandingFacet>().isEmpty());
    EXPECT_FALSE(page()->findChild<LandingMutedLine *>());
    EXPECT_FALSE(showsEmptyState());
    EXPECT_TRUE(rowPaths().isEmpty());
}

TEST_F(ResearchPageTest, AnUnknownTabValueShowsTheJournal)
{
    makeView(u"research"_s);
    view->changeState([](LandingViewState &state) { state.researchTab = u"nonsense"_s; });
    view->setSection(u"ai"_s);
    view->setSection(u"research"_s);
    // Ten is the size of the journal alone, while papers and books have three entries each, so the
    // number shows which shelf an unknown tab value falls back to.
    EXPECT_EQ(countLine(), u"10 items"_s);
}

TEST_F(ResearchPageTest, TheUpdatesPageFeaturesTheLatestEntryAndGroupsTheRestByYear)
{
    makeView(u"updates"_s);
    ASSERT_EQ(page()->objectName(), u"updates-page"_s);
    ASSERT_TRUE(page()->findChild<QWidget *>(u"category-picker-blog"_s));
    EXPECT_EQ(facets().value(0), u"*"_s);
    const QList<LandingFeatureCard *> latest = all<LandingFeatureCard>();
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest[0]->entry().key.path, blogPath);

    // The last heading belongs to the undated entry, whose year key is empty. The year 2026 keeps
    // its heading although its newest entry is featured, since b2026 is still left in it.
    EXPECT_EQ(headingNumbers(), (QStringList {u"2026"_s, u"2025"_s, u"202"_s, QString()}));
    for (const LandingSectionHeading *heading : all<LandingSectionHeading>()) {
        EXPECT_EQ(heading->title(), u"Entries"_s);
        EXPECT_FALSE(heading->link());
    }
    // Each record once, under its own year, in the library's order; the latest is not a row.
    EXPECT_EQ(rowPaths(),
        (QStringList {u"/blog/b2026/"_s, u"/blog/b2025-late/"_s, u"/blog/b2025-early/"_s, u"/blog/short/"_s,
            u"/blog/undated/"_s}));
    // The helpers list headings and rows separately and so cannot show which row stands under
    // which heading. Walking the layout gives the two kinds in their common order from top to
    // bottom.
    const QList<QWidget *> order = [this] {
        QList<QWidget *> widgets;
        auto *layout = page()->layout();
        for (int index = 0; index < layout->count(); ++index)
            widgets.append(layout->itemAt(index)->widget());
        return widgets;
    }();
    QStringList sequence;
    // Layout items without a widget appear here as null, and other widgets fail both casts; either
    // way they add nothing to the sequence.
    for (QWidget *widget : order) {
        if (auto *heading = qobject_cast<LandingSectionHeading *>(widget))
            sequence.append(u"#"_s + heading->number());
        else if (auto *row = qobject_cast<LandingArticleRow *>(widget))
            sequence.append(row->entry().key.path);
    }
    EXPECT_EQ(sequence,
        (QStringList {u"#2026"_s, u"/blog/b2026/"_s, u"#2025"_s, u"/blog/b2025-late/"_s, u"/blog/b2025-early/"_s,
            u"#202"_s, u"/blog/short/"_s, u"#"_s, u"/blog/undated/"_s}));
    EXPECT_FALSE(showsEmptyState());
}

// The feature is taken from the filtered entries. With "Travel" a single entry remains and becomes
// the feature, so no entries are left to group and no year heading may appear.
TEST_F(ResearchPageTest, TheUpdatesCategoryLeavesOneFeatureOrTheEmptyState)
{
    makeView(u"updates"_s);
    chooseFacet(u"Travel"_s);
    EXPECT_EQ(view->state().updateCategory, u"Travel"_s);
    ASSERT_EQ(all<LandingFeatureCard>().size(), 1);
    EXPECT_EQ(all<LandingFeatureCard>()[0]->entry().key.path, u"/blog/b2025-late/"_s);
    EXPECT_TRUE(headingNumbers().isEmpty());
    EXPECT_TRUE(rowPaths().isEmpty());

    // A category of the blog's fixed list that no entry carries: the picker and the panel only.
    const QStringList values = [this] {
        QStringList found;
        for (const LandingFacet *facet : all<LandingFacet>())
            found.append(facet->value());
        return found;
    }();
    QString unused;
    // Finds a category without entries by excluding the two the data uses, so the test does not
    // depend on the names in the fixed list. If several are left, the last one is taken.
    for (const QString &value : values) {
        if (!value.isEmpty() && value != u"Travel"_s && value != u"Work"_s)
            unused = value;
    }
    // Without this guard an empty result would click the "All" facet and test something quite
    // different.
    ASSERT_FALSE(unused.isEmpty());
    chooseFacet(unused);
    EXPECT_TRUE(all<LandingFeatureCard>().isEmpty());
    EXPECT_TRUE(headingNumbers().isEmpty());
    EXPECT_TRUE(showsEmptyState());
    // The research category is its own.
    EXPECT_EQ(view->state().researchCategory, QString());
}

TEST_F(ResearchPageTest, TheSkillDirectoryFeaturesTheMechanismMapAndFacetsHideIt)
{
    makeView(u"ai"_s);
    ASSERT_EQ(page()->objectName(), u"ai-page"_s);
    // The expected facets and counts are derived from the bundled catalogue with the same list
    // functions, so adding a skill to it does not by itself break the test.
    const QList<MobileCatalogueItem> directory = LandingLists::skillDirectory(DesktopLandingView::skills(Language::en));
    ASSERT_FALSE(directory.isEmpty());
    QStringList expectedFacets {u"*"_s};
    expectedFacets += LandingLists::skillSections(directory);
    EXPECT_EQ(facets(), expectedFacets);

    auto *featured = page()->findChild<MobileCatalogueView *>(u"ai-featured"_s);
    ASSERT_TRUE(featured);
    EXPECT_EQ(featured->shape(), MobileCatalogueView::Shape::feature);
    // The bundled address ends in a slash.
    EXPECT_TRUE(featured->item().url.endsWith(u"/drawio-mechanism-mapping/"_s));
    auto *grid = page()->findChild<LandingGrid *>(u"ai-grid"_s);
    ASSERT_TRUE(grid);
    // The featured skill is taken out of the grid, so the directory is shown in full with nothing
    // repeated. With a section chosen nothing is featured, and the grid below must hold every
    // skill of that section.
    EXPECT_EQ(grid->count(), directory.size() - 1);
    // cell() gives null for a card that is not built yet, and the cast passes that on, so the loop
    // also requires each card to exist at this view size.
    for (qsizetype index = 0; index < grid->count(); ++index) {
        auto *card = qobject_cast<MobileCatalogueView *>(grid->cell(index));
        ASSERT_TRUE(card);
        EXPECT_NE(card->item().url, featured->item().url);
        EXPECT_EQ(card->shape(), MobileCatalogueView::Shape::card);
        EXPECT_FALSE(card->item().url.contains(u"/skills/updates/"_s));
    }

    const QString section = LandingLists::skillSections(directory).value(0);
    chooseFacet(section);
    EXPECT_EQ(view->state().aiCategory, section);
    EXPECT_FALSE(page()->findChild<MobileCatalogueView *>(u"ai-featured"_s));
    // The grid is looked up again because the pointer from before the facet was chosen may belong
    // to widgets that are gone.
    grid = page()->findChild<LandingGrid *>(u"ai-grid"_s);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->count(), LandingLists::skillsOfSection(directory, section).size());
    // The facet row stays the same whichever facet is chosen.
    EXPECT_EQ(facets().size(), expectedFacets.size());

    chooseFacet(QString());
    EXPECT_TRUE(page()->findChild<MobileCatalogueView *>(u"ai-featured"_s));
}

// The skills page differs from the research page here: its section is kept when the tab changes.
// The updates tab ignores it and shows no facets, and the directory is still filtered on return.
TEST_F(ResearchPageTest, TheSkillUpdatesAreGroupedByMonthAndTheSectionSurvivesTheTab)
{
    makeView(u"ai"_s);
    const QString section
        = LandingLists::skillSections(LandingLists::skillDirectory(DesktopLandingView::skills(Language::en))).value(0);
    chooseFacet(section);
    chooseTab(1);
    EXPECT_EQ(view->state().aiTab, u"updates"_s);
    EXPECT_EQ(view->state().aiCategory, section);
    EXPECT_TRUE(all<LandingFacet>().isEmpty());

    const QList<MobileCatalogueItem> updates = LandingLists::skillUpdates(DesktopLandingView::skills(Language::en));
    QStringList months;
    for (const MobileCatalogueItem &item : updates)
        months.append(LandingLists::monthKey(item.date));
    // The first comparison ties the headings to the dates in the catalogue, the second pins the
    // actual months. An update from a new month in the bundled data therefore means changing the
    // second one.
    EXPECT_EQ(headingNumbers(), LandingLists::descendingKeys(months));
    EXPECT_EQ(headingNumbers(), (QStringList {u"2026-06"_s, u"2026-05"_s}));
    const QList<MobileCatalogueView *> rows = all<MobileCatalogueView>();
    EXPECT_EQ(rows.size(), updates.size());
    for (const MobileCatalogueView *row : rows) {
        EXPECT_EQ(row->shape(), MobileCatalogueView::Shape::row);
        EXPECT_TRUE(row->item().url.contains(u"/skills/updates/"_s));
    }

    chooseTab(0);
    // The first facet is "All". It reads as an empty text without "*", because the section chosen
    // earlier is still in force, and for the same reason no skill is featured.
    EXPECT_EQ(facets().value(0), QString());
    EXPECT_FALSE(page()->findChild<MobileCatalogueView *>(u"ai-featured"_s));
}

TEST_F(ResearchPageTest, ScreenshotsOfEachSectionInThreeLanguagesLightAndDark)
{
    // Each shot sets both tab values, though only the one of its own section affects the picture.
    // This keeps a shot independent of the tabs used by the one before.
    struct Shot
    {
        const char *name;
        QString section;
        QString researchTab;
        QString aiTab;
    };
    const Shot shots[] {
        {"research-overview", u"research"_s, u"all"_s, u"directory"_s},
        {"research-journal", u"research"_s, u"journal"_s, u"directory"_s},
        {"research-books", u"research"_s, u"books"_s, u"directory"_s},
        {"updates", u"updates"_s, u"all"_s, u"directory"_s},
        {"ai-directory", u"ai"_s, u"all"_s, u"directory"_s},
        {"ai-updates", u"ai"_s, u"all"_s, u"updates"_s},
    };
    // Six shots in three languages and two appearances make 36 images, named like
    // "research-overview-en-light". Language and appearance are set before makeView(), so each
    // view is built with them from the start.
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        m_model->setLanguage(language);
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            appearance->setSetting(setting);
            for (const Shot &shot : shots) {
                SCOPED_TRACE(shot.name);
                makeView(shot.section);
                view->changeState([&shot](LandingViewState &state) {
                    state.researchTab = shot.researchTab;
                    state.aiTab = shot.aiTab;
                });
                // Passes through another section so that the wanted page is built with the tabs
                // set just above.
                view->setSection(u"discover"_s);
                view->setSection(shot.section);
                fitHeight();
                const QString name = QString::fromLatin1(shot.name) + u'-' + raw(language)
                    + (setting == AppearanceSetting::dark ? u"-dark"_s : u"-light"_s);
                EXPECT_FALSE(testing::saveScreenshot(*view, name).isEmpty());
            }
        }
    }
    // The loops end in Chinese and dark, so both are set back before the narrow picture, whose
    // name says English.
    m_model->setLanguage(Language::en);
    appearance->setSetting(AppearanceSetting::light);
    // The landing column is narrower than the view, 916 points in one of 1000, so at 460 the books
    // grid stays below the 456 it needs for a second column.
    makeView(u"research"_s, 460);
    view->changeState([](LandingViewState &state) { state.researchTab = u"books"_s; });
    view->setSection(u"ai"_s);
    view->setSection(u"research"_s);
    fitHeight();
    EXPECT_EQ(page()->findChild<LandingGrid *>(u"research-books"_s)->columns(), 1);
    EXPECT_FALSE(testing::saveScreenshot(*view, u"research-books-en-narrow"_s).isEmpty());
}

} // namespace
} // namespace nvl
