/*
 * Pins down the JSON form of an article's reading details and of the figures and attachments
 * inside them. The sample builders give complete values, which the tests write out, read back and
 * compare, or spoil one key at a time. The details record accepts missing and null keys, while
 * figures and attachments insist on their required ones. A value of the wrong type is an error at
 * each level, and one bad item in a list fails the whole record.
 */
#include "QtPrinting.h"
#include "library/ArticleReadingDetails.h"
#include "library/PublishedAttachment.h"
#include "library/PublishedFigure.h"
#include "library/ReaderResource.h"
#include "platform/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// As long as a SHA-256 digest in hex, and different from each other, so swapping the original with
// the preview or the cached with the offline digest breaks a comparison.
const QString digestA = QString(64, u'a');
const QString digestB = QString(64, u'b');

QJsonValue parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

// Written out and read back as text, as the cache files and the package hold it.
QJsonValue throughText(const QJsonObject &object)
{
    return json::parse(json::write(object));
}

PublishedFigure figure()
{
    PublishedFigure figure;
    figure.id = u"figure-1"_s;
    figure.alt = u"A map of Kyoto"_s;
    // An empty caption is a real value: the key must be written and read back, and leaving it out
    // is an error.
    figure.caption = u""_s;
    // The top of the range in which a double holds each whole number exactly. It survives JSON
    // numbers kept as doubles but not a cut to 32 bits.
    figure.blockId = 9007199254740991; // 2^53 - 1
    figure.viewerUrl = Url(u"https://norvale.example/en/figures/kyoto-map/"_s);
    figure.original = {Url(u"https://norvale.example/media/kyoto.png"_s), u"image/png"_s, 2048, digestA, 1600, 900};
    // The preview leaves out width and height while the original has them, so one figure covers
    // both forms of a resource.
    figure.preview = {Url(u"https://norvale.example/media/kyoto-small.webp"_s), u"image/webp"_s, 512, digestB,
        std::nullopt, std::nullopt};
    return figure;
}

// The same values are spelled out as JSON in ReadsEveryField, so a change here needs the same
// change there. The edit flag is false rather than absent, which the comparison tells apart.
PublishedAttachment attachment()
{
    return {PublishedAttachment::Kind::drawio, Url(u"https://norvale.example/en/journal/kyoto/map.drawio"_s),
        Language::ja, u"application/vnd.jgraph.mxfile"_s, 4096, digestA, u"2026.1"_s,
        PublishedAttachment::Permission {true, false}};
}

} // namespace

