/*
 * Publishes a small reader feed on a fake website and checks that the catalog client either brings
 * back the article or stops with the right kind of failure. The feed is built bottom-up and read
 * top-down: the release pins the manifest, the manifest the catalog, the catalog the body, and the
 * body its images. A test sets its hooks before publish(), so a changed record is still pinned
 * correctly by the level above, while a fault laid over a stored file afterwards breaks its pin.
 * Verdicts are compared as words, and the recorded requests show how far the client went before it
 * stopped.
 */
#include "library/LibraryError.h"
#include "library/QtPrinting.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderFeed.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeTransport;
using testing::FakeWebsite;
using testing::FakeWebsiteServer;
using testing::finish;
using testing::TaskOutcome;
using Snapshot = ReaderCatalogClient::Snapshot;

// The colon in the id becomes a slash in the body's path: "blog:morning-notes" is served under
// "body/blog/morning-notes.json". A body path that keeps the colon is refused.
const QString articleId = u"blog:morning-notes"_s;
// Request targets start with a slash, but the release lists the same file as
// "reader/v1/manifest.json" without one. The two spellings are not interchangeable as keys of the
// verification files.
const QByteArray manifestTarget = "/reader/v1/manifest.json";
const QByteArray catalogTarget = "/reader/v1/en/catalog.json";
const QByteArray bodyTarget = "/reader/v1/en/body/blog/morning-notes.json";
const QByteArray inlineTarget = "/images/morning/desk.png";
// A well-formed digest of 64 lowercase hex digits that belongs to none of the files the feed
// serves. It fills fields whose file is not fetched, and it stands in for a wrong pin where the
// form must be right and the value must not match.
const QString svgDigest = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;

Url siteURL(const QString &path)
{
    return Url(website().text() + path);
}

Url siteURL(const QByteArray &target)
{
    return siteURL(QString::fromLatin1(target));
}

// The size and digest of the returned bytes go into the edition's pins, so a caller encodes once
// and keeps the result rather than encoding again for each use.
QByteArray encodedImage(const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it makes the content defined before it is
    // encoded.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The failure is recorded without ending the test, and whatever was written so far is still
    // returned.
    if (!image.save(&buffer, format))
        ADD_FAILURE() << "Qt could not write a " << format << " image";
    return bytes;
}

// Describes the same article as the item and edition that FeedSite publishes. The id, language and
// address have to stay in step with those, or the lookup in the catalog and the load from the
// cache no longer concern the published article.
ReaderIdentity identity()
{
    return {articleId, u"/blog/morning-notes/"_s, Language::en, siteURL(u"/en/blog/morning-notes/"_s)};
}

// Rethrows the stored exception to learn its type. The pointer must not be null, because
// rethrowing a null exception_ptr is undefined behaviour; verdict() gets here only after it has
// ruled out a value and an unfinished task. An exception that is not a LibraryError gives nullopt.
std::optional<LibraryError::Kind> kindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LibraryError &failure) {
        return failure.kind();
    } catch (...) {
        return std::nullopt;
    }
}

// The outcome of a task in the words of the tables: "ok", "format", "corrupt", "json",
// or what else came.
template<typename T> std::string verdict(const TaskOutcome<T> &outcome)
{
    if (outcome.value)
        return "ok";
    // A task that did not finish has no exception to rethrow, so this check has to come before the
    // rethrow below.
    if (!outcome.finished)
        return outcome.describe();
    try {
        std::rethrow_exception(outcome.error);
    } catch (const json::JsonError &) {
        return "json";
    } catch (...) {
        const std::optional<LibraryError::Kind> kind = kindOf(outcome.error);
        if (kind == LibraryError::Kind::format)
            return "format";
        if (kind == LibraryError::Kind::corrupt)
            return "corrupt";
        // Another kind of error is described in full, so a mismatch in a table prints what really
        // happened instead of a bare "not format".
        return outcome.describe();
    }
}

// One request as the client made it.
struct ReadCall
{
    QString url;
    QString mime;
    qint64 limit = 0;

    // Lets whole lists of calls be compared with EXPECT_EQ, including their order.
    bool operator==(const ReadCall &) const = default;
    // GoogleTest finds this function by argument-dependent lookup and uses it to print the calls
    // when a comparison fails.
    friend void PrintTo(const ReadCall &call, std::ostream *os)
    {
        *os << call.url.toStdString() << " " << call.mime.toStdString() << " " << call.limit;
    }
};

// The reader feed of one English article on the fake website, published bottom-up
// (images, body, catalog, manifest, release pin) so that every level pins the one below.
// The hooks change a record after its pins are filled in and before it is stored.
class FeedSite
{
public:
    // Members are initialised in the order they are declared, so the site and both images exist
    // before this body runs. The images are stored here rather than in publish() because they are
    // the lowest level and pin nothing themselves.
    FeedSite()
    {
        site.put("/reader/v1/media/" + ReaderBytes::digest(preview).toLatin1() + ".jpg", preview, "image/jpeg");
        site.put(inlineTarget, inlineImage, "image/png");
        body = editionJson();
    }

    FakeWebsite site;
    const QByteArray preview = encodedImage("jpeg", 160, 90);
    const QByteArray inlineImage = encodedImage("png", 40, 30);
    // Starts as a valid edition and may be edited in place until publish() is called. Because its
    // pin is taken there, such an edit reaches the client with matching size and digest, and only
    // the rules for the edition's content can refuse it.
    QJsonObject body;
    // The hooks default to functions that do nothing because publish() calls them unconditionally,
    // and calling an empty std::function throws.
    std::function<void(QJsonObject &)> changeItem = [](QJsonObject &) {};
    std::function<void(QJsonObject &)> changeCatalog = [](QJsonObject &) {};
    std::function<void(QJsonObject &)> changeEntry = [](QJsonObject &) {};
    std::function<void(QJsonObject &)> changeManifest = [](QJsonObject &) {};
    // The stored text of the manifest, after it was pinned.
    std::function<void(QByteArray &)> respellManifest = [](QByteArray &) {};
    std::function<void(WebsiteRelease &)> changeRelease = [](WebsiteRelease &) {};
    // Faults laid over the stored files.
    std::function<void(FeedSite &)> afterPublishing = [](FeedSite &) {};
    // Holds nothing useful until publish() has filled it in.
    WebsiteRelease release;
    // Filled only by the client that client() returns. It keeps the type and byte limit of a call,
    // which the request list of the site does not show; clearing the site's requests leaves it
    // untouched.
    std::vector<ReadCall> calls;

