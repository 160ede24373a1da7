/*
 * Checks how a shelf of entries is divided into a featured entry, a remaining list and a count per
 * theme, and how the contour rings are laid out on a canvas. Most tests build their entries in
 * memory with reflection() and twelve(). They call featured() first, because its result is an
 * argument of remainder(). One test reads from a package file instead, first intact and then
 * damaged. The contour test needs no library and compares computed points for one canvas size.
 */
#include "about/reflections/DesktopReflectionContours.h"
#include "about/reflections/ReflectionContent.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "support/FixturePackage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The key path and the url fragment are set separately, so that a test can put the marker in one
// of them alone. Without the third argument the url gets no fragment, even when the path contains
// one.
Entry reflection(const QString &path, const QString &category, const QString &fragment = {})
{
    Entry entry;
    entry.key = {Language::en, path};
    entry.shelf = Shelf::meditation;
    entry.title = path;
    entry.category = category;
    // Keeps the part before the first '#': the path "/meditation/#01" gives an address that ends
    // in "/meditation/". Otherwise a marker in the path would also reach the url, and the case for
    // the key path alone would prove nothing.
    QString address = u"https://norvale.example/en"_s + path.section(u'#', 0, 0);
    if (!fragment.isEmpty())
        address += u'#' + fragment;
    entry.url = Url(address);
    return entry;
}

QStringList pathsOf(const QList<Entry> &entries)
{
    QStringList paths;
    for (const Entry &entry : entries)
        paths.append(entry.key.path);
    return paths;
}

// Reduces an entry to its path, so that one comparison covers both a wrong entry and a missing
// one.
std::optional<QString> pathOf(const std::optional<Entry> &entry)
{
    return entry ? std::optional(entry->key.path) : std::nullopt;
}

const QString marker = ReflectionContent::featuredMarker;

// The selection is looked up in the list of themes, so one that is no longer in the list counts as
// no selection.
TEST(ReflectionContent, ActiveThemeIsTheSelectionOnlyWhileTheLibraryHasIt)
{
    const QStringList themes {u"Calm"_s, u"Work & Rest"_s};
    EXPECT_EQ(ReflectionContent::activeTheme(std::nullopt, themes), std::nullopt);
    EXPECT_EQ(ReflectionContent::activeTheme(u"Work & Rest"_s, themes), u"Work & Rest"_s);
    EXPECT_EQ(ReflectionContent::activeTheme(u"work & rest"_s, themes), std::nullopt) << "exact text";
    EXPECT_EQ(ReflectionContent::activeTheme(u"Gone"_s, themes), std::nullopt);
    EXPECT_EQ(ReflectionContent::activeTheme(u"Calm"_s, {}), std::nullopt) << "no library, no themes";
}