TEST(ArticleReadingDetailsJson, ReadsEveryField)
{
    const ArticleReadingDetails details = ArticleReadingDetails::fromJson(parsed(R"({
        "readingLocale": "ja",
        "originalURL": "https://norvale.example/ja/papers/kyoto/",
        "markdownURL": "https://norvale.example/ja/papers/kyoto.md",
        "contentID": "papers:kyoto",
        "version": "2026.1",
        "revision": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        "figures": [],
        "attachments": [{"kind": "drawio", "url": "https://norvale.example/en/journal/kyoto/map.drawio",
                         "locale": "ja", "mimeType": "application/vnd.jgraph.mxfile", "bytes": 4096,
                         "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                         "version": "2026.1", "permissions": {"download": true, "edit": false}}]
    })"));
    EXPECT_EQ(details.readingLocale, Language::ja);
    EXPECT_EQ(details.originalURL, Url(u"https://norvale.example/ja/papers/kyoto/"_s));
    EXPECT_EQ(details.markdownURL, Url(u"https://norvale.example/ja/papers/kyoto.md"_s));
    EXPECT_EQ(details.contentID, u"papers:kyoto"_s);
    EXPECT_EQ(details.version, u"2026.1"_s);
    EXPECT_EQ(details.revision, u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s);
    // An empty array gives a list that is present but empty. An absent optional would not equal
    // it, so this fails if the two were mixed up.
    EXPECT_EQ(details.figures, QList<PublishedFigure>());
    EXPECT_EQ(details.attachments, QList<PublishedAttachment> {attachment()});
}

TEST(ArticleReadingDetailsJson, MissingNullAndUnknownKeysLeaveFieldsAbsent)
{
    // No key is required at this level, so an empty object is the same as the ready-made empty
    // record.
    EXPECT_EQ(ArticleReadingDetails::fromJson(parsed("{}")), ArticleReadingDetails::empty);
    // Null counts as missing and the unknown key is passed over, while the one good key between
    // them is still read.
    const ArticleReadingDetails details
        = ArticleReadingDetails::fromJson(parsed(R"({"figures": null, "colour": "blue", "contentID": "blog:kyoto",
            "readingLocale": null, "originalURL": null, "attachments": null})"));
    EXPECT_FALSE(details.figures.has_value());
    EXPECT_FALSE(details.attachments.has_value());
    EXPECT_FALSE(details.readingLocale.has_value());
    EXPECT_FALSE(details.originalURL.has_value());
    EXPECT_EQ(details.contentID, u"blog:kyoto"_s);
}

TEST(ArticleReadingDetailsJson, OneBadFieldFailsTheWholeRecord)
{
    const char *goodAttachment = R"({"kind": "markdown", "url": "https://norvale.example/en/x.md", "locale": "en",
                                     "mimeType": "text/markdown"})";
    // Stops after the first attachment with the array and the object still open, so each use must
    // add its own "]}", with or without a further item.
    const QByteArray withGoodAttachment = QByteArray(R"({"contentID": "x", "attachments": [)") + goodAttachment;
    // Shows first that the good attachment decodes alone. The rows that add a second item then
    // fail because of that item.
    ASSERT_NO_THROW(ArticleReadingDetails::fromJson(json::parse(withGoodAttachment + "]}")));

    struct Case
    {
        const char *name;
        QByteArray json;
    };
    // Keep each text well-formed JSON: it is parsed inside the checked expression, so a syntax
    // slip would no longer test what fromJson refuses. Language codes and kinds must match
    // exactly, with no folding of letter case and no cutting of "zh-CN" to "zh". In the figure row
    // the digest "x" does not matter, as decoding a resource does not check validity; the missing
    // preview is the fault.
    const Case cases[] = {
        {"language outside the seven", R"({"readingLocale": "fr"})"},
        {"language code in upper case", R"({"readingLocale": "EN"})"},
        {"language code with a region", R"({"readingLocale": "zh-CN"})"},
        {"attachment of an unknown kind",
            withGoodAttachment + R"(, {"kind": "pdf", "url": "https://norvale.example/x.pdf",
            "locale": "en", "mimeType": "application/pdf"}]})"},
        {"attachment kind in another letter case", R"({"attachments": [{"kind": "Markdown",
            "url": "https://norvale.example/x.md", "locale": "en", "mimeType": "text/markdown"}]})"},
        {"attachment in an unknown language", R"({"attachments": [{"kind": "markdown",
            "url": "https://norvale.example/x.md", "locale": "de", "mimeType": "text/markdown"}]})"},
        {"attachment that is null", withGoodAttachment + ", null]}"},
        {"figure without a preview", R"({"figures": [{"id": "f", "alt": "", "caption": "", "blockId": 1,
            "viewerUrl": "https://norvale.example/f/", "original": {"url": "https://norvale.example/a.png",
            "mimeType": "image/png", "bytes": 1, "sha256": "x"}}]})"},
        {"content id that is a number", R"({"contentID": 7})"},
        {"version that is a boolean", R"({"version": true})"},
        {"figures that are an object", R"({"figures": {}})"},
        {"original URL that is not absolute", R"({"originalURL": "/en/papers/kyoto/"})"},
        {"original URL that does not parse", R"({"originalURL": "https://norvale.example:port/"})"},
        {"an array instead of an object", R"([])"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_THROW(ArticleReadingDetails::fromJson(json::parse(testCase.json)), json::JsonError);
    }
}

TEST(PublishedFigureJson, LeavesOutAbsentPreviewKeysAndReadsBackEqual)
{
    const PublishedFigure plain = figure();
    const QJsonObject written = plain.toJson();
    // The two digests for stored previews are absent from this figure, so neither key may appear,
    // not even as null. The list is sorted because QJsonObject returns its keys that way.
    EXPECT_EQ(written.keys(),
        (QStringList {u"alt"_s, u"blockId"_s, u"caption"_s, u"id"_s, u"original"_s, u"preview"_s, u"viewerUrl"_s}));
    EXPECT_EQ(PublishedFigure::fromJson(throughText(written)), plain);

    PublishedFigure cached = figure();
    // Two different digests, so a mix-up of the two keys on writing or reading would show.
    cached.cachedPreview = digestA;
    cached.offlinePreview = digestB;
    const QJsonObject writtenCached = cached.toJson();
    EXPECT_EQ(writtenCached.value(u"cachedPreview"_s).toString(), digestA);
    EXPECT_EQ(writtenCached.value(u"offlinePreview"_s).toString(), digestB);
    EXPECT_EQ(PublishedFigure::fromJson(throughText(writtenCached)), cached);
}

