/*
 * Tests the ordering used for dashboard lists: higher counts first, absent counts last, and equal
 * counts by text in code point order. The comparison of texts and the rank of a count are tested
 * alone first, then sortByCount, which combines them. The sort must also be stable, so the rows
 * carry a tag that shows where each one started.
 */
#include "dashboard/data/DashboardOrder.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds a text from code points; one above U+FFFF becomes a surrogate pair, so the text can be
// longer than the list.
QString points(std::initializer_list<char32_t> codePoints)
{
    return QString::fromUcs4(std::data(codePoints), qsizetype(codePoints.size()));
}

// Takes UTF-16 units exactly as given, so that a test can hold a lone surrogate, which is no valid
// code point for points().
QString units(std::initializer_list<char16_t> codeUnits)
{
    return QString(reinterpret_cast<const QChar *>(std::data(codeUnits)), qsizetype(codeUnits.size()));
}

// Reduces a comparison to -1, 0 or 1, because only its sign is tested, not its size.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

struct OrderCase
{
    const char *name;
    QString left;
    QString right;
    int expected; // the sign of the comparison
};

TEST(DashboardOrder, ComparesTextsByCodePoint)
{
    // U+E000 lies above the surrogates but below the emoji's code point. The emoji is stored as
    // D83D DE00, so by units it comes before U+E000 and by code points after it.
    const QString privateUse = points({U'\uE000'});
    const QString lastBasic = points({U'\uFFFF'});
    const QString emoji = points({U'\U0001F600'});
    // The closest possible pair across the border: U+10000 must follow U+FFFF although its first
    // unit is D800.
    const QString firstSupplementary = points({U'\U00010000'});
    // A lone surrogate counts as its own value: D83D followed by "a" comes before U+1F600, since
    // D83D is the smaller code point.
    const std::vector<OrderCase> cases = {
        {"equal empty", u""_s, u""_s, 0},
        {"equal", u"page_view"_s, u"page_view"_s, 0},
        {"ascii", u"alpha"_s, u"beta"_s, -1},
        {"case is not folded", u"Union"_s, u"union"_s, -1},
        {"prefix first", u"blog"_s, u"blog/"_s, -1},
        {"empty first", u""_s, u"a"_s, -1},
        {"supplementary after private use", emoji, privateUse, 1},
        {"supplementary after U+FFFF", firstSupplementary, lastBasic, 1},
        {"same high surrogate, lower low surrogate first", points({U'\U0001F600'}), points({U'\U0001F601'}), -1},
        {"after a shared prefix", u"x"_s + emoji, u"x"_s + privateUse, 1},
        {"lone high surrogate before private use", units({0xD800}), privateUse, -1},
        {"lone high surrogate before the pair it opens", units({0xD83D, u'a'}), emoji, -1},
        {"lone low surrogate before private use", units({0xDC00}), privateUse, -1},
        {"pair before a longer text with the same pair", emoji, emoji + u"a"_s, -1},
    };
    for (const OrderCase &orderCase : cases) {
        EXPECT_EQ(sign(nvl::compareCodePoints(orderCase.left, orderCase.right)), orderCase.expected) << orderCase.name;
        // Swapping the texts must turn the sign round; a comparison that failed here could not be
        // used for sorting.
        EXPECT_EQ(sign(nvl::compareCodePoints(orderCase.right, orderCase.left)), -orderCase.expected)
            << orderCase.name << " (reversed)";
        // Equal texts must not be less than each other, as the standard sorts require.
        EXPECT_EQ(nvl::codePointLess(orderCase.left, orderCase.right), orderCase.expected < 0) << orderCase.name;
    }
    // The order that the comparison exists to correct.
    EXPECT_LT(QString::compare(emoji, privateUse), 0);
}

TEST(DashboardOrder, RanksAnAbsentCountAsMinusOne)
{
    // Counts start at 0, so -1 places an absent count after a real zero.
    EXPECT_EQ(nvl::countRank(std::optional<qint64>()), -1);
    EXPECT_EQ(nvl::countRank(std::optional<qint64>(0)), 0);
    EXPECT_EQ(nvl::countRank(std::optional<qint64>(9007199254740991)), 9007199254740991);
}

struct Row
{
    QString text;
    std::optional<qint64> count;
    int tag = 0; // tells rows of equal text and count apart

    // Includes the tag, so two lists are equal only if tied rows are also in the same order.
    bool operator==(const Row &) const = default;
};

// Works on its own copy, so the caller still has the first order to compare with.
std::vector<Row> sorted(std::vector<Row> rows)
{
    nvl::sortByCount(
        rows, [](const Row &row) { return row.count; }, [](const Row &row) { return row.text; });
    return rows;
}

