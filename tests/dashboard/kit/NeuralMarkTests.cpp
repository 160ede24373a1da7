/*
 * Checks an animated mark from four sides: when it runs or rests, the geometry it derives from a
 * size and a phase, the pixels it paints, and how it presents itself to mouse and accessibility.
 * The fixture tests put a mark in an active window and drive it with a manual clock, so frames
 * come when a test advances the clock. Reduce motion and scene phase are overridden through static
 * calls, which means that state outlives a test unless it is reset. The plain tests call the
 * static phase, geometry and paint functions directly, or build a mark that is never shown.
 */
#include "dashboard/kit/DashboardReduceMotion.h"
#include "dashboard/kit/DesktopDashboardNeuralMark.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace std::chrono_literals;

namespace nvl {
namespace {

using Mark = DesktopDashboardNeuralMark;
constexpr double pi = std::numbers::pi;

// Phase 0 falls on this moment, and the cycle is counted from it. It is in UTC, so the local time
// zone cannot shift the phase.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// A 130-point mark in an active window, its clock 7.6 s into a cycle (phase 0.2).
class NeuralMarkTest : public ::testing::Test
{
protected:
    // Starts from known overrides, because a leftover one would pause the mark. The window must
    // also be active before a test begins, since a mark whose window has lost activation is
    // paused.
    void SetUp() override
    {
        ReduceMotion::setOverride(false);
        ScenePhaseWatch::setOverride(std::nullopt);
        window.resize(300, 300);
        mark = new Mark(clock, &window);
        mark->setGeometry(20, 20, 130, 130);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The overrides are static, so they are cleared here to keep one test's choice from reaching
    // the next.
    void TearDown() override
    {
        ReduceMotion::setOverride(std::nullopt);
        ScenePhaseWatch::setOverride(std::nullopt);
    }

    // A million whole cycles of 38 s leave the phase at 0, and the remaining 7.6 s give 7.6 / 38 =
    // 0.2. Members are destroyed in reverse order, so the clock outlives the window and the mark
    // that the window owns as its child.
    ManualClock clock {referenceDate.addSecs(38LL * 1000000).addMSecs(7600)};
    QWidget window;
    Mark *mark = nullptr;
};

TEST_F(NeuralMarkTest, FramesAre84MillisecondsApartWhileRunning)
{
    ASSERT_FALSE(mark->isPaused());
    EXPECT_NEAR(mark->phase(), 0.2, 1e-9);
    EXPECT_EQ(clock.pendingTimers(), 1);

    // 83 ms and then 1 ms more land just before and exactly on the first frame, which pins the
    // interval from both sides.
    clock.advance(83ms);
    EXPECT_NEAR(mark->phase(), 0.2, 1e-9) << "no frame before 84 ms";
    clock.advance(1ms);
    EXPECT_NEAR(mark->phase(), (7.6 + 0.084) / 38, 1e-9);
    // Ten more frames make eleven since the start, 0.924 s in all, so the phase is 8.524 / 38.
    clock.advance(84ms * 10);
    EXPECT_NEAR(mark->phase(), (7.6 + 0.084 * 11) / 38, 1e-9);
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_GE(Mark::frameInterval.count() * 12, 1000) << "at most 12 frames a second";
}

TEST_F(NeuralMarkTest, NoFrameIsScheduledUnderEachPauseCondition)
{
    // Kept outside the table because two lambdas run later than the line that makes them, and one
    // of them holds a reference to this window.
    QWidget other;
    const struct
    {
        const char *name;
        std::function<void()> pause;
        std::function<void()> resume;
    } cases[] = {
        {"reduce motion", [] { ReduceMotion::setOverride(true); }, [] { ReduceMotion::setOverride(false); }},
        {"the dashboard's reduce motion", [this] { setDashboardReduceMotion(&window, true); },
            [this] { setDashboardReduceMotion(&window, false); }},
        {"an inactive scene", [] { ScenePhaseWatch::setOverride(ScenePhase::inactive); },
            [] { ScenePhaseWatch::setOverride(std::nullopt); }},
        {"a scene in the background", [] { ScenePhaseWatch::setOverride(ScenePhase::background); },
            [] { ScenePhaseWatch::setOverride(std::nullopt); }},
        {"another window activated",
            [&other] {
                other.show();
                other.activateWindow();
                // A failing ASSERT returns from this lambda only. The loop goes on, and the checks
                // after pause() then report the state.
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            },
            [this] {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            }},
        {"the window minimised", [this] { window.showMinimized(); },
            [this] {
                window.showNormal();
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            }},
        {"the mark hidden", [this] { mark->hide(); }, [this] { mark->show(); }},
    };
    // The cases share one mark and run in order, so each resume must undo its own pause or the
    // next case starts out paused.
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The clock is moved off its last position first. In the first case it stands at 8.6 s,
        // phase about 0.226, so a reading of 0 can come from the pause and not from the time.
        clock.advance(1s);
        testCase.pause();
        EXPECT_TRUE(mark->isPaused());
        // A paused mark leaves no timer behind, so it causes no wake-ups while nothing moves.
        EXPECT_EQ(clock.pendingTimers(), 0);
        EXPECT_EQ(mark->phase(), 0) << "the pose of phase 0";
        clock.advance(5s);
        EXPECT_EQ(mark->phase(), 0);

        testCase.resume();
        EXPECT_FALSE(mark->isPaused());
        EXPECT_EQ(clock.pendingTimers(), 1);
        // Time spent paused still counts. The first case resumes at 7.6 + 1 + 5 = 13.6 s, so the
        // phase is about 0.358 and does not pick up from where it stopped.
        EXPECT_DOUBLE_EQ(mark->phase(), Mark::phaseAt(clock.now())) << "jumps to the present";
    }
}

TEST_F(NeuralMarkTest, PausedOutsideTheVisiblePartOfAScrollView)
{
    QScrollArea area;
    area.resize(200, 200);
    auto *content = new QWidget;
    content->setFixedSize(180, 1200);
    // The content owns this mark, and setWidget below hands the content to the scroll area, so
    // neither is deleted by hand.
    auto *scrolled = new Mark(clock, content);
    scrolled->setGeometry(10, 10, 130, 130);
    area.setWidget(content);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    EXPECT_FALSE(scrolled->isPaused());
    // The mark covers y 10 to 140 of the content. Scrolling by 600 puts it wholly above the
    // 200-high view although the widget itself is not hidden.
    area.verticalScrollBar()->setValue(600);
    EXPECT_TRUE(scrolled->isPaused());
    area.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(scrolled->isPaused());
}

TEST(NeuralMark, AFreshMarkStaysPausedUntilShown)
{
    ManualClock clock;
    Mark mark(clock);
    EXPECT_TRUE(mark.isPaused());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(mark.phase(), 0);
}

TEST(NeuralMark, PhaseRunsOnceRoundEvery38Seconds)
{
    EXPECT_DOUBLE_EQ(Mark::phaseAt(referenceDate), 0);
    EXPECT_DOUBLE_EQ(Mark::phaseAt(referenceDate.addSecs(19)), 0.5);
    EXPECT_DOUBLE_EQ(Mark::phaseAt(referenceDate.addSecs(38 * 3)), 0);
    // A plain remainder would be negative before the reference date, so it has to wrap into the
    // range from 0 up to 1: -3.8 s is -0.1 of a round and reads 0.9.
    EXPECT_NEAR(Mark::phaseAt(referenceDate.addSecs(-19)), 0.5, 1e-12) << "before the reference date";
    EXPECT_NEAR(Mark::phaseAt(referenceDate.addMSecs(-3800)), 0.9, 1e-12);
}

TEST(NeuralMark, ThePausedPoseHasTheNodesAThirdOfATurnApart)
{
    const QSizeF size(130, 130);
    const Mark::Geometry pose = Mark::geometry(size, 0);
    // For a 130-point square this is 48.1, the long half-axis of each orbit.
    const double R = 0.37 * 130;
    EXPECT_DOUBLE_EQ(pose.radius, R);
    EXPECT_EQ(pose.centre, QPointF(65, 65));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Works out each node independently of the code under test. Node k sits at 0, 120 or 240
        // degrees on an ellipse flattened to 0.42, and that ellipse is then turned by 22.5, 82.5
        // or 142.5 degrees about the centre (65, 65).
        const double theta = 2 * pi * k / 3;
        const double tilt = k * pi / 3 + pi / 8;
        const double x = R * std::cos(theta);
        const double y = 0.42 * R * std::sin(theta);
        const QPointF expected(
            65 + x * std::cos(tilt) - y * std::sin(tilt), 65 + x * std::sin(tilt) + y * std::cos(tilt));
        EXPECT_NEAR(pose.nodes[k].x(), expected.x(), 1e-9);
        EXPECT_NEAR(pose.nodes[k].y(), expected.y(), 1e-9);

        const QPolygonF &orbit = pose.orbits[k];
        // 80 equal steps need 81 points, because the closing point repeats the first.
        ASSERT_EQ(orbit.size(), 81);
        EXPECT_NEAR(orbit.first().x(), orbit.last().x(), 1e-9) << "the last point is the first";
        EXPECT_NEAR(orbit.first().y(), orbit.last().y(), 1e-9);
    }
    // The cyan node at angle 0 is where its orbit starts.
    EXPECT_NEAR(pose.nodes[0].x(), pose.orbits[0].first().x(), 1e-9);

