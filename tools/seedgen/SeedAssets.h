#pragma once

#include "package/LibraryPackageWriter.h"

#include <QList>
#include <QMap>
#include <QString>

namespace nvl::seed {

// The image files of the sources' assets folder, loaded when a body first refers to
// them. Each file becomes one package asset keyed by the SHA-256 of its bytes, however
// many bodies use it.
class SeedAssets
{
public:
    explicit SeedAssets(QString directory);

    // Replaces every src="asset:<file>" in `body` by src="nvl://asset/<sha256>".
    // A missing or unusable file, or an asset reference in any other form, throws
    // SeedError naming `fileName` (the record that refers to it).
    QString resolveAssets(const QString &body, const QString &fileName);

    // The assets referred to so far, ordered by id.
    QList<package::PackageAsset> assets() const { return m_assets.values(); }

    // The MIME type of an asset file by its extension, or empty when not an image type we store.
    static QString mimeForFileName(const QString &name);

private:
    QString assetId(const QString &name, const QString &fileName);
    package::PackageAsset loadAsset(const QString &name, const QString &fileName) const;

    QString m_directory;
    QMap<QString, QString> m_idByName;
    QMap<QString, package::PackageAsset> m_assets;
};

} // namespace nvl::seed
