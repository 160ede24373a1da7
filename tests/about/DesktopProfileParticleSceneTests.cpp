#include "about/profile/DesktopProfileParticleScene.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace nvl {
namespace {

using Field = DesktopProfileParticleField;

const QColor scenePaper(7, 7, 7);
const QSize sceneSize(600, 162);

class DesktopProfileParticleSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { ScenePhaseWatch::setOverride(ScenePhase::active); }
    void TearDown() override
    {
        window.reset();
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
    }

    // The scene at the top of a shown window, or at the top of a tall page in a scroll area
    // that is the window.
    DesktopProfileParticleScene &showScene(int step, bool paused = false, bool inScrollArea = false)
    {
        QWidget *holder = nullptr;
        if (inScrollArea) {
            auto area = std::make_unique<QScrollArea>();
            holder = new QWidget;
            holder->resize(620, 2000);
            area->setWidget(holder);
            area->resize(640, 300);
            window = std::move(area);
        } else {
            window = std::make_unique<QWidget>();
            window->resize(sceneSize);
            holder = window.get();
        }
        auto *scene = new DesktopProfileParticleScene(step, paused, clock, holder);
        scene->setGeometry(QRect(QPoint(0, 0), sceneSize));
        window->show();
        return *scene;
    }

    void scrollTo(int y) { static_cast<QScrollArea *>(window.get())->verticalScrollBar()->setValue(y); }

