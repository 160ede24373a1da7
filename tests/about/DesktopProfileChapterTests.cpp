/*
 * Puts the experience and approach chapters of the profile into a real, shown scroll area and
 * checks how selecting, jumping, scrolling, resizing and the text size change them. A test
 * typically makes its data with profileWith, gives the chapter to a ChapterHost, attaches it to
 * the host's scroll area and only then shows the host, so that rows are laid out and measured
 * before anything is checked. Clicks and jumps go in through the chapter, scrolling through the
 * host's bar, and the results are read back as widget positions, captions and pictures. The text
 * size and Reduce Motion overrides are shared by the whole process, so the fixture clears them
 * after each test.
 */
#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfileJourneyDiagram.h"
#include "about/profile/DesktopProfileParticleScene.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

namespace Geometry = DesktopProfileScrollGeometry;

// The index goes into each title and text, so that a check can tell one row from another. A count
// of 0 leaves that list empty, which is how a test feeds only one of the two chapters.
// `paragraphs` repeats the body sentence: 12 gives a body twelve sentences long and so a very tall
// row.
DesktopAboutProfile profileWith(int journeys, int methods, bool keywords = true, int paragraphs = 1)
{
    DesktopAboutProfile profile;
    profile.journeyTitle = u"Where the questions came from"_s;
    profile.journeySubtitle = u"Four stages."_s;
    profile.methodTitle = u"How I work"_s;
    profile.methodSubtitle = u"Methods."_s;
    // The title carries literal markup, so a label that read it as rich text would lose the tags.
    for (int i = 0; i < journeys; ++i)
        profile.journeys.append({u"TAG %1"_s.arg(i), u"Journey <b>%1</b>"_s.arg(i),
            u"What happened in stage %1, told in a sentence or two that wrap across the column."_s.arg(i)});
    for (int i = 0; i < methods; ++i)
        profile.methods.append({u"TAG %1"_s.arg(i), u"Method %1"_s.arg(i), u"The lead of method %1"_s.arg(i),
            u"How method %1 works, in a body that wraps across the column once or twice. "_s.arg(i).repeated(
                paragraphs),
            keywords ? QStringList {u"one"_s, u"two"_s} : QStringList {}});
    return profile;
}

// A page in a scroll area: some text above the chapter and a long tail below it.
class ChapterHost
{
public:
    // The page belongs to the scroll area once setWidget has run, and the chapter to the page
    // through the layout. A test therefore makes its chapter with new, does not delete it, and may
    // use it only while the host lives.
    ChapterHost(QWidget *chapter, QSize viewport)
    {
        scroll.setFrameShape(QFrame::NoFrame);
        // The page takes the viewport's width, so resizing the scroll area wraps the texts anew.
        scroll.setWidgetResizable(true);
        // With no bar shown the viewport keeps the full size a test asks for: at 700 wide, less
        // the two margins of 22, the chapter gets 656. The hidden bar still scrolls the page when
        // its value is set.
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *page = new QWidget;
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, QColor(7, 7, 7));
        page->setPalette(palette);
        page->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(22, 0, 22, 0);
        column->setSpacing(0);
        // The chapter's top lies at 300 on the page, so it starts below the top of the visible
        // area and a scroll of 300 brings it there. The 1200 below exceed the tallest viewport
        // used here, 800, and leave room to scroll the last row up to its place.
        column->addSpacing(300);
        column->addWidget(chapter);
        column->addSpacing(1200);
        scroll.setWidget(page);
        scroll.resize(viewport);
    }

    // Comes after attach in the tests. Positions and heights mean something only once the window
    // has been exposed and laid out.
    void show()
    {
        scroll.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    }

    // Setting a value here moves the page at once, so a check may follow on the next line.
    QScrollBar &bar() { return *scroll.verticalScrollBar(); }
    // Where `widget`'s top lies in the visible area.
    int top(QWidget *widget) { return widget->mapTo(scroll.viewport(), QPoint(0, 0)).y(); }
    // Measured from the page's own top, so unlike top() it does not change with scrolling and can
    // be turned into a value for the bar.
    int pageTop(QWidget *widget) { return widget->mapTo(scroll.widget(), QPoint(0, 0)).y(); }

    QScrollArea scroll;
};

