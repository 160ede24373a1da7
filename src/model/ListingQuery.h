#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/RecordKey.h"
#include "library/SearchListing.h"
#include "library/Shelf.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

namespace nvl {

class LibraryDatabase;

// One listing of the reader's listing column, captured when it is asked for, so that
// it can be computed on another thread without reading the model.
struct ListingQuery
{
    std::shared_ptr<const LibraryDatabase> database;
    Language language = Language::en;
    Shelf shelf = Shelf::all;
    std::optional<QString> category; // applies to query shelves only
    QString text; // trimmed search text; empty lists without searching
    // The saved or recent keys of the saved and recent shelves, in list order, already
    // reduced to those of `language`.
    QList<RecordKey> keys;

    // The saved and recent shelves list their keys; every other shelf is a query over
    // the package.
    static bool isKeyListShelf(Shelf shelf) { return shelf == Shelf::saved || shelf == Shelf::recent; }
    // A key of the saved or recent list belongs to the listing of `language` when it is
    // of that language, or a Chinese key of a book chapter ("/read/" in its path), which
    // is read in every language.
    static bool belongsTo(const RecordKey &key, Language language);

    // The rows of a search that get their excerpts before it is first shown: more than
    // the listing column shows at once on a tall screen.
    static constexpr qsizetype firstExcerptedRows = 40;

    // A search of a query shelf is shown in two parts: every hit with the excerpts of
    // its first rows (firstPart), then the same listing with every excerpt
    // (LibraryDatabase::addRemainingSnippets). Every other listing comes whole from run.
    bool listsInParts() const { return !isKeyListShelf(shelf) && !text.isEmpty(); }
    SearchListing firstPart(std::stop_token stop = {}) const;

    // The entries of the listing. Throws the library's errors; with a stop request, a
    // search throws SearchCancelled.
    QList<Entry> run(std::stop_token stop = {}) const;

private:
    QList<Entry> listedKeys() const;
    QList<Entry> searchedKeys(std::stop_token stop) const;
};

} // namespace nvl
