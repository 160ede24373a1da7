/*
 * Builds the toolbar for one state by appending items one after another, so the order of the add
 * calls is the order on screen. Commands that do not apply are left out instead of disabled,
 * except the two chapter steps, which stay in a chapter's toolbar greyed out when there is nowhere
 * to go. Callers that look up a command with find must therefore expect nullptr. Nothing is kept
 * between calls, so a changed state needs a new plan.
 */
#include "workspace/ArticleToolbarPlan.h"

#include "model/Copy.h"
#include "model/DesktopText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Command = ArticleToolbarPlan::Command;
using Item = ArticleToolbarPlan::Item;

// The whole percent read, truncated: 0.999 reads as 99, never as a finished 100.
QString percentRead(double progress)
{
    // The cast picks the integer form of QString::number: 0.427 gives 42.7, then 42, and the text
    // has no decimals or exponent.
    return QString::number(qint64(std::trunc(progress * 100)));
}

bool hasPoster(Shelf shelf)
{
    return shelf == Shelf::journal || shelf == Shelf::blog;
}

} // namespace

ArticleToolbarPlan ArticleToolbarPlan::make(const State &state, Language language)
{
    const Copy copy(language);
    ArticleToolbarPlan plan;
    // helpOnly is the last parameter because few calls need it, but the braces fill Item by
    // position, where it stands before the identifier. A field added to Item or moved there has to
    // be matched here.
    auto add = [&plan](Command command, QString symbol = {}, QString label = {}, QString identifier = {},
                   bool enabled = true, bool on = false, bool helpOnly = false) {
        plan.items.append({command, std::move(symbol), std::move(label), helpOnly, std::move(identifier), enabled, on});
    };

    add(Command::listingToggle, u"list.bullet"_s, copy["readingList"_copy], u"readerListingToggle"_s, true, false,
        true);
    if (state.hasLinkedHistory)
        add(Command::backFromLink, u"arrow.left"_s, copy["linkedContentBack"_copy]);
    if (state.isChapter) {
        add(Command::bookDirectory, u"list.bullet.rectangle"_s, copy["bookDirectory"_copy]);
        add(Command::previousChapter, u"chevron.left"_s, copy["chapterBefore"_copy], {}, state.hasPreviousChapter);
        add(Command::nextChapter, u"chevron.right"_s, copy["chapterNext"_copy], {}, state.hasNextChapter);
    } else {
        // The shelf's raw value doubles as the copy key, so a new shelf needs a text under that
        // key.
        add(Command::shelfName, symbol(state.shelf), copy[CopyKey(raw(state.shelf))]);
    }
    add(Command::space);
    // Below one percent the truncated text would read 0, so the item is dropped: 0.009 shows
    // nothing, 0.01 shows 1. A NaN fails the comparison and is dropped too.
    if (state.progress >= 0.01)
        add(Command::progress, {}, copy.format("readPercent"_copy, percentRead(state.progress)), u"readingProgress"_s);
    // Focused reading hides the toggle even when the article has contents.
    if (!state.focused && state.hasContents)
        add(Command::contents, u"sidebar.left"_s, copy[state.contentsShown ? "contentsHide"_copy : "contentsShow"_copy],
            u"toggleArticleContents"_s, true, state.contentsShown);
    add(Command::readAloud, state.isSpeaking ? u"pause.circle"_s : u"speaker.wave.2"_s,
        DesktopText::get(language, u"朗读正文"_s, u"Read aloud"_s));
    add(Command::share, u"square.and.arrow.up"_s, DesktopText::get(language, u"分享"_s, u"Share"_s), u"articleShare"_s,
        true, false, true);
    add(Command::copyLink, u"doc.on.doc"_s, copy["copyReadingLink"_copy], u"articleCopyReadingLink"_s);
    if (hasPoster(state.shelf))
        add(Command::poster, u"photo.badge.arrow.down"_s, copy["websitePoster"_copy], u"articleWebsitePoster"_s);
    add(Command::textSettings, u"textformat.size"_s, copy["font"_copy]);
    add(Command::save, state.isSaved ? u"bookmark.fill"_s : u"bookmark"_s,
        copy[state.isSaved ? "removeSaved"_copy : "addSaved"_copy], {}, true, state.isSaved);
    add(Command::find, u"magnifyingglass"_s, copy["findInArticle"_copy], u"toggleArticleFind"_s, true, state.findOpen);
    add(Command::focus,
        state.focused ? u"arrow.down.right.and.arrow.up.left"_s : u"arrow.up.left.and.arrow.down.right"_s,
        copy[state.focused ? "focusExit"_copy : "focusReading"_copy], u"focusReading"_s);
    add(Command::editMarkdown, u"square.and.pencil"_s, copy["editMarkdown"_copy], u"editMarkdown"_s);
    add(Command::actions, u"ellipsis.circle"_s, copy["articleActions"_copy]);

    // Both limits are reachable: at 15 only growing is possible, at 28 only shrinking.
    plan.canShrinkText = state.textSize > smallestTextSize;
    plan.canGrowText = state.textSize < largestTextSize;
    return plan;
}

const ArticleToolbarPlan::Item *ArticleToolbarPlan::find(Command command) const
{
    // make adds a command at most once, so the first match is the only one. The pointer leads into
    // items and holds only while this plan lives and its list is unchanged.
    for (const Item &item : items) {
        if (item.command == command)
            return &item;
    }
    return nullptr;
}

} // namespace nvl
