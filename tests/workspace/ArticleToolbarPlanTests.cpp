#include "model/Copy.h"
#include "workspace/ArticleToolbarPlan.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

using Command = ArticleToolbarPlan::Command;
using State = ArticleToolbarPlan::State;

QList<Command> commands(const ArticleToolbarPlan &plan)
{
    QList<Command> list;
    for (const ArticleToolbarPlan::Item &item : plan.items)
        list.append(item.command);
    return list;
}

struct VisibilityCase
{
    const char *name;
    State state;
    QList<Command> shown;
};

// The journal entry outside a book with nothing going on.
State plainJournal()
{
    return State {};
}

class ArticleToolbarVisibility : public ::testing::TestWithParam<VisibilityCase>
{
};

TEST_P(ArticleToolbarVisibility, ShowsTheItemsTheStateAllows)
{
    const VisibilityCase &row = GetParam();
    EXPECT_EQ(commands(ArticleToolbarPlan::make(row.state, Language::en)), row.shown);
}

State with(State state, const std::function<void(State &)> &change)
{
    change(state);
    return state;
}

INSTANTIATE_TEST_SUITE_P(Table, ArticleToolbarVisibility,
    ::testing::Values(
        VisibilityCase {"journalShowsShelfAndPoster", plainJournal(),
            {Command::listingToggle, Command::shelfName, Command::space, Command::readAloud, Command::share,
                Command::copyLink, Command::poster, Command::textSettings, Command::save, Command::find,
                Command::focus, Command::editMarkdown, Command::actions}},
        VisibilityCase {"blogShowsPoster", with(plainJournal(), [](State &s) { s.shelf = Shelf::blog; }),
            {Command::listingToggle, Command::shelfName, Command::space, Command::readAloud, Command::share,
                Command::copyLink, Command::poster, Command::textSettings, Command::save, Command::find,
                Command::focus, Command::editMarkdown, Command::actions}},
        VisibilityCase {"paperHasNoPoster", with(plainJournal(), [](State &s) { s.shelf = Shelf::papers; }),
            {Command::listingToggle, Command::shelfName, Command::space, Command::readAloud, Command::share,
                Command::copyLink, Command::textSettings, Command::save, Command::find, Command::focus,
                Command::editMarkdown, Command::actions}},
        VisibilityCase {"chapterShowsBookNavigationAndNoShelf",
            with(plainJournal(),
                [](State &s) {
                    s.shelf = Shelf::books;
                    s.isChapter = true;
                }),
            {Command::listingToggle, Command::bookDirectory, Command::previousChapter, Command::nextChapter,
                Command::space, Command::readAloud, Command::share, Command::copyLink, Command::textSettings,
                Command::save, Command::find, Command::focus, Command::editMarkdown, Command::actions}},
        VisibilityCase {"followedLinkShowsBack",
            with(plainJournal(),
                [](State &s) {
                    s.shelf = Shelf::meditation;
                    s.hasLinkedHistory = true;
                }),
            {Command::listingToggle, Command::backFromLink, Command::shelfName, Command::space, Command::readAloud,
                Command::share, Command::copyLink, Command::textSettings, Command::save, Command::find,
                Command::focus, Command::editMarkdown, Command::actions}},
        VisibilityCase {"progressBelowOnePercentIsHidden",
            with(plainJournal(),
                [](State &s) {
                    s.shelf = Shelf::papers;
                    s.progress = 0.005;
                }),
            {Command::listingToggle, Command::shelfName, Command::space, Command::readAloud, Command::share,
                Command::copyLink, Command::textSettings, Command::save, Command::find, Command::focus,
                Command::editMarkdown, Command::actions}},
        VisibilityCase {"contentsAndProgressShown",
            with(plainJournal(),
                [](State &s) {
                    s.shelf = Shelf::papers;
                    s.progress = 0.01;
                    s.hasContents = true;
                }),
            {Command::listingToggle, Command::shelfName, Command::space, Command::progress, Command::contents,
                Command::readAloud, Command::share, Command::copyLink, Command::textSettings, Command::save,
                Command::find, Command::focus, Command::editMarkdown, Command::actions}},
        VisibilityCase {"focusModeHidesContents",
            with(plainJournal(),
                [](State &s) {
                    s.shelf = Shelf::papers;
                    s.hasContents = true;
                    s.focused = true;
                }),
            {Command::listingToggle, Command::shelfName, Command::space, Command::readAloud, Command::share,
                Command::copyLink, Command::textSettings, Command::save, Command::find, Command::focus,
                Command::editMarkdown, Command::actions}}),
    [](const ::testing::TestParamInfo<VisibilityCase> &info) { return std::string(info.param.name); });

