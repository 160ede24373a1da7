/*
 * Checks how a resource is written as JSON, judged valid, compared with bytes, read from a cache
 * folder and fetched. The first tests need no server and start from figureResource(); the later
 * ones serve the same bytes from a local website and describe them by its pin. Many run a table in
 * which each row changes a fresh copy of something good, so a failing row points at one rule. In
 * the site tests it matters whether the resource is taken before or after the site is changed,
 * since the mismatch between the two is what is tested.
 */
#include "QtPrinting.h"
#include "library/ReaderBytes.h"
#include "library/ReaderHTTP.h"
#include "library/ReaderResource.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::testing;

namespace {

// 3000 bytes that repeat only every 251 positions, as 7 and 251 share no factor. Byte 35 is 245
// and byte 36 is 252 % 251 = 1, so neighbouring bytes always differ.
const QByteArray figureBytes = [] {
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 % 251);
    return bytes;
}();

// The path is joined on as text, so a "?" or "#" in it reaches Url as a query or fragment mark.
Url siteUrl(const QString &path)
{
    return Url(website().text() + path);
}

// Size and digest are worked out from figureBytes, so the resource stays true to them if the
// pattern changes. Width and height are only stated: the bytes are not a real image, and the tests
// that use them pass without one being decoded.
ReaderResource figureResource()
{
    return ReaderResource {siteUrl(u"/figures/plan.png"_s), u"image/png"_s, figureBytes.size(),
        ReaderBytes::digest(figureBytes), 640, 480};
}

// A pin gives no width or height here, so resources taken from the site leave both absent.
ReaderResource resourceFor(const FakeWebsite::Pin &pin)
{
    return ReaderResource {pin.url, pin.mime, pin.bytes, pin.sha256, std::nullopt, std::nullopt};
}

// A variation of a good resource, for the tables.
struct Variant
{
    const char *name;
    // Edits the copy it is given in place. It runs inside the test, not while the table is built.
    std::function<void(ReaderResource &)> change;
    bool valid;
};

// The size limit is inclusive: 0x2000000 is 32 * 1024 * 1024 = 33554432 bytes and passes, one more
// fails. Port 443 is refused when written out, although it is the default for https, and a bare
// "?" counts as a query. The validity test and the fetch test both walk this table. Keep the array
// size equal to the number of rows: a missing row would be filled with a null name and an empty
// function, which throws when called.
const std::array<Variant, 15> validityCases {{
    {"the good resource", [](ReaderResource &) {}, true},
    {"32 MiB exactly", [](ReaderResource &r) { r.bytes = 0x2000000; }, true},
    {"1 byte", [](ReaderResource &r) { r.bytes = 1; }, true},
    {"0 bytes", [](ReaderResource &r) { r.bytes = 0; }, false},
    {"32 MiB and a byte", [](ReaderResource &r) { r.bytes = 0x2000001; }, false},
    {"negative size", [](ReaderResource &r) { r.bytes = -1; }, false},
    {"fragment", [](ReaderResource &r) { r.url = siteUrl(u"/figures/plan.png#top"_s); }, false},
    {"query", [](ReaderResource &r) { r.url = siteUrl(u"/figures/plan.png?v=2"_s); }, false},
    {"empty query", [](ReaderResource &r) { r.url = siteUrl(u"/figures/plan.png?"_s); }, false},
    {"upper-case digest", [](ReaderResource &r) { r.sha256 = r.sha256.toUpper(); }, false},
    {"short digest", [](ReaderResource &r) { r.sha256.chop(1); }, false},
    {"other host", [](ReaderResource &r) { r.url = Url(u"https://mirror.example/figures/plan.png"_s); }, false},
    {"http", [](ReaderResource &r) { r.url = Url(u"http://"_s + websiteHost() + u"/figures/plan.png"_s); }, false},
    {"explicit port", [](ReaderResource &r) { r.url = Url(u"https://"_s + websiteHost() + u":443/f.png"_s); }, false},
    {"user in the address",
        [](ReaderResource &r) { r.url = Url(u"https://reader@"_s + websiteHost() + u"/figures/plan.png"_s); }, false},
}};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the test is marked as failed but goes on after the
    // call. Opening does not create missing folders, so the parent must exist.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a failed comparison
