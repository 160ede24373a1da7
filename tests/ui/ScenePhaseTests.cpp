/*
 * Checks that a ScenePhaseWatch reports its widget's window as active, inactive or background as
 * windows are shown, activated, minimised and hidden. The fixture puts a label in a window and
 * records each announced phase in order. Activation depends on the window system, so tests wait
 * for it before reading the phase. An override shared by all watches can replace the real phase;
 * it is cleared before and after each test.
 */
#include "platform/ui/ScenePhase.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace nvl {

// Found by GoogleTest through the type's namespace.
void PrintTo(ScenePhase phase, std::ostream *out)
{
    *out << raw(phase).toStdString();
}

namespace {

class ScenePhaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScenePhaseWatch::setOverride(std::nullopt);
        window.resize(200, 120);
        auto *layout = new QVBoxLayout(&window);
        label = new QLabel(&window);
        layout->addWidget(label);
        // Made and connected before the window is shown, so the list holds the phases from the
        // very first change.
        watch = new ScenePhaseWatch(label);
        QObject::connect(watch, &ScenePhaseWatch::phaseChanged, [this](ScenePhase phase) { heard.push_back(phase); });
    }
    void TearDown() override { ScenePhaseWatch::setOverride(std::nullopt); }

    // Activation is only a request that is granted later, hence the wait. A failed ASSERT leaves
    // this helper, not the test that called it.
    void showActive(QWidget &widget)
    {
        widget.show();
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }

    // Before the window: its destruction hides it, which the watch reports.
    std::vector<ScenePhase> heard;
    QWidget window;
    QLabel *label = nullptr;
    ScenePhaseWatch *watch = nullptr;
};

TEST_F(ScenePhaseTest, BackgroundUntilTheWindowIsShown)
{
    EXPECT_EQ(watch->phase(), ScenePhase::background);
    EXPECT_FALSE(watch->isActive());
}

TEST_F(ScenePhaseTest, ActiveThenInactiveThenBackgroundAsTheWindowIsDeactivatedAndMinimised)
{
    showActive(window);
    EXPECT_EQ(watch->phase(), ScenePhase::active);

    QWidget other;
    other.resize(100, 100);
    // Activating another window of the same program takes the activation away from the first,
    // which stays visible: inactive, not background.
    showActive(other);
    EXPECT_EQ(watch->phase(), ScenePhase::inactive);

    window.showMinimized();
    EXPECT_EQ(watch->phase(), ScenePhase::background);

    // One showActive gives two entries: showing the window makes it inactive, and the activation
    // that follows makes it active.
    EXPECT_EQ(
        heard, (std::vector {ScenePhase::inactive, ScenePhase::active, ScenePhase::inactive, ScenePhase::background}))
        << "shown, activated, another window activated, minimised";
}

TEST_F(ScenePhaseTest, ComesBackWhenTheWindowIsRestoredAndActivated)
{
    showActive(window);
    window.showMinimized();
    EXPECT_EQ(watch->phase(), ScenePhase::background);
    window.showNormal();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(watch->phase(), ScenePhase::active);
}

TEST_F(ScenePhaseTest, AHiddenWindowIsInTheBackground)
{
    showActive(window);
    window.hide();
    EXPECT_EQ(watch->phase(), ScenePhase::background);
    // Looks at the last entry only, so an inactive step on the way to background would also pass.
    EXPECT_EQ(heard.back(), ScenePhase::background);
}

TEST_F(ScenePhaseTest, FollowsTheWindowTheWidgetIsMovedTo)
{
    QWidget second;
    second.resize(120, 80);
    showActive(second);
    // Changing the parent hides a widget, so it must be shown again. The label now belongs to the
    // second window and is deleted with it when the test body ends.
    label->setParent(&second);
    label->show();
    EXPECT_EQ(watch->phase(), ScenePhase::active) << "the active window is now the widget's";
    // Activating the label's former window must make the phase inactive, which shows that the
    // watch has let go of that window.
    showActive(window);
    EXPECT_EQ(watch->phase(), ScenePhase::inactive);
}

TEST_F(ScenePhaseTest, OverrideReachesEveryWatch)
{
    showActive(window);
    // Declared after the fixture's window and destroyed before it, so the label leaves its
    // parent's child list and is not deleted twice.
    QLabel second(&window);
    ScenePhaseWatch secondWatch(&second);
    ScenePhaseWatch::setOverride(ScenePhase::inactive);
    EXPECT_EQ(watch->phase(), ScenePhase::inactive);
    EXPECT_EQ(secondWatch.phase(), ScenePhase::inactive);
    // The static query must respect the override as well, not just the watches.
    EXPECT_EQ(ScenePhaseWatch::phaseOf(label), ScenePhase::inactive);
    ScenePhaseWatch::setOverride(std::nullopt);
    EXPECT_EQ(watch->phase(), ScenePhase::active);
    // The first two entries come from showActive, the third from setting the override and the last
    // from lifting it, which brings back the window's real phase.
    EXPECT_EQ(
        heard, (std::vector {ScenePhase::inactive, ScenePhase::active, ScenePhase::inactive, ScenePhase::active}));
}

} // namespace
} // namespace nvl
