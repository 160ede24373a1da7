/*
 * Checks the reader feed from its JSON text up to the structure rules of an edition. Small
 * builders make valid records, tables change one thing at a time, and outcomeOf turns the
 * exception a call ends with into a word that a table row can expect. The first group runs the
 * decoders, the second builds and refuses feed locations, the third looks up an item in a
 * snapshot, and the last passes editions to validateBlocks. The groups share the two digests and
 * the website address, so the JSON builders, the expected paths and the figure previews have to
 * stay in step.
 */
#include "library/LibraryError.h"
#include "library/QtPrinting.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderFeed.h"
#include "website/ReaderFeedRecords.h"
#include "website/ReaderIdentity.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Serves as revision, content digest and part of file names, so expected paths can be put together
// from it. It has to contain lower-case letters: the row that upper-cases a preview digest would
// otherwise change nothing and still expect a refusal.
const QString digest = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
// Has to differ from digest, because one row names a preview file by this value while the figure
// still states the other and expects a refusal.
const QString otherFeedDigest = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;

// Joins the two texts without adding a separator, so the path must bring its own leading slash.
Url feedSiteURL(const QString &path)
{
    return Url(website().text() + path);
}

// What a call ended with, for tables: "ok", "format", "corrupt", "json" or another kind.
std::string outcomeOf(const std::function<void()> &call)
{
    // An exception of a type not caught below leaves this function and reaches the test itself. A
    // failed EXPECT inside the call does not throw, so it is reported separately and the outcome
    // can still be "ok".
    try {
        call();
        return "ok";
    } catch (const LibraryError &error) {
        switch (error.kind()) {
        case LibraryError::Kind::format:
            return "format";
        case LibraryError::Kind::corrupt:
            return "corrupt";
        default:
            // The message is added so that a failed comparison shows which error came up. The text
            // equals none of the words the tables expect, so an unforeseen kind makes the row
            // fail.
            return std::string("LibraryError ") + error.what();
        }
    } catch (const json::JsonError &) {
        return "json";
    }
}

// The respelling test searches this text for pieces such as "bytes":1200, so it relies on the
// writer putting no space after the colon.
QByteArray compact(const QJsonObject &object)
{
    return json::write(object);
}

// Records as the feed writes them.

QJsonObject manifestLocale(const QString &code)
{
    // The code appears both as a field and inside the path: "en" gives /reader/v1/en/catalog.json,
    // which the manifest test expects together with 1200 and digest.
    return {{u"code"_s, code}, {u"catalogPath"_s, QString(u"/reader/v1/"_s + code + u"/catalog.json"_s)},
        {u"bytes"_s, 1200}, {u"sha256"_s, digest}};
}

QJsonObject manifestJson()
{
    // The order counts: tables address zh as locales.0 and en as locales.1, and the field test
    // reads the second entry.
    return {{u"schemaVersion"_s, 1}, {u"defaultLocale"_s, u"zh"_s},
        {u"locales"_s, QJsonArray {manifestLocale(u"zh"_s), manifestLocale(u"en"_s)}}};
}

QJsonObject contentJson()
{
    // The path is the one bodyPath gives for English and the id blog:morning-notes. The size 4096
    // is searched for as text by the respelling test.
    return {{u"path"_s, u"/reader/v1/en/body/blog/morning-notes.json"_s}, {u"bytes"_s, 4096}, {u"sha256"_s, digest}};
}

QJsonObject itemJson()
{
    // Id, reading language and address agree with the identity used in the lookup test, down to
    // the trailing slash. Version and revision are both set because the lookup finds nothing
    // without them.
    return {{u"id"_s, u"blog:morning-notes"_s}, {u"readingLocale"_s, u"en"_s},
        {u"url"_s, QString(website().text() + u"/en/blog/morning-notes/"_s)}, {u"version"_s, u"2.1"_s},
        {u"revision"_s, digest}, {u"content"_s, contentJson()}};
}

QJsonObject catalogJson()
{
    // Holds exactly one item, so the path "items.1" in a table names the next free place and
    // appends a second one.
    return {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"items"_s, QJsonArray {itemJson()}}};
}

QJsonObject indexPackageJson(const QString &id)
{
    // The file name joins id and revision, as packPath does: updates-picks gives updates-picks-,
    // then the digest, then .json. Changing one without the other would make the record disagree
    // with its own path.
    return {{u"id"_s, id}, {u"kind"_s, u"collection"_s},
        {u"path"_s, QString(u"/reader/v1/en/packs/"_s + id + u'-' + digest + u".json"_s)}, {u"revision"_s, digest},
        {u"bytes"_s, 2048}, {u"count"_s, 2}};
}

QJsonObject offlineIndexJson()
{
    // updates-picks comes first and research-picks second, which the decoding test relies on. With
    // two entries, "packages.2" in a table appends a third.
    return {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s},
        {u"packages"_s, QJsonArray {indexPackageJson(u"updates-picks"_s), indexPackageJson(u"research-picks"_s)}}};
}

