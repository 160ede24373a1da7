/*
 * Checks how ReaderLayout::decide shares a window's width between the sidebar, the listing, the
 * contents column and the article. One test runs a table of widths around the points where a
 * column appears or changes size, together with unusable numbers. The other sweeps the widths and
 * adds up the columns to see that the article keeps its minimum. Space is given out in a fixed
 * order, sidebar, listing, contents, and a column that does not fit is left out.
 */
#include "workspace/ReaderLayout.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

using nvl::ReaderLayout;

namespace nvl {

// Failures print the layouts they compare.
void PrintTo(const ReaderLayout &layout, std::ostream *out)
{
    // A column that is left out prints as "none", which keeps it apart from a width of 0. Widths
    // print with six decimals, such as 279.000000.
    const auto width
        = [](const std::optional<double> &value) { return value ? std::to_string(*value) : std::string("none"); };
    *out << "{sidebar " << width(layout.sidebar) << ", listing " << width(layout.listing) << ", contents "
         << (layout.contents ? "shown" : "hidden") << "}";
}

} // namespace nvl

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Stands both for a column that is not shown and for a request without a preferred width.
constexpr std::optional<double> none;

struct Request
{
    bool sidebar = false;
    bool listing = false;
    bool contents = false;
    std::optional<double> preferred;
};

// The sidebar is left out, so the listing has the first claim on the spare width.
constexpr Request listingAndContents(std::optional<double> preferred = 280)
{
    return {false, true, true, preferred};
}

// The expected layout reads sidebar, listing, contents.
struct Case
{
    const char *name;
    double width;
    Request request;
    ReaderLayout expected;
};

TEST(ReaderLayout, ColumnsAtEveryThreshold)
{
    const Request all {true, true, true, none};
    // Spare width is what lies beyond the article's 500, and each column costs its own width plus
    // 1. At 971 the spare is 471; a listing of 280 takes 281 and leaves 190, one short of what the
    // contents need, so they first appear at 972. Automatic widths are rounded down: at 1349, 36 %
    // of 849 is 305.64 and gives 305. With all three at 1320, the sidebar's share of 820 is cut to
    // 212, then 36 % of the remaining 607 is about 218 and is raised to 228.
    const Case cases[] = {
        // The listing needs 229 beyond the article, the contents 191 after it.
        {"728: no listing, contents", 728, listingAndContents(), {none, none, true}},
        {"729: listing 228 (spare − 1), no contents", 729, listingAndContents(), {none, 228, false}},
        {"780: preferred cut to spare − 1", 780, listingAndContents(), {none, 279, false}},
        {"971: listing 280, 190 left", 971, listingAndContents(), {none, 280, false}},
        {"972: listing 280, contents", 972, listingAndContents(), {none, 280, true}},
        {"1320: listing 280, contents", 1320, listingAndContents(), {none, 280, true}},
        // Preferred widths are clamped to 228…420 and never rounded.
        {"preferred 500", 1320, {false, true, false, 500}, {none, 420, false}},
        {"preferred 100", 1320, {false, true, false, 100}, {none, 228, false}},
        {"preferred 300.5", 1320, {false, true, false, 300.5}, {none, 300.5, false}},
        // A preferred width that is not a usable number.
        {"preferred NaN reads as 280", 1320, listingAndContents(notANumber), {none, 280, true}},
        {"preferred NaN at 971", 971, listingAndContents(notANumber), {none, 280, false}},
        {"preferred NaN at 972", 972, listingAndContents(notANumber), {none, 280, true}},
        {"preferred +infinity", 1320, listingAndContents(infinity), {none, 420, true}},
        {"preferred −infinity", 1320, listingAndContents(-infinity), {none, 228, true}},
        {"preferred 0", 1320, listingAndContents(0), {none, 228, true}},
        {"preferred −5", 1320, listingAndContents(-5), {none, 228, true}},
        // Without a preferred width the listing takes 36 % of the spare width, 228…306.
        {"automatic at 728", 728, {false, true, false, none}, {none, none, false}},
        {"automatic at 729", 729, {false, true, false, none}, {none, 228, false}},
        {"automatic at 1000", 1000, {false, true, false, none}, {none, 228, false}},
        {"automatic at 1349", 1349, {false, true, false, none}, {none, 305, false}},
        {"automatic at 1350", 1350, {false, true, false, none}, {none, 306, false}},
        {"automatic at 2000", 2000, {false, true, false, none}, {none, 306, false}},
        // The sidebar needs 185 and takes 36 % of the spare width, 184…212.
        {"all three at 1320", 1320, all, {212, 228, true}},
        {"sidebar at 684", 684, {true, false, false, none}, {none, none, false}},
        {"sidebar at 685", 685, {true, false, false, none}, {184, none, false}},
        {"sidebar at 685 leaves nothing", 685, all, {184, none, false}},
        {"sidebar at 1088", 1088, {true, false, false, none}, {211, none, false}},
        {"sidebar at 1089", 1089, {true, false, false, none}, {212, none, false}},
        // The contents column alone.
        {"contents at 690", 690, {false, false, true, none}, {none, none, false}},
        {"contents at 691", 691, {false, false, true, none}, {none, none, true}},
        // Nothing is shown that was not requested, and nothing below the article minimum.
        {"nothing requested", 1320, {}, {none, none, false}},
        {"below the minimum", 499, all, {none, none, false}},
        {"width 0", 0, all, {none, none, false}},
        {"width −5", -5, all, {none, none, false}},
        {"width NaN", notANumber, all, {none, none, false}},
        {"width −infinity", -infinity, all, {none, none, false}},
        {"width +infinity", infinity, all, {212, 306, true}},
    };
    // No expected width is NaN, so plain equality is enough even for the NaN inputs; a NaN that
    // got through would fail it.
    for (const Case &item : cases) {
        const ReaderLayout layout = ReaderLayout::decide(
            item.width, item.request.sidebar, item.request.listing, item.request.contents, item.request.preferred);
        EXPECT_EQ(layout, item.expected) << item.name;
    }
}

TEST(ReaderLayout, ArticleAlwaysKeepsItsMinimum)
{
    // Steps of one half are exact in binary, so the sweep really reaches 1600 and also covers
    // widths between whole numbers.
    for (double width = 500; width <= 1600; width += 0.5) {
        // No preference, a middle one and the upper bound of 420, which presses hardest on the
        // article.
        for (const std::optional<double> preferred : {none, std::optional<double>(280), std::optional<double>(420)}) {
            const ReaderLayout layout = ReaderLayout::decide(width, true, true, true, preferred);
            // The 1 added to each shown column is part of its cost. At 1320 without a preference
            // the columns use 213 + 229 + 191 = 633 and leave the article 687.
            double used = 0;
            if (layout.sidebar)
                used += *layout.sidebar + 1;
            if (layout.listing)
                used += *layout.listing + 1;
            if (layout.contents)
                used += ReaderLayout::contentsWidth + 1;
            ASSERT_GE(width - used, ReaderLayout::articleMinimum) << "width " << width;
        }
    }
}

} // namespace
