#pragma once

#include "library/Language.h"
#include "library/WebsiteRelease.h"
#include "platform/Json.h"
#include "platform/Url.h"
#include "website/ReaderFeed.h"
#include "website/ReaderFeedRecords.h"
#include "website/ReaderPilotCache.h"
#include "website/ReaderPilotEdition.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace nvl {

// The client of the reader feed. Walks the feed from the website release down, each
// file checked against the size and SHA-256 the level above announced for it, and
// returns only data that passed every check: the catalog of a language, and an
// article's current edition as a ready cache value with its images.
//
// A plain value holding only its read operation: copies share it, nothing is kept
// between calls, nothing is written, nothing is retried, and calls may overlap. Within
// one call the requests run one after another. Each task holds a copy of the read
// operation, so it does not depend on the client that started it.
//
// Errors: LibraryError::format for a record or location out of rule (before the file
// it describes is requested), LibraryError::corrupt for bytes that differ from their
// pin. Errors of the read operation and json::JsonError for a file that does not
// decode pass through unchanged.
class ReaderCatalogClient
{
public:
    using Manifest = ReaderFeedManifest;
    using Snapshot = ReaderFeedSnapshot;
    using OfflineIndex = ReaderFeedOfflineIndex;
    using Package = ReaderFeedPackage;

    // Reads one file: the URL, the media type the response must carry, and the most
    // bytes accepted. It must refuse an address that is not official or has a fragment,
    // accept only an HTTP 200 from exactly that URL with exactly that media type, return
    // at most `limit` bytes (possibly fewer) and throw on any failure. It may be called
    // from any task.
    using Read = std::function<QCoro::Task<QByteArray>(Url url, QString mime, qint64 limit)>;

    // An edition's body file: the decoded edition and the exact bytes it came from.
    struct Body
    {
        ReaderPilotEdition edition;
        QByteArray bytes;

        bool operator==(const Body &) const = default;
    };

    // The images of an offline pack that preview caching takes instead of fetching.
    struct PackageImages
    {
        QString revision; // the pack's SHA-256
        QHash<QString, QByteArray> images; // absolute image URL text to bytes

        bool operator==(const PackageImages &) const = default;
    };

    // With the verified GET of the shared reader session (ReaderHTTP::read).
    ReaderCatalogClient();
    // With another read operation; an empty one means the default.
    explicit ReaderCatalogClient(Read read);

    Read read;

    // The default read: ReaderHTTP::read(url, mime, limit, ReaderHTTP::session()).
    static QCoro::Task<QByteArray> defaultRead(Url url, QString mime, qint64 limit);

    // The verified catalog of `locale` under `release`: the release valid, the manifest
    // pinned by the release, exactly one manifest entry for the language at its exact
    // location, the catalog matching the entry's size and digest, of schema 1, of the
    // language, with unique item ids.
    QCoro::Task<Snapshot> catalog(Language locale, WebsiteRelease release) const;

    // The item's current edition, verified, with every image it shows fetched and
    // checked, as a cache value of `release`. `release` is the one `catalog` was read
    // under; it is not checked again here.
    QCoro::Task<ReaderPilotCache> article(Snapshot::Item item, Language locale, WebsiteRelease release) const;

    // The verified bytes of a file pinned directly by the release's verificationFiles
    // under `path` (site-relative, no leading "/"). A missing map, entry or a pin that
    // is not a digest is format, and nothing is requested; other bytes than pinned are
    // corrupt.
    QCoro::Task<QByteArray> releaseFileBytes(QString path, WebsiteRelease release) const;

    // releaseFileBytes decoded as `Record` (Manifest, OfflineIndex) with Record::decode.
    template<typename Record> QCoro::Task<Record> releaseFile(QString path, WebsiteRelease release) const
    {
        return decodeReleaseFile<Record>(releaseFileBytes(std::move(path), std::move(release)));
    }

    // The edition behind a catalog item and its bytes: the item openable in `locale`,
    // the body at its exact location matching the item's size and digest, and the
    // edition agreeing with the item and passing validateBlocks.
    QCoro::Task<Body> body(Snapshot::Item item, Language locale) const;

    // The structure rules of an edition's blocks, sections and figures. Throws
    // LibraryError::format at the first rule broken.
    static void validateBlocks(const ReaderPilotEdition &edition);

    // The cache value of a checked edition: each figure's preview and each inline image
    // of the rich text stored by digest, fetched through `read` without a package and
    // taken from the package's images with one.
    QCoro::Task<ReaderPilotCache> cache(ReaderPilotEdition edition, Snapshot::Item item, WebsiteRelease release,
        std::optional<PackageImages> package) const;

    // The cache values of every accepted article of the two offline collections of
    // `locale`, all or nothing.
    QCoro::Task<QList<ReaderPilotCache>> offlineCollections(Language locale, WebsiteRelease release) const;

private:
    template<typename Record> static QCoro::Task<Record> decodeReleaseFile(QCoro::Task<QByteArray> bytes)
    {
        const QByteArray data = co_await std::move(bytes);
        co_return Record::decode(data);
    }
};

} // namespace nvl
