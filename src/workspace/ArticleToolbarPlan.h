#pragma once

#include "library/Language.h"
#include "library/Shelf.h"

#include <QList>
#include <QString>

namespace nvl {

// What the article toolbar shows for one state of the reader: the items in order with
// their symbols, texts and enabling, and the enabling of the text-size commands. A pure
// function of a small state value, so the rules can be checked as a table.
struct ArticleToolbarPlan
{
    // The state the toolbar reads from the model, the workspace and the narrator.
    struct State
    {
        bool isChapter = false;
        Shelf shelf = Shelf::journal;
        bool hasLinkedHistory = false;
        bool hasPreviousChapter = false;
        bool hasNextChapter = false;
        double progress = 0;
        bool isSaved = false;
        bool findOpen = false;
        double textSize = 18;
        bool focused = false;
        bool hasContents = false;
        // The layout shows the contents column.
        bool contentsShown = false;
        bool isSpeaking = false;

        bool operator==(const State &) const = default;
    };

    enum class Command {
        listingToggle,
        backFromLink,
        bookDirectory,
        previousChapter,
        nextChapter,
        shelfName,
        space,
        progress,
        contents,
        readAloud,
        share,
        copyLink,
        poster,
        textSettings,
        save,
        find,
        focus,
        editMarkdown,
        actions,
    };

    struct Item
    {
        Command command = Command::space;
        QString symbol; // empty for the space and the progress text
        // The help text and, unless helpOnly, the accessibility name; the text itself
        // for the shelf name and the progress.
        QString label;
        bool helpOnly = false;
        QString identifier; // the object name; empty when the item has none
        bool enabled = true;
        // Drawn in the reading accent: the control's state is on.
        bool on = false;

        bool operator==(const Item &) const = default;
    };

    static constexpr double smallestTextSize = 15;
    static constexpr double largestTextSize = 28;

    QList<Item> items; // only the items shown, in toolbar order
    bool canShrinkText = true;
    bool canGrowText = true;

    static ArticleToolbarPlan make(const State &state, Language language);

    // The item for `command`, or nullptr when it is not shown.
    const Item *find(Command command) const;

    bool operator==(const ArticleToolbarPlan &) const = default;
};

} // namespace nvl