QJsonObject packJson()
{
    // Images are keyed by their full address, not by the path alone. The first article has a title
    // and the second only an id, so decoding this pack also shows that a title is optional.
    const QString image = website().text() + u"/reader/v1/media/"_s + digest + u".jpg"_s;
    return {{u"schemaVersion"_s, 1}, {u"id"_s, u"updates-picks"_s}, {u"locale"_s, u"en"_s},
        {u"kind"_s, u"collection"_s},
        {u"articles"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"blog:morning-notes"_s}, {u"title"_s, u"Morning notes"_s}},
                QJsonObject {{u"id"_s, u"journal:first-light"_s}}}},
        {u"images"_s, QJsonObject {{image, u"/9j/4AAQ"_s}}}};
}

// A change to a JSON object at a dotted path ("locales.1.code"), the value undefined to remove the key.
QJsonValue changed(const QJsonValue &value, QStringView path, const QJsonValue &replacement)
{
    // Takes one segment per call and recurses with the rest. For "locales.1.code" the first call
    // handles "locales" with "1.code" left, the second takes 1 as an array index, and the third
    // sets "code" in that entry. Each level changes its own copy and returns it, so the value
    // passed in stays as it was and can serve the next case.
    const qsizetype dot = path.indexOf(u'.');
    const QString head = (dot < 0 ? path : path.first(dot)).toString();
    const QStringView rest = dot < 0 ? QStringView() : path.sliced(dot + 1);
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        const qsizetype index = head.toLongLong();
        // An index equal to the size grows the array by one null, which the assignment below then
        // replaces. This is how "items.1" adds a second item to a list of one. An index beyond
        // that is not provided for, so paths must not skip places.
        if (index == array.size())
            array.append(QJsonValue());
        // An undefined replacement removes keys of objects only. Array elements are replaced,
        // never taken out, so a row that wants an entry gone cannot use removed for it.
        array[index] = rest.isEmpty() ? replacement : changed(array.at(index), rest, replacement);
        return array;
    }
    // A value that is no object turns into an empty one here, so a missing level on the path is
    // created rather than reported. A mistyped path therefore adds an extra key and leaves the
    // intended field alone.
    QJsonObject object = value.toObject();
    if (rest.isEmpty()) {
        if (replacement.isUndefined())
            object.remove(head);
        else
            object.insert(head, replacement);
    } else {
        // The changed child has to be inserted again, because value() hands out a copy and a
        // change to it would not reach this object.
        object.insert(head, changed(object.value(head), rest, replacement));
    }
    return object;
}

// One row of a decoding table: a single change to an otherwise valid record and the outcome it
// must lead to.
struct DecodeCase
{
    // Shown by SCOPED_TRACE when the row fails, so it should tell the rows of a table apart.
    const char *name;
    QString path; // dotted path of the changed value
    QJsonValue value; // undefined: the key is removed
    // One of the words of outcomeOf. The decoding tables need just "ok" and "json": the decoders
    // are expected to report bad input as JSON errors and not as the format kind that locations
    // and blocks use.
    std::string expected;
};

// Runs each row against the same unchanged record, so rows do not build on one another and their
// order does not matter. Record is named explicitly by the caller, since it cannot be deduced from
// the arguments.
template<typename Record> void expectDecoding(const QJsonObject &valid, std::initializer_list<DecodeCase> cases)
{
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = json::write(changed(valid, c.path, c.value));
        // The decoded record is dropped, as only the way the call ends is compared. The JSON text
        // is printed on failure because the row itself shows just the path.
        EXPECT_EQ(outcomeOf([&] { Record::decode(bytes); }), c.expected) << bytes.toStdString();
    }
}

// Stands for a key that is absent, while null below keeps the key and gives it a JSON null. The
// two are tried apart because a decoder could treat them differently.
const QJsonValue removed = QJsonValue(QJsonValue::Undefined);
const QJsonValue null = QJsonValue(QJsonValue::Null);

} // namespace

// Decoders

TEST(ReaderFeedRecords, ManifestDecodesEveryField)
{
    const ReaderFeedManifest manifest = ReaderFeedManifest::decode(compact(manifestJson()));
    EXPECT_EQ(manifest.schemaVersion, 1);
    EXPECT_EQ(manifest.defaultLocale, Language::zh);
    // An ASSERT and not an EXPECT, because reading the second entry of a shorter list would be out
    // of range.
    ASSERT_EQ(manifest.locales.size(), 2);
    EXPECT_EQ(manifest.locales.at(1),
        (ReaderFeedManifest::Locale {Language::en, u"/reader/v1/en/catalog.json"_s, 1200, digest}));
}