// shows the difference between a missing file and an empty one.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Works on its own copy, so figureBytes stays as it is. Inverting all the bits changes the byte
// whatever its value and keeps the size, which leaves the digest as the only thing that can tell.
// The index must lie inside the array.
QByteArray flipped(QByteArray bytes, qsizetype index)
{
    bytes[index] = char(~bytes[index]);
    return bytes;
}

} // namespace

TEST(ReaderResourceJson, RoundTripsAndLeavesOutAbsentSizes)
{
    const ReaderResource withSizes = figureResource();
    const QJsonObject json = withSizes.toJson();
    EXPECT_EQ(json.value(u"url"_s).toString(), withSizes.url.text());
    EXPECT_EQ(json.value(u"mimeType"_s).toString(), u"image/png"_s);
    EXPECT_EQ(json.value(u"bytes"_s).toInteger(), figureBytes.size());
    EXPECT_EQ(json.value(u"sha256"_s).toString(), withSizes.sha256);
    EXPECT_EQ(json.value(u"width"_s).toInteger(), 640);
    EXPECT_EQ(json.value(u"height"_s).toInteger(), 480);
    EXPECT_EQ(ReaderResource::fromJson(json), withSizes);

    ReaderResource withoutSizes = withSizes;
    withoutSizes.width.reset();
    withoutSizes.height.reset();
    const QJsonObject bare = withoutSizes.toJson();
    // QJsonObject lists its keys in sorted order, so the expected list is alphabetical. Absent
    // sizes must leave no key at all, not a null one.
    EXPECT_EQ(bare.keys(), (QStringList {u"bytes"_s, u"mimeType"_s, u"sha256"_s, u"url"_s}));
    EXPECT_EQ(ReaderResource::fromJson(bare), withoutSizes);
}

