/*
 * Opens the whole profile page in a window and checks its two chapters with a pinned visual
 * against the page's own scroll area. The fixture's show() builds the page on fake services and
 * waits for its layout. The tests then find the chapters among the page's children, and move the
 * shared vertical scroll bar or switch the motion preference in the user defaults. What the
 * chapters report as selected, pinned or paused is compared with positions mapped through the
 * scroll area. The phase and motion overrides are static, so they would leak into later tests if
 * TearDown did not clear them.
 */
#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfileJourneyDiagram.h"
#include "about/profile/DesktopProfileParticleScene.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "about/profile/DesktopProfileView.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/TextSize.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The Experience and Approach chapters in the about page itself.
class DesktopProfilePinnedChaptersPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.json"_s));
        // Fixing the phase and the motion setting keeps the results independent of whether the
        // test window really is active and of the system's own preference.
        ScenePhaseWatch::setOverride(ScenePhase::active);
        ReduceMotion::setOverride(false);
    }
    void TearDown() override
    {
        // The page goes while the overrides still hold, so that clearing them cannot reach a live
        // page.
        window.reset();
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
    }

    // Replaces the current window and page, so a reference from an earlier call is dead after the
    // next one. The screenshot test calls it once for each language.
    DesktopProfileView &show(Language language, QSize size = {1320, 860})
    {
        // The film's transport is built on the fixture's fake site. The clock is passed by
        // address, so it has to outlive the page.
        DesktopProfileView::Services services {.urlOpener = nullptr,
            .copyText = nullptr,
            .stopAudio = nullptr,
            .film = {.transport = std::make_shared<testing::FakeTransport>(site),
                .makePlayer = nullptr,
                .clock = &clock,
                .posterPath = {}},
            .contactAddress = u"hello@orlen.example"_s,
            .editions = nullptr};
        window = std::make_unique<QWidget>();
        window->resize(size);
        // The window owns the page as its child; the raw pointer does not keep it alive.
        page = new DesktopProfileView(language, *defaults, services, window.get());
        page->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The chapters measure their pinned visuals once shown; the page then takes their height.
        QWidget *holder = page->scrollArea()->widget();
        // Positions read before this point could belong to a layout that is still changing. The
        // wait ends when the holder is as high as its width asks for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return holder->height() == holder->heightForWidth(holder->width()); }));
        return *page;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    testing::FakeWebsite site;
    ManualClock clock;
    // Members are destroyed in reverse order, so a window that is still open goes before the
    // defaults, the site and the clock its page was given.
    std::unique_ptr<QWidget> window;
    DesktopProfileView *page = nullptr;
};

TEST_F(DesktopProfilePinnedChaptersPageTest, TheChaptersStandWhereThePendingLinesWere)
{
    DesktopProfileView &view = show(Language::en);
    EXPECT_EQ(view.findChild<QWidget *>(u"pending-about-experience"_s), nullptr);
    EXPECT_EQ(view.findChild<QWidget *>(u"pending-about-method"_s), nullptr);
    auto *experience
        = view.chapter(DesktopProfileView::Section::experience)->findChild<DesktopProfileExperienceChapter *>();
    auto *approach = view.chapter(DesktopProfileView::Section::method)->findChild<DesktopProfileApproachChapter *>();
    ASSERT_NE(experience, nullptr);
    ASSERT_NE(approach, nullptr);
    EXPECT_NE(experience->findChild<QWidget *>(u"about-header-experience"_s), nullptr);
    EXPECT_EQ(experience->findChild<QWidget *>(u"about-subtitle-experience"_s), nullptr) << "02 has no subtitle";
    EXPECT_NE(approach->findChild<QWidget *>(u"about-header-method"_s), nullptr);
    EXPECT_NE(approach->findChild<QWidget *>(u"about-subtitle-method"_s), nullptr);
    EXPECT_NE(experience->findChild<QWidget *>(u"about-experience-panel"_s), nullptr);
    EXPECT_NE(experience->findChild<QWidget *>(u"about-experience-visual"_s), nullptr);
    // Pinning is relative to a viewport, so the panel must have found the page's scroll area and
    // no other.
    EXPECT_EQ(approach->panel()->scrollArea(), view.scrollArea());
    // The journeys' subtitle follows the panel, whole.
    auto *subtitle = experience->findChild<QLabel *>(u"about-experience-subtitle"_s);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_GT(subtitle->mapTo(experience, QPoint()).y(), experience->panel()->geometry().bottom());
    // A height of at least heightForWidth means that the wrapped text is not cut off at the
    // bottom.
    EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width()));
}