    QString previewDigest() const { return ReaderBytes::digest(preview); }

    // Builds an edition whose parts agree with each other and with the catalog item: figure 3
    // points at block 3, the version is "2.1" in both places, and each image carries the size and
    // digest of the bytes that the constructor stored.
    QJsonObject editionJson() const
    {
        ReaderPilotEdition edition;
        edition.id = articleId;
        edition.locale = Language::en;
        edition.readingLocale = Language::en;
        edition.url = siteURL(u"/en/blog/morning-notes/"_s);
        edition.blocks = {{1, u"heading"_s, u"At the desk"_s, {}}, {2, u"paragraph"_s, u"Coffee first."_s, {}},
            {3, u"image"_s, u"The desk"_s, {}}};
        edition.publication.version = u"2.1"_s;
        edition.publication.sections = {{u"at-the-desk"_s, 2, u"At the desk"_s, 1}};
        PublishedFigure figure;
        figure.id = u"desk"_s;
        figure.alt = u"The desk"_s;
        figure.blockId = 3;
        figure.viewerUrl = siteURL(u"/en/blog/morning-notes/figures/desk/"_s);
        // No file is stored for the original. The road tests still pass, since opening an article
        // fetches the preview and leaves the original alone.
        figure.original = {siteURL(u"/reader/v1/media/desk.svg"_s), u"image/svg+xml"_s, 512, svgDigest, 1600, 900};
        figure.preview = {siteURL(ReaderFeed::previewPath(previewDigest())), u"image/jpeg"_s, preview.size(),
            previewDigest(), 160, 90};
        edition.publication.figures = {figure};
        PilotRichText::Node text;
        text.type = u"text"_s;
        text.text = u"Coffee first."_s;
        PilotRichText::Node paragraph;
        paragraph.type = u"paragraph"_s;
        paragraph.children = QList<PilotRichText::Node> {text};
        PilotRichText::Node image;
        image.type = u"image"_s;
        image.url = siteURL(inlineTarget);
        image.editDetails().alt = u"The window"_s;
        // The asset gives the inline image its own pin: size, digest and type. The client uses the
        // size as the byte limit and the digest as the key under which the cache keeps the image.
        image.editDetails().asset
            = PilotRichText::ImageAsset {inlineImage.size(), ReaderBytes::digest(inlineImage), u"image/png"_s};
        edition.richText = PilotRichText {1, {paragraph, image}};
        return edition.toJson();
    }

    // Stores the body, catalog and manifest in that order, taking the pin of one before the next
    // is written. Changing the order would pin a file that is not there yet or has since been
    // replaced. Hooks must be set before the call, since each is run once here.
    void publish()
    {
        site.putJson(bodyTarget, body);
        const FakeWebsite::Pin bodyPin = site.pin(bodyTarget);

        // The revision repeats the digest of the content. A test that changes one without the
        // other gets an item that contradicts itself, which the client refuses.
        QJsonObject item {{u"id"_s, articleId}, {u"readingLocale"_s, u"en"_s},
            {u"url"_s, QString(website().text() + u"/en/blog/morning-notes/"_s)}, {u"version"_s, u"2.1"_s},
            {u"revision"_s, bodyPin.sha256},
            {u"content"_s,
                QJsonObject {{u"path"_s, QString::fromLatin1(bodyTarget)}, {u"bytes"_s, bodyPin.bytes},
                    {u"sha256"_s, bodyPin.sha256}}}};
        changeItem(item);
        // A listed article without version, revision or content. It takes index 0, so the article
        // under test is at index 1; catalogThenBody() and several table cases rely on those
        // positions.
        QJsonObject otherItem {{u"id"_s, u"journal:first-light"_s}, {u"readingLocale"_s, u"en"_s},
            {u"url"_s, QString(website().text() + u"/en/journal/first-light/"_s)}};
        QJsonObject catalog {
            {u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"items"_s, QJsonArray {otherItem, item}}};
        changeCatalog(catalog);
        site.putJson(catalogTarget, catalog);
        const FakeWebsite::Pin catalogPin = site.pin(catalogTarget);

        QJsonObject entry {{u"code"_s, u"en"_s}, {u"catalogPath"_s, QString::fromLatin1(catalogTarget)},
            {u"bytes"_s, catalogPin.bytes}, {u"sha256"_s, catalogPin.sha256}};
        changeEntry(entry);
        // The Chinese catalog does not exist on the site. Its made-up size and digest do no harm
        // while tests ask for English, because the client follows the entry of the requested
        // language alone.
        QJsonObject zhEntry {{u"code"_s, u"zh"_s}, {u"catalogPath"_s, u"/reader/v1/zh/catalog.json"_s},
            {u"bytes"_s, 100}, {u"sha256"_s, svgDigest}};
        QJsonObject manifest {
            {u"schemaVersion"_s, 1}, {u"defaultLocale"_s, u"zh"_s}, {u"locales"_s, QJsonArray {zhEntry, entry}}};
        changeManifest(manifest);
        site.putJson(manifestTarget, manifest);
        // The pin is taken from the manifest as first written, before any respelling.
        const FakeWebsite::Pin manifestPin = site.pin(manifestTarget);
        QByteArray manifestText = site.response(manifestTarget)->body;
        respellManifest(manifestText);
        // Stored again even when the text is unchanged. The release hook runs later, so it can
        // read the served text back from the site and pin that.
        site.putJson(manifestTarget, manifestText);

        release = WebsiteRelease {.releaseId = u"20260926-081530"_s,
            .builtAt = u"2026-09-26T08:15:30Z"_s,
            .target = u"international"_s,
            .domain = website().text(),
            .source = {QString(40, u'a')},
            .verificationFiles = QMap<QString, QString> {{u"reader/v1/manifest.json"_s, manifestPin.sha256}}};
        changeRelease(release);
        // Comes after all pins are fixed, so changing a stored file here makes it differ from what
        // the level above announces. The release is complete by now and can still be extended.
        afterPublishing(*this);
        // Drops what was recorded so far, so that the request list of a test begins with the
        // client's first request.
        site.clearRequests();
    }

