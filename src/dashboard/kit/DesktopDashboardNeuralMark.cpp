/*
 * Draws an animated emblem from computed geometry and drives it with a chain of one-shot timers.
 * The signals of the watches and of the reduce-motion notice all lead to refresh(), which either
 * drops the pending frame and returns the phase to 0 or starts the chain through showFrame(). That
 * method takes the phase from the clock, asks for a repaint and books its own successor. Painting
 * reads the stored phase and rebuilds the figures for the current size. Since the phase comes from
 * the time and not from a frame count, late frames cost smoothness but not speed.
 */
#include "dashboard/kit/DesktopDashboardNeuralMark.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "library/ReferenceDate.h"
#include "platform/ui/OnScreenWatch.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

constexpr double pi = std::numbers::pi;

using DesktopDashboardTheme::withOpacity;

// Filled at the first call, not at program start. The order matches orbit index k, so a colour,
// its orbit and its node share one index in paint().
const std::array<QColor, 3> &orbitColours()
{
    static const std::array<QColor, 3> colours {theme::cyan, theme::violet, theme::mint};
    return colours;
}

void strokeCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &colour, double width)
{
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

void fillCircle(QPainter &painter, const QPointF &centre, double diameter, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// QPainter has no shadow: the node's glow is a radial fade of its colour at 0.8 from
// the node's edge out to 5 points beyond it, painted under that node only.
void paintNodeGlow(QPainter &painter, const QPointF &node, const QColor &colour)
{
    constexpr double nodeRadius = 2.5;
    constexpr double glowRadius = 5;
    QRadialGradient glow(node, nodeRadius + glowRadius);
    glow.setColorAt(0, withOpacity(colour, 0.8));
    // 2.5 / 7.5 puts this stop at a third of the gradient's radius: the colour holds 0.8 up to the
    // node's edge and fades over the outer 5 points.
    glow.setColorAt(nodeRadius / (nodeRadius + glowRadius), withOpacity(colour, 0.8));
    glow.setColorAt(1, withOpacity(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(node, nodeRadius + glowRadius, nodeRadius + glowRadius);
}

} // namespace

DesktopDashboardNeuralMark::DesktopDashboardNeuralMark(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_onScreen(new OnScreenWatch(this))
    , m_scenePhase(new ScenePhaseWatch(this))
    , m_dashboardReduceMotion(new DashboardReduceMotionWatch(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
    connect(m_onScreen, &OnScreenWatch::onScreenChanged, this, &DesktopDashboardNeuralMark::refresh);
    connect(m_scenePhase, &ScenePhaseWatch::phaseChanged, this, &DesktopDashboardNeuralMark::refresh);
    connect(m_dashboardReduceMotion, &DashboardReduceMotionWatch::changed, this, &DesktopDashboardNeuralMark::refresh);
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, &DesktopDashboardNeuralMark::refresh);
    // The connections cover later changes, so the starting state is settled here. The three
    // watches must exist by now, because isPaused() reads them.
    refresh();
}

DesktopDashboardNeuralMark::~DesktopDashboardNeuralMark()
{
    // A mark that is a window is hidden after this destructor, which the watches would report.
    delete m_onScreen;
    // Deleting a child takes it off its parent's list, so QWidget's destructor does not delete it
    // a second time. The pointers are not cleared, so isPaused() must not run after this.
    delete m_scenePhase;
    delete m_dashboardReduceMotion;
}

bool DesktopDashboardNeuralMark::isPaused() const
{
    return ReduceMotion::isOn() || m_dashboardReduceMotion->isOn() || !m_scenePhase->isActive()
        || !m_onScreen->isOnScreen();
}

// 95 s after the reference date leaves 19 s, a phase of 0.5. 9.5 s before it, fmod gives -9.5,
// which becomes 28.5 and a phase of 0.75.
double DesktopDashboardNeuralMark::phaseAt(const QDateTime &time)
{
    const double seconds = std::fmod(secondsSinceReferenceDate(time), cycleSeconds);
    // fmod keeps the sign of times before the reference date.
    return (seconds < 0 ? seconds + cycleSeconds : seconds) / cycleSeconds;
}

// Takes a point on an ellipse whose short half-axis is 0.42 of the long one, then turns it about
// the centre by the orbit's tilt: 22.5, 82.5 and 142.5 degrees for k = 0, 1 and 2.
QPointF DesktopDashboardNeuralMark::orbitPoint(const QPointF &centre, double radius, int k, double theta)
{
    const double tilt = k * pi / 3 + pi / 8;
    const double x = radius * std::cos(theta);
    const double y = 0.42 * radius * std::sin(theta);
    return {centre.x() + x * std::cos(tilt) - y * std::sin(tilt), centre.y() + x * std::sin(tilt) + y * std::cos(tilt)};
}

DesktopDashboardNeuralMark::Geometry DesktopDashboardNeuralMark::geometry(const QSizeF &size, double phase)
{
    Geometry geometry;
    geometry.centre = QPointF(size.width() / 2, size.height() / 2);
    geometry.radius = 0.37 * std::min(size.width(), size.height());
    // The negated test also catches NaN. The orbits and the hexagon stay empty on this path, so a
    // caller must check the radius before indexing them, as paint() does.
    if (!(geometry.radius > 0)) {
        geometry.radius = 0;
        return geometry;
    }
    const QPointF c = geometry.centre;
    const double r = geometry.radius;
    for (int k = 0; k < 3; ++k) {
        QPolygonF &orbit = geometry.orbits[std::size_t(k)];
        orbit.reserve(orbitPoints);
        for (int i = 0; i < orbitPoints; ++i)
            orbit.append(orbitPoint(c, r, k, 2 * pi * i / (orbitPoints - 1)));
        // The phase adds one whole turn over the cycle, so phases 0 and 1 give the same position
        // and the wrap shows no jump. The dividend 2 * k * pi / 3 sets the nodes a third of a turn
        // apart.
        geometry.nodes[std::size_t(k)] = orbitPoint(c, r, k, 2 * k * pi / 3 + 2 * pi * phase);
    }
    const double coreRadius = 0.23 * r;
    for (int j = 0; j < 6; ++j) {
        // With y growing downwards, -pi / 2 points straight up and the corners follow clockwise in
        // steps of 60 degrees. Corners j and j + 3 are therefore opposite each other.
        const double angle = j * pi / 3 - pi / 2;
        geometry.hexagon.append(QPointF(c.x() + coreRadius * std::cos(angle), c.y() + coreRadius * std::sin(angle)));
    }
    return geometry;
}

void DesktopDashboardNeuralMark::paint(QPainter &painter, const QSizeF &size, double phase)
{
    const Geometry g = geometry(size, phase);
    if (!(g.radius > 0))
        return;
    const QPointF c = g.centre;
    const double r = g.radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QRadialGradient halo(c, r);
    halo.setColorAt(0, withOpacity(theme::cyan, 0.15));
    halo.setColorAt(0.5, withOpacity(theme::violet, 0.06));
    halo.setColorAt(1, withOpacity(theme::violet, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(c, r, r);

    // The arms reach 1.2 × 0.37 = 0.444 of the shorter side from the centre, just short of the
    // canvas edge.
    QPainterPath crossHair;
    crossHair.moveTo(c.x() - 1.2 * r, c.y());
    crossHair.lineTo(c.x() + 1.2 * r, c.y());
    crossHair.moveTo(c.x(), c.y() - 1.2 * r);
    crossHair.lineTo(c.x(), c.y() + 1.2 * r);
    // The flat cap keeps each dash at its 2 points; QPen's default square cap would lengthen it by
    // half the pen width at both ends.
    QPen dashes(withOpacity(theme::line, 0.7), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // Qt measures dashes in line widths: 2 on and 5 off.
    dashes.setDashPattern({2 / 0.5, 5 / 0.5});
    dashes.setDashOffset(0);
    painter.strokePath(crossHair, dashes);

    strokeCircle(painter, c, 0.62 * r, withOpacity(theme::cyan, 0.13), 0.6);
    strokeCircle(painter, c, 1.12 * r, withOpacity(theme::cyan, 0.19), 0.6);

    for (std::size_t k = 0; k < 3; ++k) {
        const QColor &colour = orbitColours()[k];
        QPen orbitPen(withOpacity(colour, 0.52), 0.85, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        orbitPen.setMiterLimit(10);
        // Pen and brush are set anew for each orbit because the glow and the node of the previous
        // one have changed both.
        painter.setPen(orbitPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(g.orbits[k]);
        paintNodeGlow(painter, g.nodes[k], colour);
        fillCircle(painter, g.nodes[k], 5, colour);
    }

    painter.setPen(QPen(withOpacity(theme::cyan, 0.8), 0.8));
    // Drawn after the lines so that the nearly opaque fill mutes the cross-hair where it passes
    // through the core.
    painter.setBrush(withOpacity(theme::raised, 0.94));
    painter.drawPolygon(g.hexagon, Qt::WindingFill);

    painter.setPen(QPen(withOpacity(theme::cyan, 0.38), 0.6));
    for (int j = 0; j < 3; ++j)
        painter.drawLine(g.hexagon[j], g.hexagon[j + 3]);

    for (const QPointF &corner : g.hexagon)
        fillCircle(painter, corner, 2.8, withOpacity(theme::ink, 0.9));
    fillCircle(painter, c, 5, theme::ink);
    painter.restore();
}

void DesktopDashboardNeuralMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QSizeF(size()), m_phase);
}

void DesktopDashboardNeuralMark::refresh()
{
    if (isPaused()) {
        m_nextFrame.reset();
        // Repaints only if another pose was showing, so repeated pause signals cost nothing.
        if (m_phase != 0) {
            m_phase = 0;
            update();
        }
        return;
    }
    // Resuming shows the present at once rather than continuing from the last picture.
    if (!m_nextFrame || !m_nextFrame->isActive())
        showFrame();
}

void DesktopDashboardNeuralMark::showFrame()
{
    // The conditions are asked again when a frame comes due. refresh() then takes its paused
    // branch and does not call back here.
    if (isPaused()) {
        refresh();
        return;
    }
    m_phase = phaseAt(m_clock.now());
    update();
    // The successor is booked only once this frame has been handled, so slow frames do not pile
    // up. While it is active, refresh() leaves it alone, which keeps a burst of signals from
    // starting a second chain.
    m_nextFrame = m_clock.singleShot(frameInterval, [this] { showFrame(); });
}

} // namespace nvl
