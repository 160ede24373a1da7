#pragma once

#include "library/Entry.h"

#include <QList>
#include <QString>

namespace nvl {

// A search listing whose excerpts come in two parts (LibraryDatabase::browseExcerptingFirst
// and LibraryDatabase::addRemainingSnippets): every hit at once, the first rows with their
// excerpts, and the excerpts of the rest after. Completed, `entries` is what browse with
// snippets lists for the same search.
struct SearchListing
{
    QList<Entry> entries; // every hit, in listing order
    // The entries before this index carry the excerpts browse gives them; those from it
    // on have none yet.
    qsizetype excerpted = 0;
    // The query whose excerpts the rest still needs.
    QString query;
    // The package rows of the entries from `excerpted` on, in the same order, from which
    // their bodies are read.
    QList<qint64> remainingRows;

    bool complete() const { return excerpted == entries.size(); }

    bool operator==(const SearchListing &) const = default;
};

} // namespace nvl