TEST(ReaderFeedRecords, ManifestDecodingFailsAsAWhole)
{
    // The decoder judges types and known language codes, not whether a value suits the reader:
    // version 2 and default locale en decode, while "1" as text, 1.5 and "ZH" do not. One bad
    // entry refuses the whole manifest, even when the fault lies in a language other than the one
    // wanted. Unknown keys are ignored at both levels, so the feed can gain fields.
    expectDecoding<ReaderFeedManifest>(manifestJson(),
        {
            {"extra key ignored", u"extra"_s, u"x"_s, "ok"},
            {"extra key in an entry ignored", u"locales.0.note"_s, 5, "ok"},
            {"schema version written 1.0", u"schemaVersion"_s, 1.0, "ok"},
            {"schema version 2 decodes (refused by the client)", u"schemaVersion"_s, 2, "ok"},
            {"default locale en decodes (refused by the client)", u"defaultLocale"_s, u"en"_s, "ok"},
            {"missing schema version", u"schemaVersion"_s, removed, "json"},
            {"null schema version", u"schemaVersion"_s, null, "json"},
            {"schema version as text", u"schemaVersion"_s, u"1"_s, "json"},
            {"schema version with a fraction", u"schemaVersion"_s, 1.5, "json"},
            {"default locale unknown", u"defaultLocale"_s, u"fr"_s, "json"},
            {"default locale in capitals", u"defaultLocale"_s, u"ZH"_s, "json"},
            {"locales not an array", u"locales"_s, QJsonObject {}, "json"},
            {"unknown code in an entry nobody asks for", u"locales.0.code"_s, u"fr"_s, "json"},
            {"entry without a catalog path", u"locales.1.catalogPath"_s, removed, "json"},
            {"entry with null bytes", u"locales.1.bytes"_s, null, "json"},
            {"entry with bytes as text", u"locales.1.bytes"_s, u"1200"_s, "json"},
            {"entry with a digest as a number", u"locales.1.sha256"_s, 5, "json"},
            {"entry not an object", u"locales.1"_s, u"en"_s, "json"},
        });
    // The first text is no JSON at all, the second is valid JSON whose top level is an array and
    // not an object. Both have to end as the same kind of error.
    EXPECT_EQ(outcomeOf([] { ReaderFeedManifest::decode("not json"); }), "json");
    EXPECT_EQ(outcomeOf([] { ReaderFeedManifest::decode("[]"); }), "json");
}

TEST(ReaderFeedRecords, IntegersWrittenWithAZeroFractionAreThoseIntegers)
{
    // The texts as another writer may give them: "1.0", "1200.0", "1e0".
    const auto respelled
        = [](const QJsonObject &object, std::initializer_list<std::pair<QByteArray, QByteArray>> changes) {
              // The change is made in the written bytes, since a QJsonValue carries the number but
              // not how it was spelled.
              QByteArray text = compact(object);
              for (const auto &[from, to] : changes) {
                  // Without this check a piece that is not found would leave the text as it was,
                  // and the comparison would pass without having tried the other spelling.
                  EXPECT_TRUE(text.contains(from)) << text.toStdString();
                  // Replaces every occurrence, so both manifest entries get 1200.0 and both
                  // packages of the offline index get the new count.
                  text.replace(from, to);
              }
              return text;
          };
    EXPECT_EQ(ReaderFeedManifest::decode(respelled(manifestJson(),
                  {{"\"schemaVersion\":1", "\"schemaVersion\":1.0"}, {"\"bytes\":1200", "\"bytes\":1200.0"}})),
        ReaderFeedManifest::decode(compact(manifestJson())));
    // 4.096e3 has digits after the point and is still the whole number 4096, so a fraction has to
    // be judged by the value and not by the look of the text.
    EXPECT_EQ(ReaderFeedSnapshot::decode(respelled(catalogJson(),
                  {{"\"schemaVersion\":1", "\"schemaVersion\":1e0"}, {"\"bytes\":4096", "\"bytes\":4.096e3"}})),
        ReaderFeedSnapshot::decode(compact(catalogJson())));
    EXPECT_EQ(ReaderFeedOfflineIndex::decode(respelled(offlineIndexJson(), {{"\"count\":2", "\"count\":2.0"}})),
        ReaderFeedOfflineIndex::decode(compact(offlineIndexJson())));
    EXPECT_EQ(ReaderFeedPackage::decode(respelled(packJson(), {{"\"schemaVersion\":1", "\"schemaVersion\":1.00"}})),
        ReaderFeedPackage::decode(compact(packJson())));
    // A fraction is still refused.
    EXPECT_EQ(outcomeOf([&] {
        ReaderFeedOfflineIndex::decode(respelled(offlineIndexJson(), {{"\"count\":2", "\"count\":2.5"}}));
    }),
        "json");
}

