#include "about/profile/DesktopProfileParticleField.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace nvl {
namespace {

using Field = DesktopProfileParticleField;

// The page's dark paper the scene is drawn on.
const QColor fieldPaper = QColor(7, 7, 7);

QImage frame(QSize size, bool layered, double time, const Field::Figure &target,
    const std::optional<Field::Transition> &transition = std::nullopt, qreal ratio = 1)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(fieldPaper);
    QPainter painter(&image);
    if (layered)
        Field::draw(painter, QSizeF(size), time, target, transition);
    else
        Field::drawAsPaths(painter, QSizeF(size), time, target, transition);
    return image;
}

int countLitPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixelColor(x, y) != fieldPaper;
    }
    return lit;
}

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage &first, const QImage &second)
{
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

// Pixels lit in one image and left as paper in the other.
int countDifferentlyLit(const QImage &first, const QImage &second)
{
    int count = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            count += (first.pixelColor(x, y) != fieldPaper) != (second.pixelColor(x, y) != fieldPaper);
    }
    return count;
}

// The light the dots add to the paper, summed over the image.
double totalLight(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y)) - qGray(fieldPaper.rgb());
    }
    return sum;
}

TEST(DesktopProfileParticleField, TheGeneratorStartsFromItsSeed)
{
    Field::Generator generator;
    std::vector<double> draws;
    for (int i = 0; i < 6; ++i)
        draws.push_back(generator.next());
    EXPECT_NEAR(draws[0], 0.7643, 5e-5);
    EXPECT_NEAR(draws[5], 0.2724, 5e-5);
    for (const double draw : draws) {
        EXPECT_GE(draw, 0);
        EXPECT_LT(draw, 1);
    }
}

