/*
 * Tests a pinned panel that covers its visual with a kept picture, which must look exactly like
 * the live widgets and be taken anew only when needed. Page builds both chapters of a profile in a
 * shown scroll area, and the tests drive them by scrolling, jumping, focusing and clicking. The
 * pictures helper renders the visual through the panel and directly, for comparison, while
 * visualPicturesTaken tells a reused picture from a new one. Scene phase, reduced motion and text
 * size are static overrides, so the fixture clears them after each test.
 */
#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfileJourneyDiagram.h"
#include "about/profile/DesktopProfileParticleScene.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/TextSize.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QColor paper(7, 7, 7);

// Both chapters of a language's profile in a scroll area on the page's paper.
struct Page
{
    // Motion is stopped unless asked for, because two renders can be compared pixel by pixel only
    // while the scene stands still.
    Page(const DesktopAboutProfile &profile, bool motionStopped = true)
    {
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *column = new QWidget;
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, paper);
        column->setPalette(palette);
        column->setAutoFillBackground(true);
        auto *stack = new QVBoxLayout(column);
        // The side margins leave 760 - 2 * 22 = 716 for the chapters. The tall top and bottom
        // margins give the page room to scroll past both of them.
        stack->setContentsMargins(22, 300, 22, 900);
        stack->setSpacing(72);
        // The chapters start without a parent; adding them to the layout makes them children of
        // the column, which the scroll area owns. They are deleted with the page, so the raw
        // pointers below are valid only as long as it lives.
        experience = new DesktopProfileExperienceChapter(profile, nullptr, motionStopped);
        approach = new DesktopProfileApproachChapter(profile, nullptr, motionStopped);
        stack->addWidget(experience);
        stack->addWidget(approach);
        scroll.setWidget(column);
        scroll.resize(760, 820);
        // Attached once the chapters are in the column and the scroll area has its size.
        experience->attach(&scroll);
        approach->attach(&scroll);
        scroll.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    }

    QScrollArea scroll;
    DesktopProfileExperienceChapter *experience;
    DesktopProfileApproachChapter *approach;
};

// The visual as the panel shows it (its kept picture, laid over the visual), and as the
// visual and its parts draw themselves, at `ratio` and on `format`.
std::pair<QImage, QImage> pictures(DesktopProfilePinnedPanel *panel, qreal ratio, QImage::Format format)
{
    QWidget *visual = panel->visual();
    QImage kept(visual->size() * ratio, format);
    kept.setDevicePixelRatio(ratio);
    // The two images start in different colours, red here and blue below, so a pixel that neither
    // render covers shows up as a difference.
    kept.fill(Qt::red);
    // The region is the visual's geometry, which is in its parent's coordinates, so this needs the
    // visual to be a direct child of the panel. Rendering the panel brings in what it lays over
    // the visual.
    panel->render(&kept, QPoint(), QRegion(visual->geometry()), QWidget::DrawChildren);
    QImage drawn(visual->size() * ratio, format);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::blue);
    // Rendering the visual itself leaves out the panel and its cover.
    visual->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    return {kept, drawn};
}

