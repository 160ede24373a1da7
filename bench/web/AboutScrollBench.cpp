// One wheel step through the about page's pinned chapters: the page scrolls by 60 points
// (three lines of a wheel notch), each chapter maps its rows into the visible area, runs
// the scroll geometry, moves its pinned visual, and the visible page repaints at once. The
// floor is the same page and the same step with the chapters' geometry handlers
// disconnected, so it scrolls and repaints only. The two sides take their steps in turns
// over the same positions, from above the Experience chapter to the end of the Approach
// chapter and back. Goals: at most 1.5 times the floor, at most 8 ms a step (half a frame
// at 60 Hz), and no relayout from a step (a layout request on a panel while scrolling).
//
// The two pages' windows stand side by side, each whole on the screen. Laid over each other
// at the screen's corner, the lower window's steps took about a quarter longer than the
// upper's with the same page, geometry disconnected, on both sides; the lower one was
// always the product's, as it is shown first.
//
// It runs in the web benchmark program for its QApplication (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "SpinUntil.h"
#include "about/profile/DesktopAboutProfile.h"
#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfilePinnedPanel.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

using namespace nvl;

// Counts the layout requests its panels receive.
class RelayoutCounter final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

class AboutPage
{
public:
    // `place`: the window's top-left corner on the screen.
    AboutPage(const DesktopAboutProfile &profile, bool geometry, QPoint place)
    {
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *column = new QWidget;
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, QColor(7, 7, 7));
        column->setPalette(palette);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(22, 400, 22, 400);
        stack->setSpacing(72);
        // Paused, so that the particle scene draws only when the page repaints.
        experience = new DesktopProfileExperienceChapter(profile, nullptr, true);
        approach = new DesktopProfileApproachChapter(profile, nullptr, true);
        stack->addWidget(experience);
        stack->addWidget(approach);
        scroll.setWidget(column);
        scroll.resize(760, 820);
        scroll.move(place);
        experience->attach(&scroll);
        approach->attach(&scroll);
        scroll.show();
        const bool shown = nvl::bench::spinUntil([&] {
            return scroll.windowHandle() && scroll.windowHandle()->isExposed() && experience->panel()->pins()
                && approach->panel()->pins();
        });
        for (DesktopProfilePinnedPanel *panel : {experience->panel(), approach->panel()}) {
            if (!shown || !panel || !panel->pins())
                throw std::runtime_error("a chapter's visual does not pin");
            if (!geometry)
                QObject::disconnect(scroll.verticalScrollBar(), nullptr, panel, nullptr);
            panel->installEventFilter(&relayouts);
        }
    }

    // One step: scroll, and paint what is now visible.
    double step(int value)
    {
        return nvl::bench::Turns::timed([&] {
            scroll.verticalScrollBar()->setValue(value);
            scroll.viewport()->repaint();
        });
    }

    QScrollArea scroll;
    DesktopProfileExperienceChapter *experience;
    DesktopProfileApproachChapter *approach;
    RelayoutCounter relayouts;
};

void BM_AboutScrollStep(benchmark::State &state)
{
    const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(Language::en);
    if (!profile) {
        state.SkipWithError("the bundle's profile could not be read");
        return;
    }
    nvl::bench::Turns turns;
    try {
        AboutPage product(*profile, true, QPoint(0, 0));
        AboutPage floor(*profile, false, QPoint(800, 0));
        if (product.scroll.frameGeometry().intersects(floor.scroll.frameGeometry())
            || !product.scroll.screen()->geometry().contains(floor.scroll.frameGeometry()))
            throw std::runtime_error("the two pages' windows do not stand side by side on the screen");
        // Through one chapter's panel, from just above it to its end.
        DesktopProfilePinnedPanel *panel
            = state.range(0) == 0 ? product.experience->panel() : product.approach->panel();
        const int from = panel->mapTo(product.scroll.widget(), QPoint()).y() - 300;
        const int to = panel->mapTo(product.scroll.widget(), QPoint()).y() + panel->height();
        if (!nvl::bench::spinUntil([&] {
                return floor.scroll.verticalScrollBar()->maximum() == product.scroll.verticalScrollBar()->maximum();
            }))
            throw std::runtime_error("the two pages differ in height");
        // The product moves its visual; the floor leaves it at rest.
        product.step(to - 400);
        floor.step(to - 400);
        DesktopProfilePinnedPanel *floorPanel
            = state.range(0) == 0 ? floor.experience->panel() : floor.approach->panel();
        if (panel->visual()->y() == 0 || floorPanel->visual()->y() != 0)
            throw std::runtime_error("the geometry handler is not the only difference");
        product.relayouts.count = 0;
        int value = from;
        int direction = 60;
        for (auto _ : state) {
            value += direction;
            if (value > to || value < from) {
                direction = -direction;
                value += 2 * direction;
            }
            state.SetIterationTime(turns.run([&] { return product.step(value); }, [&] { return floor.step(value); }));
        }
        state.counters["relayouts"] = product.relayouts.count;
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
}

// 0: the Experience chapter, 1: the Approach chapter.
BENCHMARK(BM_AboutScrollStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerTurnsRatio("BM_AboutScrollStep/0/iterations:400/manual_time",
          nvl::bench::Goal::timeAtMost(1.5), "about page: a wheel step through Experience")
    && nvl::bench::registerLimit("BM_AboutScrollStep/0/iterations:400/manual_time", nvl::bench::productCounter, 0.008,
        "about page: an Experience step within half a frame")
    && nvl::bench::registerTurnsRatio("BM_AboutScrollStep/1/iterations:400/manual_time",
        nvl::bench::Goal::timeAtMost(1.5), "about page: a wheel step through Approach")
    && nvl::bench::registerLimit("BM_AboutScrollStep/1/iterations:400/manual_time", nvl::bench::productCounter, 0.008,
        "about page: an Approach step within half a frame");

} // namespace
