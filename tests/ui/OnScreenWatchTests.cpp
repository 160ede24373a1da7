/*
 * Drives an OnScreenWatch through scrolling, hiding, moving and resizing, and checks after each
 * step whether it counts its widget as visible. The fixture nests the widget in a box inside
 * scrolled content, so a change may come from the widget's ancestors or the viewport rather than
 * the widget itself. Its signal is recorded in a list, which shows that a step leaving the answer
 * alone is not announced. Two tests without the fixture cover a widget with no scroll view and a
 * watch made after showing.
 */
#include "platform/ui/OnScreenWatch.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace nvl {
namespace {

// A 300-high scroll view over 1500 points of content, with the watched widget 80
// high at the top of a box inside the content.
class OnScreenWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(320, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(&window);
        scrollArea->setFrameShape(QFrame::NoFrame);
        layout->addWidget(scrollArea);
        content = new QWidget;
        content->setFixedSize(300, 1500);
        box = new QWidget(content);
        box->setGeometry(0, 20, 300, 200);
        watched = new QWidget(box);
        // With the box at 20, the widget covers content rows 20 to 99. The scroll steps in the
        // tests depend on these numbers.
        watched->setGeometry(20, 0, 100, 80);
        scrollArea->setWidget(content);
        watch = new OnScreenWatch(watched);
        // Connected before the window is shown, so the first entry heard is the true that showing
        // brings.
        QObject::connect(watch, &OnScreenWatch::onScreenChanged, [this](bool on) { heard.push_back(on); });
        window.show();
    }

    // Before the window: its destruction hides the widget, which the watch reports.
    std::vector<bool> heard;
    QWidget window;
    QScrollArea *scrollArea = nullptr;
    QWidget *content = nullptr;
    QWidget *box = nullptr;
    QWidget *watched = nullptr;
    OnScreenWatch *watch = nullptr;
};

TEST_F(OnScreenWatchTest, FollowsAScrollOutOfViewAndBack)
{
    EXPECT_TRUE(watch->isOnScreen());
    EXPECT_EQ(watch->scrollArea(), scrollArea);

    scrollArea->verticalScrollBar()->setValue(99);
    EXPECT_TRUE(watch->isOnScreen()) << "one row of the widget still shows";
    // Scrolled by 100, the viewport starts at row 100, just past the widget's last row, 99.
    scrollArea->verticalScrollBar()->setValue(100);
    EXPECT_FALSE(watch->isOnScreen());
    scrollArea->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(watch->isOnScreen());
    // The first true comes from SetUp. Scrolling to 99 adds nothing, as the answer stayed true.
    EXPECT_EQ(heard, (std::vector {true, false, true}));
}

TEST_F(OnScreenWatchTest, FollowsAHiddenAncestorAndTheWindow)
{
    box->hide();
    EXPECT_FALSE(watch->isOnScreen());
    box->show();
    EXPECT_TRUE(watch->isOnScreen());
    window.hide();
    EXPECT_FALSE(watch->isOnScreen());
    window.show();
    EXPECT_TRUE(watch->isOnScreen());
}

TEST_F(OnScreenWatchTest, FollowsLayoutMovesOfAnAncestorAndResizesOfTheViewport)
{
    // Moves the box, not the widget: the widget lands at 900 to 979, below the 300-high viewport.
    box->move(0, 900);
    EXPECT_FALSE(watch->isOnScreen());
    // At 200 to 279 the widget fits a 300-high viewport but lies below a 150-high one, which the
    // resize below relies on.
    box->move(0, 200);
    EXPECT_TRUE(watch->isOnScreen());

    window.resize(320, 150);
    EXPECT_FALSE(watch->isOnScreen()) << "the viewport now ends above the widget";
    window.resize(320, 300);
    EXPECT_TRUE(watch->isOnScreen());
}

TEST(OnScreenWatch, ShownIsEnoughOutsideAScrollView)
{
    QWidget window;
    window.resize(100, 100);
    auto *child = new QWidget(&window);
    // Placed well outside the 100 × 100 window on purpose: with no scroll view the position is not
    // looked at.
    child->setGeometry(500, 500, 10, 10);
    OnScreenWatch watch(child);
    EXPECT_FALSE(watch.isOnScreen()) << "not before it is shown";
    window.show();
    EXPECT_TRUE(watch.isOnScreen());
    EXPECT_EQ(watch.scrollArea(), nullptr);
    child->hide();
    EXPECT_FALSE(watch.isOnScreen());
}

TEST(OnScreenWatch, AWatchMadeForAShownWidgetKnowsAtOnce)
{
    QScrollArea area;
    area.resize(200, 200);
    auto *content = new QWidget;
    content->setFixedSize(200, 1000);
    auto *low = new QWidget(content);
    low->setGeometry(0, 800, 50, 50);
    auto *high = new QWidget(content);
    high->setGeometry(0, 0, 50, 50);
    area.setWidget(content);
    area.show();
    // Both watches are made after the show, so no later event can tell them the state; they must
    // work it out when made or asked. The viewport shows rows 0 to 199, and the low widget starts
    // at 800.
    OnScreenWatch lowWatch(low);
    OnScreenWatch highWatch(high);
    EXPECT_FALSE(lowWatch.isOnScreen());
    EXPECT_TRUE(highWatch.isOnScreen());
}

} // namespace
} // namespace nvl
