/*
 * Checks how a widget's reduce-motion value is found through its parents, and when a watch on that
 * widget reports a change.
 */
#include "dashboard/kit/DashboardReduceMotion.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace nvl {
namespace {

TEST(DashboardReduceMotion, ReadThroughTheNearestWidgetThatHasIt)
{
    QWidget page;
    auto *section = new QWidget(&page);
    auto *leaf = new QWidget(section);
    EXPECT_FALSE(dashboardReduceMotion(leaf)) << "false by default";

    setDashboardReduceMotion(&page, true);
    EXPECT_TRUE(dashboardReduceMotion(&page));
    EXPECT_TRUE(dashboardReduceMotion(section));
    EXPECT_TRUE(dashboardReduceMotion(leaf));

    // An explicit false is a value of its own and not the same as none: the lookup from the leaf
    // stops here and never reaches the page's true.
    setDashboardReduceMotion(section, false);
    EXPECT_FALSE(dashboardReduceMotion(leaf)) << "the nearest value wins";
    EXPECT_TRUE(dashboardReduceMotion(&page));
}

TEST(DashboardReduceMotion, WatchesHearChangesFromAboveAndNewParents)
{
    QWidget page;
    auto *section = new QWidget(&page);
    auto *leaf = new QWidget(section);
    auto *watch = new DashboardReduceMotionWatch(leaf);
    std::vector<bool> heard;
    QObject::connect(watch, &DashboardReduceMotionWatch::changed, [&heard](bool on) { heard.push_back(on); });

    setDashboardReduceMotion(&page, true);
    EXPECT_TRUE(watch->isOn());
    // Setting the same value again must not be heard.
    setDashboardReduceMotion(&page, true);
    setDashboardReduceMotion(section, false);
    EXPECT_FALSE(watch->isOn());

    QWidget other;
    setDashboardReduceMotion(&other, true);
    // No value is set here, only the parent changes. The watch goes from the section's false to
    // the new parent's true, the third entry in the list.
    leaf->setParent(&other);
    EXPECT_TRUE(watch->isOn()) << "the new parent's value";
    EXPECT_EQ(heard, (std::vector {true, false, true})) << "once per change of the value read";
}

} // namespace
} // namespace nvl
