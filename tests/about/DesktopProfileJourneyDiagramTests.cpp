/*
 * Checks the geometry a journey diagram computes from a progress, a count and a canvas size, then
 * the pixels painted from that geometry. The first tests read the result of Diagram::shapes as
 * plain numbers, with no widget involved. The later ones paint such shapes and compare whole
 * images with a reference; for the widget tests drawnOnPaper builds that reference by laying dots
 * and stops straight onto the paper colour. The last test also counts the pictures a shown widget
 * makes, so its changes build on one another in order.
 */
#include "about/profile/DesktopProfileJourneyDiagram.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace nvl {
namespace {

using Diagram = DesktopProfileJourneyDiagram;

// The expected lanes, bars and dot counts below are worked out for this width and change with it.
const QSizeF wide(600, Diagram::height);

TEST(DesktopProfileJourneyDiagram, FourJourneysHalfwayThroughTheSecond)
{
    const Diagram::Shapes shapes = Diagram::shapes(1.5, 4, wide);
    // Stops sit 36 apart from 17 on: the fourth is at 17 + 3 * 36 = 125.
    const qreal ys[] = {17, 53, 89, 125};
    // These values fit 1 minus the distance from stop to progress, held at 0: stop 1 is 0.5 away
    // and gets 0.5, stop 0 is 1.5 away and gets 0.
    const qreal focus[] = {0, 0.5, 0.5, 0};
    // These values fit the progress made past a stop, held between 0 and 1: 1.5 - 0 is cut to 1,
    // 1.5 - 1 leaves 0.5, and stops not yet reached get 0.
    const qreal reach[] = {1, 0.5, 0, 0};
    ASSERT_EQ(shapes.stops.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(shapes.stops[i].y, ys[i]) << "stop " << i;
        EXPECT_DOUBLE_EQ(shapes.stops[i].focus, focus[i]) << "stop " << i;
        EXPECT_DOUBLE_EQ(shapes.stops[i].reach, reach[i]) << "stop " << i;
    }
    // These values fit 0.19 + 0.35 times the reach of the stop a connector leaves: a reach of 0.5
    // gives 0.19 + 0.175 = 0.365.
    const qreal opacities[] = {0.54, 0.365, 0.19};
    ASSERT_EQ(shapes.connectors.size(), 3);
    // A cubic curve with its own starting point takes four path elements, one move and three for
    // the curve, so five curves make 20.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(shapes.connectors[i].opacity, opacities[i], 1e-12) << "into stop " << i + 1;
        // Five curves: each lane into the middle, and the middle out to the two side lanes.
        EXPECT_EQ(shapes.connectors[i].path.elementCount(), 5 * 4) << "into stop " << i + 1;
    }
    // The bar covers the current journey as well as those behind it: (1.5 + 1) / 4 of 600 is 375.
    EXPECT_EQ(shapes.bar, QRectF(0, 141, 600 * 2.5 / 4, 1));
    // The lanes lie at 0.2, 0.5 and 0.8 of the width.
    EXPECT_EQ(shapes.lanes, (std::array<qreal, 3> {120, 300, 480}));
}

TEST(DesktopProfileJourneyDiagram, OneJourneyIsOneStopAndAFullBar)
{
    const Diagram::Shapes shapes = Diagram::shapes(0, 1, wide);
    ASSERT_EQ(shapes.stops.size(), 1);
    EXPECT_DOUBLE_EQ(shapes.stops[0].y, 17);
    EXPECT_DOUBLE_EQ(shapes.stops[0].focus, 1);
    EXPECT_TRUE(shapes.connectors.isEmpty());
    // With one journey at progress 0 the bar's share is (0 + 1) / 1, the full width.
    EXPECT_EQ(shapes.bar, QRectF(0, 141, 600, 1));
}

TEST(DesktopProfileJourneyDiagram, ProgressBeyondEitherEndDrawsAsThatEnd)
{
    // NaN compares false with every number, so a clamp built only from comparisons can let it
    // through; here it has to come out as 0.
    constexpr qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const struct
    {
        qreal progress;
        int count;
        // The progress expected after clamping to 0 through count - 1, so 55 of 40 becomes 39;
        // with a count of 0 it is 0.
        qreal drawn;
    } cases[] = {{-2, 4, 0}, {7, 4, 3}, {3, 4, 3}, {nan, 4, 0}, {2, 0, 0}, {-1, 0, 0}, {55, 40, 39}};
    for (const auto &c : cases) {
        const Diagram::Shapes shapes = Diagram::shapes(c.progress, c.count, wide);
        EXPECT_EQ(shapes.progress, c.drawn) << "progress " << c.progress << " of " << c.count;
        EXPECT_EQ(shapes.stops.size(), c.count);
        EXPECT_EQ(shapes.connectors.size(), std::max(c.count - 1, 0));
        // For a count of 0 this also rules out an infinite or NaN width from dividing by the
        // count, as both fail the comparison.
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
        // The inner scope ends the painter, and with it the painting, before the image is read.
        QPainter painter(&oneByOne);
        Diagram::draw(painter, shapes);
    }
    QImage onePath(oneByOne.size(), QImage::Format_ARGB32_Premultiplied);
    onePath.fill(Qt::black);
    {
        QPainter painter(&onePath);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath dots;
        // With winding fill, overlapping dots in a single path would be blended once, while dots
        // drawn one by one would be blended twice. The two images can therefore match only if no
        // dots overlap.
        dots.setFillRule(Qt::WindingFill);
        for (const QPointF &dot : shapes.dots)
            dots.addEllipse(QRectF(dot, QSizeF(1, 1)));
        QColor white(Qt::white);
        white.setAlphaF(0.1f);
        painter.fillPath(dots, white);
        QColor bar(Qt::white);
        bar.setAlphaF(0.63f);
        // Whole images are compared, so the reference needs the bar as well as the dots.
        painter.fillRect(shapes.bar, bar);
    }
    int lit = 0;
    for (const QPointF &dot : shapes.dots)
        lit += oneByOne.pixelColor(dot.toPoint()) != QColor(Qt::black);
    EXPECT_EQ(lit, shapes.dots.size());
    EXPECT_EQ(oneByOne, onePath);
}

