#pragma once

#include "library/Language.h"
#include "library/Shelf.h"
#include "package/LibraryPackageWriter.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace nvl::testing {

// The identity the fixture package announces in its meta table.
QString fixtureReleaseID();
QString fixtureBuiltAt(); // "2026-09-26T08:15:30Z"
QString fixtureCommit();

// A record of `language` on `shelf` at the website path `path` ("/blog/slow-reading/"),
// with a non-empty title and body and its page on the website as url.
package::PackageEntry fixtureEntry(Language language, Shelf shelf, const QString &path, const QString &title);

// A chapter of the book at `bookPath` ("/books/slow-craft/"): its path is the book's
// path + "read/" + slug + "/", its parent the book's path, its shelf books.
package::PackageEntry fixtureChapter(
    Language language, const QString &bookPath, const QString &slug, const QString &title, int rank);

// A small valid package: for every language one entry on each collection shelf
// (journal, papers, books, blog, meditation), meta with the website's source, the
// fixture identity and matching counts, one image asset and one reading-details row.
// Tests change it to break one rule at a time.
package::PackageContent fixturePackageContent();

// Sets meta "counts" to what the entries hold (after a test added or removed entries).
void updateCounts(package::PackageContent &content);

// Writes `content` as `name` inside `dir` and returns the file's URL. A failed write
// fails the calling test through the writer's exception.
QUrl writeFixturePackage(const QTemporaryDir &dir, const package::PackageContent &content,
    const QString &name = QStringLiteral("Library.sqlite"));

// Overwrites half of the root page of `table` in the package at `path`, so that a query
// that reads the table fails its step while the package still opens without validation.
void damageRootPage(const QString &path, const QString &table);

} // namespace nvl::testing
