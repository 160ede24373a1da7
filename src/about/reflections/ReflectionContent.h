#pragma once

#include "library/Entry.h"
#include "library/Language.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

class LibraryDatabase;

// What the reflections page shows of the meditation shelf: the themes in the library's
// order and the shelf in its order, read anew for every showing, and the rules that
// derive the featured reflection, the listed ones and the counts from them. The rules
// keep nothing: they are pure functions of their arguments.
struct ReflectionContent
{
    // The url fragment (or the key path's ending after "#") of the featured reflection.
    static inline const QString featuredMarker = QStringLiteral("072062ac");

    QStringList themes;
    QList<Entry> shelf;

    // The meditation shelf's themes and top-level entries in `language`. Without a
    // library, or when either query throws, both lists are empty: the page shows its
    // empty state rather than a message.
    static ReflectionContent read(const LibraryDatabase *database, Language language);

    // `selected` when the themes hold exactly that text; otherwise none (a theme the
    // library no longer has is ignored, not forgotten by the caller).
    static std::optional<QString> activeTheme(const std::optional<QString> &selected, const QStringList &themes);
    // None while a theme is active; else the first entry in shelf order whose url
    // fragment is the marker or whose key path ends with "#" and the marker.
    static std::optional<Entry> featured(const QList<Entry> &shelf, const std::optional<QString> &activeTheme);
    // The shelf in order, kept to the active theme when there is one, without the
    // featured entry.
    static QList<Entry> remainder(
        const QList<Entry> &shelf, const std::optional<QString> &activeTheme, const std::optional<Entry> &featured);
    // For each theme, how many shelf entries have it as their primary category (the
    // featured entry counts too). An entry with an empty primary category counts in none.
    static QList<qsizetype> themeCounts(const QList<Entry> &shelf, const QStringList &themes);
};

} // namespace nvl