TEST(ArticleToolbarPlan, ProgressTextTruncatesThePercentage)
{
    const Copy copy(Language::en);
    for (const auto &[progress, percent] : {std::pair {0.01, u"1"_s}, {0.999, u"99"_s}, {0.4567, u"45"_s}}) {
        State state;
        state.progress = progress;
        const ArticleToolbarPlan plan = ArticleToolbarPlan::make(state, Language::en);
        ASSERT_NE(plan.find(Command::progress), nullptr) << progress;
        EXPECT_EQ(plan.find(Command::progress)->label, copy.format("readPercent"_copy, percent)) << progress;
        EXPECT_EQ(plan.find(Command::progress)->identifier, u"readingProgress"_s);
    }
}

TEST(ArticleToolbarPlan, ChapterButtonsFollowTheirNeighbours)
{
    State state;
    state.isChapter = true;
    state.hasNextChapter = true;
    const ArticleToolbarPlan first = ArticleToolbarPlan::make(state, Language::en);
    EXPECT_FALSE(first.find(Command::previousChapter)->enabled);
    EXPECT_TRUE(first.find(Command::nextChapter)->enabled);
    state.hasPreviousChapter = true;
    state.hasNextChapter = false;
    const ArticleToolbarPlan last = ArticleToolbarPlan::make(state, Language::en);
    EXPECT_TRUE(last.find(Command::previousChapter)->enabled);
    EXPECT_FALSE(last.find(Command::nextChapter)->enabled);
}

TEST(ArticleToolbarPlan, TextSizeCommandsStopAtTheEndsOfTheRange)
{
    for (const auto &[size, shrink, grow] : {std::tuple {15.0, false, true}, {16.0, true, true}, {18.0, true, true},
             {27.0, true, true}, {28.0, true, false}}) {
        State state;
        state.textSize = size;
        const ArticleToolbarPlan plan = ArticleToolbarPlan::make(state, Language::en);
        EXPECT_EQ(plan.canShrinkText, shrink) << size;
        EXPECT_EQ(plan.canGrowText, grow) << size;
    }
}

TEST(ArticleToolbarPlan, OnStatesTintAndRelabelTheirControls)
{
    const Copy copy(Language::en);
    State state;
    state.hasContents = true;
    const ArticleToolbarPlan off = ArticleToolbarPlan::make(state, Language::en);
    EXPECT_FALSE(off.find(Command::contents)->on);
    EXPECT_EQ(off.find(Command::contents)->label, copy["contentsShow"_copy]);
    EXPECT_FALSE(off.find(Command::save)->on);
    EXPECT_EQ(off.find(Command::save)->symbol, u"bookmark"_s);
    EXPECT_EQ(off.find(Command::save)->label, copy["addSaved"_copy]);
    EXPECT_FALSE(off.find(Command::find)->on);
    EXPECT_EQ(off.find(Command::readAloud)->symbol, u"speaker.wave.2"_s);

    state.contentsShown = true;
    state.isSaved = true;
    state.findOpen = true;
    state.isSpeaking = true;
    const ArticleToolbarPlan on = ArticleToolbarPlan::make(state, Language::en);
    EXPECT_TRUE(on.find(Command::contents)->on);
    EXPECT_EQ(on.find(Command::contents)->label, copy["contentsHide"_copy]);
    EXPECT_TRUE(on.find(Command::save)->on);
    EXPECT_EQ(on.find(Command::save)->symbol, u"bookmark.fill"_s);
    EXPECT_EQ(on.find(Command::save)->label, copy["removeSaved"_copy]);
    EXPECT_TRUE(on.find(Command::find)->on);
    EXPECT_EQ(on.find(Command::readAloud)->symbol, u"pause.circle"_s);
}

TEST(ArticleToolbarPlan, FocusButtonKeepsItsIdentifierInBothStates)
{
    const Copy copy(Language::en);
    State state;
    const ArticleToolbarPlan::Item reading = *ArticleToolbarPlan::make(state, Language::en).find(Command::focus);
    state.focused = true;
    const ArticleToolbarPlan::Item exiting = *ArticleToolbarPlan::make(state, Language::en).find(Command::focus);
    EXPECT_EQ(reading.identifier, u"focusReading"_s);
    EXPECT_EQ(exiting.identifier, u"focusReading"_s);
    EXPECT_EQ(reading.label, copy["focusReading"_copy]);
    EXPECT_EQ(exiting.label, copy["focusExit"_copy]);
    EXPECT_EQ(reading.symbol, u"arrow.up.left.and.arrow.down.right"_s);
    EXPECT_EQ(exiting.symbol, u"arrow.down.right.and.arrow.up.left"_s);
}

TEST(ArticleToolbarPlan, ShelfNameShowsTheShelfsDisplayName)
{
    State state;
    state.shelf = Shelf::meditation;
    const ArticleToolbarPlan::Item shelf = *ArticleToolbarPlan::make(state, Language::zh).find(Command::shelfName);
    EXPECT_EQ(shelf.label, Copy(Language::zh)[CopyKey(u"meditation"_s)]);
    EXPECT_EQ(shelf.symbol, symbol(Shelf::meditation));
}

} // namespace