TEST(DesktopProfileParticleField, TheFiguresAreMadeFromTheGenerator)
{
    const auto &shapes = Field::shapes();
    for (const Field::Figure &figure : shapes)
        EXPECT_EQ(figure.size(), std::size_t(Field::pointCount));

    Field::Generator generator;
    const double u1 = generator.next();
    const Field::Point cube = shapes[1][0];
    EXPECT_NEAR(cube.x, (2 * u1 - 1) * 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(cube.y, -0.8);
    EXPECT_DOUBLE_EQ(cube.z, -0.8);
    EXPECT_NEAR(cube.x, (2 * 0.7643 - 1) * 0.8, 1e-4);

    // The sphere's first point sits just under its north pole, at angle 0.
    const Field::Point sphere = shapes[0][0];
    EXPECT_DOUBLE_EQ(sphere.y, 1 - 1.0 / 576);
    EXPECT_NEAR(sphere.x, std::sqrt(1 - sphere.y * sphere.y), 1e-12);
    EXPECT_DOUBLE_EQ(sphere.z, 0);
    // Every sphere point lies on the unit sphere.
    for (const Field::Point &point : shapes[0])
        EXPECT_NEAR(point.x * point.x + point.y * point.y + point.z * point.z, 1, 1e-9);
    // Point 13 is on the middle cube (13 div 12 = 1), on an odd index: a = +0.55.
    EXPECT_DOUBLE_EQ(shapes[1][13].y, 0.55);
    // The same figures on every call.
    EXPECT_EQ(&Field::shapes(), &shapes);
}

TEST(DesktopProfileParticleField, StepsOutsideTheFiguresShowTheNearestOne)
{
    const struct
    {
        int step;
        int figure;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {4, 4}, {9, 4}, {std::numeric_limits<int>::min(), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(&Field::figure(c.step), &Field::shapes()[c.figure]) << c.step;
}

TEST(DesktopProfileParticleField, TheDotScaleFollowsTheShorterSide)
{
    EXPECT_DOUBLE_EQ(Field::dotScale(100), 0.58);
    EXPECT_NEAR(Field::dotScale(200), 0.784, 5e-4);
    EXPECT_DOUBLE_EQ(Field::dotScale(300), 1.05);
    EXPECT_DOUBLE_EQ(Field::dotScale(std::numeric_limits<double>::quiet_NaN()), 0.58);

    // A frame 600 × 162 draws its sphere's dots with radius f × 0.635 (162 / 255).
    const auto buckets = Field::project({600, 162}, 0, Field::figure(0), std::nullopt);
    double widest = 0;
    for (const auto &bucket : buckets) {
        for (const QRectF &dot : bucket)
            widest = std::max(widest, dot.width());
    }
    EXPECT_GT(widest, 2 * 162 / 255.0);
    EXPECT_LT(widest, 2 * 162 / 255.0 * 3.8 / 2.8);
}

TEST(DesktopProfileParticleField, AFrameWithoutAreaDrawsNothing)
{
    for (const QSizeF size : {QSizeF(0, 162), QSizeF(600, 0), QSizeF(-5, 100), QSizeF(100, -1)}) {
        const auto buckets = Field::project(size, 3, Field::figure(2), std::nullopt);
        for (const auto &bucket : buckets)
            EXPECT_TRUE(bucket.empty());
        QImage image(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(fieldPaper);
        QPainter painter(&image);
        Field::draw(painter, size, 3, Field::figure(2), std::nullopt);
        painter.end();
        EXPECT_EQ(countLitPixels(image), 0) << size.width() << "x" << size.height();
        EXPECT_TRUE(Field::layers(size, 1, 3, Field::figure(2), std::nullopt).layers.empty());
    }
    EXPECT_GT(countLitPixels(frame({60, 60}, true, 0, Field::figure(0))), 0);
}

TEST(DesktopProfileParticleField, EveryDotFallsInOneBucket)
{
    const auto buckets = Field::project({600, 162}, 12.5, Field::figure(4), std::nullopt);
    std::size_t total = 0;
    for (const auto &bucket : buckets)
        total += bucket.size();
    EXPECT_EQ(total, std::size_t(Field::pointCount));
    // The unit sphere's depths of -1 to 1 fall in buckets 1 (far) to 4 (near).
    const auto sphere = Field::project({600, 162}, 0, Field::figure(0), std::nullopt);
    EXPECT_TRUE(sphere[0].empty());
    EXPECT_FALSE(sphere[1].empty());
    EXPECT_FALSE(sphere[4].empty());
    EXPECT_TRUE(sphere[5].empty());
    // Near dots are drawn larger than far ones.
    EXPECT_GT(sphere[4].front().width(), sphere[1].front().width());
}

TEST(DesktopProfileParticleField, AMorphEasesFromItsSourceToTheTarget)
{
    const Field::Figure &sphere = Field::figure(0);
    const Field::Figure &helix = Field::figure(4);
    const Field::Transition transition {10, sphere};

    EXPECT_DOUBLE_EQ(transition.progress(10), 0);
    EXPECT_DOUBLE_EQ(transition.progress(9), 0);
    EXPECT_NEAR(transition.progress(10.46), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(transition.progress(10.92), 1);
    EXPECT_DOUBLE_EQ(transition.progress(std::numeric_limits<double>::quiet_NaN()), 0);

    EXPECT_EQ(transition.positions(10, helix), sphere);
    EXPECT_EQ(transition.positions(10.92, helix), helix);
    EXPECT_EQ(transition.positions(50, helix), helix);
    const Field::Figure halfway = transition.positions(10.46, helix);
    ASSERT_EQ(halfway.size(), helix.size());
    EXPECT_NEAR(halfway[7].x, (sphere[7].x + helix[7].x) / 2, 1e-12);
    EXPECT_NEAR(halfway[7].z, (sphere[7].z + helix[7].z) / 2, 1e-12);

    // Pairwise over the shorter list.
    const Field::Transition shorter {10, Field::Figure(sphere.begin(), sphere.begin() + 10)};
    EXPECT_EQ(shorter.positions(10.46, helix).size(), 10u);
}

TEST(DesktopProfileParticleField, TheCloudTurnsWithSceneTime)
{
    const QImage early = frame({300, 162}, true, 0, Field::figure(1));
    EXPECT_EQ(frame({300, 162}, true, 0, Field::figure(1)), early);
    EXPECT_NE(frame({300, 162}, true, 4, Field::figure(1)), early);
}

TEST(DesktopProfileParticleField, LayersDrawTheSixPathFillsPicture)
{
    const struct
    {
        const char *name;
        QSize size;
        double time;
        int step;
        qreal ratio;
    } cases[] = {
        {"sphere", {600, 162}, 0, 0, 1},
        {"cubes", {600, 162}, 7.5, 1, 1},
        {"rings", {600, 162}, 31, 2, 1},
        {"sheet", {300, 300}, 2, 3, 1},
        {"helix", {600, 162}, 100, 4, 1},
        {"helix at twice the pixels", {600, 162}, 100, 4, 2},
    };
    for (const auto &c : cases) {
        const QImage layered = frame(c.size, true, c.time, Field::figure(c.step), std::nullopt, c.ratio);
        const QImage paths = frame(c.size, false, c.time, Field::figure(c.step), std::nullopt, c.ratio);
        // The same pixels are lit, every dot where the path fill puts it (but for the odd
        // edge pixel whose faint light rounds to nothing in one of the two).
        const int lit = countLitPixels(paths);
        EXPECT_GT(lit, 500) << c.name;
        EXPECT_LE(countDifferentlyLit(layered, paths), lit / 1000) << c.name;
        // Where two dots of a bucket share a pixel, the path fill adds their coverage while
        // the layer lays one over the other, so such pixels come out a little dimmer; a
        // lone dot's edge is the same in both.
        EXPECT_LE(largestDifference(layered, paths), 64) << c.name;
        const double layeredLight = totalLight(layered);
        const double pathLight = totalLight(paths);
        EXPECT_LE(layeredLight, pathLight * 1.01) << c.name;
        EXPECT_GE(layeredLight, pathLight * 0.88) << c.name;
    }
}

// A still scene lays a frame's layers again and again instead of drawing it: the pixels
// must be the very ones a draw gives, on the formats a window's backing store comes in, at
// any device pixel ratio and under a painter's opacity.
TEST(DesktopProfileParticleField, LaidLayersAreTheDrawnPixels)
{
    const struct
    {
        const char *name;
        QSize size;
        double time;
        int step;
        qreal ratio;
        QImage::Format format;
        qreal opacity;
    } cases[] = {
        {"sphere", {600, 162}, 0, 0, 1, QImage::Format_ARGB32_Premultiplied, 1},
        {"cubes on RGB32", {716, 162}, 7.5, 1, 1, QImage::Format_RGB32, 1},
        {"rings at half opacity", {600, 146}, 31, 2, 1, QImage::Format_ARGB32_Premultiplied, 0.5},
        {"sheet, square", {300, 300}, 2, 3, 1, QImage::Format_RGB32, 1},
        {"helix at twice the pixels", {600, 162}, 100, 4, 2, QImage::Format_ARGB32_Premultiplied, 1},
        {"cubes at 1.5 on RGB32", {500, 162}, 3.25, 1, 1.5, QImage::Format_RGB32, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto paint = [&](const std::function<void(QPainter &)> &draw) {
            QImage image(c.size * c.ratio, c.format);
            image.setDevicePixelRatio(c.ratio);
            image.fill(fieldPaper);
            QPainter painter(&image);
            painter.setOpacity(c.opacity);
            draw(painter);
            return image;
        };
        const Field::Layers layers
            = Field::layers(QSizeF(c.size), c.ratio, c.time, Field::figure(c.step), std::nullopt);
        const QImage drawn = paint([&](QPainter &painter) {
            Field::draw(painter, QSizeF(c.size), c.time, Field::figure(c.step), std::nullopt);
        });
        const QImage laid = paint([&](QPainter &painter) { Field::drawLayers(painter, layers); });
        EXPECT_GT(countLitPixels(drawn), 500);
        EXPECT_EQ(laid, drawn);
        EXPECT_EQ(layers.size, QSizeF(c.size));
        EXPECT_EQ(layers.ratio, c.ratio);
        // Only the dots' bounds are kept, not six whole frames.
        EXPECT_LT(layers.bytes(), 6 * 4 * qsizetype(drawn.width()) * drawn.height() / 2);
    }
}

TEST(DesktopProfileParticleField, ADrawLeavesThePainterAsItWas)
{
    QImage image(QSize(200, 100), QImage::Format_ARGB32_Premultiplied);
    image.fill(fieldPaper);
    QPainter painter(&image);
    painter.setOpacity(0.5);
    Field::draw(painter, {200, 100}, 1, Field::figure(0), std::nullopt);
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
    Field::drawLayers(painter, Field::layers({200, 100}, 1, 1, Field::figure(0), std::nullopt));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
}

} // namespace
} // namespace nvl
