#pragma once

#include "library/Language.h"
#include "library/Shelf.h"
#include "package/LibraryPackageWriter.h"

#include <QList>
#include <QString>
#include <utility>

namespace nvl::seed {

class SeedAssets;
struct SeedRecord;

// One record file of the source tree: <lang>/<shelf>/<slug>.html, or a chapter
// <lang>/books/<book>/<slug>.html.
struct SourceFile
{
    QString path; // the file on disk
    Language language = Language::en;
    Shelf shelf = Shelf::journal;
    QString slug;
    QString book; // the book's slug for a chapter, else empty

    bool operator==(const SourceFile &) const = default;
};

// The record files under `sourceDir`, in a fixed order (languages, shelves and file
// names sorted). Anything in the tree that is not meta.json, the assets folder or a
// record file in its place throws SeedError naming it.
QList<SourceFile> readSourceTree(const QString &sourceDir);

// The meta rows taken from meta.json: releaseId, builtAt, commit and the optional readerV1.
QList<std::pair<QString, QString>> readMeta(const QString &metaFile);

// The package row of one record; asset references in the body are resolved through `assets`.
package::PackageEntry buildEntry(const SourceFile &file, const SeedRecord &record, SeedAssets &assets);

// Everything the seed package holds, built from the source tree.
package::PackageContent buildPackageContent(const QString &sourceDir);

// Builds the package and puts it at `outputFile` by renaming a finished temporary
// file, so an interrupted run never leaves a half-written package behind.
void writeSeedLibrary(const QString &sourceDir, const QString &outputFile);

} // namespace nvl::seed
