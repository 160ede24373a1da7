/*
 * Renders the experience and approach chapters in a real scroll area, jumps through their steps
 * and measures the resulting pictures. Page builds the widgets for one profile and window size,
 * and the fixture holds the scene phase at active meanwhile. The test crosses three languages with
 * two window sizes; after each jump it grabs one image, saves it, and reads positions, rule
 * brightness and text contrast from it.
 */
#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/ScenePhase.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Both the column's background and the color that contrast is measured against, so the two cannot
// drift apart.
const QColor paper(7, 7, 7);

QLabel *header(const QString &title)
{
    auto *label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(24);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    // Set explicitly because the platform's default text color may be dark, which would not read
    // on the near-black paper.
    palette.setColor(QPalette::WindowText, QColor(245, 245, 243));
    label->setPalette(palette);
    return label;
}

// Both chapters of one language's profile on the page's paper.
struct Page
{
    Page(const DesktopAboutProfile &profile, QSize viewport)
    {
        // With no frame and no vertical scroll bar, the viewport starts at the scroll area's own
        // corner. Positions from inView can then be used directly as pixels in a grab of the whole
        // area.
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *column = new QWidget;
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, paper);
        column->setPalette(palette);
        column->setAutoFillBackground(true);
        auto *stack = new QVBoxLayout(column);
        // The tall bottom margin lengthens the column, so the view can scroll on when the last
        // chapter's later steps are chosen.
        stack->setContentsMargins(22, 36, 22, 600);
        stack->setSpacing(72);
        // Paused: a still scene draws the same picture every run.
        experience = new DesktopProfileExperienceChapter(profile, header(profile.journeyTitle), true);
        approach = new DesktopProfileApproachChapter(profile, header(profile.methodTitle), true);
        stack->addWidget(experience);
        stack->addWidget(approach);
        // The scroll area takes ownership of the column and, through it, of both chapters; the raw
        // pointers below are good for as long as this Page lives.
        scroll.setWidget(column);
        scroll.resize(viewport);
        experience->attach(&scroll);
        approach->attach(&scroll);
        scroll.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    }

    // Viewport coordinates, so the result changes with scrolling and must be taken after the jump
    // it is meant to describe.
    QRect inView(QWidget *widget) { return QRect(widget->mapTo(scroll.viewport(), QPoint(0, 0)), widget->size()); }

    QScrollArea scroll;
    DesktopProfileExperienceChapter *experience;
    DesktopProfileApproachChapter *approach;
};

class DesktopProfileChapterScreensTest : public ::testing::Test
{
protected:
    void SetUp() override { ScenePhaseWatch::setOverride(ScenePhase::active); }
    // The override is static and would otherwise last into whatever test runs next.
    void TearDown() override { ScenePhaseWatch::setOverride(std::nullopt); }
};

TEST_F(DesktopProfileChapterScreensTest, BothChaptersPinnedAndUnpinnedInEveryScript)
{
    const struct
    {
        Language language;
        const char *code;
    } languages[] = {{Language::en, "en"}, {Language::th, "th"}, {Language::zh, "zh"}};
    const struct
    {
        const char *name;
        QSize viewport;
        // The expected outcome, not a setting: at the same width, a height of 820 is enough to pin
        // the panel and 450 is not.
        bool pins;
    } sizes[] = {{"pinned", QSize(760, 820), true}, {"unpinned", QSize(760, 450), false}};

    for (const auto &language : languages) {
        const std::optional<DesktopAboutProfile> profile = DesktopAboutProfile::forLanguage(language.language);
        ASSERT_TRUE(profile.has_value()) << language.code;
        for (const auto &size : sizes) {
            // A new page for each size, so no scroll position or selection carries over from the
            // one before.
            Page page(*profile, size.viewport);
            const int journeys = int(profile->journeys.size());
            const int methods = int(profile->methods.size());
            const struct
            {
                const char *chapter;
                DesktopProfilePinnedPanel *panel;
                DesktopProfileChapterSelector *selector;
                // The two chapters are different types; wrapping jump lets one loop drive both.
                // The lambdas refer to the local page and must not outlive this pass.
                std::function<void(int)> jump;
                int count;
            } chapters[] = {
                {"experience", page.experience->panel(), page.experience->selector(),
                    [&](int i) { page.experience->jump(i); }, journeys},
                {"approach", page.approach->panel(), page.approach->selector(), [&](int i) { page.approach->jump(i); },
                    methods},
            };
            for (const auto &chapter : chapters) {
                ASSERT_NE(chapter.panel, nullptr);
                EXPECT_EQ(chapter.panel->pins(), size.pins) << language.code << " " << chapter.chapter;
                // First, middle and last step: 0, 2 and 3 for four journeys, 0, 2 and 4 for five
                // methods.
                for (int index : {0, chapter.count / 2, chapter.count - 1}) {
                    chapter.jump(index);
                    const QString name = u"about-%1-%2-%3-%4"_s.arg(QLatin1String(chapter.chapter),
                        QLatin1String(size.name), QLatin1String(language.code), QString::number(index + 1));
                    // Taken after the jump; the pixel checks below all read this one image.
                    const QImage image = page.scroll.grab().toImage();
                    testing::saveScreenshot(image, name);
                    const QRect visual = page.inView(chapter.panel->visual());
                    // The visual has to touch the top edge from the second step on, and only in
                    // the window tall enough to pin.
                    if (size.pins && index > 0) {
                        EXPECT_EQ(visual.top(), 0) << name.toStdString() << ": the visual pins";
                    }
                    // The selected chapter's title reads white on paper, the others in the
                    // secondary ink.
                    for (int step : {index, (index + 1) % chapter.count}) {
                        // The selected button's rule is white, the others' the faint rule ink (under the
                        // focused button's dotted ring, a little brighter).
                        const QPoint rule = page.inView(chapter.selector->button(step)).topLeft() + QPoint(4, 0);
                        // The probe lies on the button's top row, 4 pixels in from its left. A
                        // button scrolled out of the picture has no pixel to read. The second step
                        // tested is the next one, wrapping from the last back to 0.
                        if (image.rect().contains(rule)) {
                            // Red alone serves as brightness. The paper's red is 7, so a range
                            // above 30 and below 100 rules out both a missing rule and a white
                            // one.
                            const int level = image.pixelColor(rule).red();
                            if (step == index)
                                EXPECT_GE(level, 240) << name.toStdString() << ", step " << step;
                            else
                                EXPECT_TRUE(level > 30 && level < 100)
                                    << name.toStdString() << ", step " << step << ": " << level;
                        }
                        // The title is taken to be the last label found inside the button; a label
                        // added after it would be measured in its place.
                        QLabel *label = chapter.selector->button(step)->findChildren<QLabel *>().last();
                        const QRect title = page.inView(label).intersected(image.rect());
                        // Empty when the title lies wholly outside the picture, which leaves
                        // nothing to measure.
                        if (!title.isEmpty()) {
                            EXPECT_GE(testing::highestContrast(image, title, paper), step == index ? 15 : 7)
                                << name.toStdString() << ", step " << step;
                        }
                    }
                    // The chosen row is in view and reads.
                    const QRect row = page.inView(chapter.panel->row(index)).intersected(image.rect());
                    // Asserted because the contrast check that follows needs pixels of the row to
                    // look at.
                    ASSERT_FALSE(row.isEmpty()) << name.toStdString() << ": the row is in view";
                    EXPECT_GE(testing::highestContrast(image, row, paper), 4.5) << name.toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace nvl