    // The in-memory verified read over this site, every call recorded.
    ReaderCatalogClient client()
    {
        ReaderCatalogClient::Read read = FakeTransport(site).readFunction();
        return ReaderCatalogClient([this, read](Url url, QString mime, qint64 limit) {
            // Recorded before the read starts, so a call that fails is in the list too. The values
            // are copied here and moved into the read on the next line; the other way round would
            // record moved-from strings.
            calls.push_back({url.text(), mime, limit});
            return read(std::move(url), std::move(mime), limit);
        });
    }

    QList<QByteArray> requests() const { return site.requestedTargets(); }
};

// What the reader model does for an open article: the catalog of its language, its
// item, the article, and the cache file written only when all of it succeeded.
QCoro::Task<ReaderPilotCache> fetchAndSave(
    ReaderCatalogClient client, ReaderIdentity identity, WebsiteRelease release, QString folder)
{
    QCoro::Task<Snapshot> catalogRequest = client.catalog(identity.locale, release);
    const Snapshot snapshot = co_await std::move(catalogRequest);
    const std::optional<Snapshot::Item> item = snapshot.item(identity);
    // A catalog that does not list the article is reported as unavailable. verdict() has no word
    // for that kind, so it shows up through describe() and cannot pass for "format" or "corrupt".
    if (!item)
        throw LibraryError(LibraryError::Kind::unavailable);
    QCoro::Task<ReaderPilotCache> articleRequest = client.article(*item, identity.locale, release);
    ReaderPilotCache cache = co_await std::move(articleRequest);
    // An exception from either request leaves the coroutine before this line, which is why a
    // failed fetch leaves the folder empty.
    cache.save(folder);
    co_return cache;
}