// Decoding and validity are separate steps: a size of 0 decodes here, while valid() refuses it in
// the table above. Wrong types fail even for the optional width and height, where only a missing
// or null value counts as absent.
TEST(ReaderResourceJson, DecodingNeedsTheFourKeysWithTheirTypesAndAppliesNoValidity)
{
    const QJsonObject good = figureResource().toJson();
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
        bool decodes;
    };
    const std::array cases {
        Case {"unknown key", [](QJsonObject &o) { o.insert(u"caption"_s, u"Plan"_s); }, true},
        Case {"null width counts as absent", [](QJsonObject &o) { o.insert(u"width"_s, QJsonValue()); }, true},
        Case {"invalid values decode", [](QJsonObject &o) { o.insert(u"bytes"_s, 0); }, true},
        Case {"no url", [](QJsonObject &o) { o.remove(u"url"_s); }, false},
        Case {"no mimeType", [](QJsonObject &o) { o.remove(u"mimeType"_s); }, false},
        Case {"no bytes", [](QJsonObject &o) { o.remove(u"bytes"_s); }, false},
        Case {"no sha256", [](QJsonObject &o) { o.remove(u"sha256"_s); }, false},
        Case {"bytes as text", [](QJsonObject &o) { o.insert(u"bytes"_s, u"3000"_s); }, false},
        Case {"fractional bytes", [](QJsonObject &o) { o.insert(u"bytes"_s, 3000.5); }, false},
        Case {"url as number", [](QJsonObject &o) { o.insert(u"url"_s, 1); }, false},
        Case {"sha256 as number", [](QJsonObject &o) { o.insert(u"sha256"_s, 1); }, false},
        Case {"width as text", [](QJsonObject &o) { o.insert(u"width"_s, u"640"_s); }, false},
        Case {"height as bool", [](QJsonObject &o) { o.insert(u"height"_s, true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row edits a new copy; otherwise a key removed by one row would still be missing in
        // the next.
        QJsonObject json = good;
        c.change(json);
        if (c.decodes)
            EXPECT_NO_THROW(ReaderResource::fromJson(json));
        else
            EXPECT_THROW(ReaderResource::fromJson(json), json::JsonError);
    }
    // A value that is no object at all gives the same error type as a bad key.
    EXPECT_THROW(ReaderResource::fromJson(QJsonValue(u"https://x"_s)), json::JsonError);
}

TEST(ReaderResourceValidity, FollowsTheAddressSizeAndDigestRules)
{
    for (const Variant &c : validityCases) {
        SCOPED_TRACE(c.name);
        ReaderResource resource = figureResource();
        c.change(resource);
        EXPECT_EQ(resource.valid(), c.valid);
    }
}

TEST(ReaderResourceMatches, NeedsValidityExactSizeMimeAndDigest)
{
    const ReaderResource resource = figureResource();
    ReaderResource invalid = resource;
    // The query alone makes this resource invalid. Size, type and digest still fit figureBytes, so
    // a refusal can only come from the validity check.
    invalid.url = siteUrl(u"/figures/plan.png?v=1"_s);
    struct Case
    {
        const char *name;
        ReaderResource resource;
        QByteArray data;
        QString mime;
        bool matches;
    };
    // Apart from the first, each row has one thing wrong. The flipped byte keeps the size at 3000,
    // so the digest has to catch it, and the MIME type is compared with letter case.
    const std::array cases {
        Case {"the file", resource, figureBytes, u"image/png"_s, true},
        Case {"one byte short", resource, figureBytes.chopped(1), u"image/png"_s, false},
        Case {"one byte more", resource, figureBytes + 'x', u"image/png"_s, false},
        Case {"a flipped byte", resource, flipped(figureBytes, 1500), u"image/png"_s, false},
        Case {"another MIME type", resource, figureBytes, u"image/jpeg"_s, false},
        Case {"the MIME type in other case", resource, figureBytes, u"image/PNG"_s, false},
        Case {"an invalid resource", invalid, figureBytes, u"image/png"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.resource.matches(c.data, c.mime), c.matches);
    }
}

TEST(ReaderResourceCache, ReadsOnlyAVerifiedCopyNamedByTheDigest)
{
    const ReaderResource resource = figureResource();
    ReaderResource invalid = resource;
    // Only the address differs, so the digest, and with it the file name in the cache, stays that
    // of the good resource.
    invalid.url = siteUrl(u"/figures/plan.png#top"_s);
    struct Case
    {
        const char *name;
        ReaderResource resource;
        // Sets up the disk before the read: `folder` is the cache folder, which already exists,
        // and `path` is where the copy is looked for.
        std::function<void(const QString &folder, const QString &path)> prepare;
        bool hit;
    };
    const std::array cases {
        Case {"the file", resource, [](const QString &, const QString &path) { writeFile(path, figureBytes); }, true},
        Case {"no file", resource, [](const QString &, const QString &) {}, false},
        Case {"no folder", resource, [](const QString &folder, const QString &) { QDir(folder).removeRecursively(); },
            false},
        Case {"one byte short", resource,
            [](const QString &, const QString &path) { writeFile(path, figureBytes.chopped(1)); }, false},
        Case {"one byte more", resource,
            [](const QString &, const QString &path) { writeFile(path, figureBytes + 'x'); }, false},
        Case {"same size, a flipped byte", resource,
            [](const QString &, const QString &path) { writeFile(path, flipped(figureBytes, 0)); }, false},
        Case {"a folder under the name", resource, [](const QString &, const QString &path) { QDir().mkpath(path); },
            false},
        Case {"the file, for an invalid resource", invalid,
            [](const QString &, const QString &path) { writeFile(path, figureBytes); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so a file written for one row cannot give a hit in the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(u"cache"_s);
        QDir().mkpath(folder);
        // The cached file is named by the bare digest, with no extension. Using the good
        // resource's digest is right for the invalid row too, as both share it.
        c.prepare(folder, QDir(folder).filePath(resource.sha256));
        const std::optional<QByteArray> cached = c.resource.readCache(folder);
        EXPECT_EQ(cached.has_value(), c.hit);
        // A miss is already reported above; the guard keeps a failed row from reading an empty
        // optional.
        if (cached) {
            EXPECT_EQ(*cached, figureBytes);
        }
    }
}

// The fake website on loopback, reached by the production code through the
// application proxy and TLS defaults.
class ReaderResourceSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cacheRoot.isValid());
        site.put("/figures/plan.png", figureBytes, "image/png");
    }

    // Asks the site for its pin at each call, so tests that replace or remove the file must keep a
    // resource taken beforehand.
    ReaderResource served() const { return resourceFor(site.pin("/figures/plan.png")); }
    // Neither of the two levels below the temporary root is created here, so a test that writes a
    // cached file itself has to make the folder first.
    QString cacheFolder() const { return cacheRoot.filePath(u"ReaderV1/figures"_s); }
    QString cachePath(const ReaderResource &resource) const { return QDir(cacheFolder()).filePath(resource.sha256); }

    // The order of these members matters: the server is built on the site and the defaults come
    // from the server. They are destroyed in reverse, so the application defaults go before the
    // server they were made from.
    FakeWebsite site;
    FakeWebsiteServer server {site};
    FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    QTemporaryDir cacheRoot;
};

TEST_F(ReaderResourceSite, FetchGivesTheVerifiedFile)
{
    const TaskOutcome<QByteArray> outcome = finish(served().fetch());
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(*outcome.value, figureBytes);
    // Comparing the whole list also rules out a second request for the same file.
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/figures/plan.png"});
}

TEST_F(ReaderResourceSite, FetchOfAnInvalidResourceIsUnavailableWithoutARequest)
{
    // The address with the query does have a file behind it, so a fetch that skipped the validity
    // check could succeed and would be noticed.
    site.put("/figures/plan.png?v=2", figureBytes, "image/png");
    for (const Variant &c : validityCases) {
        if (c.valid)
            continue;
        SCOPED_TRACE(c.name);
        ReaderResource resource = served();
        c.change(resource);
        const TaskOutcome<QByteArray> outcome = finish(resource.fetch());
        EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::unavailable) << outcome.describe();
    }
    // Looks at the proxy as well as the site, because a try at the other host in the table need
    // not show up among the site's own requests.
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_TRUE(server.proxyRequests().isEmpty());
}

