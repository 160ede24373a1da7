/*
 * Reads one snapshot of the meditation shelf from the database and derives what the page shows
 * from it. The rules chain through their arguments: activeTheme checks the caller's selection,
 * featured takes its result, and remainder takes both, so that the featured entry is not listed a
 * second time. themeCounts works on the whole shelf, so the counts do not depend on which theme is
 * active.
 */
#include "about/reflections/ReflectionContent.h"

#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

bool carriesMarker(const Entry &entry)
{
    // The url's fragment comes without its "#", while the key path is tested with it, so a path
    // that merely ends in the same characters does not match.
    return entry.url.url().fragment() == ReflectionContent::featuredMarker
        || entry.key.path.endsWith(u'#' + ReflectionContent::featuredMarker);
}

} // namespace

ReflectionContent ReflectionContent::read(const LibraryDatabase *database, Language language)
{
    ReflectionContent content;
    if (!database)
        return content;
    // Each query stands alone: a failure of one leaves its own list empty.
    try {
        content.themes = database->categories(language, Shelf::meditation);
    } catch (const LibraryError &) {
        content.themes.clear();
    }
    try {
        content.shelf = database->browse(language, Shelf::meditation, QString(), std::nullopt, false);
    } catch (const LibraryError &) {
        content.shelf.clear();
    }
    return content;
}

std::optional<QString> ReflectionContent::activeTheme(const std::optional<QString> &selected, const QStringList &themes)
{
    if (selected && themes.contains(*selected))
        return selected;
    return std::nullopt;
}

std::optional<Entry> ReflectionContent::featured(const QList<Entry> &shelf, const std::optional<QString> &activeTheme)
{
    if (activeTheme)
        return std::nullopt;
    for (const Entry &entry : shelf) {
        if (carriesMarker(entry))
            return entry;
    }
    return std::nullopt;
}

QList<Entry> ReflectionContent::remainder(
    const QList<Entry> &shelf, const std::optional<QString> &activeTheme, const std::optional<Entry> &featured)
{
    QList<Entry> listed;
    listed.reserve(shelf.size());
    for (const Entry &entry : shelf) {
        if (activeTheme && entry.primaryCategory() != *activeTheme)
            continue;
        if (featured && entry.key == featured->key)
            continue;
        listed.append(entry);
    }
    return listed;
}

QList<qsizetype> ReflectionContent::themeCounts(const QList<Entry> &shelf, const QStringList &themes)
{
    // One pass tallies the shelf and a second puts the tallies in theme order: themes A, B, C with
    // primary categories A, A, C give 2, 0, 1.
    QHash<QString, qsizetype> byTheme;
    for (const Entry &entry : shelf)
        ++byTheme[entry.primaryCategory()];
    QList<qsizetype> counts;
    counts.reserve(themes.size());
    // Entries without a primary category are tallied under the empty text, which an empty theme
    // name would otherwise pick up.
    for (const QString &theme : themes)
        counts.append(theme.isEmpty() ? 0 : byTheme.value(theme));
    return counts;
}

} // namespace nvl
