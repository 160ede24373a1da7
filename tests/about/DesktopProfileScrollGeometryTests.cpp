/*
 * Checks the arithmetic that links a scroll position to the rows beside a pinned visual, with
 * plain numbers and no widgets. One part decides whether the visual may be pinned and where the
 * focus line lies; another takes the row frames and that line and gives the active row or a
 * fractional progress; a third works back from a row to the scroll anchor that brings it to the
 * line. Unusable input gives false, 0 or no value, depending on the function. The last tests cover
 * the metrics that carry the frames, line and viewport together.
 */
#include "about/profile/DesktopProfileScrollGeometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace nvl {
namespace {

namespace Geometry = DesktopProfileScrollGeometry;

// Infinity and NaN stand for measurements that cannot be used; the functions must reject them
// rather than let them spread through the arithmetic.
constexpr qreal inf = std::numeric_limits<qreal>::infinity();
constexpr qreal nan = std::numeric_limits<qreal>::quiet_NaN();

// Rows 100 high stacked from `top`, index 0 first.
QMap<int, QRectF> rows(int count, qreal top = 0, qreal height = 100)
{
    QMap<int, QRectF> frames;
    for (int i = 0; i < count; ++i)
        frames.insert(i, QRectF(0, top + i * height, 600, height));
    return frames;
}

TEST(DesktopProfileScrollGeometry, CanPinNeedsRoomUnderTheVisual)
{
    // Two limits show here. With 460 − 240 = 220 left under the visual it pins, with 219 it does
    // not. A viewport of 459.5 fails even with 259.5 left, so the viewport's own height counts
    // too. A visual of height 0 does not pin.
    const struct
    {
        qreal viewport;
        qreal visual;
        bool accessibility;
        bool pins;
    } cases[] = {
        {460, 240, false, true},
        {460, 241, false, false},
        {459.5, 200, false, false},
        {459.5, 239.5, false, false},
        {800, 242, false, true},
        {800, 242, true, false},
        {460, 240, true, false},
        {800, 0, false, false},
        {inf, 242, false, false},
        {nan, 242, false, false},
        {800, nan, false, false},
        {800, -inf, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geometry::canPin(c.viewport, c.visual, c.accessibility), c.pins)
            << "viewport " << c.viewport << ", visual " << c.visual << ", accessibility " << c.accessibility;
}

TEST(DesktopProfileScrollGeometry, FocusLineSitsUnderThePinnedVisual)
{
    // The pinned line fits 242 + 0.35 * (800 − 242) = 437.3 and the unpinned one 0.36 * 800 = 288.
    // A visual of 0 or NaN gives the unpinned line even when pinned is set. The result does not go
    // past the viewport, as 300 with a visual of 400 shows, and an unusable viewport gives 0.
    const struct
    {
        qreal viewport;
        qreal visual;
        bool pinned;
        qreal line;
    } cases[] = {
        {800, 242, true, 437.3},
        {800, 242, false, 288},
        {800, 0, true, 288},
        {800, nan, true, 288},
        {300, 400, true, 300},
        {0, 242, true, 0},
        {-5, 242, false, 0},
        {nan, 242, true, 0},
        {inf, 242, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(Geometry::focusLine(c.viewport, c.visual, c.pinned), c.line, 1e-9)
            << "viewport " << c.viewport << ", visual " << c.visual << ", pinned " << c.pinned;
}

TEST(DesktopProfileScrollGeometry, ActiveMethodPicksTheRowUnderTheLine)
{
    // Rows 0…4 at 0, 100, 200, 300, 400: rows 2 and 3 meet at 300.
    const QMap<int, QRectF> frames = rows(5);
    // The current row keeps its place near a shared edge, which stops the selection from
    // flickering when the scroll hovers there. At 301.9 row 2 still holds, 1.9 past its end; at
    // 302 the full 2 points are reached and row 3 takes over.
    const struct
    {
        const char *name;
        qreal focus;
        int current;
        std::optional<int> active;
    } cases[] = {
        {"the boundary belongs to the lower row", 300, 0, 3},
        {"the current upper row holds on the boundary", 300, 2, 2},
        {"and for 2 more points", 301.9, 2, 2},
        {"but not beyond", 302, 2, 3},
        {"the current lower row holds 2 points above it", 298.5, 3, 3},
        {"inside a row", 250, 0, 2},
        {"a far current row does not hold", 250, 4, 2},
        {"a non-finite line gives none", nan, 0, std::nullopt},
        {"an infinite line gives none", inf, 0, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geometry::activeMethod(frames, c.focus, 800, c.current), c.active) << c.name;
}

TEST(DesktopProfileScrollGeometry, ActiveMethodBreaksTiesAndKeepsTheCurrentRowNearby)
{
    // Two rows with a gap between them; the line in the gap, equally far from both centres.
    QMap<int, QRectF> frames;
    frames.insert(4, QRectF(0, 100, 600, 100)); // centre 150
    // The indices need not be consecutive, and neither frame contains the line, so the distances
    // to the centres decide.
    frames.insert(7, QRectF(0, 300, 600, 100)); // centre 350
    EXPECT_EQ(Geometry::activeMethod(frames, 250, 800, 0), 4) << "equal distances go to the smaller index";
    EXPECT_EQ(Geometry::activeMethod(frames, 250, 800, 7), 7) << "the current row is as near";
    // The distances are 99 to row 4 and 101 to row 7. A difference of exactly 2 still keeps the
    // current row, whereas at a row's edge 2 points are already too many.
    EXPECT_EQ(Geometry::activeMethod(frames, 249, 800, 7), 7) << "2 points farther than the nearest";
    // Now 98.5 against 101.5, so the nearer row wins.
    EXPECT_EQ(Geometry::activeMethod(frames, 248.5, 800, 7), 4) << "3 points farther";
    // Index 5 has no frame and so cannot hold; the choice falls back to the nearest row and the
    // smaller index.
    EXPECT_EQ(Geometry::activeMethod(frames, 250, 800, 5), 4) << "a current row that is not visible";
}

TEST(DesktopProfileScrollGeometry, ActiveMethodIgnoresRowsItCannotSee)
{
    // Frames are in viewport coordinates, with the visible band from 0 to the viewport height.
    // Rows that merely touch its edge, from 800 down or ending at 0, do not count. Among the forty
    // rows, row 26 starts at −1000 + 26 * 50 = 300, right on the line, and the lower row owns the
    // boundary.
    const struct
    {
        const char *name;
        QMap<int, QRectF> frames;
        qreal viewport;
        std::optional<int> active;
    } cases[] = {
        {"no rows", {}, 800, std::nullopt},
        {"all rows below the visible band", rows(3, 800), 800, std::nullopt},
        {"all rows above it", rows(3, -300), 800, std::nullopt},
        {"a row ending at the top edge is not visible", {{0, QRectF(0, -100, 600, 100)}}, 800, std::nullopt},
        {"a negative index", {{-1, QRectF(0, 200, 600, 100)}}, 800, std::nullopt},
        {"an empty frame", {{0, QRectF(0, 200, 600, 0)}}, 800, std::nullopt},
        {"a frame with an infinite edge", {{0, QRectF(0, -inf, 600, inf)}}, 800, std::nullopt},
        {"an unusable viewport", rows(3), 0, std::nullopt},
        {"a non-finite viewport", rows(3), nan, std::nullopt},
        {"forty rows", rows(40, -1000, 50), 800, 26},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geometry::activeMethod(c.frames, 300, c.viewport, 0), c.active) << c.name;
}

TEST(DesktopProfileScrollGeometry, ExperienceProgressFollowsTheCentres)
{
    // Centres at 50, 150, 250, 350.
    const QMap<int, QRectF> frames = rows(4);
    // Both extra rows have their centre at 165, between rows 1 and 2. If they were counted, the
    // neighbours of a line at 200 would change and the result would no longer be 1.5.
    QMap<int, QRectF> withStrangers = frames;
    withStrangers.insert(-1, QRectF(0, 160, 600, 10));
    withStrangers.insert(4, QRectF(0, 160, 600, 10));
    // Between two centres the progress is linear: at 75 the line is 25 of the 100 points past the
    // first centre, hence 0.25. Outside the centres it stays at 0 or at the last index.
    const struct
    {
        const char *name;
        QMap<int, QRectF> frames;
        qreal focus;
        int count;
        std::optional<qreal> progress;
    } cases[] = {
        {"above the first centre", frames, 10, 4, 0},
        {"on the first centre", frames, 50, 4, 0},
        {"below the last centre", frames, 500, 4, 3},
        {"halfway between rows 1 and 2", frames, 200, 4, 1.5},
        {"a quarter of the way from row 0", frames, 75, 4, 0.25},
        {"indices outside the journeys are ignored", withStrangers, 200, 4, 1.5},
        {"no journeys", frames, 200, 0, std::nullopt},
        {"no usable rows", {{0, QRectF(0, 10, 0, 0)}}, 200, 4, std::nullopt},
        {"a non-finite line", frames, nan, 4, std::nullopt},
        {"one journey", rows(1), 400, 1, 0},
    };
    for (const auto &c : cases) {
        const std::optional<qreal> progress = Geometry::experienceProgress(c.frames, c.focus, c.count);
        // Stops the test on a mismatch, so that below a value on one side means a value on both.
        ASSERT_EQ(progress.has_value(), c.progress.has_value()) << c.name;
        if (progress) {
            EXPECT_NEAR(*progress, *c.progress, 1e-12) << c.name;
        }
    }
}

TEST(DesktopProfileScrollGeometry, JumpAnchorPutsTheRowMiddleOnTheLine)
{
    // The anchor is the row's wanted top divided by the viewport height less 1, hence the 799. The
    // wanted top is the focus line less half the row, but at least 12 below the visual or the
    // upper edge: a row of 700 would start at 437.3 − 350 = 87.3 and is moved down to 254. At a
    // viewport of 1 the divisor would be 0, and the result is 0.
    const struct
    {
        const char *name;
        qreal viewport;
        qreal visual;
        qreal rowHeight;
        bool pinned;
        qreal anchor;
    } cases[] = {
        // Pinned at 800/242: line 437.3, top 254; a never-measured row: 437.3 − 155 = 282.3.
        {"an unmeasured row counts as 310 high", 800, 242, 0, true, 282.3 / 799},
        {"a non-finite height too", 800, 242, nan, true, 282.3 / 799},
        {"a measured row", 800, 242, 300, true, 287.3 / 799},
        {"never under the pinned visual", 800, 242, 700, true, 254.0 / 799},
        {"unpinned: 288 − 155", 800, 242, 0, false, 133.0 / 799},
        {"unpinned and tall: 12 from the top", 800, 242, 900, false, 12.0 / 799},
        {"a visual taller than the viewport stays within 1", 100, 400, 0, true, 1},
        {"a viewport of 1", 1, 242, 0, true, 0},
        {"a viewport of 0.5", 0.5, 242, 0, false, 0},
        {"a non-finite viewport", inf, 242, 0, false, 0},
        {"a non-finite visual", 800, nan, 0, true, 0},
    };
    for (const auto &c : cases) {
        const qreal anchor = Geometry::jumpAnchor(c.viewport, c.visual, c.rowHeight, c.pinned);
        EXPECT_NEAR(anchor, c.anchor, 1e-12) << c.name;
        // The range is checked apart from the value because an anchor outside 0 to 1 is no valid
        // position, even by a rounding error.
        EXPECT_GE(anchor, 0) << c.name;
        EXPECT_LE(anchor, 1) << c.name;
    }
}

TEST(DesktopProfileMethodMetrics, MergeTakesTheFollowingFramesAndKeepsLineAndViewport)
{
    // Row 1 is in both sets with different frames, which shows that the later frame replaces the
    // earlier one. Row 0 survives and row 2 is added.
    DesktopProfileMethodMetrics accumulated {{{0, QRectF(0, 0, 10, 10)}, {1, QRectF(0, 10, 10, 10)}}, 5, 600};
    const DesktopProfileMethodMetrics next {{{1, QRectF(0, 20, 10, 10)}, {2, QRectF(0, 30, 10, 10)}}, 9, 900};
    accumulated.merge(next);
    // The line and viewport stay at 5 and 600; the 9 and 900 of the merged metrics are dropped.
    const DesktopProfileMethodMetrics expected {
        {{0, QRectF(0, 0, 10, 10)}, {1, QRectF(0, 20, 10, 10)}, {2, QRectF(0, 30, 10, 10)}}, 5, 600};
    EXPECT_EQ(accumulated, expected);
    EXPECT_EQ(DesktopProfileMethodMetrics {}, (DesktopProfileMethodMetrics {{}, 0, 0}));
}

TEST(DesktopProfileMethodMetrics, EqualityComparesFramesLineAndViewport)
{
    // The copies below differ from this one in a single part each, so a comparison that forgot a
    // part would fail for one of them.
    const DesktopProfileMethodMetrics base {{{0, QRectF(0, 0, 10, 10)}}, 5, 600};
    DesktopProfileMethodMetrics otherFrame = base;
    otherFrame.frames[0] = QRectF(0, 1, 10, 10);
    DesktopProfileMethodMetrics otherKey = base;
    // The same rectangle under another index: comparing the rectangles without their keys would
    // miss this.
    otherKey.frames = {{1, QRectF(0, 0, 10, 10)}};
    DesktopProfileMethodMetrics otherLine = base;
    otherLine.focus = 6;
    DesktopProfileMethodMetrics otherViewport = base;
    otherViewport.viewport = 601;
    EXPECT_EQ(base, DesktopProfileMethodMetrics(base));
    for (const auto &other : {otherFrame, otherKey, otherLine, otherViewport})
        EXPECT_NE(base, other);
}

} // namespace
} // namespace nvl