TEST_F(ReaderResourceSite, ABodyOneByteShortPassesTheReadButNotTheFetch)
{
    // Taken before the file is replaced, so it still promises 3000 bytes while the site now sends
    // 2999.
    const ReaderResource resource = served();
    site.put("/figures/plan.png", figureBytes.chopped(1), "image/png");

    // The read takes the size as an upper limit and lets a shorter body through. The exact size is
    // therefore up to fetch(), which reports the same body as corrupt.
    const TaskOutcome<QByteArray> read
        = finish(ReaderHTTP::read(resource.url, resource.mimeType, resource.bytes, nullptr));
    ASSERT_TRUE(read.value) << read.describe();
    EXPECT_EQ(read.value->size(), figureBytes.size() - 1);

    const TaskOutcome<QByteArray> fetched = finish(resource.fetch());
    EXPECT_EQ(fetched.libraryError(), LibraryError::Kind::corrupt) << fetched.describe();
}

TEST_F(ReaderResourceSite, FetchRefusesAFlippedByte)
{
    // The flip comes before the pin is taken. The test relies on the pin still holding the digest
    // of the unflipped file; the size is unchanged.
    site.flipByte("/figures/plan.png", 1234);
    const TaskOutcome<QByteArray> outcome = finish(served().fetch());
    EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::corrupt) << outcome.describe();
}

