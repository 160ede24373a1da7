/*
 * Follows a chain of pins: the release names the manifest's digest, the manifest entry names the
 * catalog's size and digest, and a catalog item names those of its body. The members mostly
 * forward to free coroutines, which take the read operation and their arguments by value. In each
 * step the address and the pin are settled first, the bytes are requested and compared next, and
 * only then decoded and checked against the record that led to them. That order matters, because
 * every step trusts what the step before it has established.
 */
#include "website/ReaderCatalogClient.h"

#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/ReaderHTTP.h"
#include "library/ReaderResource.h"
#include "library/Site.h"
#include "website/ReaderIdentity.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Read = ReaderCatalogClient::Read;
using Snapshot = ReaderCatalogClient::Snapshot;

[[noreturn]] void failFormat()
{
    throw LibraryError(LibraryError::Kind::format);
}

// Used once bytes have arrived and do not match; anything found wrong before a request goes
// through failFormat instead.
[[noreturn]] void failCorrupt()
{
    throw LibraryError(LibraryError::Kind::corrupt);
}

void requireFormat(bool condition)
{
    if (!condition)
        failFormat();
}

// The pin of a file the release announces directly; nothing is requested without one.
QString releasePin(const WebsiteRelease &release, const QString &path)
{
    // Tested before the map is dereferenced below.
    if (!release.verificationFiles)
        failFormat();
    const auto found = release.verificationFiles->constFind(path);
    // A malformed pin is refused here, so it ends as a format error before the request and not as
    // corrupt bytes after it.
    if (found == release.verificationFiles->constEnd() || !ReaderBytes::isDigest(*found))
        failFormat();
    return *found;
}

// A JSON file described by a resource, read with its exact size as the limit, so no
// response is held beyond what its announcement allows.
QCoro::Task<QByteArray> readPinned(Read read, ReaderResource resource)
{
    if (!resource.valid())
        failFormat();
    QCoro::Task<QByteArray> request = read(resource.url, resource.mimeType, resource.bytes);
    QByteArray bytes = co_await std::move(request);
    // The limit only caps the answer and the read may return fewer bytes, so a short file has to
    // be caught here. The read returns bare bytes and has itself insisted on the media type, which
    // is why the resource's own type is passed.
    if (!resource.matches(bytes, resource.mimeType))
        failCorrupt();
    co_return bytes;
}

// Puts an announced size and digest into the form readPinned takes. JSON has no pixel size, so
// width and height stay empty.
ReaderResource jsonResource(Url url, qint64 bytes, QString sha256)
{
    return {.url = std::move(url),
        .mimeType = ReaderFeed::jsonMime(),
        .bytes = bytes,
        .sha256 = std::move(sha256),
        .width = std::nullopt,
        .height = std::nullopt};
}

// The release gives these files a digest but no size, so a fixed limit bounds the read and the
// digest alone decides. Both the pin and the URL are settled before the request, and either can
// throw.
QCoro::Task<QByteArray> readReleaseFile(Read read, QString path, WebsiteRelease release)
{
    const QString pin = releasePin(release, path);
    const Url url = ReaderFeed::releaseFileURL(path);
    QCoro::Task<QByteArray> request = read(url, ReaderFeed::jsonMime(), ReaderFeed::releaseFileLimit);
    QByteArray bytes = co_await std::move(request);
    if (ReaderBytes::digest(bytes) != pin)
        failCorrupt();
    co_return bytes;
}

// Catalog

ReaderFeedManifest::Locale manifestEntry(const ReaderFeedManifest &manifest, Language locale)
{
    // Collects all matches instead of stopping at the first, so that a duplicate is noticed: two
    // entries for one language give a size of 2 and fail, as does a size of 0.
    QList<ReaderFeedManifest::Locale> entries;
    for (const ReaderFeedManifest::Locale &entry : manifest.locales) {
        if (entry.code == locale)
            entries.append(entry);
    }
    // first() needs a list that is not empty, which this line ensures. The default locale must be
    // zh whichever language was asked for.
    requireFormat(manifest.schemaVersion == 1 && manifest.defaultLocale == Language::zh && entries.size() == 1);
    return entries.first();
}

void checkSnapshot(const Snapshot &snapshot, Language locale)
{
    requireFormat(snapshot.schemaVersion == 1 && snapshot.locale == locale);
    // Ids "a", "b", "a" leave two entries in the set for three items, and the sizes then differ.
    QSet<QString> ids;
    ids.reserve(snapshot.items.size());
    for (const Snapshot::Item &item : snapshot.items)
        ids.insert(item.id);
    requireFormat(ids.size() == snapshot.items.size());
}