// What the window shows of the visual: its backing store, as the screen holds it.
QImage onScreen(QScrollArea &scroll, QWidget *visual)
{
    // repaint paints at once, where update would wait for the event loop, so the grab sees the
    // current state.
    scroll.viewport()->repaint();
    // grabWindow takes positions relative to the window, so the visual's corner is mapped to the
    // scroll area, which is the window here.
    const QPoint at = visual->mapTo(&scroll, QPoint(0, 0));
    return scroll.screen()
        ->grabWindow(scroll.winId(), at.x(), at.y(), visual->width(), visual->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class DesktopProfileKeptVisualTest : public ::testing::Test
{
protected:
    // The phase is set before any page is built, so each test starts from the same one.
    void SetUp() override { ScenePhaseWatch::setOverride(ScenePhase::active); }
    void TearDown() override
    {
        // All three are cleared whether or not the test set them, so nothing carries over into the
        // next test.
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }
};

// The kept picture of each pinned visual is, pixel for pixel, what its parts draw: in
// each script, at each selection, with the focus ring, under reduce motion, at the
// accessibility sizes, under a light window palette, at pixel ratios 1 and 2.
TEST_F(DesktopProfileKeptVisualTest, TheKeptPictureIsWhatTheVisualsPartsDraw)
{
    // The one row that does not stop motion turns reduce motion on instead, so the scene is
    // expected to hold still there as well.
    const struct
    {
        const char *name;
        Language language;
        std::optional<TextSize> size;
        bool reduceMotion;
        bool motionStopped;
        bool lightWindow;
    } cases[] = {
        {"en", Language::en, std::nullopt, false, true, false},
        {"th", Language::th, std::nullopt, false, true, false},
        {"zh", Language::zh, std::nullopt, false, true, false},
        {"en, accessibility size", Language::en, TextSize::accessibility2, false, true, false},
        {"en, moving, reduce motion", Language::en, std::nullopt, true, false, false},
        {"zh, light window", Language::zh, std::nullopt, false, true, true},
    };
    // Kept so that the light row can put the application's palette back when it is done.
    const QPalette appPalette = QApplication::palette();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Text size and reduced motion are set before the page exists, so the chapters are built
        // under them.
        TextSizeSetting::setOverride(c.size);
        ReduceMotion::setOverride(c.reduceMotion);
        const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(c.language);
        ASSERT_TRUE(profile.has_value());
        Page page(*profile, c.motionStopped);
        if (c.lightWindow) {
            // The palette changes after the page is built, so widgets already shown have to cope
            // with it. The column set its own Window colour, so its paper stays dark.
            QPalette light = appPalette;
            light.setColor(QPalette::Window, QColor(246, 246, 244));
            light.setColor(QPalette::WindowText, QColor(20, 20, 20));
            light.setColor(QPalette::Button, QColor(236, 236, 234));
            QApplication::setPalette(light);
        }
        // Lets one loop drive both chapters, with the number of steps taken from the profile's
        // journeys or methods.
        const struct
        {
            const char *chapter;
            DesktopProfilePinnedPanel *panel;
            DesktopProfileChapterSelector *selector;
            std::function<void(int)> jump;
            int count;
        } chapters[] = {
            {"experience", page.experience->panel(), page.experience->selector(),
                [&](int i) { page.experience->jump(i); }, int(profile->journeys.size())},
            {"approach", page.approach->panel(), page.approach->selector(), [&](int i) { page.approach->jump(i); },
                int(profile->methods.size())},
        };
        for (const auto &chapter : chapters) {
            SCOPED_TRACE(chapter.chapter);
            ASSERT_TRUE(chapter.panel->keepsVisualPicture());
            // Starts as a null image, so the first picture counts as different from it.
            QImage before;
            // Last, first, then middle: with five steps that is 4, 0, 2, so each jump moves to
            // another selection.
            for (int index : {chapter.count - 1, 0, chapter.count / 2}) {
                chapter.jump(index);
                // Focus on the next step's button, then on none.
                for (const bool focus : {true, false}) {
                    // The modulo wraps past the end: from the last of five steps, (4 + 1) % 5
                    // gives button 0.
                    QAbstractButton *button = chapter.selector->button((index + 1) % chapter.count);
                    if (focus) {
                        // A widget gets keyboard focus only in an active window, and activation
                        // may arrive later, hence the wait below.
                        page.scroll.activateWindow();
                        button->setFocus();
                        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
                    } else {
                        button->clearFocus();
                    }
                    for (const qreal ratio : {1.0, 2.0}) {
                        for (const QImage::Format format :
                            {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                            const auto [kept, drawn] = pictures(chapter.panel, ratio, format);
                            EXPECT_EQ(kept, drawn) << "step " << index << ", focus " << focus << ", ratio " << ratio
                                                   << ", format " << format;
                        }
                    }
                    // Each state is compared with the one just before it: focus appearing, focus
                    // leaving, then the next selection. A stale picture would come out equal and
                    // fail.
                    const QImage shown = pictures(chapter.panel, 1, QImage::Format_RGB32).first;
                    EXPECT_NE(shown, before) << "step " << index << ", focus " << focus << ": drawn anew";
                    before = shown;
                }
            }
            // The window's own pixels, with the kept picture and without it.
            const QImage kept = onScreen(page.scroll, chapter.panel->visual());
            // Switching the kept picture off puts the live widgets on screen, and switching it on
            // again has to bring back the same pixels.
            chapter.panel->setKeepsVisualPicture(false);
            EXPECT_EQ(onScreen(page.scroll, chapter.panel->visual()), kept);
            chapter.panel->setKeepsVisualPicture(true);
            EXPECT_EQ(onScreen(page.scroll, chapter.panel->visual()), kept);
        }
        if (c.lightWindow) {
            testing::saveScreenshot(page.scroll.grab().toImage(), u"about-kept-visual-light-window"_s);
            // Restored after the screenshot, which is meant to show the light palette.
            QApplication::setPalette(appPalette);
        }
    }
}

// A step that changes nothing the visual shows lays the kept picture again; a new
// selection or a new width takes it anew.
TEST_F(DesktopProfileKeptVisualTest, AStepLaysTheKeptPictureAndAChangeTakesItAnew)
{
    const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(Language::en);
    ASSERT_TRUE(profile.has_value());
    Page page(*profile);
    DesktopProfilePinnedPanel *panel = page.approach->panel();
    QScrollBar *bar = page.scroll.verticalScrollBar();
    const int top = panel->mapTo(page.scroll.widget(), QPoint()).y();
    // Scrolls the panel's top 10 pixels above the viewport's. The check below that the visual is
    // still at 0 or lower shows that it did not scroll away with the panel.
    bar->setValue(top + 10);
    page.scroll.viewport()->repaint();
    ASSERT_GT(panel->visual()->mapTo(page.scroll.viewport(), QPoint()).y(), -1);
    // The baseline is read after a paint, so the picture for this position has already been taken.
    const int taken = panel->visualPicturesTaken();
    const int selected = page.approach->selectedMethod();
    // A pixmap's cache key changes when its contents are replaced or modified, so an equal key
    // later means the very same picture.
    const qint64 picture = panel->visualPicture().cacheKey();
    // Steps through top + 12, 18, 24, 30 and 36, with a paint after each.
    for (int value = top + 12; value < top + 40; value += 6) {
        bar->setValue(value);
        page.scroll.viewport()->repaint();
    }
    // The counts below mean something only if the scrolling did not change the selection.
    ASSERT_EQ(page.approach->selectedMethod(), selected);
    EXPECT_EQ(panel->visualPicturesTaken(), taken) << "laid again, not taken again";
    EXPECT_EQ(panel->visualPicture().cacheKey(), picture);

    // Another selection: the picture is taken again, once, and shows it.
    page.approach->jump(3);
    page.scroll.viewport()->repaint();
    EXPECT_EQ(panel->visualPicturesTaken(), taken + 1);
    EXPECT_NE(panel->visualPicture().cacheKey(), picture);
    const auto [kept, drawn] = pictures(panel, 1, QImage::Format_RGB32);
    EXPECT_EQ(kept, drawn);

    // A wider window resizes the visual: the whole picture anew.
    page.scroll.resize(900, 820);
    // At the old window width the visual had at most 760 - 44 = 716, so anything wider shows that
    // the new layout has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->visual()->width() > 760 - 44; }));
    page.scroll.viewport()->repaint();
    EXPECT_EQ(panel->visualPicture().width(), panel->visual()->width());
    const auto [wider, widerDrawn] = pictures(panel, 1, QImage::Format_RGB32);
    EXPECT_EQ(wider, widerDrawn);
}

// The cover takes no clicks: where the kept picture shows a step button, the window finds
// the button beneath, and a click there jumps to its row.
TEST_F(DesktopProfileKeptVisualTest, AClickOnTheKeptPictureReachesTheButtonBeneath)
{
    const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(Language::en);
    ASSERT_TRUE(profile.has_value());
    Page page(*profile);
    DesktopProfilePinnedPanel *panel = page.approach->panel();
    // Selects another row first, so that row 3 can become selected only through the click.
    page.approach->jump(1);
    ASSERT_TRUE(panel->keepsVisualPicture());
    QAbstractButton *fourth = page.approach->selector()->button(3);
    const QPoint at = fourth->mapTo(&page.scroll, fourth->rect().center());
    // childAt passes over widgets that are transparent to the mouse. A cover without that
    // attribute would be found here in place of the button.
    QWidget *found = page.scroll.childAt(at);
    ASSERT_EQ(found, fourth);
    // The point goes back into the button's own coordinates, which is what mouseClick expects.
    QTest::mouseClick(found, Qt::LeftButton, Qt::NoModifier, found->mapFrom(&page.scroll, at));
    EXPECT_EQ(page.approach->selectedMethod(), 3);
    EXPECT_TRUE(fourth->isChecked());
    const auto [kept, drawn] = pictures(panel, 1, QImage::Format_RGB32);
    EXPECT_EQ(kept, drawn);
}

// A running scene draws a new frame on every paint: the picture takes it anew each time,
// and a still one is laid again.
TEST_F(DesktopProfileKeptVisualTest, ARunningSceneIsTakenAnewOnEveryPaint)
{
    const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(Language::en);
    ASSERT_TRUE(profile.has_value());
    // Reduced motion is switched off explicitly, so the scene can run whatever the system setting
    // is.
    ReduceMotion::setOverride(false);
    Page page(*profile, false);
    DesktopProfilePinnedPanel *panel = page.approach->panel();
    page.approach->jump(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.approach->scene()->isRunning(); }));
    ASSERT_FALSE(page.approach->scene()->isStill());
    // This first call settles the page, so the count read next is a clean starting point.
    pictures(panel, 1, QImage::Format_RGB32);
    const int taken = panel->visualPicturesTaken();
    pictures(panel, 1, QImage::Format_RGB32);
    pictures(panel, 1, QImage::Format_RGB32);
    // Each call to pictures renders the panel once, so two calls take two pictures; rendering the
    // visual directly adds none.
    EXPECT_EQ(panel->visualPicturesTaken(), taken + 2);
    page.approach->setMotionStopped(true);
    ASSERT_TRUE(page.approach->scene()->isStill());
    // With the scene still, the two renders can be compared, which moving frames would not allow.
    const auto [kept, drawn] = pictures(panel, 1, QImage::Format_RGB32);
    EXPECT_EQ(kept, drawn);
    // Read after the first render since the stop, as that one may still have taken a new picture.
    const int still = panel->visualPicturesTaken();
    pictures(panel, 1, QImage::Format_RGB32);
    EXPECT_EQ(panel->visualPicturesTaken(), still);
}

} // namespace
} // namespace nvl