class DesktopProfileChapterTest : public ::testing::Test
{
protected:
    // Runs also when an ASSERT has left a test early, so an override does not reach the next test.
    void TearDown() override
    {
        TextSizeSetting::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
    }
};

// The chapters here stand on the stack without a host: only the widget tree and the layouts are
// read, which needs no window.
TEST_F(DesktopProfileChapterTest, AMethodWithoutKeywordsHasNoKeywordLine)
{
    DesktopProfileApproachChapter with(profileWith(0, 1, true), nullptr, true);
    DesktopProfileApproachChapter without(profileWith(0, 1, false), nullptr, true);
    auto *line = with.findChild<QWidget *>(u"about-method-keywords-0"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->layout()->contentsMargins().top(), 5);
    EXPECT_EQ(without.findChild<QWidget *>(u"about-method-keywords-0"_s), nullptr);
    // The row holds the overline, the title, the lead and the body, and nothing after them.
    QWidget *title = without.findChild<QWidget *>(u"about-method-body-0"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parentWidget()->layout()->count(), 4);
    // The same row with keywords has one item more, the keyword line, which makes five.
    EXPECT_EQ(with.findChild<QWidget *>(u"about-method-body-0"_s)->parentWidget()->layout()->count(), 5);
}

// Large text keeps the five buttons in one row; the accessibility size leaves two columns, which
// makes three rows, 2 + 2 + 1, and a lower scene.
TEST_F(DesktopProfileChapterTest, SelectorRowsAndSceneHeightFollowTheTextSize)
{
    const struct
    {
        TextSize size;
        int columns;
        QList<int> rowOf;
        int scene;
    } cases[] = {
        {TextSize::large, 5, {0, 0, 0, 0, 0}, 162},
        {TextSize::accessibility1, 2, {0, 0, 1, 1, 2}, 146},
    };
    for (const auto &c : cases) {
        // Set before the chapter is made, so that it is built and laid out in this size from the
        // start.
        TextSizeSetting::setOverride(c.size);
        auto *chapter = new DesktopProfileApproachChapter(profileWith(0, 5), nullptr, true);
        ChapterHost host(chapter, QSize(700, 800));
        chapter->attach(&host.scroll);
        host.show();
        EXPECT_EQ(chapter->selector()->columns(), c.columns);
        QList<int> tops;
        for (int i = 0; i < 5; ++i)
            tops.append(chapter->selector()->button(i)->y());
        // Row numbers from the distinct tops, in order.
        std::set<int> distinct(tops.begin(), tops.end());
        // The row of a button is the place of its top among the distinct tops. Tops of 0, 0, 40,
        // 40, 80 give the set {0, 40, 80} and so the rows 0, 0, 1, 1, 2.
        QList<int> rowOf;
        for (int top : tops)
            rowOf.append(int(std::distance(distinct.begin(), distinct.find(top))));
        EXPECT_EQ(rowOf, c.rowOf) << "text size " << raw(c.size).toStdString();
        EXPECT_EQ(chapter->scene()->height(), c.scene) << "text size " << raw(c.size).toStdString();
    }
}

