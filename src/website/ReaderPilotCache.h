#pragma once

#include "library/Language.h"
#include "website/ReaderPilotEdition.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nvl {

struct ReaderIdentity;

// One verified edition of a reader-feed article with the image bytes its page needs,
// kept on disk so that a newer web edition shows at once and offline. One JSON file per
// article and language, "<code>-<shelf>-<slug>.json", directly inside the folder given.
//
// JSON: "releaseDate" (seconds since 2001-01-01 UTC), "revision", optional
// "packageRevision", "edition" and "previews" (digest to standard padded Base64).
// Unknown keys are ignored; decoding fails with json::JsonError.
struct ReaderPilotCache
{
    // The largest cache file read or written (40 MiB).
    static constexpr qint64 maximumBytes = 0x2800000;

    // An article of an earlier feed whose cache file bore a fixed name instead of its id:
    // "<code>-<name>.json". Such files are read, never written, moved or removed.
    struct LegacyArticle
    {
        QString id; // article id, from the build settings
        QString name; // "updates-picks" (blog) or "research-picks" (journal)

        bool operator==(const LegacyArticle &) const = default;
    };
    static const QList<LegacyArticle> &legacyArticles();

    // The folder the reader keeps its cache files in, inside the support folder.
    static QString folder(const QString &supportFolder);

    QDateTime releaseDate; // of the website release the edition was fetched under
    QString revision; // the catalog item's revision: 64 lower-case hex digits
    std::optional<QString> packageRevision; // of the offline package it came from, if any
    ReaderPilotEdition edition;
    QHash<QString, QByteArray> previews; // image bytes by their SHA-256 (lower-case hex)

    bool operator==(const ReaderPilotCache &) const = default;

    // Fails with json::JsonError when the release date is not a valid time point.
    QJsonObject toJson() const;
    static ReaderPilotCache fromJson(const QJsonValue &value); // throws json::JsonError

    // The best cache of the article in `folder`, or nothing: the current file and, for a
    // legacy article, its legacy file; each must be within the size limit, decode, belong
    // to the identity's article and language, carry well-formed revisions, and hold an
    // edition whose address and reading language are the identity's. The latest release
    // date wins; on equal dates the current file. Files that fail are left as they are.
    // Never throws.
    static std::optional<ReaderPilotCache> load(const ReaderIdentity &identity, const QString &folder);

    // Writes this cache as the article's file in `folder` (created when missing), whole or
    // not at all, unless the valid file there is of a later release, or is of the same
    // revision and came from an offline package while this one did not. Throws
    // LibraryError::format for an edition id that is not "blog:<slug>" or "journal:<slug>"
    // (the id names the file) or for an encoding over the size limit, and FileError when
    // the folder or the file cannot be written; the earlier file stays intact.
    void save(const QString &folder) const;
};

} // namespace nvl