TEST(DashboardOrder, SortsByCountDescendingThenTextInCodePointOrder)
{
    const QString privateUse = points({U'\uE000'});
    const QString emoji = points({U'\U0001F600'});
    // Three rows share the count 5 and are ordered by text alone: "b", then U+E000, then the
    // emoji. Sorting by UTF-16 units would swap the last two.
    const std::vector<Row> rows = {
        {u"b"_s, std::nullopt, 1},
        {u"a"_s, 0, 2},
        {emoji, 5, 3},
        {u"z"_s, 7, 4},
        {privateUse, 5, 5},
        {u"a"_s, std::nullopt, 6},
        {u"b"_s, 5, 7},
    };
    const std::vector<Row> expected = {
        {u"z"_s, 7, 4},
        {u"b"_s, 5, 7},
        {privateUse, 5, 5},
        {emoji, 5, 3},
        {u"a"_s, 0, 2},
        {u"a"_s, std::nullopt, 6},
        {u"b"_s, std::nullopt, 1},
    };
    EXPECT_EQ(sorted(rows), expected);
}

TEST(DashboardOrder, KeepsTheOrderOfEqualRows)
{
    // The text is the same throughout and the count is either 3 or absent, so within each group
    // only the starting position can decide.
    std::vector<Row> rows;
    for (int tag = 0; tag < 10000; ++tag)
        rows.push_back({u"same"_s, tag % 2 ? std::optional<qint64>() : std::optional<qint64>(3), tag});
    const std::vector<Row> result = sorted(rows);
    ASSERT_EQ(result.size(), rows.size());
    // Even tags have a count: index 4999 must hold tag 9998, index 5000 tag 1 and index 9999 tag
    // 9999.
    for (std::size_t index = 0; index < result.size(); ++index) {
        // The 5,000 rows with a count first, then those without, each group in its first order.
        const int expectedTag = index < 5000 ? int(index) * 2 : int(index - 5000) * 2 + 1;
        ASSERT_EQ(result[index].tag, expectedTag) << "at " << index;
    }
}

TEST(DashboardOrder, SortsAQListAndAnEmptyList)
{
    QList<Row> rows = {{u"b"_s, 1, 0}, {u"a"_s, 1, 1}, {u"c"_s, 2, 2}};
    nvl::sortByCount(
        rows, [](const Row &row) { return row.count; }, [](const Row &row) { return row.text; });
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(rows, (QList<Row> {{u"c"_s, 2, 2}, {u"a"_s, 1, 1}, {u"b"_s, 1, 0}}));

    std::vector<Row> none;
    nvl::sortByCount(
        none, [](const Row &row) { return row.count; }, [](const Row &row) { return row.text; });
    EXPECT_TRUE(none.empty());
}

TEST(DashboardOrder, GivesTheOrderOfAStableSortByTheSameRule)
{
    // A fixed seed gives the same rows on each run, so a failing round can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 20; ++round) {
        std::vector<Row> rows;
        // Sizes run from 0 to 703, so the first round also covers an empty list.
        const int size = round * 37;
        for (int tag = 0; tag < size; ++tag) {
            // Few different values are wanted: absent, 0, 1 or 2 with one of three letters gives
            // at most 12 combinations, so the larger rounds are full of ties that test stability.
            const int draw = int(random() % 6);
            rows.push_back({QString(QChar(u'a' + int(random() % 3))),
                draw == 0 ? std::nullopt : std::optional<qint64>(draw % 3), tag});
        }
        std::vector<Row> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [](const Row &left, const Row &right) {
            const qint64 leftRank = left.count.value_or(-1);
            const qint64 rightRank = right.count.value_or(-1);
            // Plain text comparison is enough here, since for single ASCII letters the order by
            // units and by code points is the same.
            return leftRank != rightRank ? leftRank > rightRank : left.text < right.text;
        });
        EXPECT_EQ(sorted(rows), expected) << "round " << round;
    }
}

TEST(DashboardOrder, BuildsEachRowsTextOnce)
{
    std::vector<Row> rows;
    for (int tag = 0; tag < 100; ++tag)
        rows.push_back({QString::number(tag % 7), tag % 3, tag});
    int built = 0;
    nvl::sortByCount(
        rows, [](const Row &row) { return row.count; },
        [&built](const Row &row) {
            ++built;
            return row.text;
        });
    // One call for each row. Building the texts inside the comparison would take far more, since
    // sorting 100 rows needs at least 99 comparisons of two rows each.
    EXPECT_EQ(built, 100);
}

} // namespace