TEST(ReaderFeedRecords, CatalogDecodesItemsWithAndWithoutOptionalFields)
{
    QJsonObject bare = itemJson();
    bare.remove(u"version"_s);
    // Revision is set to null while version and content are removed, so both ways of leaving out a
    // field are covered. Each must come out as nullopt.
    bare.insert(u"revision"_s, null);
    bare.remove(u"content"_s);
    QJsonObject catalog = catalogJson();
    catalog.insert(u"items"_s, QJsonArray {itemJson(), bare});

    const ReaderFeedSnapshot snapshot = ReaderFeedSnapshot::decode(compact(catalog));
    EXPECT_EQ(snapshot.schemaVersion, 1);
    EXPECT_EQ(snapshot.locale, Language::en);
    ASSERT_EQ(snapshot.items.size(), 2);
    const ReaderFeedSnapshot::Item &full = snapshot.items.at(0);
    EXPECT_EQ(full.id, u"blog:morning-notes"_s);
    EXPECT_EQ(full.readingLocale, Language::en);
    EXPECT_EQ(full.url, feedSiteURL(u"/en/blog/morning-notes/"_s));
    EXPECT_EQ(full.version, u"2.1"_s);
    EXPECT_EQ(full.revision, digest);
    EXPECT_EQ(full.content,
        (ReaderFeedSnapshot::Item::Content {u"/reader/v1/en/body/blog/morning-notes.json"_s, 4096, digest}));
    const ReaderFeedSnapshot::Item &listed = snapshot.items.at(1);
    EXPECT_EQ(listed.version, std::nullopt);
    EXPECT_EQ(listed.revision, std::nullopt);
    EXPECT_EQ(listed.content, std::nullopt);
}

TEST(ReaderFeedRecords, CatalogDecodingFailsAsAWhole)
{
    // Optional does not mean unchecked: content may be null, but once it is present it must be an
    // object with a whole number of bytes. A version written as the number 2.1 is refused and not
    // turned into text. Two items of one id pass here, which is why the lookup has to decide what
    // to do with duplicates.
    expectDecoding<ReaderFeedSnapshot>(catalogJson(),
        {
            {"extra key in an item ignored", u"items.0.title"_s, u"x"_s, "ok"},
            {"null content is absent", u"items.0.content"_s, null, "ok"},
            {"two items of one id decode (refused by the client)", u"items.1"_s, itemJson(), "ok"},
            {"missing items", u"items"_s, removed, "json"},
            {"locale unknown", u"locale"_s, u"de"_s, "json"},
            {"item id null", u"items.0.id"_s, null, "json"},
            {"item id a number", u"items.0.id"_s, 7, "json"},
            {"reading locale unknown", u"items.0.readingLocale"_s, u"en-US"_s, "json"},
            {"url that does not parse", u"items.0.url"_s, u"https://exa mple.com/"_s, "json"},
            {"url empty", u"items.0.url"_s, u""_s, "json"},
            {"version a number", u"items.0.version"_s, 2.1, "json"},
            {"content a text", u"items.0.content"_s, u"/reader/v1/x"_s, "json"},
            {"content without bytes", u"items.0.content.bytes"_s, removed, "json"},
            {"content bytes with a fraction", u"items.0.content.bytes"_s, 4096.5, "json"},
        });
}

TEST(ReaderFeedRecords, OfflineIndexAndPackDecode)
{
    const ReaderFeedOfflineIndex index = ReaderFeedOfflineIndex::decode(compact(offlineIndexJson()));
    EXPECT_EQ(index.schemaVersion, 1);
    EXPECT_EQ(index.locale, Language::en);
    ASSERT_EQ(index.packages.size(), 2);
    // Compares the constants with the texts written in the JSON, so a change to either constant
    // shows up here.
    EXPECT_EQ(index.packages.at(0),
        (ReaderFeedOfflineIndex::Package {ReaderFeedOfflineIndex::updatesPicks, ReaderFeedOfflineIndex::collectionKind,
            u"/reader/v1/en/packs/updates-picks-"_s + digest + u".json"_s, digest, 2048, 2}));
    EXPECT_EQ(index.packages.at(1).id, u"research-picks"_s);

    const ReaderFeedPackage pack = ReaderFeedPackage::decode(compact(packJson()));
    EXPECT_EQ(pack.id, u"updates-picks"_s);
    EXPECT_EQ(pack.kind, u"collection"_s);
    EXPECT_EQ(pack.locale, Language::en);
    // The first article's title is not kept: a decoded entry is the id alone, in the order of the
    // feed.
    EXPECT_EQ(
        pack.articles, (QList<ReaderFeedPackage::ArticleID> {{u"blog:morning-notes"_s}, {u"journal:first-light"_s}}));
    const QString image = website().text() + u"/reader/v1/media/"_s + digest + u".jpg"_s;
    // The eight Base64 characters of the pack decode to these six bytes, four characters for each
    // three bytes. The key stays the full address as written.
    EXPECT_EQ(pack.images, (QHash<QString, QByteArray> {{image, QByteArray::fromHex("ffd8ffe00010")}}));
}