TEST_F(DesktopProfileChapterTest, TheThirdApproachStepSelectsAndScrollsToItsRow)
{
    const DesktopAboutProfile profile = profileWith(0, 5);
    auto *chapter = new DesktopProfileApproachChapter(profile, nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    DesktopProfilePinnedPanel *panel = chapter->panel();
    // The expected place below passes `true` for pinning to jumpAnchor, which holds only if the
    // panel really pins at this height.
    ASSERT_TRUE(panel->pins());
    QAbstractButton *third = chapter->selector()->button(2);
    ASSERT_EQ(third->objectName(), u"about-method-step-2"_s);

    QTest::mouseClick(third, Qt::LeftButton);

    EXPECT_EQ(chapter->selectedMethod(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chapter->selector()->button(i)->isChecked(), i == 2) << "button " << i;
    EXPECT_EQ(third->findChildren<QLabel *>().last()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The caption counts from one and pads to two digits, so index 2 of five methods reads 03 /
    // 05.
    EXPECT_EQ(chapter->caption()->text(), u"[ 03 / 05 ]"_s);
    EXPECT_EQ(chapter->caption()->accessibleName(), u"Method 2"_s);
    EXPECT_EQ(chapter->scene()->step(), 2);
    // jumpAnchor gives a fraction of the viewport, not points. Multiplied by the height less one,
    // a fraction of 0.5 in a viewport of 800 means 399.5. The row's own measured height goes in,
    // with the default in its place if none was measured.
    const qreal anchor = Geometry::jumpAnchor(panel->viewportHeight(), panel->visualHeight(),
        chapter->methodHeights().value(2, DesktopProfileApproachChapter::defaultRowHeight), true);
    // The bar holds whole numbers, so the row may land up to one point away from the computed
    // place.
    EXPECT_NEAR(host.top(panel->anchor(2)), anchor * (panel->viewportHeight() - 1), 1);
    // The row lies under the pinned visual, and the selection held through the scroll.
    EXPECT_GE(host.top(panel->anchor(2)), host.top(panel->visual()) + panel->visual()->height());
    EXPECT_EQ(chapter->selectedMethod(), 2);
}

TEST_F(DesktopProfileChapterTest, AJumpToANeverMeasuredRowTakesItAs310High)
{
    // Rows far taller than 310, so that the measured height would put the row elsewhere.
    auto *chapter = new DesktopProfileApproachChapter(profileWith(0, 5, true, 12), nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    DesktopProfilePinnedPanel *panel = chapter->panel();
    // A precondition of the test: if the measured height were close to 310, a jump that used it
    // would land in the same place and prove nothing.
    ASSERT_GT(chapter->methodHeights().value(3), 400);
    // A row that never reported (the panel measured none) counts as 310 high.
    const_cast<QMap<int, qreal> &>(chapter->methodHeights()).clear();
    // The literal 310, rather than defaultRowHeight, ties the test to the number itself, so a
    // changed default shows up here. The place is worked out before the jump, from the same panel
    // values the jump starts with.
    const qreal place = Geometry::jumpAnchor(panel->viewportHeight(), panel->visualHeight(), 310, panel->pins())
        * (panel->viewportHeight() - 1);
    chapter->jump(3);
    EXPECT_NEAR(host.top(panel->anchor(3)), place, 1);
}

TEST_F(DesktopProfileChapterTest, TheExperienceCaptionShowsTheSelectedJourneyOnly)
{
    auto *chapter = new DesktopProfileExperienceChapter(profileWith(4, 0), nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    // Taken before the jump, to show afterwards that switching to another title leaves the pinned
    // visual's height alone.
    const int visualHeight = chapter->panel()->visual()->height();
    chapter->jump(2);
    EXPECT_EQ(chapter->caption()->text(), u"[ 03 / 04 ]"_s);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chapter->captionTitles()[i]->isVisible(), i == 2) << "title " << i;
    EXPECT_EQ(chapter->panel()->visual()->height(), visualHeight) << "all titles set the caption's size";
    // heightForWidth is what the wrapped text needs at the label's width; a smaller label would
    // cut off its last lines. The hidden titles must fit too, as any of them may be shown next.
    for (QLabel *title : chapter->captionTitles())
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "not cut: " << title->text().toStdString();
    // The selected title goes by this name and the others by about-experience-title- and their
    // index. After the jump to 2 the name therefore occurs once, title-0 is found and title-2 is
    // not.
    EXPECT_EQ(chapter->findChildren<QLabel *>(u"about-experience-current"_s).size(), 1);
    EXPECT_EQ(chapter->findChild<QLabel *>(u"about-experience-current"_s)->text(), u"Journey <b>2</b>"_s);
    EXPECT_EQ(chapter->findChild<QLabel *>(u"about-experience-current"_s)->textFormat(), Qt::PlainText);
    EXPECT_NE(chapter->findChild<QLabel *>(u"about-experience-title-0"_s), nullptr);
    EXPECT_EQ(chapter->findChild<QLabel *>(u"about-experience-title-2"_s), nullptr);
}

// The titles lie on top of each other in one stack as high as the longest. A switch may change
// which one is visible, but no geometry, as a change of height would move the rows under the
// pinned visual.
TEST_F(DesktopProfileChapterTest, TheExperienceCaptionDrawsItsTitleAsAPlainLabelAndSwitchesWithoutARelayout)
{
    DesktopAboutProfile profile = profileWith(4, 0);
    // One title far longer than the rest makes the stack's height depend on it, and one in Thai
    // script takes the drawing through other fonts and shaping.
    profile.journeys[1].title
        = u"A much longer title for the second journey, long enough to wrap onto more lines. "_s.repeated(4);
    profile.journeys[3].title = u"การเดินทางครั้งที่สี่"_s;
    auto *chapter = new DesktopProfileExperienceChapter(profile, nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    QWidget *visual = chapter->panel()->visual();
    QWidget *stack = chapter->captionTitles().first()->parentWidget();
    const int visualHeight = visual->height();
    QList<QRect> placed;
    // The places before the first switch, which each switch below is held against.
    for (QLabel *title : chapter->captionTitles())
        placed.append(title->geometry());

    // The titles as plain labels on the paper, where the stack placed them.
    const auto plainPicture = [&] {
        // Built anew on each call from the titles' present text, font, colour and place, so the
        // same lambda serves after the resize and the new font as well.
        QWidget plain;
        plain.setAutoFillBackground(true);
        QPalette palette = plain.palette();
        palette.setColor(QPalette::Window, DesktopProfileChapterKit::paper);
        plain.setPalette(palette);
        plain.resize(stack->size());
        for (QLabel *title : chapter->captionTitles()) {
            QLabel *copy = DesktopProfileChapterKit::label(
                title->text(), title->font(), title->palette().color(QPalette::WindowText), title->wordWrap(), &plain);
            copy->setGeometry(title->geometry());
            // isVisibleTo asks only about the title within the stack, so the copy is hidden
            // exactly where the stack hides its title.
            copy->setVisible(title->isVisibleTo(stack));
        }
        // QImage's equality also compares the format, so both pictures are brought to the same
        // one.
        return plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto keptPicture = [&] { return stack->grab().toImage().convertToFormat(QImage::Format_ARGB32); };

    // Visits all four titles and comes back to the first one chosen, so a title is also checked
    // when it is shown a second time.
    for (int index : {1, 3, 0, 2, 1}) {
        chapter->jump(index);
        // Delivers layout requests that the switch may have posted; without this a relayout could
        // come after the checks and go unseen.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(visual->height(), visualHeight) << index;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(chapter->captionTitles()[i]->isVisible(), i == index) << "title " << i;
        for (int i = 0; i < 4; ++i) {
            QLabel *title = chapter->captionTitles()[i];
            EXPECT_EQ(title->geometry(), placed[i]) << "title " << i << " stays where it was placed";
            EXPECT_EQ(title->pos(), QPoint(0, 0));
            EXPECT_GE(title->height(), title->heightForWidth(title->width())) << title->text().toStdString();
            EXPECT_LE(title->height(), stack->height());
        }
        EXPECT_EQ(stack->height(), placed[1].height()) << "the longest title sets the height";
        EXPECT_GT(placed[1].height(), 2 * placed[0].height()) << "it wraps";
        const QImage kept = keptPicture();
        EXPECT_EQ(kept, plainPicture()) << "journey " << index;
        // Two empty pictures would be equal as well, so the comparison above counts only if
        // something was drawn on the paper.
        QImage paper(kept.size(), kept.format());
        paper.fill(DesktopProfileChapterKit::paper);
        EXPECT_NE(kept, paper) << "drawn, not only paper: " << index;
    }

    // A narrower page: the titles wrap anew, and the caption grows with its longest title.
    const int width = stack->width();
    // The page narrows by 280 points. The layout follows through the event loop, so the checks
    // wait for the stack's width first and then for the visual to grow.
    host.scroll.resize(420, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->width() != width; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visual->height() > visualHeight; }));
    EXPECT_EQ(keptPicture(), plainPicture()) << "narrower";
    // A title's new font is measured and placed again.
    const int stackHeight = stack->height();
    QLabel *longest = chapter->captionTitles()[1];
    // The font is set on the label directly, without a call to the chapter, so the stack has to
    // notice by itself that the title needs more room.
    longest->setFont(DesktopProfileChapterKit::pointFont(20, QFont::Medium));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->height() > stackHeight; }));
    EXPECT_GE(longest->height(), longest->heightForWidth(longest->width()));
    EXPECT_EQ(keptPicture(), plainPicture()) << "new font";
}

// A listener must get the chosen journey's progress before the page moves; otherwise it would
// first see values from the scroll on the way there.
TEST_F(DesktopProfileChapterTest, SelectingAJourneySetsTheProgressBeforeTheScroll)
{
    auto *chapter = new DesktopProfileExperienceChapter(profileWith(4, 0), nullptr, false);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    const int before = host.bar().value();
    // Each report is stored with the bar's value at that moment, which makes the order of progress
    // and scroll visible afterwards.
    QList<std::pair<qreal, int>> seen;
    QObject::connect(chapter, &DesktopProfileExperienceChapter::progressChanged, [&](qreal progress) {
        seen.append({progress, host.bar().value()});
    });
    QTest::mouseClick(chapter->selector()->button(3), Qt::LeftButton);
    ASSERT_FALSE(seen.isEmpty());
    // The first value is already the whole index of the fourth journey, not a fraction between
    // stops.
    EXPECT_EQ(seen.first().first, 3.0);
    EXPECT_EQ(seen.first().second, before) << "the progress is set before the page scrolls";
    EXPECT_NE(host.bar().value(), before);
    EXPECT_EQ(chapter->selectedExperience(), 3);
}

// The chapter's own progress stays continuous under Reduce Motion; only the diagram is held to
// whole stops.
TEST_F(DesktopProfileChapterTest, UnderReduceMotionTheDiagramShowsWholeStops)
{
    ReduceMotion::setOverride(true);
    auto *chapter = new DesktopProfileExperienceChapter(profileWith(4, 0), nullptr, false);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    DesktopProfilePinnedPanel *panel = chapter->panel();
    // Put the focus line halfway between the centres of rows 1 and 2.
    const int centre1 = host.pageTop(panel->row(1)) + panel->row(1)->height() / 2;
    const int centre2 = host.pageTop(panel->row(2)) + panel->row(2)->height() / 2;
    // The page position wanted at the focus line, less the line's distance from the viewport's
    // top, is the bar's value. Centres at 900 and 1200 have their middle at 1050; with the focus
    // line at 400 the bar goes to 650.
    host.bar().setValue(qRound((centre1 + centre2) / 2.0 - panel->focusLine()));
    EXPECT_NEAR(chapter->experienceProgress(), 1.5, 0.01);
    // Halfway between two rows either may be the selected one, depending on how the position was
    // rounded.
    EXPECT_TRUE(chapter->selectedExperience() == 1 || chapter->selectedExperience() == 2);
    EXPECT_EQ(chapter->diagram()->progress(), qreal(chapter->selectedExperience()));
    // The diagram takes up the fraction again as soon as the setting changes, with no scroll in
    // between.
    ReduceMotion::setOverride(false);
    EXPECT_NEAR(chapter->diagram()->progress(), 1.5, 0.01);
}

// Scrolls through the panel in steps of 37 points and calls `check` at each.
template<typename Check> void scrollThrough(ChapterHost &host, DesktopProfilePinnedPanel *panel, Check check)
{
    // At the first value the panel's top lies 200 below the viewport's top; at the end its bottom
    // edge has reached the viewport's top. The steps so cover the time before, during and after
    // pinning.
    const int from = host.pageTop(panel) - 200;
    const int to = host.pageTop(panel) + panel->height();
    for (int value = from; value <= to; value += 37) {
        host.bar().setValue(value);
        check();
    }
}

TEST_F(DesktopProfileChapterTest, ScrollingThroughKeepsEachVisualAtTheTopWhileTheRowChanges)
{
    auto *experience = new DesktopProfileExperienceChapter(profileWith(4, 0), nullptr, false);
    ChapterHost experienceHost(experience, QSize(700, 800));
    experience->attach(&experienceHost.scroll);
    experienceHost.show();
    auto *approach = new DesktopProfileApproachChapter(profileWith(0, 5), nullptr, true);
    ChapterHost approachHost(approach, QSize(700, 800));
    approach->attach(&approachHost.scroll);
    approachHost.show();

    // The host is held by reference, as a scroll area cannot be copied. `selected` hides that the
    // two chapters name their selection differently.
    const struct
    {
        const char *name;
        ChapterHost &host;
        DesktopProfilePinnedPanel *panel;
        std::function<int()> selected;
        int count;
    } chapters[] = {
        {"experience", experienceHost, experience->panel(), [&] { return experience->selectedExperience(); }, 4},
        {"approach", approachHost, approach->panel(), [&] { return approach->selectedMethod(); }, 5},
    };
    for (const auto &chapter : chapters) {
        ASSERT_TRUE(chapter.panel->pins()) << chapter.name;
        std::set<int> selections;
        int pinnedSteps = 0;
        QWidget *visual = chapter.panel->visual();
        // With a visual of 300 in a panel of 1500: at a panel top of -100 the bottom is at 1400
        // and the visual stays at 0. At -1300 the bottom is at 200, less than the visual needs, so
        // the visual's top moves up to -100.
        scrollThrough(chapter.host, chapter.panel, [&] {
            const int panelTop = chapter.host.top(chapter.panel);
            const int panelBottom = panelTop + chapter.panel->height();
            const int visualTop = chapter.host.top(visual);
            if (panelTop >= 0)
                EXPECT_EQ(visualTop, panelTop) << chapter.name << ": rests at the panel's top";
            else if (panelBottom >= visual->height())
                EXPECT_EQ(visualTop, 0) << chapter.name << ": pinned at the top of the visible area";
            else
                EXPECT_EQ(visualTop + visual->height(), panelBottom) << chapter.name << ": leaves with the panel";
            // Adds one for each step at which the panel has passed the top while the visual rests
            // there. Without this count the pinned branch could go unvisited unnoticed.
            pinnedSteps += panelTop < 0 && visualTop == 0;
            selections.insert(chapter.selected());
        });
        EXPECT_GT(pinnedSteps, 10) << chapter.name;
        // A set keeps each index once, so its size equals the number of rows only if no row was
        // skipped on the way.
        EXPECT_EQ(int(selections.size()), chapter.count) << chapter.name << ": every row became active";
    }
}

TEST_F(DesktopProfileChapterTest, BelowFourHundredSixtyTheVisualsScrollWithTheirPanels)
{
    auto *approach = new DesktopProfileApproachChapter(profileWith(0, 5), nullptr, true);
    ChapterHost host(approach, QSize(700, 450));
    approach->attach(&host.scroll);
    host.show();
    DesktopProfilePinnedPanel *panel = approach->panel();
    EXPECT_FALSE(panel->pins());
    // y() is relative to the panel, so 0 throughout means that the visual moves with the panel
    // instead of staying in view.
    scrollThrough(host, panel, [&] { EXPECT_EQ(panel->visual()->y(), 0); });
    EXPECT_EQ(approach->selectedMethod(), 4) << "the rows still become active";
}

// With no rows a chapter has no panel but keeps its heading; with forty the last row must still be
// reachable.
TEST_F(DesktopProfileChapterTest, EmptyOneAndFortyRowsLayOut)
{
    for (int count : {0, 1, 40}) {
        // Both chapters share one page here, so the host is given that page and each chapter
        // attaches to the same scroll area.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *experience = new DesktopProfileExperienceChapter(profileWith(count, 0), nullptr, false);
        auto *approach = new DesktopProfileApproachChapter(profileWith(0, count), nullptr, false);
        column->addWidget(experience);
        column->addWidget(approach);
        ChapterHost host(page, QSize(700, 800));
        experience->attach(&host.scroll);
        approach->attach(&host.scroll);
        host.show();
        EXPECT_EQ(experience->panel() != nullptr, count > 0) << count;
        EXPECT_EQ(approach->panel() != nullptr, count > 0) << count;
        EXPECT_NE(experience->findChild<QLabel *>(u"about-experience-subtitle"_s), nullptr) << count;
        for (int value = 0; value <= host.bar().maximum(); value += 211)
            host.bar().setValue(value);
        // Steps of 211 need not hit the maximum, so the end is set outright; the last row is
        // selected there.
        host.bar().setValue(host.bar().maximum());
        if (count > 0) {
            EXPECT_EQ(experience->selectedExperience(), count - 1) << count;
            EXPECT_EQ(approach->selectedMethod(), count - 1) << count;
            // One arg call fills both places, padded to two digits: 1 gives 01 / 01 and 40 gives
            // 40 / 40.
            EXPECT_EQ(experience->caption()->text(), u"[ %1 / %1 ]"_s.arg(count, 2, 10, QLatin1Char('0'))) << count;
        }
        // One past the last row and one before the first: neither index has a row, also when count
        // is 0, and the calls must simply return.
        experience->jump(count);
        approach->jump(-1);
    }
}

} // namespace
} // namespace nvl

