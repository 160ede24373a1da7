#include "platform/ui/WheelGuard.h"
#include "support/TaskOutcome.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using nvl::WheelGuard;

// One notch of the wheel, turned towards the reader (down the page), over the centre of
// `widget`. Returns whether the event was accepted.
bool turnWheel(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A page taller than its scroll area, a guarded combo box and slider near its top.
class WheelGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area.resize(400, 300);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        combo = new QComboBox(page);
        combo->addItems({u"one"_s, u"two"_s, u"three"_s});
        slider = new QSlider(Qt::Horizontal, page);
        slider->setRange(0, 10);
        slider->setValue(5);
        column->addWidget(combo);
        column->addWidget(slider);
        column->addSpacing(2000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        WheelGuard::install(combo);
        WheelGuard::install(slider);
        area.show();
        area.activateWindow();
        ASSERT_TRUE(nvl::testing::spinUntil([this] { return QApplication::activeWindow() == &area; }));
    }

    QScrollArea area;
    QComboBox *combo = nullptr;
    QSlider *slider = nullptr;
};

TEST_F(WheelGuardTest, TheWheelScrollsThePageUntilTheControlIsChosen)
{
    struct Case
    {
        const char *name;
        QWidget *control;
        std::function<int()> value;
    };
    const Case cases[] = {
        {"combo box", combo, [this] { return combo->currentIndex(); }},
        {"slider", slider, [this] { return slider->value(); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.control->focusPolicy(), Qt::StrongFocus) << "the wheel would give it focus";
        // Nothing chosen: the window's first control may hold the focus it got on showing.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        area.verticalScrollBar()->setValue(0);
        const int before = test.value();
        EXPECT_TRUE(turnWheel(test.control));
        EXPECT_EQ(test.value(), before) << "the control changed without being chosen";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the page did not scroll";

        area.verticalScrollBar()->setValue(0);
        test.control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test.control->hasFocus());
        turnWheel(test.control);
        EXPECT_NE(test.value(), before) << "the chosen control ignored the wheel";
        EXPECT_EQ(area.verticalScrollBar()->value(), 0) << "the page scrolled under a chosen control";
        test.control->clearFocus();
    }
}

TEST(WheelGuard, OutsideAScrollAreaTheTurnGoesOnToTheParent)
{
    QWidget window;
    auto *combo = new QComboBox(&window);
    combo->addItems({u"one"_s, u"two"_s});
    WheelGuard::install(combo);
    window.show();
    EXPECT_FALSE(turnWheel(combo)) << "a turn that nothing took was kept";
    EXPECT_EQ(combo->currentIndex(), 0);
}

} // namespace
