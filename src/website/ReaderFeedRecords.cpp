/*
 * Turns the bytes of the feed's JSON files into records. A decode function parses the bytes and
 * hands the value to fromJson, which reads the keys and passes arrays on to be read element by
 * element. Decoding settles the shape only: digests, schema numbers, matching languages and unique
 * ids are not looked at here, so callers such as ReaderCatalogClient compare the bytes with their
 * pin before decoding and test the rules afterwards. The one lookup, ReaderFeedSnapshot::item,
 * works on a catalog that is already decoded.
 */
#include "website/ReaderFeedRecords.h"

#include "library/RecordJson.h"
#include "platform/Json.h"
#include "website/PilotJson.h"
#include "website/ReaderIdentity.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Several records share these names: "bytes", for one, is read from manifest entries, item
// contents and packages. Changing a constant therefore changes every record that uses it.
const QString schemaVersionKey = u"schemaVersion"_s;
const QString defaultLocaleKey = u"defaultLocale"_s;
const QString localesKey = u"locales"_s;
const QString codeKey = u"code"_s;
const QString catalogPathKey = u"catalogPath"_s;
const QString bytesKey = u"bytes"_s;
const QString sha256Key = u"sha256"_s;
const QString localeKey = u"locale"_s;
const QString itemsKey = u"items"_s;
const QString idKey = u"id"_s;
const QString readingLocaleKey = u"readingLocale"_s;
const QString urlKey = u"url"_s;
const QString versionKey = u"version"_s;
const QString revisionKey = u"revision"_s;
const QString contentKey = u"content"_s;
const QString pathKey = u"path"_s;
const QString packagesKey = u"packages"_s;
const QString kindKey = u"kind"_s;
const QString countKey = u"count"_s;
const QString articlesKey = u"articles"_s;
const QString imagesKey = u"images"_s;

} // namespace

// Manifest

ReaderFeedManifest::Locale ReaderFeedManifest::Locale::fromJson(const QJsonValue &value)
{
    // The path, size and digest are taken as written. The catalog client later compares the path
    // with the expected one and uses the other two as the catalog's pin.
    const json::Object object(value);
    return {
        .code = recordjson::language(object, codeKey),
        .catalogPath = object.string(catalogPathKey),
        .bytes = object.integer(bytesKey),
        .sha256 = object.string(sha256Key),
    };
}

ReaderFeedManifest ReaderFeedManifest::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .schemaVersion = object.integer(schemaVersionKey),
        .defaultLocale = recordjson::language(object, defaultLocaleKey),
        .locales = recordjson::list<Locale>(object.array(localesKey)),
    };
}

// Name and signature matter: ReaderCatalogClient::releaseFile calls Record::decode on whichever
// record type it is given.
ReaderFeedManifest ReaderFeedManifest::decode(const QByteArray &bytes)
{
    return fromJson(json::parse(bytes));
}

// Catalog

ReaderFeedSnapshot::Item::Content ReaderFeedSnapshot::Item::Content::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .path = object.string(pathKey),
        .bytes = object.integer(bytesKey),
        .sha256 = object.string(sha256Key),
    };
}

// Version, revision and content may be absent, so an incomplete item does not make the whole
// catalog unreadable. The client refuses such an item when its body is asked for.
ReaderFeedSnapshot::Item ReaderFeedSnapshot::Item::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    Item item {
        .id = object.string(idKey),
        .readingLocale = recordjson::language(object, readingLocaleKey),
        .url = pilotjson::url(object, urlKey),
        .version = object.optionalString(versionKey),
        .revision = object.optionalString(revisionKey),
        .content = std::nullopt,
    };
    // Once the key is there, its value must decode as a Content. An error is not caught here, so
    // it fails the whole catalog and not just this item.
    if (object.has(contentKey))
        item.content = Content::fromJson(object.value(contentKey));
    return item;
}

ReaderFeedSnapshot ReaderFeedSnapshot::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .schemaVersion = object.integer(schemaVersionKey),
        .locale = recordjson::language(object, localeKey),
        .items = recordjson::list<Item>(object.array(itemsKey)),
    };
}

ReaderFeedSnapshot ReaderFeedSnapshot::decode(const QByteArray &bytes)
{
    return fromJson(json::parse(bytes));
}

// Returns a copy of the item that fits the identity in full, or nothing. A caller can rely on
// version and revision being set in the result, but not on content, which is not tested here.
std::optional<ReaderFeedSnapshot::Item> ReaderFeedSnapshot::item(const ReaderIdentity &identity) const
{
    // A snapshot covers one language, so an identity of another language ends here without a
    // search.
    if (locale != identity.locale)
        return std::nullopt;
    // Only the first item with the id is considered. Catalogs that passed the client's check have
    // unique ids; in others, a later item with the same id would not be found.
    const auto found = std::find_if(
        items.cbegin(), items.cend(), [&](const Item &candidate) { return candidate.id == identity.id; });
    if (found == items.cend())
        return std::nullopt;
    // An equal id is not enough: the item's reading language is a field apart from the snapshot's,
    // and its address may differ from the identity's.
    if (found->readingLocale != identity.locale || !(found->url == identity.url) || !found->version || !found->revision)
        return std::nullopt;
    return *found;
}

// Offline index

const QString ReaderFeedOfflineIndex::updatesPicks = u"updates-picks"_s;
const QString ReaderFeedOfflineIndex::researchPicks = u"research-picks"_s;
const QString ReaderFeedOfflineIndex::collectionKind = u"collection"_s;

// All six keys are read as required ones, unlike the optional keys of a catalog item. A package
// carries a revision where a manifest entry carries a sha256.
ReaderFeedOfflineIndex::Package ReaderFeedOfflineIndex::Package::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .id = object.string(idKey),
        .kind = object.string(kindKey),
        .path = object.string(pathKey),
        .revision = object.string(revisionKey),
        .bytes = object.integer(bytesKey),
        .count = object.integer(countKey),
    };
}

ReaderFeedOfflineIndex ReaderFeedOfflineIndex::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .schemaVersion = object.integer(schemaVersionKey),
        .locale = recordjson::language(object, localeKey),
        .packages = recordjson::list<Package>(object.array(packagesKey)),
    };
}

ReaderFeedOfflineIndex ReaderFeedOfflineIndex::decode(const QByteArray &bytes)
{
    return fromJson(json::parse(bytes));
}

// Pack

ReaderFeedPackage::ArticleID ReaderFeedPackage::ArticleID::fromJson(const QJsonValue &value)
{
    // Takes the id alone; whatever else an article object holds has no place in this record.
    const json::Object object(value);
    return {.id = object.string(idKey)};
}

// The images are converted in the same pass as the other keys, so an error thrown there fails the
// whole pack.
ReaderFeedPackage ReaderFeedPackage::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    return {
        .schemaVersion = object.integer(schemaVersionKey),
        .id = object.string(idKey),
        .locale = recordjson::language(object, localeKey),
        .kind = object.string(kindKey),
        .articles = recordjson::list<ArticleID>(object.array(articlesKey)),
        .images = json::toBytesMap(object.object(imagesKey)),
    };
}

ReaderFeedPackage ReaderFeedPackage::decode(const QByteArray &bytes)
{
    return fromJson(json::parse(bytes));
}

} // namespace nvl
