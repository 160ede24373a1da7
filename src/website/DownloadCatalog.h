#pragma once

#include "website/ApplicationRelease.h"
#include "website/SystemDescription.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

// The application images listed on the website's download page, as the page's
// "app-download-config" script element carries them. Read only, and untrusted: a file
// is offered only after the rules of newestApplication() and the release's own
// validity test.
struct DownloadCatalog
{
    // The largest download page read.
    static constexpr qint64 maxPageBytes = 0x80000;

    struct File
    {
        QString url; // a path on the website host
        QString version;
        QString format; // "DMG"
        QString minimum; // "macOS " + version + "+"
        QString channel; // "stable" or "preview"
        QStringList architectures;
        qint64 bytes = 0;
        QString sha256;

        bool operator==(const File &) const = default;
    };

    struct Platforms
    {
        QList<File> macos; // empty when the page lists none

        bool operator==(const Platforms &) const = default;
    };

    Platforms releases;

    bool operator==(const DownloadCatalog &) const = default;

    // The text of the first configuration element of the page, between its opening tag
    // (written exactly as the website writes it) and the next "</script>". Invalid
    // UTF-8 in the page becomes U+FFFD first. Throws UpdateError::invalid when the
    // element or its end is missing.
    static QByteArray configurationBlock(const QByteArray &page);

    // The page's catalog. Throws UpdateError::invalid as configurationBlock() does and
    // json::JsonError when the block is not a catalog (one missing key or wrong type
    // anywhere fails it whole).
    static DownloadCatalog fromPage(const QByteArray &page);
    static DownloadCatalog fromJson(const QJsonValue &value);

    // The newest qualifying macOS image above `installedVersion`: an "x64" "DMG" of the
    // stable channel (or the preview channel too, when asked), in the website's image
    // folder, whose release passes its validity test and runs on `system`. Among equal
    // versions the one listed first wins. Nothing when no file qualifies.
    std::optional<ApplicationRelease> newestApplication(
        const QString &installedVersion, bool includePreview, const SystemDescription &system) const;
};

} // namespace nvl
