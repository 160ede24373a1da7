/*
 * Loads the articles of the two offline collection packs and turns them into cache values. load()
 * reads the catalog snapshot and the offline index, then takes the packs one after the other: each
 * is checked against its index entry, and each article with a version is matched to its snapshot
 * item. The edition itself comes from the client's body(); the pack's copy only has to agree with
 * it, while the pack's images feed the cache step. A failed check throws, so the caller gets the
 * whole list or nothing.
 */
#include "website/OfflineCollections.h"

#include "library/LibraryError.h"
#include "library/ReaderResource.h"
#include "platform/Json.h"
#include "website/ReaderFeed.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using OfflineIndex = ReaderCatalogClient::OfflineIndex;
using Package = ReaderCatalogClient::Package;
using Snapshot = ReaderCatalogClient::Snapshot;

[[noreturn]] void fail(LibraryError::Kind kind)
{
    throw LibraryError(kind);
}

bool isCollection(const OfflineIndex::Package &package)
{
    return package.kind == OfflineIndex::collectionKind
        && (package.id == OfflineIndex::researchPicks || package.id == OfflineIndex::updatesPicks);
}

// The two collection packages in index order; every other package is ignored.
QList<OfflineIndex::Package> selectCollections(const OfflineIndex &index, Language locale)
{
    QList<OfflineIndex::Package> selected;
    for (const OfflineIndex::Package &package : index.packages) {
        // Both the kind and the id must fit, so a package that has a collection's id under another
        // kind is passed over and then missed by the count below.
        if (isCollection(package))
            selected.append(package);
    }
    if (index.schemaVersion != 1 || index.locale != locale)
        fail(LibraryError::Kind::format);
    // Two packages, each of one of the two ids and not of the same one: one of each.
    if (selected.size() != 2 || selected.at(0).id == selected.at(1).id)
        fail(LibraryError::Kind::format);
    return selected;
}

// The pack file as a pinned resource, checked before anything is requested.
ReaderResource packResource(const OfflineIndex::Package &entry, Language locale)
{
    // The entry's revision serves twice: as part of the path the entry must name, and as the
    // SHA-256 the pack's bytes must have.
    const Url url = ReaderFeed::exactLocationURL(entry.path, ReaderFeed::packPath(locale, entry.id, entry.revision));
    ReaderResource resource {url, ReaderFeed::jsonMime(), entry.bytes, entry.revision, std::nullopt, std::nullopt};
    if (!resource.valid())
        fail(LibraryError::Kind::format);
    return resource;
}

void checkPack(const Package &pack, const OfflineIndex::Package &entry, Language locale)
{
    if (pack.schemaVersion != 1 || pack.id != entry.id || pack.kind != entry.kind || pack.locale != locale)
        fail(LibraryError::Kind::format);
    // The index announces the number of articles, so a pack with more or fewer than that is
    // refused before its articles are fetched.
    if (pack.articles.size() != entry.count)
        fail(LibraryError::Kind::format);
    QSet<QString> ids;
    ids.reserve(pack.articles.size());
    for (const Package::ArticleID &article : pack.articles)
        ids.insert(article.id);
    // The set drops repeated ids: articles a, b, a leave two ids for three entries, and the pack
    // is refused.
    if (ids.size() != pack.articles.size())
        fail(LibraryError::Kind::format);
}

// The pack's article entries as whole JSON objects: the copies compared with the
// verified editions.
QJsonArray articleObjects(const QJsonValue &pack)
{
    const QJsonValue articles = pack.toObject().value("articles"_L1);
    if (!pack.isObject() || !articles.isArray())
        fail(LibraryError::Kind::format);
    const QJsonArray array = articles.toArray();
    for (const QJsonValue &article : array) {
        // toObject() turns a non-object into an empty object without complaint, so the type is
        // tested here, before load() converts each entry.
        if (!article.isObject())
            fail(LibraryError::Kind::format);
    }
    return array;
}

QString articleId(const QJsonObject &article)
{
    const QJsonValue id = article.value("id"_L1);
    // A missing id reads as an undefined value, which is not a string and so fails here too.
    if (!id.isString())
        fail(LibraryError::Kind::format);
    return id.toString();
}

QHash<QString, qsizetype> itemsById(const Snapshot &snapshot)
{
    QHash<QString, qsizetype> lookup;
    lookup.reserve(snapshot.items.size());
    // Positions are stored instead of items, so they hold only for this unchanged snapshot; if an
    // id occurs twice, the later position replaces the earlier.
    for (qsizetype i = 0; i < snapshot.items.size(); ++i)
        lookup.insert(snapshot.items.at(i).id, i);
    return lookup;
}

// The number as an integer when it is one exactly, so that integers beyond 2^53 are not
// compared through doubles.
std::optional<qint64> exactInteger(const QJsonValue &number)
{
    // toInteger() returns its default when the number is not an exact integer. 2.5 gives 0 and
    // then 1, which differ; a real 0 gives 0 both times and is kept.
    const qint64 value = number.toInteger(0);
    if (value != number.toInteger(1))
        return std::nullopt;
    return value;
}