TEST(ReaderFeedRecords, OfflineIndexAndPackDecodingFailsAsAWhole)
{
    // The added package has another kind, a path outside the feed and a revision that is no
    // digest, and still decodes. Whoever uses the index has to check these values, as decoding
    // does not.
    expectDecoding<ReaderFeedOfflineIndex>(offlineIndexJson(),
        {
            {"a third package of another kind decodes", u"packages.2"_s,
                QJsonObject {{u"id"_s, u"x"_s}, {u"kind"_s, u"other"_s}, {u"path"_s, u"/x"_s}, {u"revision"_s, u"r"_s},
                    {u"bytes"_s, 1}, {u"count"_s, 0}},
                "ok"},
            {"locale unknown", u"locale"_s, u"xx"_s, "json"},
            {"package without count", u"packages.0.count"_s, removed, "json"},
            {"package revision null", u"packages.1.revision"_s, null, "json"},
            {"package bytes as text", u"packages.1.bytes"_s, u"2048"_s, "json"},
        });
    // The path "images.k" adds a second image beside the good one, so one bad image refuses the
    // whole pack. Base64 is taken strictly: "/9j/4A" has six characters and lacks the two padding
    // signs, "*" is not in the alphabet, and "_" is the URL-safe spelling of "/".
    expectDecoding<ReaderFeedPackage>(packJson(),
        {
            {"article entry with only an id", u"articles.0"_s, QJsonObject {{u"id"_s, u"blog:x"_s}}, "ok"},
            {"empty images", u"images"_s, QJsonObject {}, "ok"},
            {"article entry without id", u"articles.0"_s, QJsonObject {{u"title"_s, u"x"_s}}, "json"},
            {"article id a number", u"articles.1.id"_s, 3, "json"},
            {"images an array", u"images"_s, QJsonArray {}, "json"},
            {"missing images", u"images"_s, removed, "json"},
            {"image Base64 without padding", u"images.k"_s, u"/9j/4A"_s, "json"},
            {"image Base64 with a foreign character", u"images.k"_s, u"/9j*4AAQ"_s, "json"},
            {"image Base64 in URL-safe form", u"images.k"_s, u"_9j_4AAQ"_s, "json"},
            {"image not a text", u"images.k"_s, 12, "json"},
            {"kind null", u"kind"_s, null, "json"},
            {"locale unknown", u"locale"_s, u"pt"_s, "json"},
        });
}

// Locations

TEST(ReaderFeedLocations, AreBuiltFromLanguageIdAndDigest)
{
    // The manifest and offline index paths have no leading slash, while catalog, body, pack and
    // preview paths do. The first form goes to releaseFileURL, which supplies the slash, and the
    // second is the form that locationURL accepts. Mixing them up leads to a refusal or a wrong
    // address.
    EXPECT_EQ(ReaderFeed::manifestPath(), u"reader/v1/manifest.json"_s);
    EXPECT_EQ(ReaderFeed::offlineIndexPath(Language::ja), u"reader/v1/ja/offline.json"_s);
    EXPECT_EQ(ReaderFeed::catalogPath(Language::th), u"/reader/v1/th/catalog.json"_s);
    EXPECT_EQ(
        ReaderFeed::bodyPath(Language::en, u"blog:morning-notes"), u"/reader/v1/en/body/blog/morning-notes.json"_s);
    // Every colon becomes a slash, not only the first.
    EXPECT_EQ(ReaderFeed::bodyPath(Language::vi, u"journal:a:b"), u"/reader/v1/vi/body/journal/a/b.json"_s);
    EXPECT_EQ(ReaderFeed::packPath(Language::id, u"updates-picks", digest),
        u"/reader/v1/id/packs/updates-picks-"_s + digest + u".json"_s);
    EXPECT_EQ(ReaderFeed::previewPath(digest), u"/reader/v1/media/"_s + digest + u".jpg"_s);
    EXPECT_EQ(ReaderFeed::releaseFileURL(ReaderFeed::manifestPath()), feedSiteURL(u"/reader/v1/manifest.json"_s));
}

