/*
 * Builds five clouds of dots, turns and projects one of them, or a blend on the way to it, and
 * paints the result as white dots sorted by depth. project() does the geometry for every drawing
 * route. draw() and layers() both go through renderLayers(), which fills one bucket at a time into
 * a scratch image; draw() lays it down at once, while layers() copies it for drawLayers() to lay
 * later. drawAsPaths() skips the scratch image and fills paths directly. The only lasting state is
 * the figure table, made once, and one scratch image per thread.
 */
#include "about/profile/DesktopProfileParticleField.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace nvl {

namespace {

using Point = DesktopProfileParticleField::Point;
using Figure = DesktopProfileParticleField::Figure;

constexpr double pi = std::numbers::pi;
// π(3 − √5): successive points of the sphere and the rings turn by it.
constexpr double goldenAngle = 2.399963229728653;

Point spherePoint(int n, double theta)
{
    // Heights step evenly from 1 − 1/576 down to −1 + 1/576, so no dot sits on a pole, and even
    // steps in height give bands of equal area on the unit sphere.
    const double y = 1 - (2.0 * n + 1) / DesktopProfileParticleField::pointCount;
    const double r = std::sqrt(1 - y * y);
    return {r * std::cos(theta), y, r * std::sin(theta)};
}

// Twelve edges of three nested cubes; n picks the cube and the edge, u the place along it.
Point cubePoint(int n, double u)
{
    // Runs of 12 indices take the cubes in turn, so each of the 36 edges gets 576 / 36 = 16 dots.
    const double s = DesktopProfileParticleField::cubeSizes[(n / 12) % 3];
    const int e = n % 12;
    // The two low bits of the edge choose the signs of the fixed coordinates and e / 4 the axis it
    // runs along. For n = 17 the cube is 0.55 and e is 5, giving (0.55, t, −0.55).
    const double a = n % 2 == 1 ? s : -s;
    const double b = (e & 2) != 0 ? s : -s;
    const double t = (2 * u - 1) * s;
    switch (e / 4) {
    case 0:
        return {t, a, b};
    case 1:
        return {a, t, b};
    default:
        return {a, b, t};
    }
}

Point ringPoint(int n, double theta, double u)
{
    // Index modulo 3 picks the left, middle or right ring. Projected y grows downwards, so the
    // negative lift raises the middle ring above its neighbours.
    const int k = n % 3;
    const double d = k - 1;
    const double c = 0.5 + 0.045 * u;
    const double lift = k == 1 ? -0.18 : 0.14;
    return {0.54 * d + c * std::cos(theta), 0.74 * c * std::sin(theta) + lift, 0.18 * d + 0.65 * c * std::sin(theta)};
}

Point sheetPoint(double u3, double u4)
{
    // The sheet spans −1…1 in x and −0.75…0.75 in z; the tilt and the wave together keep y within
    // about ±0.51.
    const double x = 2 * u3 - 1;
    const double z = 1.5 * u4 - 0.75;
    return {x, 0.17 * z + 0.38 * std::sin(3 * z + 4.8 * x), z};
}

Point helixPoint(int n, double u5, double u6)
{
    const double y = 2 * u5 - 1;
    // Every seventh dot falls inside the strands, the others on them.
    const double radius = n % 7 == 0 ? 0.52 * u6 : 0.52 + 0.035 * (u6 - 0.5);
    // Odd and even indices form two strands half a turn apart, and each strand winds 2.4 turns as
    // y goes from −1 to 1.
    const double phi = (n % 2) * pi + 2.4 * pi * y;
    return {radius * std::cos(phi), y, radius * std::sin(phi)};
}

std::array<Figure, DesktopProfileParticleField::figureCount> makeShapes()
{
    std::array<Figure, DesktopProfileParticleField::figureCount> shapes;
    for (Figure &figure : shapes)
        figure.reserve(DesktopProfileParticleField::pointCount);
    // A fresh generator starts from the fixed seed, so the table is the same on every run.
    // Reordering the draws below would change the figures.
    DesktopProfileParticleField::Generator generator;
    for (int n = 0; n < DesktopProfileParticleField::pointCount; ++n) {
        const double theta = n * goldenAngle;
        // Six draws for every index, so each figure's numbers depend on the index alone.
        std::array<double, 6> u;
        for (double &draw : u)
            draw = generator.next();
        shapes[0].push_back(spherePoint(n, theta));
        shapes[1].push_back(cubePoint(n, u[0]));
        shapes[2].push_back(ringPoint(n, theta, u[1]));
        shapes[3].push_back(sheetPoint(u[2], u[3]));
        shapes[4].push_back(helixPoint(n, u[4], u[5]));
    }
    return shapes;
}

QColor particleWhite(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

double DesktopProfileParticleField::Generator::next()
{
    // Unsigned arithmetic wraps modulo 2^32.
    m_state = 1664525u * m_state + 1013904223u;
    // The state is at most 2^32 − 1, so the quotient stays below 1, and a double holds it exactly.
    return m_state / 4294967296.0;
}

const std::array<Figure, DesktopProfileParticleField::figureCount> &DesktopProfileParticleField::shapes()
{
    // C++ initialises a local static once even when several threads arrive together; afterwards
    // the table is only read.
    static const std::array<Figure, figureCount> made = makeShapes();
    return made;
}

const Figure &DesktopProfileParticleField::figure(int step)
{
    return shapes()[std::clamp(step, 0, figureCount - 1)];
}

double DesktopProfileParticleField::Transition::progress(double time) const
{
    double x = (time - start) / morphSeconds;
    // std::clamp would let NaN through, so it is replaced first.
    if (std::isnan(x))
        x = 0;
    x = std::clamp(x, 0.0, 1.0);
    // Smoothstep, flat at both ends: a quarter of the way in time gives 0.15625, halfway gives
    // 0.5. It needs the clamp above, as x = 2 would give −4.
    return x * x * (3 - 2 * x);
}

Figure DesktopProfileParticleField::Transition::positions(double time, const Figure &target) const
{
    const double p = progress(time);
    // Returning the target itself ends the morph without rounding and with all its points, even if
    // the source had fewer.
    if (p >= 1)
        return target;
    // Points are paired by index, so the order of points within a figure decides which dot travels
    // where.
    const std::size_t count = std::min(source.size(), target.size());
    Figure shown;
    shown.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Point &from = source[i];
        const Point &to = target[i];
        shown.push_back({from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p, from.z + (to.z - from.z) * p});
    }
    return shown;
}

double DesktopProfileParticleField::dotScale(double side)
{
    const double k = side / 255;
    // The scale follows the side between about 148 and 268; smaller frames keep 0.58 and larger
    // ones 1.05.
    return std::isnan(k) ? 0.58 : std::clamp(k, 0.58, 1.05);
}

DesktopProfileParticleField::Buckets DesktopProfileParticleField::project(
    QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition)
{
    Buckets buckets;
    const double side = std::min(size.width(), size.height());
    // Written as a negation so that a side of NaN also yields empty buckets.
    if (!(side > 0))
        return buckets;
    const Figure morphed = transition ? transition->positions(time, target) : Figure();
    // Both branches are lvalues of one type, so a frame without a morph refers to the target
    // without copying it.
    const Figure &shown = transition ? morphed : target;

    // A full turn takes about 48 seconds, while the pitch sways between −0.25 and −0.01 radians.
    const double yaw = 0.13 * time + 0.4;
    const double pitch = 0.12 * std::sin(0.07 * time) - 0.13;
    const double cosYaw = std::cos(yaw);
    const double sinYaw = std::sin(yaw);
    const double cosPitch = std::cos(pitch);
    const double sinPitch = std::sin(pitch);
    const double k = dotScale(side);
    const double scale = 0.37 * side;
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;

    for (std::vector<QRectF> &bucket : buckets)
        bucket.reserve(shown.size());
    for (const Point &point : shown) {
        // Turns the point about the vertical axis first, then tilts it about the horizontal one.
        // Smaller depth is nearer the viewer.
        const double z1 = point.z * cosYaw - point.x * sinYaw;
        const double x1 = point.x * cosYaw + point.z * sinYaw;
        const double depth = z1 * cosPitch + point.y * sinPitch;
        const double y1 = point.y * cosPitch - z1 * sinPitch;
        // Depth −1 gives 0.74 and bucket 4, depth 0 gives 0.46 and bucket 2, and depth 1 gives
        // 0.18 and bucket 1, matching the far-to-near order of depthOpacity.
        const double q = std::clamp(0.46 - 0.28 * depth, 0.13, 0.86);
        const int bucket = std::clamp(int(std::floor(6 * q)), 0, int(buckets.size()) - 1);
        // The eye is 3.8 from the centre, so depth −1 enlarges by 1.36 and depth 1 shrinks to
        // 0.79. The built figures reach at most about 1.39 from the centre, which keeps the
        // divisor positive.
        const double perspective = 3.8 / (depth + 3.8);
        const double radius = perspective * k;
        const double x = cx + x1 * scale * perspective;
        const double y = cy + y1 * scale * perspective;
        buckets[bucket].emplace_back(x - radius, y - radius, 2 * radius, 2 * radius);
    }
    return buckets;
}

namespace {

// One layer per thread, at least `pixels` large, grown as needed and never shrunk: a frame
// costs no allocation.
QImage &threadLayer(QSize pixels, qreal ratio)
{
    thread_local QImage layer;
    if (layer.width() < pixels.width() || layer.height() < pixels.height() || layer.devicePixelRatioF() != ratio) {
        // Taking the larger of each dimension lets wide and tall frames share one image: 300 × 100
        // followed by 100 × 300 settles at 300 × 300.
        layer = QImage(pixels.expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
    }
    return layer;
}

// Fills each bucket's dots, opaque white, into a layer image kept per thread and reused,
// and hands `lay` the bucket's index, its device-pixel area and the layer, whose pixels in
// that area are the bucket's dots. The layer is cleared only within that area.
template<typename Lay>
void renderLayers(QSizeF size, qreal ratio, double time, const Figure &target,
    const std::optional<DesktopProfileParticleField::Transition> &transition, Lay &&lay)
{
    const DesktopProfileParticleField::Buckets buckets
        = DesktopProfileParticleField::project(size, time, target, transition);
    const QSize pixels = (size * ratio).toSize();
    if (pixels.isEmpty())
        return;

    QImage &layer = threadLayer(pixels, ratio);
    for (std::size_t index = 0; index < buckets.size(); ++index) {
        const std::vector<QRectF> &dots = buckets[index];
        if (dots.empty())
            continue;
        QRectF bounds;
        for (const QRectF &dot : dots)
            bounds |= dot;
        // A pixel of room for the antialiased edge, in whole device pixels.
        const QRect area = QRectF(bounds.topLeft() * ratio, bounds.size() * ratio)
                               .adjusted(-1, -1, 1, 1)
                               .toAlignedRect()
                               .intersected(QRect(QPoint(0, 0), pixels));
        // All of this bucket's dots fall outside the frame.
        if (area.isEmpty())
            continue;
        {
            QPainter dotPainter(&layer);
            // Source mode makes the transparent fill replace what an earlier bucket or frame left
            // here; with SourceOver it would change nothing.
            dotPainter.setCompositionMode(QPainter::CompositionMode_Source);
            dotPainter.fillRect(QRectF(QPointF(area.topLeft()) / ratio, QSizeF(area.size()) / ratio), Qt::transparent);
            dotPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            dotPainter.setRenderHint(QPainter::Antialiasing);
            dotPainter.setPen(Qt::NoPen);
            dotPainter.setBrush(Qt::white);
            for (const QRectF &dot : dots)
                dotPainter.drawEllipse(dot);
        }
        // The next bucket reuses the same image, so `lay` must draw or copy the pixels before it
        // returns.
        lay(int(index), area, std::as_const(layer));
    }
}

// Lays the pixels `source` of `image` (a bucket's dots) over device pixels `area`.
void layBucket(QPainter &painter, double opacity, int bucket, const QRect &area, qreal ratio, const QImage &image,
    const QRect &source)
{
    // setOpacity() replaces the painter's value instead of multiplying it, so callers pass in the
    // opacity they found and restore it after the last bucket.
    painter.setOpacity(opacity * DesktopProfileParticleField::depthOpacity[std::size_t(bucket)]);
    painter.drawImage(QRectF(QPointF(area.topLeft()) / ratio, QSizeF(area.size()) / ratio), image, QRectF(source));
}

} // namespace

void DesktopProfileParticleField::draw(
    QPainter &painter, QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double opacity = painter.opacity();
    // The layer shares the frame's origin, so the same rectangle serves as source and destination.
    renderLayers(size, ratio, time, target, transition, [&](int bucket, const QRect &area, const QImage &layer) {
        layBucket(painter, opacity, bucket, area, ratio, layer, area);
    });
    painter.setOpacity(opacity);
}

qsizetype DesktopProfileParticleField::Layers::bytes() const
{
    qsizetype sum = 0;
    for (const Layer &layer : layers)
        sum += layer.dots.sizeInBytes();
    return sum;
}

DesktopProfileParticleField::Layers DesktopProfileParticleField::layers(
    QSizeF size, qreal ratio, double time, const Figure &target, const std::optional<Transition> &transition)
{
    Layers result;
    result.size = size;
    result.ratio = ratio;
    renderLayers(size, ratio, time, target, transition, [&](int bucket, const QRect &area, const QImage &layer) {
        // The copy is cropped to `area`, so the stored image starts at its own origin and outlives
        // the reuse of the scratch image.
        result.layers.push_back({bucket, area, layer.copy(area)});
    });
    return result;
}

void DesktopProfileParticleField::drawLayers(QPainter &painter, const Layers &layers)
{
    const double opacity = painter.opacity();
    // The layers keep the order they were made in, far to near, which the blending of overlapping
    // buckets depends on.
    for (const Layers::Layer &layer : layers.layers)
        layBucket(painter, opacity, layer.bucket, layer.area, layers.ratio, layer.dots, layer.dots.rect());
    painter.setOpacity(opacity);
}

void DesktopProfileParticleField::drawAsPaths(
    QPainter &painter, QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition)
{
    const Buckets buckets = project(size, time, target, transition);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t index = 0; index < buckets.size(); ++index) {
        QPainterPath path;
        // A path fills odd-even by default; overlapping dots must not cut holes in each other.
        path.setFillRule(Qt::WindingFill);
        for (const QRectF &dot : buckets[index])
            path.addEllipse(dot);
        painter.fillPath(path, particleWhite(depthOpacity[index]));
    }
    painter.restore();
}

} // namespace nvl