namespace nvl {
namespace {

TEST_F(DesktopProfileChapterTest, ThePanelReportsOnlyWhenSomethingMoved)
{
    auto *chapter = new DesktopProfileApproachChapter(profileWith(0, 5), nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    DesktopProfilePinnedPanel *panel = chapter->panel();
    int reports = 0;
    QObject::connect(panel, &DesktopProfilePinnedPanel::metricsChanged, [&] { ++reports; });
    // Asks for a new measurement while nothing has changed; an unchanged result must not be
    // reported, or listeners would work for nothing.
    panel->refresh();
    chapter->update();
    EXPECT_EQ(reports, 0) << "nothing moved";
    // A single point of scrolling is a change, and it is reported once, not once for each row.
    host.bar().setValue(host.bar().value() + 1);
    EXPECT_EQ(reports, 1);
    // The kept metrics must equal a fresh measurement, with one frame for each of the five rows.
    EXPECT_EQ(panel->metrics(), panel->measure());
    EXPECT_EQ(panel->metrics().frames.size(), 5);
    EXPECT_EQ(panel->metrics().viewport, 800);
    EXPECT_DOUBLE_EQ(panel->metrics().focus, Geometry::focusLine(800, panel->visualHeight(), true));
}

// The visual paints the paper where its parts leave it bare, wherever it is asked to
// paint, and the rule along its bottom.
TEST_F(DesktopProfileChapterTest, TheVisualLaysPaperAroundItsPartsAndTheRuleBelow)
{
    auto *chapter = new DesktopProfileApproachChapter(profileWith(0, 3), nullptr, true);
    ChapterHost host(chapter, QSize(700, 800));
    chapter->attach(&host.scroll);
    host.show();
    QWidget *visual = chapter->panel()->visual();
    const QColor rule = DesktopProfileChapterKit::ruleInk;
    const QColor paper = DesktopProfileChapterKit::paper;
    // The rule's ink is partly transparent, so the expected colour is mixed for each channel. An
    // alpha of 0.2 with ink 0 on paper 250 gives 0.2 * 0 + 0.8 * 250 = 200.
    const auto ruleOnPaper = QColor(qRound(rule.alphaF() * rule.red() + (1 - rule.alphaF()) * paper.red()),
        qRound(rule.alphaF() * rule.green() + (1 - rule.alphaF()) * paper.green()),
        qRound(rule.alphaF() * rule.blue() + (1 - rule.alphaF()) * paper.blue()));
    // The whole, and only a strip across the top margin and the bottom, over red.
    for (const QRegion &region :
        {QRegion(), QRegion(0, 0, visual->width(), 4) + QRegion(0, visual->height() - 3, 40, 3)}) {
        QImage image(visual->size(), QImage::Format_RGB32);
        // Red stands for not painted: a spot the visual left out would keep it and fail the
        // comparison with the paper.
        image.fill(Qt::red);
        visual->render(&image, region.isEmpty() ? QPoint() : region.boundingRect().topLeft(), region);
        // Both regions begin at (0, 0), so the offset is zero and the points below are the
        // visual's own coordinates. They are chosen to lie inside the strips as well: rows 0 to 3
        // at the top, the last three rows and 40 columns at the bottom.
        const QPoint offset = region.isEmpty() ? QPoint() : -region.boundingRect().topLeft();
        for (const QPoint at : {QPoint(1, 1), QPoint(visual->width() - 2, 3), QPoint(20, visual->height() - 2)})
            EXPECT_EQ(image.pixelColor(at + offset), paper) << at.x() << "," << at.y();
        const QPoint bottom = QPoint(10, visual->height() - 1) + offset;
        // One channel is enough to tell the rule from paper and from red, and one step of
        // tolerance allows for rounding in the blend.
        EXPECT_NEAR(image.pixelColor(bottom).red(), ruleOnPaper.red(), 1);
    }
}

} // namespace
} // namespace nvl