TEST_F(DesktopProfilePinnedChaptersPageTest, ScrollingThePageKeepsEachVisualPinnedWhileItsRowsPass)
{
    DesktopProfileView &view = show(Language::en);
    auto *experience = view.findChild<DesktopProfileExperienceChapter *>();
    auto *approach = view.findChild<DesktopProfileApproachChapter *>();
    ASSERT_NE(experience, nullptr);
    ASSERT_NE(approach, nullptr);
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    const struct
    {
        DesktopProfilePinnedPanel *panel;
        // A function rather than a value, so that the walk below reads the selection again after
        // each scroll step.
        std::function<int()> selected;
        int count;
    } chapters[] = {
        {experience->panel(), [&] { return experience->selectedExperience(); }, 4},
        {approach->panel(), [&] { return approach->selectedMethod(); }, 5},
    };
    for (const auto &chapter : chapters) {
        // Without pinning the visual would scroll away with the page, and the positions checked
        // below would mean nothing.
        ASSERT_TRUE(chapter.panel->pins());
        // Once the visual is measured the page grows with the panel: no row is squeezed.
        for (int i = 0; i < chapter.count; ++i)
            EXPECT_GE(chapter.panel->row(i)->height(), chapter.panel->row(i)->minimumSizeHint().height()) << i;
        // In the coordinates of the scrolled content, the panel's top equals the scroll value that
        // brings it to the viewport's upper edge.
        const int top = chapter.panel->mapTo(view.scrollArea()->widget(), QPoint()).y();
        std::set<int> seen;
        int pinned = 0;
        // The visual can stay at the top as long as the rest of the panel is higher than it. With
        // a panel of 1500 and a visual of 300, the walk covers 1200 pixels in steps of 60.
        for (int value = top; value < top + chapter.panel->height() - chapter.panel->visual()->height(); value += 60) {
            bar->setValue(value);
            // The bar clamps values beyond its range. From there on the page cannot scroll
            // further, so the walk ends instead of checking the same position again.
            if (bar->value() != value)
                break;
            EXPECT_EQ(chapter.panel->visual()->mapTo(view.scrollArea()->viewport(), QPoint()).y(), 0);
            ++pinned;
            seen.insert(chapter.selected());
        }
        // Guards against an early break that would let the test pass with hardly a position
        // checked.
        EXPECT_GT(pinned, 5);
        // The set counts a row once however many steps select it, so a row that was skipped makes
        // it too small.
        EXPECT_EQ(int(seen.size()), chapter.count);
    }
}

TEST_F(DesktopProfilePinnedChaptersPageTest, TheMotionPreferenceStopsTheSceneAndTheDiagramsTravel)
{
    DesktopProfileView &view = show(Language::en);
    auto *experience = view.findChild<DesktopProfileExperienceChapter *>();
    auto *approach = view.findChild<DesktopProfileApproachChapter *>();
    ASSERT_NE(experience, nullptr);
    EXPECT_FALSE(approach->scene()->isPaused());
    // Writing the key is enough: the page has to react to the change at once, without being
    // rebuilt.
    defaults->set(DesktopProfileView::motionKey, true);
    EXPECT_TRUE(approach->scene()->isPaused());
    // Halfway between two journeys, the diagram shows the selected one whole.
    DesktopProfilePinnedPanel *panel = experience->panel();
    QWidget *column = view.scrollArea()->widget();
    // Row centres in content coordinates. Their midpoint less the focus line is the scroll value
    // that puts the midpoint on the line: centres at 2000 and 2400 with a line at 430 give 1770.
    const int centre1 = panel->row(1)->mapTo(column, QPoint()).y() + panel->row(1)->height() / 2;
    const int centre2 = panel->row(2)->mapTo(column, QPoint()).y() + panel->row(2)->height() / 2;
    view.scrollArea()->verticalScrollBar()->setValue(qRound((centre1 + centre2) / 2.0 - panel->focusLine()));
    // The scroll bar holds whole pixels, so rounding can move the progress slightly off 1.5.
    EXPECT_NEAR(experience->experienceProgress(), 1.5, 0.01);
    // The chapter's own progress stays fractional; the diagram alone switches to the whole number
    // of the selected row.
    EXPECT_EQ(experience->diagram()->progress(), qreal(experience->selectedExperience()));
    defaults->set(DesktopProfileView::motionKey, false);
    EXPECT_FALSE(approach->scene()->isPaused());
    // The fraction returns without a new scroll, so the diagram must be updated by the preference
    // change itself.
    EXPECT_NEAR(experience->diagram()->progress(), 1.5, 0.01);
}

TEST_F(DesktopProfilePinnedChaptersPageTest, ScreenshotsOfBothChaptersPinnedInThePage)
{
    for (const auto &[language, code] : {std::pair {Language::en, "en"}, {Language::th, "th"}, {Language::zh, "zh"}}) {
        DesktopProfileView &view = show(language, {1100, 820});
        auto *experience = view.findChild<DesktopProfileExperienceChapter *>();
        auto *approach = view.findChild<DesktopProfileApproachChapter *>();
        ASSERT_NE(experience, nullptr);
        const struct
        {
            const char *name;
            DesktopProfilePinnedPanel *panel;
            std::function<void()> jump;
        } chapters[] = {
            {"experience", experience->panel(), [&] { experience->jump(2); }},
            {"approach", approach->panel(), [&] { approach->jump(3); }},
        };
        for (const auto &chapter : chapters) {
            // The image is taken straight after the jump with no wait in between, so an animated
            // scroll that was still under way would fail the checks below.
            chapter.jump();
            const QImage image = view.grab().toImage();
            const QString name = u"about-page-%1-pinned-%2"_s.arg(QLatin1String(chapter.name), QLatin1String(code));
            testing::saveScreenshot(image, name);
            // Mapped to the view because the image is a grab of the view. A pinned visual starts
            // where the scroll area starts, which need not be at 0.
            const QRect visual(chapter.panel->visual()->mapTo(&view, QPoint()), chapter.panel->visual()->size());
            EXPECT_EQ(visual.top(), view.scrollArea()->mapTo(&view, QPoint()).y()) << name.toStdString();
            // The pinned visual's selector and drawing read on the page's paper.
            EXPECT_GE(testing::highestContrast(image, visual.intersected(image.rect()), QColor(7, 7, 7)), 15)
                << name.toStdString();
        }
    }
}

} // namespace
} // namespace nvl
