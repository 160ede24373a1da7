/*
 * Checks the outline that BrandMark draws and the pixels it leaves on a page. The expected corner
 * points are kept on a grid 102 wide and 72 high, and the geometry tests compare them with the
 * subpaths of BrandMark::path for several rectangles. The painting test lays the widget out on a
 * coloured page and samples single pixels of a grab, so it covers colour and placing together.
 */
#include "support/GuiScreenshots.h"
#include "workspace/BrandMark.h"
#include "reader/ReadingColors.h"

#include <QImage>
#include <QPolygonF>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::BrandMark;
using nvl::ColorScheme;
using nvl::ReadingColors;

namespace {

// Corners in drawing order. The comparison goes point by point, so another starting corner or
// direction fails even where the filled shape would look the same.
const QList<QPointF> firstShape {{3, 6}, {30, 6}, {50, 42}, {30, 66}};
const QList<QPointF> secondShape {{72, 6}, {96, 6}, {70, 58}, {58, 66}, {58, 40}, {52, 30}};

// The shape's grid points moved by `offset`, closed back to the first.
QPolygonF closed(const QList<QPointF> &points, QPointF offset)
{
    QPolygonF polygon;
    for (const QPointF &point : points)
        polygon.append(point + offset);
    polygon.append(polygon.first());
    return polygon;
}

TEST(BrandMark, OutlineIsTheGridScaledToFitAndCentred)
{
    struct Case
    {
        const char *name;
        QRectF rectangle;
        QPointF offset;
    };
    // The scale is the smaller of width / 102 and height / 72, and the space left over is split
    // evenly. For 204 × 72 that is min(2, 1) = 1, which leaves 102 across and so an offset of 51.
    const Case cases[] = {
        {"the grid itself", {0, 0, 102, 72}, {0, 0}},
        {"twice as wide: the height limits, centred across", {0, 0, 204, 72}, {51, 0}},
        {"twice as high: the width limits, centred down", {0, 0, 102, 144}, {0, 36}},
        {"away from the origin", {10, 20, 102, 72}, {10, 20}},
    };
    for (const Case &item : cases) {
        const QList<QPolygonF> subpaths = BrandMark::path(item.rectangle).toSubpathPolygons();
        ASSERT_EQ(subpaths.size(), 2) << item.name;
        EXPECT_EQ(subpaths.at(0), closed(firstShape, item.offset)) << item.name;
        EXPECT_EQ(subpaths.at(1), closed(secondShape, item.offset)) << item.name;
    }

    // Scaled: half the grid's size halves every distance from the centre.
    const QList<QPolygonF> half = BrandMark::path({0, 0, 51, 36}).toSubpathPolygons();
    ASSERT_EQ(half.size(), 2);
    EXPECT_EQ(half.at(0).at(2), QPointF(25, 21));
    EXPECT_EQ(half.at(1).at(1), QPointF(48, 3));
}

TEST(BrandMark, EmptyRectangleCollapsesOntoItsCentre)
{
    // With no width or height the scale is 0, so every point has to land on the centre, here the
    // rectangle's own corner.
    const QPainterPath path = BrandMark::path({40, 30, 0, 0});
    ASSERT_GT(path.elementCount(), 0);
    for (int index = 0; index < path.elementCount(); ++index)
        EXPECT_EQ(QPointF(path.elementAt(index)), QPointF(40, 30)) << "element " << index;
    EXPECT_EQ(path.boundingRect(), QRectF(40, 30, 0, 0));
}

// The mark in the accent on the paper of each scheme, as the sidebar shows it.
TEST(BrandMark, PaintsTheMarkInItsColour)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor paper = ReadingColors::paper(scheme);
        const QColor accent = ReadingColors::readerAccent(scheme);
        // The screen's 8 bits per channel.
        const QRgb paperPixel = paper.rgb();
        const QRgb accentPixel = accent.rgb();
        QWidget page;
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, paper);
        page.setPalette(palette);
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *mark = new BrandMark(&page);
        mark->setColor(accent);
        layout->addWidget(mark);
        // Twice the grid in both directions: the scale is 2 with no offset, so a grid point is
        // sampled at its doubled coordinates.
        page.resize(204, 144);
        // The page is never shown, so the polishing and the layout that showing would bring are
        // asked for directly before the grab.
        page.ensurePolished();
        layout->activate();

        const QImage image = page.grab().toImage();
        // Scale 2: the grid point (20, 20) lies inside the first shape, (51, 60) between
        // the two and (0, 0) in the margin.
        EXPECT_EQ(image.pixel(40, 40), accentPixel);
        EXPECT_EQ(image.pixel(160, 20), accentPixel) << "inside the second shape's top bar";
        EXPECT_EQ(image.pixel(102, 120), paperPixel);
        EXPECT_EQ(image.pixel(0, 0), paperPixel);
        nvl::testing::saveScreenshot(page, scheme == ColorScheme::dark ? u"brand-mark-dark"_s : u"brand-mark-light"_s);
    }
}

} // namespace
