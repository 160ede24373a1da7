#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <chrono>
#include <memory>

class QPainter;

namespace nvl {

class DashboardReduceMotionWatch;
class OnScreenWatch;
class ScenePhaseWatch;

// The dashboard header's animated emblem: a halo, a dashed cross-hair, two rings, three
// tilted orbits whose nodes go round once every 38 seconds a third of a turn apart, and
// a hexagonal core with spokes. It draws relative to the size its caller gives it.
//
// Frames come at most every 84 ms, and only while none of the pause conditions holds:
// reduce motion, the dashboard's reduce-motion value, a scene phase other than active,
// or the mark off screen. A paused mark shows the pose of phase 0 and, on resuming,
// jumps to the present phase of the cycle. It takes no mouse input and is hidden from
// accessibility.
class DesktopDashboardNeuralMark final : public QWidget
{
    Q_OBJECT

public:
    // 1/12 s rounded up, so that the rate stays at or under 12 frames a second.
    static constexpr std::chrono::milliseconds frameInterval {84};
    static constexpr double cycleSeconds = 38;
    static constexpr int orbitPoints = 81;

    // The figures of the mark for a canvas of `size` at `phase` (0 … 1).
    struct Geometry
    {
        QPointF centre;
        // 0.37 × the shorter side; nothing is drawn unless it is above zero.
        double radius = 0;
        // cyan, violet, mint: each orbit's 81 points and its node.
        std::array<QPolygonF, 3> orbits;
        std::array<QPointF, 3> nodes;
        // h0 … h5, h0 straight above the centre.
        QPolygonF hexagon;
    };

    // `clock` times and dates the frames; it must outlive the mark.
    explicit DesktopDashboardNeuralMark(Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~DesktopDashboardNeuralMark() override;

    // Whether any pause condition holds; no frame is scheduled while it does.
    bool isPaused() const;
    // The phase of the picture shown: 0 while paused.
    double phase() const { return m_phase; }

    // The phase of the cycle at `time`: seconds since 1 January 2001 UTC, modulo 38, over 38.
    static double phaseAt(const QDateTime &time);
    // The point of orbit `k` (0, 1, 2) at angle `theta` of its ellipse.
    static QPointF orbitPoint(const QPointF &centre, double radius, int k, double theta);
    static Geometry geometry(const QSizeF &size, double phase);
    static void paint(QPainter &painter, const QSizeF &size, double phase);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void showFrame();

    Clock &m_clock;
    OnScreenWatch *m_onScreen;
    ScenePhaseWatch *m_scenePhase;
    DashboardReduceMotionWatch *m_dashboardReduceMotion;
    double m_phase = 0;
    std::unique_ptr<Clock::Timer> m_nextFrame;
};

} // namespace nvl