TEST(ReflectionContent, FeaturedIsTheFirstMarkedEntryInShelfOrder)
{
    struct Case
    {
        const char *name;
        QList<Entry> shelf;
        std::optional<QString> active;
        std::optional<QString> expected;
    };
    // The marker counts in the url fragment or after the '#' of the key path, and it has to match
    // in full: one extra "0" at its end is no match. Where two entries are marked, they are the
    // second and third of the shelf, and position decides.
    const QList<Case> cases {
        {"no marker", {reflection(u"/meditation/#00000001"_s, u"A"_s, u"00000001"_s)}, std::nullopt, std::nullopt},
        {"two marked: the first wins",
            {reflection(u"/meditation/#00000001"_s, u"A"_s, u"00000001"_s),
                reflection(u"/meditation/#"_s + marker, u"A"_s, marker),
                reflection(u"/meditation/other/#x"_s, u"B"_s, marker)},
            std::nullopt, u"/meditation/#"_s + marker},
        {"url fragment alone", {reflection(u"/meditation/calm/#dawn"_s, u"A"_s, marker)}, std::nullopt,
            u"/meditation/calm/#dawn"_s},
        {"key path alone, url without fragment", {reflection(u"/meditation/#"_s + marker, u"A"_s)}, std::nullopt,
            u"/meditation/#"_s + marker},
        {"a path that merely contains the marker", {reflection(u"/meditation/#"_s + marker + u"0"_s, u"A"_s)},
            std::nullopt, std::nullopt},
        {"none while a theme is active", {reflection(u"/meditation/#"_s + marker, u"A"_s, marker)}, u"A"_s,
            std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(pathOf(ReflectionContent::featured(test.shelf, test.active)), test.expected);
    }
}

// A shelf of 12: four themes, a featured entry, one with a sub-part and one without a theme.
QList<Entry> twelve()
{
    // By theme this gives Calm 3 (the marked entry, 01, and 02 through its part before the
    // separator), Work & Rest 3, Seasons 2 and Friends 4, together 12. The numbers expected below
    // depend on this, so adding an entry here changes them.
    return {reflection(u"/meditation/#"_s + marker, u"Calm"_s, marker), reflection(u"/m/#01"_s, u"Calm"_s),
        reflection(u"/m/#02"_s, u"Calm · Breath"_s), reflection(u"/m/#03"_s, u"Work & Rest"_s),
        reflection(u"/m/#04"_s, u"Work & Rest"_s), reflection(u"/m/#05"_s, u"Work & Rest"_s),
        reflection(u"/m/#06"_s, u"<b>Seasons</b>"_s), reflection(u"/m/#07"_s, u"<b>Seasons</b>"_s),
        reflection(u"/m/#08"_s, u"Friends"_s), reflection(u"/m/#09"_s, u"Friends"_s),
        reflection(u"/m/#10"_s, u"Friends"_s), reflection(u"/m/#11"_s, u"Friends"_s)};
}

TEST(ReflectionContent, AllReflectionsLeaveOutTheFeaturedOneWhileThemeCountsKeepIt)
{
    const QList<Entry> shelf = twelve();
    const QStringList themes {u"Calm"_s, u"Work & Rest"_s, u"<b>Seasons</b>"_s, u"Friends"_s};
    const std::optional<Entry> featured = ReflectionContent::featured(shelf, std::nullopt);
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(featured);
    const QList<Entry> listed = ReflectionContent::remainder(shelf, std::nullopt, featured);
    EXPECT_EQ(listed.size(), 11);
    EXPECT_FALSE(pathsOf(listed).contains(featured->key.path));
    const QList<qsizetype> counts = ReflectionContent::themeCounts(shelf, themes);
    // Counts come in the order of the themes passed in. They add up to 12, one more than the 11
    // listed, since the featured entry still counts for Calm.
    EXPECT_EQ(counts, (QList<qsizetype> {3, 3, 2, 4}));
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), qsizetype(0)), 12);
    EXPECT_EQ(ReflectionContent::remainder(shelf, std::nullopt, std::nullopt).size(), 12) << "nothing featured";
}

TEST(ReflectionContent, AChosenThemeListsItsEntriesTheFeaturedOneAndSubPartsIncluded)
{
    const QList<Entry> shelf = twelve();
    const std::optional<QString> calm = u"Calm"_s;
    // With a theme active nothing is featured, so remainder() has nothing to leave out and the
    // marked entry takes its normal place in the list.
    const std::optional<Entry> featured = ReflectionContent::featured(shelf, calm);
    EXPECT_FALSE(featured);
    EXPECT_EQ(pathsOf(ReflectionContent::remainder(shelf, calm, featured)),
        (QStringList {u"/meditation/#"_s + marker, u"/m/#01"_s, u"/m/#02"_s}));
    EXPECT_EQ(pathsOf(ReflectionContent::remainder(shelf, u"Calm · Breath"_s, std::nullopt)), QStringList())
        << "only the part before \" · \" is a theme";
    EXPECT_EQ(ReflectionContent::themeCounts(shelf, {u"Calm · Breath"_s}), QList<qsizetype> {0});
}