    // What the scene draws now, on the page's paper.
    static QImage frame(DesktopProfileParticleScene &scene)
    {
        QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(scenePaper);
        scene.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The figure of `step` at `time` with no morph, drawn as the scene draws it.
    static QImage still(int step, double time)
    {
        QImage image(sceneSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(scenePaper);
        QPainter painter(&image);
        Field::draw(painter, QSizeF(sceneSize), time, Field::figure(step), std::nullopt);
        return image;
    }

    ManualClock clock;
    std::unique_ptr<QWidget> window;
};

TEST_F(DesktopProfileParticleSceneTest, TurnsWithTheClockWhileRunning)
{
    DesktopProfileParticleScene &scene = showScene(0);
    ASSERT_TRUE(scene.isRunning());
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_DOUBLE_EQ(scene.sceneTime(), 0);
    EXPECT_EQ(frame(scene), still(0, 0));
    clock.advance(milliseconds(1500));
    EXPECT_DOUBLE_EQ(scene.sceneTime(), 1.5);
    EXPECT_EQ(frame(scene), still(0, 1.5));
    EXPECT_NE(frame(scene), still(0, 0));
    // One frame timer at a time.
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(DesktopProfileParticleSceneTest, SceneTimeStandsStillWhileStopped)
{
    DesktopProfileParticleScene &scene = showScene(1);
    clock.advance(milliseconds(2000));
    const QImage before = frame(scene);

    const struct
    {
        const char *name;
        std::function<void()> stop;
        std::function<void()> resume;
    } stops[] = {
        {"paused", [&] { scene.setPaused(true); }, [&] { scene.setPaused(false); }},
        {"reduce motion", [] { ReduceMotion::setOverride(true); }, [] { ReduceMotion::setOverride(false); }},
        {"an inactive window", [] { ScenePhaseWatch::setOverride(ScenePhase::inactive); },
            [] { ScenePhaseWatch::setOverride(ScenePhase::active); }},
        {"hidden", [&] { scene.hide(); }, [&] { scene.show(); }},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        const double time = scene.sceneTime();
        stop.stop();
        EXPECT_FALSE(scene.isRunning());
        EXPECT_EQ(clock.pendingTimers(), 0);
        clock.advance(milliseconds(5000));
        EXPECT_DOUBLE_EQ(scene.sceneTime(), time);
        stop.resume();
        EXPECT_TRUE(scene.isRunning());
        EXPECT_EQ(clock.pendingTimers(), 1);
        // The rotation goes on from the angle where it stopped.
        EXPECT_DOUBLE_EQ(scene.sceneTime(), time);
        EXPECT_EQ(frame(scene), before);
    }
    clock.advance(milliseconds(500));
    EXPECT_DOUBLE_EQ(scene.sceneTime(), 2.5);
}

TEST_F(DesktopProfileParticleSceneTest, NoTimerWhileOffScreen)
{
    DesktopProfileParticleScene &scene = showScene(2, false, true);
    EXPECT_TRUE(scene.isRunning());
    EXPECT_EQ(clock.pendingTimers(), 1);
    scrollTo(1000);
    EXPECT_FALSE(scene.isRunning());
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(milliseconds(3000));
    EXPECT_DOUBLE_EQ(scene.sceneTime(), 0);
    scrollTo(100);
    EXPECT_TRUE(scene.isRunning());
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(DesktopProfileParticleSceneTest, AStepChangeMorphsFromWhatIsOnScreen)
{
    DesktopProfileParticleScene &scene = showScene(0);
    clock.advance(milliseconds(3000));
    scene.setStep(4);
    ASSERT_TRUE(scene.transition().has_value());
    EXPECT_DOUBLE_EQ(scene.transition()->start, 3);
    EXPECT_EQ(scene.transition()->source, Field::figure(0));
    // At the change nothing moves yet.
    EXPECT_EQ(frame(scene), still(0, 3));

    // Halfway there a second change starts from the positions on screen.
    clock.advance(milliseconds(460));
    const QImage before = frame(scene);
    EXPECT_NE(before, still(0, 3.46));
    EXPECT_NE(before, still(4, 3.46));
    scene.setStep(2);
    EXPECT_EQ(frame(scene), before);
    EXPECT_DOUBLE_EQ(scene.transition()->start, 3.46);

    // Once 0.92 s have passed the new figure stands alone.
    clock.advance(milliseconds(1000));
    EXPECT_EQ(frame(scene), still(2, 4.46));
    EXPECT_FALSE(scene.transition().has_value());
}

TEST_F(DesktopProfileParticleSceneTest, AChangeWhileStoppedShowsTheNewFigureAtOnce)
{
    const struct
    {
        const char *name;
        std::function<void(DesktopProfileParticleScene &)> stop;
    } stops[] = {
        {"paused", [](DesktopProfileParticleScene &scene) { scene.setPaused(true); }},
        {"reduce motion", [](DesktopProfileParticleScene &) { ReduceMotion::setOverride(true); }},
        {"an inactive window",
            [](DesktopProfileParticleScene &) { ScenePhaseWatch::setOverride(ScenePhase::inactive); }},
        {"scrolled off screen", [this](DesktopProfileParticleScene &) { scrollTo(1000); }},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        ReduceMotion::setOverride(std::nullopt);
        ScenePhaseWatch::setOverride(ScenePhase::active);
        DesktopProfileParticleScene &scene = showScene(0, false, true);
        ASSERT_TRUE(scene.isRunning());
        clock.advance(milliseconds(1000));
        const double time = scene.sceneTime();
        stop.stop(scene);
        EXPECT_FALSE(scene.isRunning());
        scene.setStep(3);
        EXPECT_FALSE(scene.transition().has_value());
        EXPECT_EQ(frame(scene), still(3, time));
    }
}

TEST_F(DesktopProfileParticleSceneTest, PausingOrReduceMotionDropsAMorph)
{
    for (const bool byPause : {true, false}) {
        SCOPED_TRACE(byPause ? "paused" : "reduce motion");
        ReduceMotion::setOverride(std::nullopt);
        DesktopProfileParticleScene &scene = showScene(0);
        clock.advance(milliseconds(1000));
        scene.setStep(1);
        clock.advance(milliseconds(300));
        ASSERT_TRUE(scene.transition().has_value());
        if (byPause)
            scene.setPaused(true);
        else
            ReduceMotion::setOverride(true);
        EXPECT_FALSE(scene.transition().has_value());
        EXPECT_EQ(frame(scene), still(1, 1.3));
    }
}

// A still scene lays one frame per figure, made once for its size, ratio and scene time;
// anything that changes the picture makes a new one, and what it lays is what a draw gives.
TEST_F(DesktopProfileParticleSceneTest, AStillSceneKeepsAFrameUntilWhatItShowsChanges)
{
    DesktopProfileParticleScene &scene = showScene(1, true);
    clock.advance(milliseconds(800));
    // What a direct draw of the scene's present figure and time gives.
    const auto drawn = [&] {
        QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(scenePaper);
        QPainter painter(&image);
        Field::draw(painter, QSizeF(scene.size()), scene.sceneTime(), Field::figure(scene.step()), std::nullopt);
        return image;
    };
    ASSERT_FALSE(scene.isRunning());
    EXPECT_EQ(frame(scene), drawn());
    EXPECT_EQ(frame(scene), drawn());
    EXPECT_EQ(scene.stillFramesMade(), 1);
    ASSERT_NE(scene.stillFrame(1), nullptr);
    EXPECT_EQ(scene.stillFrame(1)->size, QSizeF(sceneSize));

    const struct
    {
        const char *name;
        std::function<void()> change;
        int kept; // frames kept after the change and one paint
    } changes[] = {
        {"another figure", [&] { scene.setStep(3); }, 2},
        {"back to the first figure", [&] { scene.setStep(1); }, 2},
        {"a step beyond the last figure", [&] { scene.setStep(9); }, 3},
        {"another size", [&] { scene.resize(500, 140); }, 1},
        {"scene time",
            [&] {
                scene.setPaused(false);
                clock.advance(milliseconds(700));
                scene.setPaused(true);
            },
            1},
    };
    int made = scene.stillFramesMade();
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        const QImage before = frame(scene);
        c.change();
        const QImage after = frame(scene);
        EXPECT_EQ(after, drawn());
        EXPECT_EQ(scene.stillFramesKept(), c.kept);
        // Back to a figure already shown at the same size and time: its frame is laid again.
        const bool again = std::string(c.name) == "back to the first figure";
        EXPECT_EQ(scene.stillFramesMade(), made + (again ? 0 : 1));
        made = scene.stillFramesMade();
        EXPECT_NE(after, before);
        // Repainting without a change makes nothing new.
        EXPECT_EQ(frame(scene), after);
        EXPECT_EQ(scene.stillFramesMade(), made);
    }
    EXPECT_EQ(scene.stillFrame(9), scene.stillFrame(4)) << "steps beyond the last show the helix";

    scene.hide();
    EXPECT_EQ(scene.stillFramesKept(), 0);
}

// A running scene's frames differ one from the next, and a morph frozen mid-way by an
// inactive window is no figure's still frame: neither is kept.
TEST_F(DesktopProfileParticleSceneTest, ARunningOrMorphingSceneKeepsNoFrame)
{
    DesktopProfileParticleScene &scene = showScene(0);
    clock.advance(milliseconds(1000));
    ASSERT_TRUE(scene.isRunning());
    EXPECT_EQ(frame(scene), still(0, 1));
    EXPECT_EQ(scene.stillFramesKept(), 0);
    EXPECT_EQ(scene.stillFramesMade(), 0);

    scene.setStep(2);
    clock.advance(milliseconds(300));
    const QImage morphing = frame(scene);
    ScenePhaseWatch::setOverride(ScenePhase::inactive);
    ASSERT_FALSE(scene.isRunning());
    ASSERT_TRUE(scene.transition().has_value());
    EXPECT_EQ(frame(scene), morphing);
    EXPECT_NE(frame(scene), still(2, 1.3));
    EXPECT_EQ(scene.stillFramesKept(), 0);

    // Pausing drops the morph: from then on the still figure comes from a kept frame.
    scene.setPaused(true);
    EXPECT_EQ(frame(scene), still(2, 1.3));
    EXPECT_EQ(scene.stillFramesKept(), 1);
}

// With a backdrop the scene covers itself: running or still, it shows the backdrop with
// the dots drawn on it, and a still scene keeps the two as one picture until the figure,
// the scene time or the backdrop changes.
TEST_F(DesktopProfileParticleSceneTest, ABackdropLiesUnderTheDotsAndAStillSceneKeepsBothAsOne)
{
    // A backdrop that is not flat, made anew when its colour changes.
    QColor tint(40, 10, 60);
    int backdropsMade = 0;
    const auto backdrop = [&](QSize size, qreal ratio) {
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(scenePaper);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, tint);
        gradient.setColorAt(1, scenePaper);
        painter.fillRect(QRect(QPoint(0, 0), size), gradient);
        ++backdropsMade;
        return picture;
    };
    QPixmap kept;
    DesktopProfileParticleScene &scene = showScene(0);
    scene.setBackdrop([&](QSize size, qreal ratio) {
        if (kept.isNull() || kept.size() != size * ratio)
            kept = backdrop(size, ratio);
        return kept;
    });
    // The backdrop and a direct draw of the scene's present figure and time on it.
    const auto drawn = [&] {
        QImage image(scene.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, kept);
        Field::draw(painter, QSizeF(scene.size()), scene.sceneTime(), Field::figure(scene.step()),
            scene.isRunning() ? scene.transition() : std::nullopt);
        return image;
    };
    const auto shown = [&] {
        QImage image(scene.size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        scene.render(&image);
        return image;
    };
    // The scene asks for its backdrop while it paints: it is shown first, then drawn.
    const auto shownAsDrawn = [&] {
        const QImage image = shown();
        return image == drawn();
    };
    clock.advance(milliseconds(500));
    ASSERT_TRUE(scene.isRunning());
    EXPECT_TRUE(shownAsDrawn());
    EXPECT_TRUE(scene.stillPicture().isNull());

    scene.setPaused(true);
    EXPECT_TRUE(shownAsDrawn());
    ASSERT_FALSE(scene.stillPicture().isNull());
    const qint64 picture = scene.stillPicture().cacheKey();
    EXPECT_TRUE(shownAsDrawn());
    EXPECT_EQ(scene.stillPicture().cacheKey(), picture) << "laid again, not made again";

    scene.setStep(2);
    EXPECT_TRUE(shownAsDrawn());
    EXPECT_NE(scene.stillPicture().cacheKey(), picture);

    tint = QColor(10, 60, 30);
    kept = QPixmap();
    EXPECT_TRUE(shownAsDrawn());
    EXPECT_EQ(backdropsMade, 2);

    scene.resize(500, 140);
    EXPECT_TRUE(shownAsDrawn());
    EXPECT_EQ(scene.stillPicture().size(), QSize(500, 140));
}

// The five figures as the Approach chapter shows them, 600 × 162 on the page's paper, for
// a person to look at. Each panel holds its whole figure, bright against the paper.
TEST_F(DesktopProfileParticleSceneTest, ScreenshotOfTheFiveFigures)
{
    window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, scenePaper);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int step = 0; step < Field::figureCount; ++step) {
        auto *scene = new DesktopProfileParticleScene(step, false, clock);
        scene->setFixedSize(sceneSize);
        column->addWidget(scene);
    }
    window->show();
    clock.advance(milliseconds(4000));
    const QImage image = window->grab().toImage();
    testing::saveScreenshot(image, u"about-particle-figures"_s);
    ASSERT_EQ(image.size(), QSize(600, 5 * 162 + 4 * 8));
    for (int step = 0; step < Field::figureCount; ++step) {
        SCOPED_TRACE(step);
        const QRect panel(0, step * (162 + 8), 600, 162);
        EXPECT_GT(testing::highestContrast(image, panel, scenePaper), 7);
        // The cloud stays in the middle of its panel: nothing near the left and right ends.
        EXPECT_LT(testing::highestContrast(image, QRect(panel.left(), panel.top(), 150, 162), scenePaper), 1.01);
        EXPECT_LT(testing::highestContrast(image, QRect(panel.right() - 150, panel.top(), 150, 162), scenePaper), 1.01);
    }
}

} // namespace
} // namespace nvl