const QColor paper(7, 7, 7);

// The diagram as it was drawn straight onto the visual's paper: the dot grid laid from a
// clear layer, then the stops.
QImage drawnOnPaper(qreal progress, int count, QSize size, qreal ratio, QImage::Format format)
{
    const Diagram::Shapes shapes = Diagram::shapes(progress, count, QSizeF(size));
    // Sizes in pixels are the logical size times the ratio: 600 at 1.5 is 900. Setting the device
    // pixel ratio lets the painters keep using logical coordinates.
    QPixmap dots(size * ratio);
    dots.setDevicePixelRatio(ratio);
    dots.fill(Qt::transparent);
    {
        QPainter painter(&dots);
        Diagram::drawDots(painter, shapes.dots);
    }
    QImage image(size * ratio, format);
    image.setDevicePixelRatio(ratio);
    image.fill(paper);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, dots);
    Diagram::drawStops(painter, shapes);
    return image;
}

// The picture a shown diagram lays down is, pixel for pixel, the diagram drawn on the paper;
// it covers what lies beneath it.
TEST(DesktopProfileJourneyDiagram, ThePictureItKeepsIsTheDiagramDrawnOnThePaper)
{
    const struct
    {
        qreal progress;
        int count;
        int width;
        QImage::Format format;
    } cases[] = {
        {0, 4, 600, QImage::Format_ARGB32_Premultiplied},
        {1.5, 4, 600, QImage::Format_RGB32},
        {2, 5, 716, QImage::Format_RGB32},
        {0.37, 6, 200, QImage::Format_ARGB32_Premultiplied},
        {0, 1, 420, QImage::Format_RGB32},
        {0, 0, 300, QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.count << " at " << c.width);
        QWidget window;
        // The window is the parent and deletes the diagram when it goes out of scope at the end of
        // each round.
        auto *diagram = new Diagram(c.progress, c.count, &window);
        diagram->setGeometry(0, 0, c.width, Diagram::height);
        window.resize(c.width, Diagram::height);
        window.show();
        QImage shown(diagram->size(), c.format);
        // Red appears nowhere in the reference, so a pixel the diagram leaves uncovered fails the
        // comparison.
        shown.fill(Qt::red);
        diagram->render(&shown);
        EXPECT_EQ(shown, drawnOnPaper(c.progress, c.count, diagram->size(), 1, c.format));
    }
    // At other device pixel ratios the kept picture is laid as drawn too.
    for (const qreal ratio : {1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize size(600, Diagram::height);
        const Diagram::Shapes shapes = Diagram::shapes(1.5, 4, QSizeF(size));
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        {
            QPainter painter(&picture);
            Diagram::drawOnPaper(painter, shapes, QSizeF(size), Diagram::dotLayer(shapes, QSizeF(size), ratio));
        }
        QImage laid(size * ratio, QImage::Format_RGB32);
        laid.setDevicePixelRatio(ratio);
        laid.fill(Qt::red);
        // The temporary painter ends with this statement, so the image is finished before it is
        // compared.
        QPainter(&laid).drawPixmap(0, 0, picture);
        EXPECT_EQ(laid, drawnOnPaper(1.5, 4, size, ratio, QImage::Format_RGB32));
    }
}

TEST(DesktopProfileJourneyDiagram, ThePictureIsRemadeOnlyWhenWhatItShowsChanges)
{
    QWidget window;
    auto *diagram = new Diagram(1, 4, &window);
    diagram->setGeometry(0, 0, 600, Diagram::height);
    // Wider than the diagram, which leaves room for the later resize to 640.
    window.resize(700, Diagram::height);
    window.show();
    const auto shown = [&] {
        // The image is not filled first: the comparison relies on the diagram covering every
        // pixel.
        QImage image(diagram->size(), QImage::Format_RGB32);
        diagram->render(&image);
        return image;
    };
    EXPECT_EQ(shown(), drawnOnPaper(1, 4, diagram->size(), 1, QImage::Format_RGB32));
    EXPECT_EQ(diagram->picturesMade(), 1);
    // The rows run in order on one diagram and add up, so the count row still expects the progress
    // of 2.25 set by the row before it.
    const struct
    {
        const char *name;
        std::function<void()> change;
        qreal progress;
        int count;
    } changes[] = {
        {"nothing", [] {}, 1, 4},
        {"the same progress again", [&] { diagram->setProgress(1); }, 1, 4},
        {"progress", [&] { diagram->setProgress(2.25); }, 2.25, 4},
        {"count", [&] { diagram->setCount(6); }, 2.25, 6},
        {"size", [&] { diagram->resize(640, Diagram::height); }, 2.25, 6},
    };
    int made = diagram->picturesMade();
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(shown(), drawnOnPaper(c.progress, c.count, diagram->size(), 1, QImage::Format_RGB32));
        // The expected number of new pictures hangs on these two row names: renaming either row,
        // or adding another that changes nothing, means editing this line.
        const bool changed = std::string(c.name) != "nothing" && std::string(c.name) != "the same progress again";
        EXPECT_EQ(diagram->picturesMade(), made + (changed ? 1 : 0));
        made = diagram->picturesMade();
        EXPECT_EQ(diagram->picture().size(), diagram->size());
    }
}

} // namespace
} // namespace nvl