// Declared ahead because objects and arrays compare their members through sameJson(), which in
// turn calls their comparisons.
bool sameJson(const QJsonValue &a, const QJsonValue &b);

bool sameObject(const QJsonObject &a, const QJsonObject &b)
{
    // With equal sizes, finding each key of one object in the other is enough to prove that
    // neither has an extra key.
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.constEnd() || !sameJson(it.value(), other.value()))
            return false;
    }
    return true;
}

bool sameArray(const QJsonArray &a, const QJsonArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameJson(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// JSON values by meaning: 2 and 2.0 are the same number.
bool sameJson(const QJsonValue &a, const QJsonValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::Double: {
        const std::optional<qint64> left = exactInteger(a);
        const std::optional<qint64> right = exactInteger(b);
        // 9007199254740993 and 9007199254740992 become the same double but differ here. When
        // either side is not an exact integer, as with 2 and 2.5, the doubles decide.
        if (left && right)
            return *left == *right;
        return a.toDouble() == b.toDouble();
    }
    case QJsonValue::Object:
        return sameObject(a.toObject(), b.toObject());
    case QJsonValue::Array:
        return sameArray(a.toArray(), b.toArray());
    default:
        return a == b;
    }
}

} // namespace

bool OfflineCollections::agrees(const QJsonObject &packCopy, const QJsonObject &edition)
{
    // The walk goes over the edition's keys only, so the pack's copy may have further keys at the
    // top level. Nested objects get no such freedom, since sameObject() compares their sizes.
    for (auto it = edition.constBegin(); it != edition.constEnd(); ++it) {
        const auto copy = packCopy.constFind(it.key());
        if (copy == packCopy.constEnd() || !sameJson(copy.value(), it.value()))
            return false;
    }
    return true;
}

QCoro::Task<QList<ReaderPilotCache>> OfflineCollections::load(
    ReaderCatalogClient client, Language locale, WebsiteRelease release)
{
    auto catalogRequest = client.catalog(locale, release);
    const Snapshot snapshot = co_await std::move(catalogRequest);
    auto indexRequest = client.releaseFile<OfflineIndex>(ReaderFeed::offlineIndexPath(locale), release);
    const OfflineIndex index = co_await std::move(indexRequest);
    const QList<OfflineIndex::Package> selected = selectCollections(index, locale);

    const QHash<QString, qsizetype> lookup = itemsById(snapshot);
    QSet<QString> taken;
    QList<ReaderPilotCache> results;
    for (const OfflineIndex::Package &entry : selected) {
        const ReaderResource resource = packResource(entry, locale);
        auto packRequest = client.read(resource.url, resource.mimeType, resource.bytes);
        const QByteArray bytes = co_await std::move(packRequest);
        // The digest is checked before parsing, so a pack that differs from its index entry ends
        // as corrupt and not as a JSON or format error.
        if (!resource.matches(bytes, resource.mimeType))
            fail(LibraryError::Kind::corrupt);

        // One parse serves both the record and the generic view of its articles.
        const QJsonValue packJson = json::parse(bytes);
        const Package pack = Package::fromJson(packJson);
        checkPack(pack, entry, locale);
        const QJsonArray articles = articleObjects(packJson);
        // Handing these images to cache() makes the pack the only image source for its articles,
        // and the entry's revision is recorded in each result.
        const ReaderCatalogClient::PackageImages images {entry.revision, pack.images};

        for (const QJsonValue &value : articles) {
            const QJsonObject article = value.toObject();
            const QString id = articleId(article);
            const auto found = lookup.constFind(id);
            // An article unknown to the catalog fails the whole load, unlike one whose item merely
            // lacks a version.
            if (found == lookup.constEnd())
                fail(LibraryError::Kind::format);
            const Snapshot::Item &item = snapshot.items.at(*found);
            // An item without a version cannot be opened; it does not take its id either,
            // so the other pack may still bring it.
            if (!item.version)
                continue;
            // checkPack() has already refused repeats within one pack, so a repeat found here
            // means that both packs bring the same article.
            if (taken.contains(id))
                fail(LibraryError::Kind::format);
            taken.insert(id);

            auto bodyRequest = client.body(item, locale);
            ReaderCatalogClient::Body body = co_await std::move(bodyRequest);
            // The body's bytes are parsed into generic JSON because agrees() compares raw keys and
            // values, including those the edition record may not hold.
            const QJsonValue edition = json::parse(body.bytes);
            if (!edition.isObject() || !agrees(article, edition.toObject()))
                fail(LibraryError::Kind::corrupt);

            auto cacheRequest = client.cache(std::move(body.edition), item, release, images);
            ReaderPilotCache cached = co_await std::move(cacheRequest);
            // Results follow the index order of the packs and, within a pack, the order of its
            // articles.
            results.append(std::move(cached));
        }
    }
    co_return results;
}

QCoro::Task<QList<ReaderPilotCache>> ReaderCatalogClient::offlineCollections(
    Language locale, WebsiteRelease release) const
{
    // load() takes the client by value, so the running task works on its own copy and does not
    // depend on this object staying alive.
    return OfflineCollections::load(*this, locale, std::move(release));
}

} // namespace nvl