TEST(ReaderFeedLocations, StayInsideTheFeedWithoutQueryOrFragment)
{
    struct Case
    {
        const char *name;
        QString location;
        bool accepted;
    };
    // The rules apply to the text as written. The prefix /reader/v1/ must match with its case and
    // final slash, and two dots in a row are refused anywhere, even inside "cat..alog", as are
    // dots written %2e or %2E. A bare "?" or "#" counts as a query or fragment although nothing
    // follows. An "@" after the prefix is an ordinary path character, since the host part ends at
    // the first slash, so that location stays on the website.
    const Case cases[] = {
        {"a catalog", u"/reader/v1/en/catalog.json"_s, true},
        {"a body two levels down", u"/reader/v1/en/body/journal/a/b.json"_s, true},
        {"a doubled slash keeps the prefix", u"/reader/v1//en/catalog.json"_s, true},
        {"without the leading slash", u"reader/v1/en/catalog.json"_s, false},
        {"another version", u"/reader/v2/en/catalog.json"_s, false},
        {"the prefix without its slash", u"/reader/v1"_s, false},
        {"prefix in capitals", u"/Reader/v1/en/catalog.json"_s, false},
        {"a parent segment", u"/reader/v1/en/../../secret.json"_s, false},
        {"two dots inside a name", u"/reader/v1/en/cat..alog.json"_s, false},
        {"a trailing parent segment", u"/reader/v1/en/.."_s, false},
        {"percent-encoded parent, lower case", u"/reader/v1/en/%2e%2e/%2e%2e/secret.json"_s, false},
        {"percent-encoded parent, upper case", u"/reader/v1/%2E%2E/x.json"_s, false},
        {"half percent-encoded parent", u"/reader/v1/.%2e/x.json"_s, false},
        {"an encoded slash is not a separator of the text", u"/reader/v1/en%2fcatalog.json"_s, true},
        {"a query", u"/reader/v1/en/catalog.json?v=2"_s, false},
        {"an empty query", u"/reader/v1/en/catalog.json?"_s, false},
        {"a fragment", u"/reader/v1/en/catalog.json#top"_s, false},
        {"an empty fragment", u"/reader/v1/en/catalog.json#"_s, false},
        {"a space does not parse", u"/reader/v1/en/cata log.json"_s, false},
        {"an authority smuggled in", u"/reader/v1/@evil.example/x.json"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outcome = outcomeOf([&] {
            const Url url = ReaderFeed::locationURL(c.location);
            // Whatever is accepted lies on the website host, on the path written.
            EXPECT_TRUE(isOfficialURL(url)) << url.text().toStdString();
            // The address must keep the written spelling, so the doubled slash and the %2f of
            // accepted rows may not be tidied up on the way.
            EXPECT_EQ(url.text(), website().text() + c.location);
        });
        EXPECT_EQ(outcome, c.accepted ? "ok" : "format") << c.location.toStdString();
    }
}

TEST(ReaderFeedLocations, ExactLocationRefusesOtherSpellingsOfTheSameFile)
{
    const QString expected = ReaderFeed::catalogPath(Language::en);
    // Most of these would lead to the expected file once resolved or decoded, for instance %65n is
    // "en", but the text has to be equal. The doubled slash is accepted by locationURL and refused
    // here, so the two functions cannot be exchanged.
    const QString spellings[] = {
        u"/reader/v1/./en/catalog.json"_s,
        u"/reader/v1//en/catalog.json"_s,
        u"/reader/v1/en/catalog.json/"_s,
        u"/reader/v1/en/../en/catalog.json"_s,
        u"/reader/v1/%65n/catalog.json"_s,
        u"/reader/v1/zh/catalog.json"_s,
        u"reader/v1/en/catalog.json"_s,
        u"https://norvale.example/reader/v1/en/catalog.json"_s,
    };
    for (const QString &spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(outcomeOf([&] { ReaderFeed::exactLocationURL(spelling, expected); }), "format");
    }
    // The expected text itself must pass, or a function that refuses everything would satisfy the
    // loop above.
    EXPECT_EQ(ReaderFeed::exactLocationURL(expected, expected), feedSiteURL(expected));
}

TEST(ReaderFeedLocations, ReleaseFileURLRefusesParentSegmentsQueryAndFragment)
{
    EXPECT_EQ(ReaderFeed::releaseFileURL(u"reader/v1/en/offline.json"_s), feedSiteURL(u"/reader/v1/en/offline.json"_s));
    // Two dots, plain or percent-encoded, a query and a fragment are refused for paths without the
    // leading slash too, with the same format error as for locations.
    for (const QString &path : {u"reader/v1/../../etc"_s, u"reader/v1/%2e%2e/x.json"_s, u"reader/v1/manifest.json?x"_s,
             u"reader/v1/manifest.json#x"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(outcomeOf([&] { ReaderFeed::releaseFileURL(path); }), "format");
    }
}

// Snapshot.item

TEST(ReaderFeedSnapshotItem, FindsOnlyTheFirstItemOfTheIdentityWhenItFits)
{
    // Agrees with itemJson in id, language and address, so the unchanged item fits and each row
    // can spoil one point.
    const ReaderIdentity identity {
        u"blog:morning-notes"_s, u"/blog/morning-notes/"_s, Language::en, feedSiteURL(u"/en/blog/morning-notes/"_s)};
    const ReaderFeedSnapshot::Item item = ReaderFeedSnapshot::Item::fromJson(itemJson());
    // Changes a copy, so the fitting item stays intact for the other rows.
    const auto with = [&](const std::function<void(ReaderFeedSnapshot::Item &)> &change) {
        ReaderFeedSnapshot::Item changedItem = item;
        change(changedItem);
        return changedItem;
    };
    // Fits in all but its id. Placed before the good item in the first row, it shows that the
    // search passes over other ids.
    const ReaderFeedSnapshot::Item other = with([](auto &i) { i.id = u"blog:other"_s; });

    struct Case
    {
        const char *name;
        Language catalogLocale;
        QList<ReaderFeedSnapshot::Item> items;
        std::optional<ReaderFeedSnapshot::Item> expected;
    };
    // The catalog language is checked first, then the first item with the id decides alone: its
    // reading language and address must agree and it needs a version and a revision. If it falls
    // short the result is empty, even when a fitting item of the same id follows, as in the last
    // row. Missing content is no reason to refuse, so callers can receive an item without it.
    const Case cases[] = {
        {"the item", Language::en, {other, item}, item},
        {"catalog of another language, items not looked at", Language::zh, {item}, std::nullopt},
        {"no item of the id", Language::en, {other}, std::nullopt},
        {"reading language differs", Language::en, {with([](auto &i) { i.readingLocale = Language::zh; })},
            std::nullopt},
        {"address differs by a trailing slash", Language::en,
            {with([&](auto &i) { i.url = feedSiteURL(u"/en/blog/morning-notes"_s); })}, std::nullopt},
        {"no version", Language::en, {with([](auto &i) { i.version.reset(); })}, std::nullopt},
        {"no revision", Language::en, {with([](auto &i) { i.revision.reset(); })}, std::nullopt},
        {"no content is not looked at", Language::en, {with([](auto &i) { i.content.reset(); })},
            with([](auto &i) { i.content.reset(); })},
        {"a later good item of the same id is not looked at", Language::en,
            {with([](auto &i) { i.version.reset(); }), item}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderFeedSnapshot snapshot {1, c.catalogLocale, c.items};
        EXPECT_EQ(snapshot.item(identity), c.expected);
    }
}

// validateBlocks

namespace {

ReaderResource imageResource(const QString &path, const QString &mime, const QString &sha256)
{
    // The size and both dimensions are positive and the dimensions lie well under the limit of
    // 32,768, so rows can break one of them at a time.
    return {feedSiteURL(path), mime, 2048, sha256, 1600, 900};
}

PublishedFigure figure(const QString &id, qint64 blockId)
{
    PublishedFigure figure;
    figure.id = id;
    figure.alt = u"A plan"_s;
    figure.blockId = blockId;
    // Built from the id given here and not updated when a row later changes the id. Such rows are
    // still accepted with a good new id, so the viewer address need not contain the figure's id.
    figure.viewerUrl = feedSiteURL(u"/en/blog/morning-notes/figures/"_s + id + u'/');
    figure.original = imageResource(u"/reader/v1/media/plan.svg"_s, u"image/svg+xml"_s, otherFeedDigest);
    // The file name and the stated digest have to be the same value, and the type has to be JPEG.
    // Changing the digest alone would break the figure.
    figure.preview = imageResource(ReaderFeed::previewPath(digest), u"image/jpeg"_s, digest);
    return figure;
}

ReaderPilotEdition blockEdition()
{
    ReaderPilotEdition edition;
    edition.id = u"blog:morning-notes"_s;
    edition.url = feedSiteURL(u"/en/blog/morning-notes/"_s);
    edition.publication.version = u"2.1"_s;
    // Ids run from 1 to 5, one above the index. Sections sit on the headings 1 and 4, figures on
    // the images 3 and 5, and the paragraph 2 belongs to neither, so its id can be changed without
    // leaving a section or figure pointing nowhere.
    edition.blocks = {{1, u"heading"_s, u"Start"_s, {}}, {2, u"paragraph"_s, u"Text"_s, {}},
        {3, u"image"_s, u"A plan"_s, {}}, {4, u"heading"_s, u"Next"_s, {}}, {5, u"image"_s, u"A sketch"_s, {}}};
    // The levels 2 and 6 are the two ends of the accepted range, as 1 and 7 are refused in the
    // table.
    edition.publication.sections = {{u"start"_s, 2, u"Start"_s, 1}, {u"next"_s, 6, u"Next"_s, 4}};
    edition.publication.figures = {figure(u"plan"_s, 3), figure(u"sketch"_s, 5)};
    return edition;
}

} // namespace

TEST(ReaderCatalogClientValidateBlocks, AppliesTheStructureRules)
{
    using Change = std::function<void(ReaderPilotEdition &)>;
    struct Case
    {
        const char *name;
        Change change;
        bool accepted;
    };
    // Turns a change to a figure into a change to the edition, applied to the first figure. The
    // inner lambda holds its own copy of change, because the parameter is gone by the time the row
    // runs.
    const auto onFigure = [](std::function<void(PublishedFigure &)> change) {
        return [change](ReaderPilotEdition &e) { change(e.publication.figures[0]); };
    };
    const auto onSection = [](std::function<void(ReaderPilotEdition::Section &)> change) {
        return [change](ReaderPilotEdition &e) { change(e.publication.sections[0]); };
    };
    // Section and figure ids share one namespace, and so do the blocks they point to. Length is
    // counted in code points: 180 characters outside the BMP take 360 UTF-16 units and still pass,
    // while 181 plain letters do not. Letters and digits of other scripts are allowed in ids. A
    // title must not be empty, but a single space is enough.
    const Case cases[] = {
        {"the edition", [](auto &) {}, true},
        {"no sections and figures, positive distinct blocks",
            [](auto &e) {
                e.publication.sections.clear();
                e.publication.figures.clear();
            },
            true},
        {"no blocks at all",
            [](auto &e) {
                // Sections and figures go along with the blocks, since one that points to a
                // missing block is refused.
                e.blocks.clear();
                e.publication.sections.clear();
                e.publication.figures.clear();
            },
            true},
        {"block id 0", [](auto &e) { e.blocks[1].id = 0; }, false},
        {"negative block id", [](auto &e) { e.blocks[1].id = -2; }, false},
        {"two blocks of one id", [](auto &e) { e.blocks[1].id = 1; }, false},
        {"section level 1", onSection([](auto &s) { s.level = 1; }), false},
        {"section level 7", onSection([](auto &s) { s.level = 7; }), false},
        {"section with an empty title", onSection([](auto &s) { s.title.clear(); }), false},
        {"section with a blank title", onSection([](auto &s) { s.title = u" "_s; }), true},
        {"section on a paragraph", onSection([](auto &s) { s.blockId = 2; }), false},
        {"section on a missing block", onSection([](auto &s) { s.blockId = 99; }), false},
        {"two sections on one block", [](auto &e) { e.publication.sections[1].blockId = 1; }, false},
        {"figure on a heading", onFigure([](auto &f) { f.blockId = 4; }), false},
        {"figure on a missing block", onFigure([](auto &f) { f.blockId = 9; }), false},
        {"section and figure share an id", onFigure([](auto &f) { f.id = u"start"_s; }), false},
        {"two figures share an id", onFigure([](auto &f) { f.id = u"sketch"_s; }), false},
        {"section and figure share a block",
            [](auto &e) {
                // A section needs a heading, so block 3 is made one before the second section
                // moves there. The first figure still points to the same block.
                e.blocks[2].kind = u"heading"_s;
                e.publication.sections[1].blockId = 3;
            },
            false},
        {"id of 180 characters", onSection([](auto &s) { s.id = QString(180, u'a'); }), true},
        {"id of 181 characters", onSection([](auto &s) { s.id = QString(181, u'a'); }), false},
        {"id of 180 characters outside the BMP",
            onSection([](auto &s) { s.id = QString::fromUcs4(U"𝐀").repeated(180); }), true},
        {"empty id", onSection([](auto &s) { s.id.clear(); }), false},
        {"id with letters, numbers and _.:+-", onSection([](auto &s) { s.id = u"Étape_2.a:b+c-٣"_s; }), true},
        {"id in Thai letters and digits", onFigure([](auto &f) { f.id = u"ภาพ๑"_s; }), true},
        // Combining marks are neither letters nor numbers.
        {"id with a combining mark", onFigure([](auto &f) { f.id = u"ภาพที่๑"_s; }), false},
        {"id with a slash", onSection([](auto &s) { s.id = u"a/b"_s; }), false},
        {"id with a space", onFigure([](auto &f) { f.id = u"a b"_s; }), false},
        {"id with a line feed", onFigure([](auto &f) { f.id = u"a\n"_s; }), false},
        {"id with a hash", onFigure([](auto &f) { f.id = u"a#b"_s; }), false},
        {"id with a lone surrogate", onFigure([](auto &f) { f.id = QString(QChar(0xD800)); }), false},
        {"viewer page elsewhere", onFigure([](auto &f) { f.viewerUrl = Url(u"https://example.org/f/"_s); }), false},
        {"original not SVG", onFigure([](auto &f) { f.original.mimeType = u"image/png"_s; }), false},
        {"original with a query",
            onFigure([](auto &f) { f.original.url = feedSiteURL(u"/reader/v1/media/a.svg?x"_s); }), false},
        {"original without height", onFigure([](auto &f) { f.original.height.reset(); }), false},
        {"original 32,769 wide", onFigure([](auto &f) { f.original.width = 32769; }), false},
        {"original 32,768 wide", onFigure([](auto &f) { f.original.width = 32768; }), true},
        {"preview not JPEG", onFigure([](auto &f) { f.preview.mimeType = u"image/png"_s; }), false},
        {"preview 0 high", onFigure([](auto &f) { f.preview.height = 0; }), false},
        {"preview without width", onFigure([](auto &f) { f.preview.width.reset(); }), false},
        {"preview digest not lower-case", onFigure([](auto &f) { f.preview.sha256 = f.preview.sha256.toUpper(); }),
            false},
        {"preview size 0", onFigure([](auto &f) { f.preview.bytes = 0; }), false},
        {"preview path ending in .png",
            onFigure([](auto &f) { f.preview.url = feedSiteURL(u"/reader/v1/media/"_s + digest + u".png"_s); }), false},
        {"preview named by another digest",
            onFigure([](auto &f) { f.preview.url = feedSiteURL(ReaderFeed::previewPath(otherFeedDigest)); }), false},
        {"preview outside the media folder",
            onFigure([](auto &f) { f.preview.url = feedSiteURL(u"/media/"_s + digest + u".jpg"_s); }), false},
        // An unreserved character percent-encoded names the same file: the request goes out with it decoded.
        {"preview with the file name's dot percent-encoded",
            onFigure([](auto &f) { f.preview.url = feedSiteURL(u"/reader/v1/media/"_s + digest + u"%2Ejpg"_s); }),
            true},
        {"preview with an encoded slash in its name",
            onFigure([](auto &f) { f.preview.url = feedSiteURL(u"/reader/v1%2Fmedia/"_s + digest + u".jpg"_s); }),
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, as the change alters it in place and would otherwise carry over
        // into the rows after it.
        ReaderPilotEdition edition = blockEdition();
        c.change(edition);
        EXPECT_EQ(outcomeOf([&] { ReaderCatalogClient::validateBlocks(edition); }), c.accepted ? "ok" : "format");
    }
}

} // namespace nvl