    // A quarter of the 80 steps is point 20, which ties the node's movement to the direction in
    // which the orbit's points are listed.
    const Mark::Geometry later = Mark::geometry(size, 0.25);
    EXPECT_NEAR(later.nodes[0].x(), pose.orbits[0][20].x(), 1e-9) << "a quarter turn on at phase 0.25";
    EXPECT_NEAR(later.nodes[0].y(), pose.orbits[0][20].y(), 1e-9);

    ASSERT_EQ(pose.hexagon.size(), 6);
    // Widget y grows downwards, so straight above means subtracting: 65 - 0.23 * 48.1 is about
    // 53.94.
    EXPECT_NEAR(pose.hexagon[0].x(), 65, 1e-9);
    EXPECT_NEAR(pose.hexagon[0].y(), 65 - 0.23 * R, 1e-9) << "h0 straight above the centre";
}

TEST(NeuralMark, AZeroSizeDrawsNothing)
{
    // Covers zero in either direction, in both, and a negative width. Geometry must answer with
    // radius 0 and paint must leave the image untouched.
    for (const QSizeF size : {QSizeF(0, 130), QSizeF(130, 0), QSizeF(0, 0), QSizeF(-4, 130)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        EXPECT_EQ(Mark::geometry(size, 0.3).radius, 0);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Mark::paint(painter, size, 0.3);
        painter.end();
        QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        EXPECT_EQ(image, blank);
    }
}

TEST(NeuralMark, DrawsItsNodesInTheirColours)
{
    QImage image(130, 130, QImage::Format_ARGB32_Premultiplied);
    // The ground is opaque black, so the brightness measured below comes from the painting itself.
    image.fill(Qt::black);
    QPainter painter(&image);
    Mark::paint(painter, QSizeF(130, 130), 0);
    painter.end();
    const Mark::Geometry pose = Mark::geometry(QSizeF(130, 130), 0);
    // Node centres are fractions of a pixel, so they are rounded to the nearest one. Green
    // separates the two colours: above 200 for cyan, below 190 for violet, while blue is high in
    // both.
    const QColor cyanNode = image.pixelColor(pose.nodes[0].toPoint());
    const QColor violetNode = image.pixelColor(pose.nodes[1].toPoint());
    EXPECT_GT(cyanNode.green(), 200);
    EXPECT_GT(cyanNode.blue(), 200);
    EXPECT_GT(violetNode.blue(), 200);
    EXPECT_LT(violetNode.green(), 190);
    EXPECT_GT(image.pixelColor(65, 65).lightness(), 230) << "the ink centre dot";
}

// The mark carries no information of its own, so clicks pass through it and assistive technology
// gets an invisible, nameless element.
TEST(NeuralMark, TakesNoMouseInputAndIsHiddenFromAccessibility)
{
    ManualClock clock;
    Mark mark(clock);
    EXPECT_TRUE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

} // namespace
} // namespace nvl