TEST(PublishedFigureJson, RequiresTheSevenKeys)
{
    const QJsonObject complete = figure().toJson();
    // The sample figure has no optional digests set, so the keys it writes are exactly the seven
    // required ones.
    for (const QString &key : complete.keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_THROW(PublishedFigure::fromJson(missing), json::JsonError);
        // Null is refused just like a missing key, unlike in the details record, where null only
        // leaves a field absent.
        missing.insert(key, QJsonValue::Null);
        EXPECT_THROW(PublishedFigure::fromJson(missing), json::JsonError);
    }
    QJsonObject stringBlock = complete;
    // Text that looks like a number is not converted.
    stringBlock.insert(u"blockId"_s, u"1"_s);
    EXPECT_THROW(PublishedFigure::fromJson(stringBlock), json::JsonError);
}

TEST(PublishedAttachmentJson, WritesOptionalFieldsAndFlagsOnlyWhenPresent)
{
    const PublishedAttachment full = attachment();
    EXPECT_EQ(PublishedAttachment::fromJson(throughText(full.toJson())), full);

    PublishedAttachment bare = attachment();
    bare.bytes.reset();
    bare.sha256.reset();
    bare.version.reset();
    bare.permissions.reset();
    const QJsonObject writtenBare = bare.toJson();
    // With the four optional fields reset, only the required keys are left and none is written as
    // null.
    EXPECT_EQ(writtenBare.keys(), (QStringList {u"kind"_s, u"locale"_s, u"mimeType"_s, u"url"_s}));
    EXPECT_EQ(writtenBare.value(u"kind"_s).toString(), u"drawio"_s);
    EXPECT_EQ(writtenBare.value(u"locale"_s).toString(), u"ja"_s);
    EXPECT_EQ(PublishedAttachment::fromJson(throughText(writtenBare)), bare);

    PublishedAttachment onlyOneFlag = attachment();
    // The flags are optional one by one: here download is unknown and edit is allowed, so only
    // "edit" is written. Reading it back must not turn the unknown flag into false, or the two
    // would differ.
    onlyOneFlag.permissions = PublishedAttachment::Permission {std::nullopt, true};
    const QJsonObject permissions = onlyOneFlag.toJson().value(u"permissions"_s).toObject();
    EXPECT_EQ(permissions.keys(), QStringList {u"edit"_s});
    EXPECT_EQ(PublishedAttachment::fromJson(throughText(onlyOneFlag.toJson())), onlyOneFlag);
    onlyOneFlag.permissions = PublishedAttachment::Permission {true, std::nullopt};
    EXPECT_EQ(onlyOneFlag.toJson().value(u"permissions"_s).toObject().keys(), QStringList {u"download"_s});
    // An empty permissions object is accepted and leaves both flags absent.
    EXPECT_EQ(PublishedAttachment::Permission::fromJson(QJsonObject {}), PublishedAttachment::Permission {});
}

TEST(PublishedAttachmentJson, RequiresKindUrlLocaleAndMimeType)
{
    const QJsonObject complete = attachment().toJson();
    // The keys are named rather than taken from the object, because the sample also carries
    // optional keys that may well be missing.
    for (const QString &key : {u"kind"_s, u"url"_s, u"locale"_s, u"mimeType"_s}) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_THROW(PublishedAttachment::fromJson(missing), json::JsonError);
    }
    QJsonObject stringFlag = complete;
    // An optional field may be left out, but one that is present must have the right type: neither
    // the text "true" nor a size of 10.5 is quietly dropped or rounded.
    stringFlag.insert(u"permissions"_s, QJsonObject {{u"download"_s, u"true"_s}});
    EXPECT_THROW(PublishedAttachment::fromJson(stringFlag), json::JsonError);
    QJsonObject fractionalSize = complete;
    fractionalSize.insert(u"bytes"_s, 10.5);
    EXPECT_THROW(PublishedAttachment::fromJson(fractionalSize), json::JsonError);
}

// These texts are what the JSON holds, so a changed spelling would make existing data unreadable.
// Unknown, differently cased or empty text gives no value instead of a default kind.
TEST(PublishedAttachmentKind, RawValuesAreExact)
{
    EXPECT_EQ(raw(PublishedAttachment::Kind::markdown), u"markdown"_s);
    EXPECT_EQ(raw(PublishedAttachment::Kind::drawio), u"drawio"_s);
    EXPECT_EQ(attachmentKindFromRaw(u"drawio"), PublishedAttachment::Kind::drawio);
    EXPECT_EQ(attachmentKindFromRaw(u"DrawIO"), std::nullopt);
    EXPECT_EQ(attachmentKindFromRaw(u""), std::nullopt);
}