TEST(ReflectionContent, AnEntryWithoutThemeIsListedUnderAllAndCountedNowhere)
{
    QList<Entry> shelf = twelve();
    // Nothing stands before the separator, so the primary category is empty. The shelf now has 13
    // entries while the counts still add up to 12.
    shelf.append(reflection(u"/m/#12"_s, u" · Loose"_s));
    EXPECT_TRUE(shelf.last().primaryCategory().isEmpty());
    EXPECT_TRUE(pathsOf(ReflectionContent::remainder(shelf, std::nullopt, std::nullopt)).contains(u"/m/#12"_s));
    const QList<qsizetype> counts
        = ReflectionContent::themeCounts(shelf, {u"Calm"_s, u"Work & Rest"_s, u"<b>Seasons</b>"_s, u"Friends"_s});
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), qsizetype(0)), 12);
    // An empty theme name counts 0 even though the appended entry has an empty primary category:
    // two empty texts are not a match.
    EXPECT_EQ(ReflectionContent::themeCounts(shelf, {QString()}), QList<qsizetype> {0});
}

TEST(ReflectionContent, NoLibraryOrAFailingQueryGivesEmptyLists)
{
    const ReflectionContent none = ReflectionContent::read(nullptr, Language::en);
    EXPECT_TRUE(none.themes.isEmpty());
    EXPECT_TRUE(none.shelf.isEmpty());

    const QTemporaryDir dir;
    const QUrl url = testing::writeFixturePackage(dir, testing::fixturePackageContent());
    {
        // Reading the intact package first proves that the empty lists further down come from the
        // damage and not from an empty fixture. The block ends the database object before its file
        // is changed.
        const LibraryDatabase intact(url, false);
        const ReflectionContent read = ReflectionContent::read(&intact, Language::en);
        EXPECT_FALSE(read.shelf.isEmpty()) << "the fixture has a reflection";
    }
    testing::damageRootPage(url.toLocalFile(), u"entries"_s);
    const LibraryDatabase damaged(url, false);
    const ReflectionContent read = ReflectionContent::read(&damaged, Language::en);
    // Only the entries were damaged, but the themes are expected to be empty as well.
    EXPECT_TRUE(read.themes.isEmpty());
    EXPECT_TRUE(read.shelf.isEmpty());
}

TEST(DesktopReflectionContours, ThirteenRingsAroundACentreRightOfTheMiddle)
{
    const QSizeF canvas(126, 94);
    // The centre lies at 68 % of the width and half the height: 0.68 × 126 = 85.68 and 94 / 2 =
    // 47.
    EXPECT_DOUBLE_EQ(DesktopReflectionContours::centre(canvas).x(), 85.68);
    EXPECT_DOUBLE_EQ(DesktopReflectionContours::centre(canvas).y(), 47);
    EXPECT_DOUBLE_EQ(DesktopReflectionContours::scale(canvas), 126);
    const QPolygonF innermost = DesktopReflectionContours::curve(canvas, 0);
    // 100 steps make 101 points, because the last point repeats the first to close the ring.
    ASSERT_EQ(innermost.size(), 101);
    // The ring starts straight to the right of the centre: y is the centre's 47, and x is 7.24185
    // beyond 85.68.
    EXPECT_NEAR(innermost.first().x(), 92.92185, 1e-9);
    EXPECT_NEAR(innermost.first().y(), 47, 1e-9);
    EXPECT_NEAR(innermost.last().x(), innermost.first().x(), 1e-9) << "the ring closes";
    EXPECT_NEAR(innermost.last().y(), innermost.first().y(), 1e-9);
    // Indexes start at 0, so this is the last ring. Its points are not limited to the canvas,
    // which leaves the clipping to whoever draws it.
    const QPolygonF outermost = DesktopReflectionContours::curve(canvas, DesktopReflectionContours::curveCount - 1);
    EXPECT_GT(outermost.first().x(), 126) << "beyond the right edge, where the clip removes it";
    // Each ring lies outside the one before it along the starting ray.
    for (int index = 1; index < DesktopReflectionContours::curveCount; ++index)
        EXPECT_GT(DesktopReflectionContours::curve(canvas, index).first().x(),
            DesktopReflectionContours::curve(canvas, index - 1).first().x());
}

} // namespace
} // namespace nvl
