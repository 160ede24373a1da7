#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QString>
#include <QStringView>

// Where the files of the reader feed lie on the website, the media types they are
// served with and the byte limits they are read with.
namespace nvl::ReaderFeed {

// Files pinned directly by the website release (the manifest, the offline indexes) are
// read with this limit; everything below them with exactly its announced size.
inline constexpr qint64 releaseFileLimit = 0x100000; // 1 MiB
// The largest catalog, body or pack an announcement may declare.
inline constexpr qint64 maximumFileBytes = 0x2000000; // 32 MiB
// The largest inline image fetched, and the largest figure preview accepted.
inline constexpr qint64 maximumImageBytes = 0x500000; // 5 MiB
// The pixel size bounds of figure images.
inline constexpr qint64 maximumImageSide = 32768;

// "/reader/v1/": every catalog, body and pack location starts with it.
QString prefix();
// "application/json", "image/jpeg" and "image/svg+xml".
QString jsonMime();
QString previewMime();
QString originalMime();

// Site-relative keys of the release's verificationFiles (no leading "/").
QString manifestPath(); // "reader/v1/manifest.json"
QString offlineIndexPath(Language locale); // "reader/v1/<code>/offline.json"

// Absolute locations (leading "/").
QString catalogPath(Language locale); // "/reader/v1/<code>/catalog.json"
// "/reader/v1/<code>/body/" + the id with every ":" as "/" + ".json".
QString bodyPath(Language locale, QStringView id);
QString packPath(Language locale, QStringView id, QStringView revision); // ".../packs/<id>-<revision>.json"
QString previewPath(QStringView sha256); // "/reader/v1/media/<sha256>.jpg"

// The URL of a release-pinned file: the website origin, "/", and `path`. Throws
// LibraryError::format when the result does not parse, has a query or a fragment, or
// has a path component ".." (also once percent-decoded: "%2e%2e").
Url releaseFileURL(const QString &path);

// The URL of an absolute feed location: the origin's text followed by `location`. Throws
// LibraryError::format unless `location` starts with "/reader/v1/", contains no ".."
// anywhere in its text, parses (with the origin) as a URL without query and fragment,
// and has no path component ".." once percent-decoded.
Url locationURL(const QString &location);

// As locationURL, after requiring `location` to be exactly `expected` (so "./" segments,
// doubled slashes or other spellings of the same file are refused). Throws
// LibraryError::format.
Url exactLocationURL(const QString &location, const QString &expected);

} // namespace nvl::ReaderFeed
