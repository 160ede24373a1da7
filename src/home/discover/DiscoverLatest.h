#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/Shelf.h"

#include <QList>

namespace nvl {

class LibraryDatabase;

// The discover page's newest writing: the journal entries, then the blog entries,
// ordered by date text, newest first, keeping that joined order among equal dates
// (so a journal entry stays before a blog entry of the same day), the first five.
QList<Entry> latestEntries(const QList<Entry> &journal, const QList<Entry> &blog);

// The entries of one shelf of the open library, without excerpts; no library, or a
// read that fails, gives an empty list: the page shows what it has and reports nothing.
QList<Entry> shelfEntries(const LibraryDatabase *database, Language language, Shelf shelf);

} // namespace nvl