QCoro::Task<Snapshot> readCatalog(Read read, Language locale, WebsiteRelease release)
{
    requireFormat(release.valid());
    QCoro::Task<QByteArray> manifestRequest = readReleaseFile(read, ReaderFeed::manifestPath(), release);
    const QByteArray manifestBytes = co_await std::move(manifestRequest);
    const ReaderFeedManifest manifest = ReaderFeedManifest::decode(manifestBytes);
    const ReaderFeedManifest::Locale entry = manifestEntry(manifest, locale);
    // The manifest cannot choose the location: its path must equal the one computed for the
    // language.
    Url url = ReaderFeed::exactLocationURL(entry.catalogPath, ReaderFeed::catalogPath(locale));
    QCoro::Task<QByteArray> catalogRequest = readPinned(read, jsonResource(std::move(url), entry.bytes, entry.sha256));
    const QByteArray catalogBytes = co_await std::move(catalogRequest);
    Snapshot snapshot = Snapshot::decode(catalogBytes);
    // The digest shows only that these are the announced bytes, not that they describe this
    // language, so the content is checked as well.
    checkSnapshot(snapshot, locale);
    co_return snapshot;
}

// Body

Url bodyURL(const Snapshot::Item &item, Language locale)
{
    // Presence is tested before the optionals are dereferenced. The revision must repeat the
    // body's digest, so an item cannot name one edition and point at another.
    requireFormat(item.content && item.revision && item.content->sha256 == *item.revision);
    requireFormat(item.readingLocale == locale);
    requireFormat(ReaderIdentity::canonical(item.url, item.id, locale));
    return ReaderFeed::exactLocationURL(item.content->path, ReaderFeed::bodyPath(locale, item.id));
}

// Ties the decoded edition to the item it was reached through. A matching digest does not prove
// that both speak of the same article, language, address and version.
void checkEdition(const ReaderPilotEdition &edition, const Snapshot::Item &item, Language locale)
{
    requireFormat(edition.schemaVersion == 1);
    requireFormat(edition.id == item.id);
    requireFormat(edition.locale == locale);
    requireFormat(edition.readingLocale == item.readingLocale);
    requireFormat(edition.url == item.url);
    // The item's version is optional and bodyURL does not look at it, so an item without one fails
    // only here, after its body was fetched.
    requireFormat(item.version && *item.version == edition.publication.version);
    requireFormat(ReaderBytes::isVersion(edition.publication.version));
}

QCoro::Task<ReaderCatalogClient::Body> readBody(Read read, Snapshot::Item item, Language locale)
{
    // Must come before the request: it proves that item.content is set, and the arguments below
    // dereference it.
    Url url = bodyURL(item, locale);
    QCoro::Task<QByteArray> request
        = readPinned(read, jsonResource(std::move(url), item.content->bytes, item.content->sha256));
    QByteArray bytes = co_await std::move(request);
    ReaderPilotEdition edition = ReaderPilotEdition::fromJson(json::parse(bytes));
    checkEdition(edition, item, locale);
    ReaderCatalogClient::validateBlocks(edition);
    co_return ReaderCatalogClient::Body {.edition = std::move(edition), .bytes = std::move(bytes)};
}

// Article

QCoro::Task<ReaderPilotCache> readArticle(Read read, Snapshot::Item item, Language locale, WebsiteRelease release)
{
    // This client lives in the coroutine's own frame, so it stays valid across both awaits even
    // when the caller's client is gone.
    const ReaderCatalogClient client(read);
    // The item is copied here because it is still needed for the cache request, which takes it by
    // move.
    QCoro::Task<ReaderCatalogClient::Body> bodyRequest = client.body(item, locale);
    ReaderCatalogClient::Body body = co_await std::move(bodyRequest);
    // Only the edition goes on: the body's bytes have served their check.
    QCoro::Task<ReaderPilotCache> cacheRequest
        = client.cache(std::move(body.edition), std::move(item), std::move(release), std::nullopt);
    co_return co_await std::move(cacheRequest);
}

// Blocks, sections and figures

// Section and figure ids are page anchors: letters, numbers, "_", ".", ":", "+" and "-",
// 1 to 180 code points.
bool isAnchorId(const QString &id)
{
    // Counting code points rather than UTF-16 units makes a character outside the basic plane
    // count once, and lets it be classified as a whole.
    const QList<uint> codePoints = id.toUcs4();
    // The empty id needs its own test, since all_of accepts an empty range.
    if (codePoints.isEmpty() || codePoints.size() > 180)
        return false;
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        const char32_t character = codePoint;
        return QChar::isLetter(character) || QChar::isNumber(character) || character == U'_' || character == U'.'
            || character == U':' || character == U'+' || character == U'-';
    });
}

template<typename Value> void requireDistinct(const QList<Value> &values)
{
    const QSet<Value> set(values.cbegin(), values.cend());
    requireFormat(set.size() == values.size());
}

