#pragma once

#include "library/Entry.h"
#include "library/Language.h"
#include "library/ReadingState.h"
#include "library/Shelf.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

class LibraryDatabase;

// The display styles of a collection page, kept in user defaults under "desktopCollectionStyle".
enum class CollectionStyle { list, compact, cards, grid };

QString raw(CollectionStyle style);
// Any text that names no style (a value written by another version) is drawn as a list.
CollectionStyle collectionStyleFromRaw(const QString &text);

// The sort keys of a collection page: "recent" keeps the stored order of the key list.
inline const QString recentSort = QStringLiteral("recent");
inline const QString titleSort = QStringLiteral("title");
inline const QString dateSort = QStringLiteral("date");

// One chip of the shelf filter: the all-shelves chip has no shelf.
struct CollectionChip
{
    std::optional<Shelf> shelf;
    QString label;
    qsizetype count = 0;

    bool operator==(const CollectionChip &) const = default;
};

// What a collection page lists: the saved or recent keys of the reading state, kept for
// the current language and looked up in the library, then filtered by shelf and text
// and sorted. Every function computes from what it is given; nothing is kept.
namespace CollectionEntries {

// The key belongs to the collection shown in `language`: its locale is that language,
// or it is a Chinese key of a book chapter (its path contains "/read/"), which shows
// under every language.
bool belongs(const RecordKey &key, Language language);

// The entries of the collection in stored order: the `saved` list for the saved shelf,
// the `recent` list for any other, kept by belongs() for the state's language and
// looked up in `database`. No library, a failed look-up and a missing row skip the key
// without a message.
QList<Entry> gather(const ReadingState &state, const LibraryDatabase *database, Shelf shelf);

// The all-shelves chip ("all", counting every entry), then one chip per collection
// shelf that has entries, in the order of collections(), labelled with the interface
// text of the shelf's raw value. Counts are taken over `entries`, never over a filtered list.
QList<CollectionChip> chips(const QList<Entry> &entries, Language language);

// `entries` kept by the shelf filter and the text query, then sorted by `sort`.
QList<Entry> filtered(
    const QList<Entry> &entries, const std::optional<Shelf> &filter, const QString &query, const QString &sort);

// The text query: the title, summary and category joined by single spaces contain
// `query` with case ignored and accents kept; the query is used as typed.
bool matches(const Entry &entry, const QString &query);

// Ascending by title in the way a file browser orders names (numbers by value, case
// ignored), stable.
void sortByTitle(QList<Entry> &entries);

// The filter after the entries changed: a shelf that no entry has any more falls back
// to all shelves.
std::optional<Shelf> filterAfterChange(const std::optional<Shelf> &filter, const QList<Entry> &entries);

// The reading progress the state holds for the entry, 0 when there is none.
double progress(const ReadingState &state, const Entry &entry);

// The progress as a whole percentage, cut toward zero. A value whose percentage a
// 64-bit whole number cannot hold (or that is not a number) shows as 0 rather than
// overflowing the conversion.
qint64 percent(double progress);

} // namespace CollectionEntries
} // namespace nvl
