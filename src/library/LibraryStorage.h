#pragma once

#include "library/LibraryRevision.h"
#include "library/ReadingState.h"
#include "library/WebsiteRelease.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace nvl {

class LibraryDatabase;

// The reader's two files in the support folder: the installed library package and the
// reading state. A small value, copied freely; it holds no other state, so copies used
// on different threads never disturb each other.
//
// Nothing in the support folder changes except by `save` (an atomic write of the
// reading state) and by `install`, whose only visible step is one rename over the
// installed package; its private copy (".library-<UUID>.sqlite") is removed on every
// way out, and by the next `open` when the process was killed before it could be.
struct LibraryStorage
{
    QUrl directory; // the support folder, created by `save` and `install` when missing
    QUrl seed; // "Library.sqlite" in the application bundle

    bool operator==(const LibraryStorage &) const = default;

    // The installed package and the reading state inside `directory`; an empty URL when
    // `directory` is not a file URL (opening it then fails as any missing file does).
    QUrl installedURL() const;
    QUrl stateURL() const;

    // The package to read: the installed one when it opens and is newer than the seed
    // (or as new, unless only the seed carries the reader feed), else the seed. Opens
    // without the full check. Throws only the seed's own error; an unreadable installed
    // package is left as it is.
    //
    // First removes the private copies that installations killed midway left in the
    // support folder (and their SQLite side files); a copy that an installation still
    // running, here or in another process, works on is left alone.
    std::shared_ptr<const LibraryDatabase> open() const;

    // The saved reading state, or the default state when the file is missing, cannot be
    // read or is not a whole reading state. Never throws.
    ReadingState loadState() const;

    // Writes the reading state atomically, creating the support folder when missing.
    // Throws FileError, or json::JsonError for a number JSON cannot hold; the previous
    // file is then left as it was.
    void save(const ReadingState &state) const;

    // Installs the downloaded package at `from` (a file URL; the file itself is only
    // read) and returns it open on the installed file, fully checked. `newerThan` is the
    // revision of the package in use; `expected` the website release the package must
    // belong to, when known.
    //
    // Throws LibraryError::format for a source outside the package size range or for a
    // package of another release (release id, commit or build time), LibraryError::older
    // when the package is not newer than the one in use or the installed one, the
    // package check's own error (LibraryError, json::JsonError), FileError for the file
    // system, and std::system_error (generic category, the errno) when the final rename
    // fails. After a failure the installed package is unchanged.
    //
    // Blocking: run it off the main thread. While it checks the package, a short-lived
    // thread of its own waits for the copy to reach the disk. Installations in one
    // process never interleave; a database opened before keeps reading the file it opened.
    std::shared_ptr<const LibraryDatabase> install(
        const QUrl &from, const LibraryRevision &newerThan, const std::optional<WebsiteRelease> &expected) const;

    static inline const QString installedName = QStringLiteral("Library.sqlite");
    static inline const QString stateName = QStringLiteral("ReadingState.json");
    static inline const QString temporaryPrefix = QStringLiteral(".library-");
};

} // namespace nvl