// Takes the item by position instead of looking it up by identity, so an item with a wrong
// language or address still reaches body() and is judged there. Stops at the body and fetches no
// images.
QCoro::Task<ReaderCatalogClient::Body> catalogThenBody(ReaderCatalogClient client, WebsiteRelease release)
{
    QCoro::Task<Snapshot> catalogRequest = client.catalog(Language::en, release);
    const Snapshot snapshot = co_await std::move(catalogRequest);
    // Index 1 is the article; index 0 is the journal entry without content.
    QCoro::Task<ReaderCatalogClient::Body> bodyRequest = client.body(snapshot.items.at(1), Language::en);
    co_return co_await std::move(bodyRequest);
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are included, so a leftover whose name begins with a dot would also count as
    // something written.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ReaderCatalogClientRoad, FromTheReleaseToALoadableCache)
{
    FeedSite feed;
    feed.publish();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const TaskOutcome<ReaderPilotCache> outcome
        = finish(fetchAndSave(feed.client(), identity(), feed.release, folder.path()));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    const ReaderPilotCache &cache = *outcome.value;

    const FakeWebsite::Pin bodyPin = feed.site.pin(bodyTarget);
    EXPECT_EQ(cache.revision, bodyPin.sha256);
    EXPECT_EQ(cache.releaseDate, feed.release.date());
    EXPECT_EQ(cache.packageRevision, std::nullopt);
    EXPECT_EQ(cache.edition.publication.figures.at(0).cachedPreview, feed.previewDigest());
    // Both images end up in one table keyed by digest: the figure's preview and the picture inside
    // the rich text.
    EXPECT_EQ(cache.previews,
        (QHash<QString, QByteArray> {
            {feed.previewDigest(), feed.preview}, {ReaderBytes::digest(feed.inlineImage), feed.inlineImage}}));
    // Loading from disk must give back an equal record, which proves that the saved file is
    // complete and not merely present.
    EXPECT_EQ(ReaderPilotCache::load(identity(), folder.path()), cache);

    // Each file read once, top down, each with the limit its pin allows.
    const QString previewURL = website().text() + ReaderFeed::previewPath(feed.previewDigest());
    // The release pins the manifest by digest without a size, so its limit is the fixed 0x100000,
    // which is 1,048,576 bytes or 1 MiB. Further down, the limit is the exact size announced by
    // the level above.
    const std::vector<ReadCall> expected {
        {website().text() + u"/reader/v1/manifest.json"_s, u"application/json"_s, 0x100000},
        {siteURL(catalogTarget).text(), u"application/json"_s, feed.site.pin(catalogTarget).bytes},
        {siteURL(bodyTarget).text(), u"application/json"_s, bodyPin.bytes},
        {previewURL, u"image/jpeg"_s, feed.preview.size()},
        {siteURL(inlineTarget).text(), u"image/png"_s, feed.inlineImage.size()},
    };
    EXPECT_EQ(feed.calls, expected);
}

TEST(ReaderCatalogClientRoad, OneChangedByteAtAnyLevelIsCorruptAndWritesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(FeedSite &)> fault;
    };
    // Changes a byte in the middle of the stored file. That may also break the JSON, so the
    // expected "corrupt" instead of "json" shows that the bytes are checked before they are
    // decoded.
    const auto flip = [](QByteArray target) {
        return [target](FeedSite &feed) { feed.site.flipByte(target, feed.site.response(target)->body.size() / 2); };
    };
    const Case cases[] = {
        {"manifest", flip(manifestTarget)},
        // Still a manifest that decodes to the same record: the release pins its bytes.
        {"manifest that still decodes",
            [](FeedSite &feed) { feed.site.putJson(manifestTarget, feed.site.response(manifestTarget)->body + ' '); }},
        {"catalog", flip(catalogTarget)},
        {"catalog that still decodes",
            [](FeedSite &feed) {
                QByteArray text = feed.site.response(catalogTarget)->body;
                // A space between a key and its colon means nothing in JSON, so the catalog keeps
                // its content but is no longer the announced bytes. Comparing decoded records
                // would miss this change.
                text.replace("\"locale\":\"en\"", "\"locale\" :\"en\"");
                text.chop(1);
                feed.site.putJson(catalogTarget, text + '}');
            }},
        {"body", flip(bodyTarget)},
        {"figure preview",
            [](FeedSite &feed) {
                const QByteArray target = "/reader/v1/media/" + feed.previewDigest().toLatin1() + ".jpg";
                // The offset lies near the end of the file, so the client has to check the image
                // to its last bytes and not just its header.
                feed.site.flipByte(target, feed.preview.size() - 3);
            }},
        {"inline image", [](FeedSite &feed) { feed.site.flipByte(inlineTarget, feed.inlineImage.size() - 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        feed.publish();
        // Applied after publish(), when the pins are already fixed; applied earlier, the fault
        // would be pinned along with the rest and go unnoticed.
        c.fault(feed);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());

        const TaskOutcome<ReaderPilotCache> outcome
            = finish(fetchAndSave(feed.client(), identity(), feed.release, folder.path()));
        EXPECT_EQ(verdict(outcome), "corrupt");
        EXPECT_EQ(filesIn(folder.path()), QStringList());
    }
}

// The stored manifest is intact in these cases and only the release record is changed. Without a
// usable pin there would be nothing to check the manifest against, so the client has to give up
// before it touches the network.
TEST(ReaderCatalogClientCatalog, ReleaseWithoutAUsablePinFailsBeforeAnyRequest)
{
    struct Case
    {
        const char *name;
        std::function<void(WebsiteRelease &)> change;
    };
    const Case cases[] = {
        {"release not valid", [](WebsiteRelease &r) { r.target = u"mainland"_s; }},
        {"release without a commit", [](WebsiteRelease &r) { r.source.commit.clear(); }},
        {"no verification files", [](WebsiteRelease &r) { r.verificationFiles.reset(); }},
        {"empty verification files", [](WebsiteRelease &r) { r.verificationFiles = QMap<QString, QString>(); }},
        {"no manifest entry",
            [](WebsiteRelease &r) {
                // The list is not empty but holds another file; the client looks for the
                // manifest's own entry and does not settle for one that happens to be there.
                r.verificationFiles = QMap<QString, QString> {{u"reader/v1/en/offline.json"_s, svgDigest}};
            }},
        {"entry under another spelling",
            [](WebsiteRelease &r) {
                // The key differs by its leading slash alone. Keys are matched exactly, so this
                // counts as no entry.
                r.verificationFiles = QMap<QString, QString> {{u"/reader/v1/manifest.json"_s, svgDigest}};
            }},
        {"pin in capitals",
            [](WebsiteRelease &r) {
                (*r.verificationFiles)[u"reader/v1/manifest.json"_s] = r.verificationFiles->first().toUpper();
            }},
        {"pin of 63 digits", [](WebsiteRelease &r) { (*r.verificationFiles)[u"reader/v1/manifest.json"_s].chop(1); }},
        {"empty pin", [](WebsiteRelease &r) { (*r.verificationFiles)[u"reader/v1/manifest.json"_s].clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        feed.changeRelease = c.change;
        feed.publish();
        EXPECT_EQ(verdict(finish(feed.client().catalog(Language::en, feed.release))), "format");
        EXPECT_EQ(feed.requests(), QList<QByteArray>());
    }
}

// Edits to the manifest are made before it is pinned, so its digest matches and a refusal comes
// from a rule. The request list separates two stages: a bad manifest stops the client after one
// request, while a catalog that differs from its entry is noticed after the second.
TEST(ReaderCatalogClientCatalog, ManifestRules)
{
    using Change = std::function<void(FeedSite &)>;
    // Replaces one field of the English entry after its path, size and digest have been filled in,
    // so the other fields stay correct.
    const auto entry = [](const QString &key, QJsonValue value) -> Change {
        return [key, value](FeedSite &feed) { feed.changeEntry = [=](QJsonObject &e) { e.insert(key, value); }; };
    };
    const auto manifest = [](const QString &key, QJsonValue value) -> Change {
        return [key, value](FeedSite &feed) { feed.changeManifest = [=](QJsonObject &m) { m.insert(key, value); }; };
    };
    const auto addEntries = [](std::function<QJsonArray(const QJsonObject &enEntry)> extra) -> Change {
        return [extra](FeedSite &feed) {
            feed.changeManifest = [extra](QJsonObject &m) {
                QJsonArray locales = m.value(u"locales"_s).toArray();
                // The English entry sits at index 1, behind the Chinese one. The new entries are
                // appended after both, which keeps those positions.
                for (const QJsonValue &added : extra(locales.at(1).toObject()))
                    locales.append(added);
                m.insert(u"locales"_s, locales);
            };
        };
    };
    // Shifts the announced size and leaves the digest right, so the size itself is what has to be
    // found wrong.
    const auto bytesBy = [](qint64 delta) -> Change {
        return [delta](FeedSite &feed) {
            feed.changeEntry
                = [delta](QJsonObject &e) { e.insert(u"bytes"_s, e.value(u"bytes"_s).toInteger() + delta); };
        };
    };
    // The manifest served as another writer would spell it, `to` for `from`.
    using Respelling = std::function<std::pair<QByteArray, QByteArray>(FeedSite &)>;
    const auto respell = [](Respelling respelling) -> Change {
        return [respelling](FeedSite &feed) {
            // The hook captures the feed that owns it by reference. That holds because the hook
            // lives inside the feed and runs only from its publish(). The text is edited directly
            // because a QJsonObject keeps values and not the way a number was spelled.
            feed.respellManifest = [respelling, &feed](QByteArray &text) {
                const auto [from, to] = respelling(feed);
                // Without a match the replacement would do nothing, and the case would pass as a
                // plain manifest without testing the spelling.
                EXPECT_TRUE(text.contains(from)) << text.toStdString();
                text.replace(from, to);
            };
            // The release pins the text as served.
            feed.changeRelease = [&feed](WebsiteRelease &r) {
                (*r.verificationFiles)[u"reader/v1/manifest.json"_s]
                    = ReaderBytes::digest(feed.site.response(manifestTarget)->body);
            };
        };
    };
    const QList<QByteArray> manifestOnly {manifestTarget};
    const QList<QByteArray> both {manifestTarget, catalogTarget};
    struct Case
    {
        const char *name;
        Change change;
        std::string expected;
        QList<QByteArray> requests;
    };
    // The expected words follow the stage of the failure. A language tag that cannot be decoded,
    // such as "xx", gives "json"; a known value that is not permitted, such as "en" as default,
    // gives "format"; a served catalog that differs from its entry gives "corrupt". The sizes test
    // both ends of the range: 0 is refused, and so is 0x2000001, which is 33,554,433 bytes, one
    // more than 32 MiB.
    const Case cases[] = {
        {"the manifest", [](FeedSite &) {}, "ok", both},
        {"extra keys", manifest(u"generator"_s, u"site"_s), "ok", both},
        {"schema version written 1.0", respell([](FeedSite &) {
             return std::pair<QByteArray, QByteArray>("\"schemaVersion\":1", "\"schemaVersion\":1.0");
         }),
            "ok", both},
        {"catalog size written with a zero fraction", respell([](FeedSite &feed) {
             // For a catalog of 700 bytes this turns "bytes":700 into "bytes":700.0, which is the
             // same number in JSON and has to be accepted as a whole one.
             const QByteArray size = "\"bytes\":" + QByteArray::number(feed.site.pin(catalogTarget).bytes);
             return std::pair<QByteArray, QByteArray>(size, size + ".0");
         }),
            "ok", both},
        {"schema version 2", manifest(u"schemaVersion"_s, 2), "format", manifestOnly},
        {"default locale en", manifest(u"defaultLocale"_s, u"en"_s), "format", manifestOnly},
        {"default locale unknown", manifest(u"defaultLocale"_s, u"xx"_s), "json", manifestOnly},
        {"language listed twice", addEntries([](const QJsonObject &en) { return QJsonArray {en}; }), "format",
            manifestOnly},
        {"other languages listed twice", addEntries([](const QJsonObject &) {
             const QJsonObject zh {{u"code"_s, u"zh"_s}, {u"catalogPath"_s, u"/reader/v1/zh/catalog.json"_s},
                 {u"bytes"_s, 10}, {u"sha256"_s, svgDigest}};
             // Chinese is now listed three times and the result is still "ok": a repeated language
             // matters only when it is the requested one.
             return QJsonArray {zh, zh};
         }),
            "ok", both},
        {"unknown language in an entry nobody asks for", addEntries([](const QJsonObject &en) {
             QJsonObject other = en;
             // The entry is a copy of the English one except for its code. It fails although
             // English was asked for, because the whole manifest is decoded before an entry is
             // chosen.
             other.insert(u"code"_s, u"fr"_s);
             return QJsonArray {other};
         }),
            "json", manifestOnly},
        {"language not listed",
            [](FeedSite &feed) {
                feed.changeManifest = [](QJsonObject &m) {
                    QJsonArray locales = m.value(u"locales"_s).toArray();
                    // Removes the English entry and leaves the Chinese one, so the manifest stays
                    // valid but offers nothing for the request.
                    locales.removeAt(1);
                    m.insert(u"locales"_s, locales);
                };
            },
            "format", manifestOnly},
        {"path with a current-directory segment", entry(u"catalogPath"_s, u"/reader/v1/./en/catalog.json"_s), "format",
            manifestOnly},
        {"path with a doubled slash", entry(u"catalogPath"_s, u"/reader/v1//en/catalog.json"_s), "format",
            manifestOnly},
        {"path through a parent", entry(u"catalogPath"_s, u"/reader/v1/zh/../en/catalog.json"_s), "format",
            manifestOnly},
        {"path through an encoded parent", entry(u"catalogPath"_s, u"/reader/v1/zh/%2e%2e/en/catalog.json"_s), "format",
            manifestOnly},
        {"path with a query", entry(u"catalogPath"_s, u"/reader/v1/en/catalog.json?v=2"_s), "format", manifestOnly},
        {"path with a fragment", entry(u"catalogPath"_s, u"/reader/v1/en/catalog.json#x"_s), "format", manifestOnly},
        {"path without its leading slash", entry(u"catalogPath"_s, u"reader/v1/en/catalog.json"_s), "format",
            manifestOnly},
        {"path of another language", entry(u"catalogPath"_s, u"/reader/v1/zh/catalog.json"_s), "format", manifestOnly},
        {"size 0", entry(u"bytes"_s, 0), "format", manifestOnly},
        {"size over 32 MiB", entry(u"bytes"_s, 0x2000001), "format", manifestOnly},
        {"digest in capitals",
            [](FeedSite &feed) {
                feed.changeEntry
                    = [](QJsonObject &e) { e.insert(u"sha256"_s, e.value(u"sha256"_s).toString().toUpper()); };
            },
            "format", manifestOnly},
        {"declared 10 bytes longer than served", bytesBy(10), "corrupt", both},
        {"declared 1 byte shorter than served", bytesBy(-1), "corrupt", both},
        {"digest of another file", entry(u"sha256"_s, svgDigest), "corrupt", both},
        {"catalog served as text/plain",
            [](FeedSite &feed) {
                // The bytes are right and the type is wrong, which counts as corrupt just as wrong
                // bytes do.
                feed.afterPublishing = [](FeedSite &f) { f.site.wrongMime(catalogTarget, "text/plain"); };
            },
            "corrupt", both},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        // Has to come before publish(), which is where the hooks set by the change are run.
        c.change(feed);
        feed.publish();
        const TaskOutcome<Snapshot> outcome = finish(feed.client().catalog(Language::en, feed.release));
        EXPECT_EQ(verdict(outcome), c.expected) << outcome.describe();
        EXPECT_EQ(feed.requests(), c.requests);
        if (outcome.value) {
            // Decodes the served bytes independently, so the client is shown to return the whole
            // catalog unchanged and not just to succeed.
            EXPECT_EQ(*outcome.value, Snapshot::decode(feed.site.response(catalogTarget)->body));
        }
    }
}

// The change is made before the catalog is pinned, so size and digest are right and the verdict
// comes from the content. For the same reason both requests are expected in every case, including
// the refused ones.
TEST(ReaderCatalogClientCatalog, SnapshotRules)
{
    using Change = std::function<void(QJsonObject & catalog)>;
    const auto withItems = [](std::function<void(QJsonArray &)> change) -> Change {
        // Qt's JSON containers have value semantics: the array taken out is a copy, and an edit is
        // lost unless it is inserted again.
        return [change](QJsonObject &catalog) {
            QJsonArray items = catalog.value(u"items"_s).toArray();
            change(items);
            catalog.insert(u"items"_s, items);
        };
    };
    struct Case
    {
        const char *name;
        Change change;
        std::string expected;
    };
    const Case cases[] = {
        {"the catalog", [](QJsonObject &) {}, "ok"},
        {"extra keys in the catalog and its items", withItems([](QJsonArray &items) {
             QJsonObject first = items.at(0).toObject();
             first.insert(u"title"_s, u"First light"_s);
             items[0] = first;
         }),
            "ok"},
        {"schema version 2", [](QJsonObject &c) { c.insert(u"schemaVersion"_s, 2); }, "format"},
        {"catalog of another language", [](QJsonObject &c) { c.insert(u"locale"_s, u"zh"_s); }, "format"},
        {"two items of one id", withItems([](QJsonArray &items) { items.append(items.at(1)); }), "format"},
        {"two items of one id, the second without content", withItems([](QJsonArray &items) {
             // Copies the journal entry, which has no content. Ids must be unique even between
             // items that cannot be opened, and a different version does not make the copy
             // acceptable.
             QJsonObject copy = items.at(0).toObject();
             copy.insert(u"version"_s, u"1"_s);
             items.append(copy);
         }),
            "format"},
        {"item id null", withItems([](QJsonArray &items) {
             QJsonObject first = items.at(0).toObject();
             // The key is present with a null value, which fails in decoding; an id is not
             // optional in the way content is.
             first.insert(u"id"_s, QJsonValue());
             items[0] = first;
         }),
            "json"},
        {"items not an array", [](QJsonObject &c) { c.insert(u"items"_s, QJsonObject {}); }, "json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        feed.changeCatalog = c.change;
        feed.publish();
        const TaskOutcome<Snapshot> outcome = finish(feed.client().catalog(Language::en, feed.release));
        EXPECT_EQ(verdict(outcome), c.expected) << outcome.describe();
        EXPECT_EQ(feed.requests(), (QList<QByteArray> {manifestTarget, catalogTarget}));
    }
}

TEST(ReaderCatalogClientCatalog, ItemWithoutContentIsListedAndCannotBeOpened)
{
    FeedSite feed;
    feed.publish();
    const TaskOutcome<Snapshot> outcome = finish(feed.client().catalog(Language::en, feed.release));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    const Snapshot::Item &listed = outcome.value->items.at(0);
    EXPECT_EQ(listed.id, u"journal:first-light"_s);
    EXPECT_EQ(listed.content, std::nullopt);
    // The catalog fetch has left two requests behind. Clearing them lets the empty list below
    // prove that body() sent nothing.
    feed.site.clearRequests();
    EXPECT_EQ(verdict(finish(feed.client().body(listed, Language::en))), "format");
    EXPECT_EQ(feed.requests(), QList<QByteArray>());
}

// The altered item is pinned correctly, so the catalog itself is accepted, and the failure comes
// from the check that body() makes on the item. The request list ends at the catalog, which shows
// that a doubtful address or path is not even tried.
TEST(ReaderCatalogClientBody, ItemRulesFailBeforeTheBodyIsRequested)
{
    using Change = std::function<void(QJsonObject & item)>;
    const auto set = [](const QString &key, QJsonValue value) -> Change {
        return [key, value](QJsonObject &item) { item.insert(key, value); };
    };
    const auto setContent = [](const QString &key, QJsonValue value) -> Change {
        // The content object is a copy, so it is changed and then put back. The revision stays as
        // it was, which leaves the altered field as the single fault.
        return [key, value](QJsonObject &item) {
            QJsonObject content = item.value(u"content"_s).toObject();
            content.insert(key, value);
            item.insert(u"content"_s, content);
        };
    };
    struct Case
    {
        const char *name;
        Change change;
    };
    // Paths are compared as written, not as resolved: the one with "%2e%2e" leads back to the
    // proper file once decoded and is refused all the same. An empty query is likewise enough to
    // make an address differ, though it adds nothing but the question mark.
    const Case cases[] = {
        {"revision differs from the content digest", set(u"revision"_s, svgDigest)},
        {"no revision", [](QJsonObject &item) { item.remove(u"revision"_s); }},
        {"no content", [](QJsonObject &item) { item.remove(u"content"_s); }},
        {"read in another language", set(u"readingLocale"_s, u"zh"_s)},
        {"address with an empty query", set(u"url"_s, QString(website().text() + u"/en/blog/morning-notes/?"_s))},
        {"address of another article", set(u"url"_s, QString(website().text() + u"/en/blog/other/"_s))},
        {"address in another language", set(u"url"_s, QString(website().text() + u"/zh/blog/morning-notes/"_s))},
        {"address on another host", set(u"url"_s, u"https://example.org/en/blog/morning-notes/"_s)},
        {"body path keeping the colon", setContent(u"path"_s, u"/reader/v1/en/body/blog:morning-notes.json"_s)},
        {"body path with a doubled slash", setContent(u"path"_s, u"/reader/v1/en/body//blog/morning-notes.json"_s)},
        {"body path through an encoded parent",
            setContent(u"path"_s, u"/reader/v1/en/body/%2e%2e/body/blog/morning-notes.json"_s)},
        {"body path with a query", setContent(u"path"_s, u"/reader/v1/en/body/blog/morning-notes.json?x"_s)},
        {"body size 0", setContent(u"bytes"_s, 0)},
        {"body size over 32 MiB", setContent(u"bytes"_s, 0x2000001)},
        {"digests in capitals",
            [](QJsonObject &item) {
                // Both digests are raised together so that they still equal each other. Raising
                // one alone would fail as a mismatch and say nothing about the rule that digests
                // are lowercase.
                const QString upper = item.value(u"revision"_s).toString().toUpper();
                item.insert(u"revision"_s, upper);
                QJsonObject content = item.value(u"content"_s).toObject();
                content.insert(u"sha256"_s, upper);
                item.insert(u"content"_s, content);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        feed.changeItem = c.change;
        feed.publish();
        const TaskOutcome<ReaderCatalogClient::Body> outcome = finish(catalogThenBody(feed.client(), feed.release));
        EXPECT_EQ(verdict(outcome), "format") << outcome.describe();
        EXPECT_EQ(feed.requests(), (QList<QByteArray> {manifestTarget, catalogTarget}));
    }
}

// The body is edited before it is pinned, so its bytes are the announced ones and the file is
// fetched. What is tested is the comparison between the decoded edition and the catalog item that
// led to it.
TEST(ReaderCatalogClientBody, EditionMustAgreeWithItsItem)
{
    using Change = std::function<void(QJsonObject & edition)>;
    const auto set = [](const QString &key, QJsonValue value) -> Change {
        return [key, value](QJsonObject &edition) { edition.insert(key, value); };
    };
    const auto setVersion = [](const QString &version) -> Change {
        return [version](QJsonObject &edition) {
            // The version lies one level down, inside the publication, so the nested object is
            // taken out, changed and put back.
            QJsonObject publication = edition.value(u"publication"_s).toObject();
            publication.insert(u"version"_s, version);
            edition.insert(u"publication"_s, publication);
        };
    };
    struct Case
    {
        const char *name;
        Change change;
        std::function<void(QJsonObject &item)> changeItem;
        std::string expected;
    };
    const auto none = [](QJsonObject &) {};
    // Agreement alone is not enough: "2.1/beta" is refused even when item and edition both carry
    // it, while "2.1 beta·3" passes with its space and middle dot. A known but different language
    // such as "ja" gives "format"; "EN" gives "json", as language tags are matched by case.
    const Case cases[] = {
        {"the edition", none, none, "ok"},
        {"an extra key", set(u"draft"_s, false), none, "ok"},
        {"schema version written 1.0", set(u"schemaVersion"_s, 1.0), none, "ok"},
        {"schema version 2", set(u"schemaVersion"_s, 2), none, "format"},
        {"another id", set(u"id"_s, u"blog:evening-notes"_s), none, "format"},
        {"listed in another language", set(u"locale"_s, u"zh"_s), none, "format"},
        {"read in another language", set(u"readingLocale"_s, u"ja"_s), none, "format"},
        {"another address", set(u"url"_s, QString(website().text() + u"/en/blog/morning-notes"_s)), none, "format"},
        {"another version", setVersion(u"2.2"_s), none, "format"},
        {"item without a version", none, [](QJsonObject &item) { item.remove(u"version"_s); }, "format"},
        {"equal versions outside the version form", setVersion(u"2.1/beta"_s),
            [](QJsonObject &item) { item.insert(u"version"_s, u"2.1/beta"_s); }, "format"},
        {"equal versions in the version form", setVersion(u"2.1 beta·3"_s),
            [](QJsonObject &item) { item.insert(u"version"_s, u"2.1 beta·3"_s); }, "ok"},
        {"a section of level 1",
            [](QJsonObject &edition) {
                // The level sits three containers deep, and each one is a copy, so the change is
                // carried back outwards: section into sections, sections into publication,
                // publication into edition.
                QJsonObject publication = edition.value(u"publication"_s).toObject();
                QJsonArray sections = publication.value(u"sections"_s).toArray();
                QJsonObject section = sections.at(0).toObject();
                section.insert(u"level"_s, 1);
                sections[0] = section;
                publication.insert(u"sections"_s, sections);
                edition.insert(u"publication"_s, publication);
            },
            none, "format"},
        {"an unknown language", set(u"readingLocale"_s, u"EN"_s), none, "json"},
        {"blocks missing", [](QJsonObject &edition) { edition.remove(u"blocks"_s); }, none, "json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        // Edits the feed's body directly, which works because publish() has not stored it yet.
        c.change(feed.body);
        feed.changeItem = c.changeItem;
        feed.publish();
        const TaskOutcome<ReaderCatalogClient::Body> outcome = finish(catalogThenBody(feed.client(), feed.release));
        EXPECT_EQ(verdict(outcome), c.expected) << outcome.describe();
        EXPECT_EQ(feed.requests(), (QList<QByteArray> {manifestTarget, catalogTarget, bodyTarget}));
        if (outcome.value) {
            // The client hands back the served bytes next to the decoded edition, so both have to
            // match: the bytes as sent, and the record they decode to.
            EXPECT_EQ(outcome.value->bytes, feed.site.response(bodyTarget)->body);
            EXPECT_EQ(outcome.value->edition, ReaderPilotEdition::fromJson(feed.body));
        }
    }
}

// Here the item keeps every rule of form, and the fault is in how the served file compares with
// it: its length, its bytes or its type.
TEST(ReaderCatalogClientBody, BodyBytesMustBeTheAnnouncedFile)
{
    struct Case
    {
        const char *name;
        std::function<void(FeedSite &)> change;
    };
    const Case cases[] = {
        {"declared 10 bytes longer",
            [](FeedSite &feed) {
                feed.changeItem = [](QJsonObject &item) {
                    QJsonObject content = item.value(u"content"_s).toObject();
                    // The digest still fits the file and only the size is 10 too high, so a check
                    // of the digest alone would let this through.
                    content.insert(u"bytes"_s, content.value(u"bytes"_s).toInteger() + 10);
                    item.insert(u"content"_s, content);
                };
            }},
        {"a changed byte",
            [](FeedSite &feed) { feed.afterPublishing = [](FeedSite &f) { f.site.flipByte(bodyTarget, 5); }; }},
        {"served as text/html",
            [](FeedSite &feed) {
                feed.afterPublishing = [](FeedSite &f) { f.site.wrongMime(bodyTarget, "text/html"); };
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeedSite feed;
        c.change(feed);
        feed.publish();
        EXPECT_EQ(verdict(finish(catalogThenBody(feed.client(), feed.release))), "corrupt");
    }
}

TEST(ReaderCatalogClientReleaseFile, DecodesAFilePinnedByTheRelease)
{
    FeedSite feed;
    const QJsonObject index {{u"schemaVersion"_s, 1}, {u"locale"_s, u"en"_s}, {u"packages"_s, QJsonArray {}}};
    // The index file is added once the release exists, because its pin goes into the release
    // directly and not into the manifest. The local index is captured by reference, which holds
    // since publish() runs the hook while it is in scope.
    feed.afterPublishing = [&index](FeedSite &f) {
        f.site.putJson("/reader/v1/en/offline.json", index);
        f.release.verificationFiles->insert(
            ReaderFeed::offlineIndexPath(Language::en), f.site.pin("/reader/v1/en/offline.json").sha256);
    };
    feed.publish();
    const ReaderCatalogClient client = feed.client();

    const TaskOutcome<ReaderCatalogClient::OfflineIndex> outcome
        = finish(client.releaseFile<ReaderCatalogClient::OfflineIndex>(
            ReaderFeed::offlineIndexPath(Language::en), feed.release));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(*outcome.value, ReaderCatalogClient::OfflineIndex::fromJson(index));
    // The file is reached with a single request, without reading the manifest or catalog first. As
    // with the manifest, the release gives no size, so the limit is again 1 MiB.
    EXPECT_EQ(feed.calls,
        (std::vector<ReadCall> {
            {website().text() + u"/reader/v1/en/offline.json"_s, u"application/json"_s, 0x100000}}));

    // The pin of one language does not open another's file.
    feed.site.clearRequests();
    // The release now has a pin for the English index and none for the Japanese one, so the
    // request is refused before anything is sent.
    EXPECT_EQ(verdict(finish(client.releaseFile<ReaderCatalogClient::OfflineIndex>(
                  ReaderFeed::offlineIndexPath(Language::ja), feed.release))),
        "format");
    EXPECT_EQ(feed.requests(), QList<QByteArray>());
}

// The same road through the real verified GET of the shared reader session, over TLS.
TEST(ReaderCatalogClientOverTLS, DefaultReadWalksTheFeedAndRefusesAChangedCatalog)
{
    FeedSite feed;
    feed.publish();
    FakeWebsiteServer server(feed.site);
    // Kept in a named variable until the end of the test, since both clients below are built
    // without a read function and depend on the defaults being installed.
    const FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const TaskOutcome<ReaderPilotCache> outcome
        = finish(fetchAndSave(ReaderCatalogClient(), identity(), feed.release, folder.path()));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(outcome.value->revision, feed.site.pin(bodyTarget).sha256);
    EXPECT_EQ(outcome.value->previews.size(), 2);
    EXPECT_EQ(ReaderPilotCache::load(identity(), folder.path()), *outcome.value);
    const QString previewTarget = ReaderFeed::previewPath(feed.previewDigest());
    // The calls list stays empty here because these clients do not come from client(); the order
    // is checked on the targets that the site itself recorded.
    EXPECT_EQ(feed.requests(),
        (QList<QByteArray> {manifestTarget, catalogTarget, bodyTarget, previewTarget.toLatin1(), inlineTarget}));

    // Changed after a successful run in the same process. The refusal that follows also shows that
    // the second run reads the catalog again and does not reuse the accepted copy.
    feed.site.flipByte(catalogTarget, 10);
    // The first folder already holds the saved cache, so a fresh one is needed to show that the
    // refused run writes nothing.
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    const TaskOutcome<ReaderPilotCache> refused
        = finish(fetchAndSave(ReaderCatalogClient(), identity(), feed.release, otherFolder.path()));
    EXPECT_EQ(verdict(refused), "corrupt");
    EXPECT_EQ(filesIn(otherFolder.path()), QStringList());
}

} // namespace nvl