// An absent side fails too. The bounds are inclusive: 1 and 32768 pass, 0 and 32769 do not.
bool withinImageSide(const std::optional<qint64> &side)
{
    return side && *side >= 1 && *side <= ReaderFeed::maximumImageSide;
}

void checkFigure(const PublishedFigure &figure, const QHash<qint64, QString> &kinds)
{
    // value() gives an empty string for an unknown id, so a figure that points at no block fails
    // like one that points at a block of another kind.
    requireFormat(kinds.value(figure.blockId) == u"image"_s);
    requireFormat(isOfficialURL(figure.viewerUrl));
    requireFormat(figure.original.valid() && figure.original.mimeType == ReaderFeed::originalMime());
    requireFormat(figure.preview.valid() && figure.preview.mimeType == ReaderFeed::previewMime());
    // A resource may leave its width and height out, so their presence is required here for both
    // files.
    requireFormat(withinImageSide(figure.original.width) && withinImageSide(figure.original.height)
        && withinImageSide(figure.preview.width) && withinImageSide(figure.preview.height));
    // The encoded path as it goes on the wire: another spelling of the same name is refused.
    requireFormat(figure.preview.url.url().path(QUrl::FullyEncoded) == ReaderFeed::previewPath(figure.preview.sha256));
}

} // namespace

ReaderCatalogClient::ReaderCatalogClient()
    : read(&ReaderCatalogClient::defaultRead)
{
}

// Calling an empty std::function throws, so the default takes its place. Inside the initializer's
// parentheses `read` is the parameter, not the member.
ReaderCatalogClient::ReaderCatalogClient(Read read)
    : read(read ? std::move(read) : Read(&ReaderCatalogClient::defaultRead))
{
}

QCoro::Task<QByteArray> ReaderCatalogClient::defaultRead(Url url, QString mime, qint64 limit)
{
    return ReaderHTTP::read(std::move(url), std::move(mime), limit, ReaderHTTP::session());
}

// This member and the forwarding ones below are plain functions, not coroutines. A member
// coroutine would keep `this` in its frame, and its task would then depend on the client's
// lifetime.
QCoro::Task<ReaderCatalogClient::Snapshot> ReaderCatalogClient::catalog(Language locale, WebsiteRelease release) const
{
    return readCatalog(read, locale, std::move(release));
}

QCoro::Task<ReaderPilotCache> ReaderCatalogClient::article(
    Snapshot::Item item, Language locale, WebsiteRelease release) const
{
    return readArticle(read, std::move(item), locale, std::move(release));
}

QCoro::Task<QByteArray> ReaderCatalogClient::releaseFileBytes(QString path, WebsiteRelease release) const
{
    return readReleaseFile(read, std::move(path), std::move(release));
}

QCoro::Task<ReaderCatalogClient::Body> ReaderCatalogClient::body(Snapshot::Item item, Language locale) const
{
    return readBody(read, std::move(item), locale);
}

void ReaderCatalogClient::validateBlocks(const ReaderPilotEdition &edition)
{
    // Filled completely before sections and figures are looked at, since both refer to blocks by
    // id.
    QHash<qint64, QString> kinds;
    kinds.reserve(edition.blocks.size());
    for (const ReaderPilotEdition::Block &block : edition.blocks) {
        // A repeated id has to be refused before the insert, which would replace the kind stored
        // earlier.
        requireFormat(block.id > 0 && !kinds.contains(block.id));
        kinds.insert(block.id, block.kind);
    }

    const ReaderPilotEdition::Publication &publication = edition.publication;
    // Sections and figures share both lists, so a section "a" and a figure "a" clash, and one
    // block cannot serve two of them.
    QList<QString> anchorIds;
    QList<qint64> blockIds;
    for (const ReaderPilotEdition::Section &section : publication.sections) {
        anchorIds.append(section.id);
        blockIds.append(section.blockId);
    }
    for (const PublishedFigure &figure : publication.figures) {
        anchorIds.append(figure.id);
        blockIds.append(figure.blockId);
    }
    requireDistinct(anchorIds);
    requireDistinct(blockIds);
    // An edition without sections and figures passes, because the lists are then empty.
    requireFormat(std::all_of(anchorIds.cbegin(), anchorIds.cend(), isAnchorId));

    for (const ReaderPilotEdition::Section &section : publication.sections) {
        // As with figures, an unknown block id yields an empty kind and fails.
        requireFormat(kinds.value(section.blockId) == u"heading"_s);
        requireFormat(section.level >= 2 && section.level <= 6);
        requireFormat(!section.title.isEmpty());
    }
    for (const PublishedFigure &figure : publication.figures)
        checkFigure(figure, kinds);
}

} // namespace nvl
