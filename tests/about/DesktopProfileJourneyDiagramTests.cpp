#include "about/profile/DesktopProfileJourneyDiagram.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <limits>

namespace nvl {
namespace {

using Diagram = DesktopProfileJourneyDiagram;

const QSizeF wide(600, Diagram::height);

TEST(DesktopProfileJourneyDiagram, FourJourneysHalfwayThroughTheSecond)
{
    const Diagram::Shapes shapes = Diagram::shapes(1.5, 4, wide);
    const qreal ys[] = {17, 53, 89, 125};
    const qreal focus[] = {0, 0.5, 0.5, 0};
    const qreal reach[] = {1, 0.5, 0, 0};
    ASSERT_EQ(shapes.stops.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(shapes.stops[i].y, ys[i]) << "stop " << i;
        EXPECT_DOUBLE_EQ(shapes.stops[i].focus, focus[i]) << "stop " << i;
        EXPECT_DOUBLE_EQ(shapes.stops[i].reach, reach[i]) << "stop " << i;
    }
    const qreal opacities[] = {0.54, 0.365, 0.19};
    ASSERT_EQ(shapes.connectors.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(shapes.connectors[i].opacity, opacities[i], 1e-12) << "into stop " << i + 1;
        // Five curves: each lane into the middle, and the middle out to the two side lanes.
        EXPECT_EQ(shapes.connectors[i].path.elementCount(), 5 * 4) << "into stop " << i + 1;
    }
    EXPECT_EQ(shapes.bar, QRectF(0, 141, 600 * 2.5 / 4, 1));
    EXPECT_EQ(shapes.lanes, (std::array<qreal, 3> {120, 300, 480}));
}

TEST(DesktopProfileJourneyDiagram, OneJourneyIsOneStopAndAFullBar)
{
    const Diagram::Shapes shapes = Diagram::shapes(0, 1, wide);
    ASSERT_EQ(shapes.stops.size(), 1);
    EXPECT_DOUBLE_EQ(shapes.stops[0].y, 17);
    EXPECT_DOUBLE_EQ(shapes.stops[0].focus, 1);
    EXPECT_TRUE(shapes.connectors.isEmpty());
    EXPECT_EQ(shapes.bar, QRectF(0, 141, 600, 1));
}

TEST(DesktopProfileJourneyDiagram, ProgressBeyondEitherEndDrawsAsThatEnd)
{
    constexpr qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const struct
    {
        qreal progress;
        int count;
        qreal drawn;
    } cases[] = {{-2, 4, 0}, {7, 4, 3}, {3, 4, 3}, {nan, 4, 0}, {2, 0, 0}, {-1, 0, 0}, {55, 40, 39}};
    for (const auto &c : cases) {
        const Diagram::Shapes shapes = Diagram::shapes(c.progress, c.count, wide);
        EXPECT_EQ(shapes.progress, c.drawn) << "progress " << c.progress << " of " << c.count;
        EXPECT_EQ(shapes.stops.size(), c.count);
        EXPECT_EQ(shapes.connectors.size(), std::max(c.count - 1, 0));
        EXPECT_LE(shapes.bar.width(), 600) << "progress " << c.progress << " of " << c.count;
    }
    // The picture of an end and of beyond it are the same.
    EXPECT_EQ(Diagram::shapes(9, 4, wide).bar, Diagram::shapes(3, 4, wide).bar);
}

TEST(DesktopProfileJourneyDiagram, ChipsAreNarrowerOnNarrowCanvases)
{
    EXPECT_DOUBLE_EQ(Diagram::shapes(0, 4, QSizeF(600, 142)).chipWidth, 53);
    EXPECT_DOUBLE_EQ(Diagram::shapes(0, 4, QSizeF(200, 142)).chipWidth, 38);
}

TEST(DesktopProfileJourneyDiagram, TheDotGridNeverOverlapsSoDotsOneByOneDrawTheOnePath)
{
    const Diagram::Shapes shapes = Diagram::shapes(0, 0, wide);
    // 7, 21, … 595 across and 5, 19, … 131 down.
    EXPECT_EQ(shapes.dots.size(), 43 * 10);
    EXPECT_EQ(shapes.dots.first(), QPointF(7, 5));
    EXPECT_EQ(shapes.dots.last(), QPointF(595, 131));

    QImage oneByOne(wide.toSize(), QImage::Format_ARGB32_Premultiplied);
    oneByOne.fill(Qt::black);
    {
        QPainter painter(&oneByOne);
        Diagram::draw(painter, shapes);
    }
    QImage onePath(oneByOne.size(), QImage::Format_ARGB32_Premultiplied);
    onePath.fill(Qt::black);
    {
        QPainter painter(&onePath);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath dots;
        dots.setFillRule(Qt::WindingFill);
        for (const QPointF &dot : shapes.dots)
            dots.addEllipse(QRectF(dot, QSizeF(1, 1)));
        QColor white(Qt::white);
        white.setAlphaF(0.1f);
        painter.fillPath(dots, white);
        QColor bar(Qt::white);
        bar.setAlphaF(0.63f);
        painter.fillRect(shapes.bar, bar);
    }
    int lit = 0;
    for (const QPointF &dot : shapes.dots)
        lit += oneByOne.pixelColor(dot.toPoint()) != QColor(Qt::black);
    EXPECT_EQ(lit, shapes.dots.size());
    EXPECT_EQ(oneByOne, onePath);
}

} // namespace
} // namespace nvl
