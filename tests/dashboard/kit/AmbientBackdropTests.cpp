#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace nvl {
namespace {

using Backdrop = DesktopDashboardAmbientBackdrop;

struct GridLines
{
    QList<double> verticals;
    QList<double> horizontals;
};

// The grid's lines, read from the path's move-line pairs.
GridLines linesOf(const QPainterPath &grid, const QSizeF &size)
{
    GridLines lines;
    for (int i = 0; i + 1 < grid.elementCount(); i += 2) {
        const QPainterPath::Element from = grid.elementAt(i);
        const QPainterPath::Element to = grid.elementAt(i + 1);
        EXPECT_TRUE(from.isMoveTo());
        EXPECT_TRUE(to.isLineTo());
        if (from.x == to.x) {
            EXPECT_EQ(from.y, 0);
            EXPECT_EQ(to.y, size.height());
            lines.verticals.append(from.x);
        } else {
            EXPECT_EQ(from.y, to.y);
            EXPECT_EQ(from.x, 0);
            EXPECT_EQ(to.x, size.width());
            lines.horizontals.append(from.y);
        }
    }
    return lines;
}

TEST(AmbientBackdrop, GridDotsAndTraceOfA760By400Canvas)
{
    const QSizeF size(760, 400);
    const Backdrop::Shapes shapes = Backdrop::shapes(size);
    const GridLines lines = linesOf(shapes.grid, size);
    ASSERT_EQ(lines.verticals.size(), 21);
    ASSERT_EQ(lines.horizontals.size(), 11);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(lines.verticals[i], 38 * i);
    EXPECT_EQ(lines.verticals.last(), 760) << "the last on the edge";
    EXPECT_EQ(lines.horizontals.last(), 380);

    ASSERT_EQ(shapes.trace.size(), 4);
    EXPECT_EQ(shapes.trace.first(), QPointF(0.83 * 760, 0));
    EXPECT_EQ(shapes.trace[1], QPointF(0.83 * 760, 100));
    EXPECT_EQ(shapes.trace[2], QPointF(722, 128));
    EXPECT_EQ(shapes.trace.last(), QPointF(722, 240));

    ASSERT_EQ(shapes.dots.size(), 34);
    int strong = 0;
    for (int i = 0; i < 34; ++i) {
        const auto &dot = shapes.dots[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(dot.centre.x(), (31 + 137 * i) % 997 / 997.0 * 760);
        EXPECT_DOUBLE_EQ(dot.centre.y(), (97 + 233 * i) % 991 / 991.0 * 400);
        if (i % 7 == 0) {
            ++strong;
            EXPECT_EQ(dot.radius, 1.2);
            EXPECT_EQ(dot.opacity, 0.38);
        } else {
            EXPECT_EQ(dot.radius, 0.7);
            EXPECT_EQ(dot.opacity, 0.16);
        }
    }
    EXPECT_EQ(strong, 5);
}

TEST(AmbientBackdrop, TheTraceStopsGrowingOnATallCanvas)
{
    const Backdrop::Shapes shapes = Backdrop::shapes(QSizeF(1320, 2000));
    EXPECT_EQ(shapes.trace[1], QPointF(0.83 * 1320, 170));
    EXPECT_EQ(shapes.trace[2], QPointF(0.95 * 1320, 212));
    EXPECT_EQ(shapes.trace[3], QPointF(0.95 * 1320, 410));
}

TEST(AmbientBackdrop, NoWidthOrHeightDrawsNothing)
{
    for (const QSize size : {QSize(0, 400), QSize(760, 0), QSize(0, 0), QSize(-10, 400)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const Backdrop::Shapes shapes = Backdrop::shapes(QSizeF(size));
        EXPECT_TRUE(shapes.grid.isEmpty());
        EXPECT_TRUE(shapes.dots.isEmpty());
        EXPECT_TRUE(shapes.trace.isEmpty());
        EXPECT_TRUE(Backdrop::render(size).isNull());
    }
    Backdrop backdrop;
    backdrop.resize(0, 300);
    backdrop.show();
    const QImage grabbed = backdrop.grab().toImage();
    EXPECT_TRUE(backdrop.layer().isNull());
    Q_UNUSED(grabbed);
}

TEST(AmbientBackdrop, LayersFadeTheDrawingDownwards)
{
    const QImage image = Backdrop::render(QSize(760, 400));
    ASSERT_EQ(image.size(), QSize(760, 400));
    // The vertical grid line at x = 380 (half a point wide, so on the pixels either side of
    // 380) against the space halfway to the next, in blue, averaged over a band of rows.
    const auto lift = [&image](int firstRow, int lastRow) {
        double total = 0;
        for (int y = firstRow; y <= lastRow; ++y)
            total += std::max(qBlue(image.pixel(379, y)), qBlue(image.pixel(380, y))) - qBlue(image.pixel(399, y));
        return total / (lastRow - firstRow + 1);
    };
    const double top = lift(2, 36);
    const double bottom = lift(384, 398);
    EXPECT_GE(top, 1.5) << "the grid shows at the top";
    EXPECT_LE(bottom, top - 1) << "and fades out towards the bottom";
    // The cyan glow at the top right, the violet one at the left, the plain ground between.
    const QColor cyanSide = image.pixelColor(722, 32);
    const QColor violetSide = image.pixelColor(45, 248);
    const QColor ground = image.pixelColor(400, 395);
    EXPECT_GT(cyanSide.green(), DesktopDashboardTheme::background.green() + 8);
    EXPECT_GT(violetSide.red(), DesktopDashboardTheme::background.red() + 8);
    EXPECT_NEAR(ground.red(), DesktopDashboardTheme::background.red(), 6);
    EXPECT_NEAR(ground.blue(), DesktopDashboardTheme::background.blue(), 12);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << "opaque";
}

// Waits until `backdrop` has the layer of its present size.
bool layerArrives(const Backdrop &backdrop)
{
    return QTest::qWaitFor([&] {
        return !backdrop.layer().isNull() && backdrop.layer().deviceIndependentSize() == QSizeF(backdrop.size());
    });
}

TEST(AmbientBackdrop, KeepsItsLayerUntilTheSizeChanges)
{
    Backdrop backdrop;
    backdrop.resize(400, 300);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    ASSERT_TRUE(layerArrives(backdrop));
    const qint64 first = backdrop.layer().cacheKey();
    backdrop.update();
    backdrop.grab();
    EXPECT_EQ(backdrop.layer().cacheKey(), first) << "the same size draws the kept layer";

    backdrop.resize(500, 300);
    ASSERT_TRUE(layerArrives(backdrop));
    EXPECT_NE(backdrop.layer().cacheKey(), first);
    EXPECT_EQ(backdrop.layer().deviceIndependentSize(), QSizeF(500, 300));
}

// A new window shows its backdrop at once: the layer is made on a worker thread, and the
// picture painted before it arrives is the layer's, pixel for pixel.
TEST(AmbientBackdrop, PaintsTheLayersPictureBeforeTheLayerArrives)
{
    // The worker of a small layer may end, and the window take its layer, before the first
    // picture is taken; each try has a size of its own, no other backdrop of this program
    // has, until one picture is painted before its layer.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        const QSize size(433 + attempt, 271);
        Backdrop backdrop;
        backdrop.resize(size);
        backdrop.show();
        if (!backdrop.layer().isNull())
            continue;
        const QImage before = backdrop.grab().toImage();
        if (!backdrop.layer().isNull())
            continue;
        ASSERT_TRUE(layerArrives(backdrop));
        const QImage after = backdrop.grab().toImage();
        ASSERT_EQ(before.size(), after.size());
        int differing = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x)
                differing += before.pixel(x, y) != after.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(
            after.convertToFormat(QImage::Format_RGB32), Backdrop::render(size).convertToFormat(QImage::Format_RGB32));
        return;
    }
    FAIL() << "every backdrop had its layer before its first picture: the window's thread draws it";
}

// A screen opened again finds its backdrop's layer made: backdrops of one size share it.
TEST(AmbientBackdrop, ABackdropOfASizeAlreadyDrawnTakesThatLayer)
{
    Backdrop first;
    first.resize(377, 233);
    first.show();
    ASSERT_TRUE(layerArrives(first));

    Backdrop second;
    second.resize(377, 233);
    second.show();
    EXPECT_EQ(second.layer().cacheKey(), first.layer().cacheKey());
    // Another size never shows that layer: it has none until its own is made (on a worker,
    // which may or may not have ended by the paint).
    second.resize(378, 233);
    second.grab();
    EXPECT_NE(second.layer().cacheKey(), first.layer().cacheKey());
    EXPECT_TRUE(second.layer().isNull() || second.layer().deviceIndependentSize() == QSizeF(378, 233));
    ASSERT_TRUE(layerArrives(second));
    EXPECT_EQ(first.layer().deviceIndependentSize(), QSizeF(377, 233));
}

// A layer that arrives for a size its backdrop has left is dropped: the layer shared is
// still the one of the size on show, which the next screen of that size takes.
TEST(AmbientBackdrop, ALayerForASizeLeftMeanwhileIsNotShared)
{
    Backdrop first;
    // Made at a large size first, so that its layer arrives after the small one's.
    first.resize(2200, 1600);
    first.show();
    first.resize(61, 43);
    ASSERT_TRUE(layerArrives(first));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(first.layer().deviceIndependentSize(), QSizeF(61, 43));

    Backdrop second;
    second.resize(61, 43);
    second.show();
    EXPECT_EQ(second.layer().cacheKey(), first.layer().cacheKey());
}

TEST(AmbientBackdrop, TakesNoMouseInputAndIsHiddenFromAccessibility)
{
    Backdrop backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&backdrop);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(accessible->childCount(), 0);
}

} // namespace
} // namespace nvl