TEST_F(ReaderResourceSite, FetchPassesTheReadErrorsThrough)
{
    ReaderResource resource = served();
    // The site still sends image/png, so the type no longer fits and the read's error has to come
    // out of fetch() as corrupt.
    resource.mimeType = u"image/jpeg"_s;
    const TaskOutcome<QByteArray> outcome = finish(resource.fetch());
    EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::corrupt) << outcome.describe();

    // The pin has to be taken while the file is still on the site.
    const ReaderResource removed = served();
    site.remove("/figures/plan.png");
    const TaskOutcome<QByteArray> missing = finish(removed.fetch());
    EXPECT_FALSE(missing.value) << "a missing file was fetched";
}

TEST_F(ReaderResourceSite, AvailableDownloadsOnceAndThenServesTheCache)
{
    const ReaderResource resource = served();
    const TaskOutcome<QByteArray> first = finish(resource.available(cacheFolder()));
    ASSERT_TRUE(first.value) << first.describe();
    EXPECT_EQ(*first.value, figureBytes);
    // The cache folder was not made by the test, so this also shows that available() creates it.
    EXPECT_EQ(fileContent(cachePath(resource)), figureBytes);

    const TaskOutcome<QByteArray> second = finish(resource.available(cacheFolder()));
    ASSERT_TRUE(second.value) << second.describe();
    EXPECT_EQ(*second.value, figureBytes);
    // Still one request after two calls, so the second answer came from the disk.
    EXPECT_EQ(site.requestedTargets().size(), 1) << "the cached copy was downloaded again";
}

TEST_F(ReaderResourceSite, AvailableReplacesAWrongCachedFile)
{
    const ReaderResource resource = served();
    struct Case
    {
        const char *name;
        QByteArray cached;
    };
    // Ten bytes instead of 3000 fail on size alone. The second row changes just the last byte,
    // index 2999, so only a digest over the whole file finds it.
    const std::array cases {
        Case {"wrong size", figureBytes.left(10)},
        Case {"right size, wrong content", flipped(figureBytes, 2999)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The request list is checked per row, so the download of the row before must be cleared.
        site.clearRequests();
        QDir().mkpath(cacheFolder());
        // Overwrites the good copy that the row before left behind; with that copy in place there
        // would be no download.
        writeFile(cachePath(resource), c.cached);

        const TaskOutcome<QByteArray> outcome = finish(resource.available(cacheFolder()));
        ASSERT_TRUE(outcome.value) << outcome.describe();
        EXPECT_EQ(*outcome.value, figureBytes);
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/figures/plan.png"});
        EXPECT_EQ(fileContent(cachePath(resource)), figureBytes);
    }
}

TEST_F(ReaderResourceSite, AvailableReturnsTheBytesWhenTheCacheCannotBeWritten)
{
    // Tests run as root, so permissions would not stop the write: the folder's path
    // is taken by a regular file instead.
    const QString blocker = cacheRoot.filePath(u"ReaderV1"_s);
    // The cache folder is ReaderV1/figures, so a regular file called ReaderV1 makes it impossible
    // to create. The download must still be returned, and the file in the way must be left as it
    // was.
    writeFile(blocker, "not a folder");

    const TaskOutcome<QByteArray> outcome = finish(served().available(cacheFolder()));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_EQ(*outcome.value, figureBytes);
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    EXPECT_EQ(fileContent(blocker), QByteArray("not a folder"));
}

TEST_F(ReaderResourceSite, AvailableWritesNothingForAFailedDownload)
{
    site.flipByte("/figures/plan.png", 0);
    const ReaderResource resource = served();
    const TaskOutcome<QByteArray> outcome = finish(resource.available(cacheFolder()));
    EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::corrupt) << outcome.describe();
    // The file would be named by the promised digest, so it must not appear when the bytes do not
    // fit that digest.
    EXPECT_FALSE(QFileInfo::exists(cachePath(resource)));
}
