#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace nvl {

// The geometry of the Approach chapter's particle scene: five clouds of 576 dots (sphere,
// nested cubes, rings, sheet, helix) made once from one seeded generator, the morph from
// one cloud to another, and the drawing of a turning cloud in perspective. Everything here
// depends only on its arguments and on tables that never change once made, so a frame may
// be drawn on any thread.
class DesktopProfileParticleField
{
public:
    DesktopProfileParticleField() = delete;

    // One dot in model space, its coordinates roughly within -1…1.
    struct Point
    {
        double x = 0;
        double y = 0;
        double z = 0;

        bool operator==(const Point &) const = default;
    };
    using Figure = std::vector<Point>;

    static constexpr int pointCount = 576;
    static constexpr int figureCount = 5;
    // Half-edges of the three nested cubes.
    static constexpr std::array<double, 3> cubeSizes {0.8, 0.55, 0.28};
    // The dots' opacity by depth bucket, far to near.
    static constexpr std::array<double, 6> depthOpacity {0.18, 0.27, 0.38, 0.51, 0.65, 0.81};
    // How long a morph from one figure to the next takes, in seconds of scene time.
    static constexpr double morphSeconds = 0.92;

    // The 32-bit linear congruential generator the figures are made from.
    class Generator
    {
    public:
        static constexpr std::uint32_t seed = 71031;
        // The next number in [0, 1).
        double next();

    private:
        std::uint32_t m_state = seed;
    };

    // The five figures in the order sphere, cubes, rings, sheet, helix; made on first use.
    static const std::array<Figure, figureCount> &shapes();
    // The figure of a step: steps below 0 show the sphere, steps above 4 the helix.
    static const Figure &figure(int step);

    // A morph under way: when it began (scene time) and the positions it starts from.
    struct Transition
    {
        double start = 0;
        Figure source;

        // How far the morph has come at scene time `time`: 0 at its start, easing to 1
        // after morphSeconds; a time that is not a number counts as the start.
        double progress(double time) const;
        // The positions shown at `time` on the way to `target`: pairwise over the shorter of
        // the two while the morph runs, the target itself once it has ended.
        Figure positions(double time, const Figure &target) const;

        bool operator==(const Transition &) const = default;
    };

    // The dots' radius scale for a frame whose shorter side is `side`.
    static double dotScale(double side);

    // Where the dots of a frame fall: for each depth bucket, far to near, the squares the
    // dots are inscribed in. Empty for a frame with no area.
    using Buckets = std::array<std::vector<QRectF>, depthOpacity.size()>;
    static Buckets project(QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition);

    // Draws one frame at `time` (scene time, seconds) in white dots, far buckets first. Each
    // bucket's dots are one shape at the bucket's opacity, so overlapping dots of a bucket
    // do not brighten each other. They are drawn opaque into a layer image kept per thread
    // and reused, cleared and laid onto the painter only within the bucket's bounds, at the
    // bucket's opacity: with Qt's raster engine that is several times faster than filling one
    // path of many circles per bucket (see bench/web/ParticleSceneBench.cpp).
    static void draw(
        QPainter &painter, QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition);
    // One frame's finished layers, to be laid onto a painter again and again: for each depth
    // bucket with dots, the device pixels its dots cover (with a pixel of room for the
    // antialiased edge) and a copy of the layer's pixels there. Laying them draws exactly
    // the pixels draw() does, as one image per bucket at the bucket's opacity, without
    // projecting or filling a single dot.
    struct Layers
    {
        struct Layer
        {
            int bucket = 0;
            QRect area; // device pixels within the frame
            QImage dots; // the layer's pixels in `area`
        };
        // The size and device pixel ratio the layers were made for.
        QSizeF size;
        qreal ratio = 1;
        std::vector<Layer> layers;

        // Bytes the layers' pixels take.
        qsizetype bytes() const;
    };
    // The layers of a frame at `ratio` device pixels a point; none for a frame without area.
    static Layers layers(
        QSizeF size, qreal ratio, double time, const Figure &target, const std::optional<Transition> &transition);
    // Lays `layers` onto the painter as draw() would, far buckets first.
    static void drawLayers(QPainter &painter, const Layers &layers);

    // The same picture as six path fills, one per bucket: the literal form that draw()
    // is measured and checked against.
    static void drawAsPaths(
        QPainter &painter, QSizeF size, double time, const Figure &target, const std::optional<Transition> &transition);
};

} // namespace nvl
