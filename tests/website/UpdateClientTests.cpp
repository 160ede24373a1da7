/*
 * Checks how the update client reads the release file, the update manifest and the download page,
 * picks an offer from them, and fetches and verifies a library package. Builder functions make a
 * valid document, and table rows change one detail at a time to show which rule decides. Tasks go
 * through settle(), which runs the event loop and flattens the result into a text the rows compare
 * with. Most tests share a fixture with an in-memory website; special transports hand over chosen
 * files or a pipe, and the last test repeats the whole road over TLS.
 */
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "library/TransferError.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "platform/Sha256.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"
#include "website/DownloadCancelled.h"
#include "website/UpdateClient.h"
#include "website/UpdateError.h"
#include "website/WebsiteTransport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stop_token>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace nvl;
using namespace nvl::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every wait in this file ends after this long, with a failure, instead of hanging.
constexpr auto waitLimit = 10s;

// The expected texts have the form describe() produces: the error type, a space, then its message.
// They must match the client's messages to the letter, so rewording one in the client means
// changing it here too.
const std::string invalid = "UpdateError The update information is invalid.";
const std::string integrity = "UpdateError The downloaded file failed verification.";
const std::string jsonError = "JsonError";
const std::string cancelled = "DownloadCancelled";

// Builds the text for an HTTP failure with its final full stop, so http(404) gives "UpdateError
// The server returned HTTP 404." and compares equal to what describe() returns.
std::string http(int status)
{
    return "UpdateError The server returned HTTP " + std::to_string(status) + '.';
}

// Rethrows the stored exception so that ordinary catch clauses can sort it by type. The
// std::exception clause has to stay last: placed earlier, it would catch derived types too and
// report them as unexpected.
std::string describe(const std::exception_ptr &error)
{
    try {
        // The pointer must hold an exception, as rethrowing a null exception_ptr is undefined
        // behaviour. Callers test for an error before they call this.
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return std::string("UpdateError ") + e.what();
    } catch (const json::JsonError &) {
        return jsonError;
    } catch (const DownloadCancelled &) {
        return cancelled;
    } catch (const FileError &) {
        return "FileError";
    } catch (const TransferError &e) {
        // Uses the name of the network error instead of its number, which keeps a failed
        // comparison readable, for example "TransferError TimeoutError".
        return std::string("TransferError ") + QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e.code());
    } catch (const std::exception &e) {
        return std::string("unexpected ") + e.what();
    }
}

// How a task ended: its value, or the description of its error ("value" when it
// succeeded).
template<typename T> struct Settled
{
    std::string description;
    // Set only when the description is "value". When T is itself an optional there are two levels:
    // `settled.value` tells whether the task succeeded, and `*settled.value` tells whether it
    // found an offer or a manifest.
    std::optional<T> value;
};

// Runs the event loop until `done` holds or the wait limit passes.
bool spin(const std::function<bool()> &done)
{
    return spinUntil(done, waitLimit);
}

// Takes over the task and blocks the test in the event loop until it ends or the wait limit
// passes. A timeout is returned as a description of its own, so it fails the caller's comparison
// instead of hanging the run.
template<typename T> Settled<T> settle(QCoro::Task<T> task)
{
    const TaskOutcome<T> outcome = finish(std::move(task), waitLimit);
    if (!outcome.finished)
        return {"still running after the wait limit", std::nullopt};
    // The error is looked at before the value, so a failed task comes back with an empty value and
    // must not be dereferenced.
    if (outcome.error)
        return {describe(outcome.error), std::nullopt};
    return {"value", outcome.value};
}

// Serialises an object or an array without extra whitespace. Anything else falls to the array
// branch, where toArray() yields an empty array, so a bare number would come out as "[]".
QByteArray compact(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// Bytes that differ from block to block, so a block read twice or skipped changes
// the digest.
QByteArray packageBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed, non-zero start makes every run produce the same bytes. Zero must not be used,
    // because shifts and XORs of zero stay zero and all bytes would be equal.
    quint32 state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        // One xorshift step per byte, and the low eight bits are kept. Each byte depends only on
        // its position, so a longer result begins with the bytes of a shorter one; the pipe test
        // uses this to cut one package into two parts.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

// Lists hidden and special files as well, so a temporary file with a leading dot or a leftover
// pipe also counts as something a download left behind.
QStringList updateFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Shared by the release file and the library offer, because availableLibrary() offers a package
// only when both name the same release.
const QString releaseId = u"2026.09.26-1"_s;
// A digest of the right shape, 64 lower-case hex digits, for places where no file is checked
// against it. It does not belong to the package the tests serve, so announcing it for that package
// must fail verification. It contains letters, so toUpper() really changes it.
const QString otherUpdateDigest = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
const QByteArray packageTarget = "/downloads/macos/Library-2026.09.26-1.sqlite";

// A release that passes every check; tests replace single keys in it. The build time, 08:15:30 UTC
// on 26 September 2026, is also the reference point for the date comparisons further down.
QJsonObject releaseJson()
{
    return {{u"releaseId"_s, releaseId}, {u"builtAt"_s, u"2026-09-26T08:15:30Z"_s}, {u"target"_s, u"international"_s},
        {u"domain"_s, website().text()}, {u"source"_s, QJsonObject {{u"commit"_s, QString(40, u'a')}}},
        {u"verificationFiles"_s, QJsonObject {{u"reader/v1/manifest.json"_s, otherUpdateDigest}}}};
}

// The address is absolute, the website's own text followed by the path, so the path has to start
// with a slash. The default size and digest are plausible but match no stored file, which is
// enough for tests that never download.
QJsonObject payloadJson(const QString &path, qint64 bytes = 1000, const QString &sha256 = otherUpdateDigest)
{
    return {{u"url"_s, QString(website().text() + path)}, {u"sha256"_s, sha256}, {u"bytes"_s, bytes}};
}

// Build 58 and minimum system 14.0 are the numbers the availability rows count around: installed
// builds 57, 58 and 59, and systems 13.6.9 and 14.0.0.
QJsonObject applicationJson()
{
    return {{u"version"_s, u"2.4.1"_s}, {u"build"_s, 58}, {u"minimumMacOS"_s, u"14.0"_s},
        {u"download"_s, payloadJson(u"/downloads/macos/Norvale-2.4.1.dmg"_s)}};
}

QJsonObject libraryJson()
{
    return {{u"releaseId"_s, releaseId}, {u"download"_s, payloadJson(QString::fromLatin1(packageTarget))}};
}

// Goes through text and the real parser instead of filling the fields, so a manifest made here has
// passed the same decoding as one read from the website.
UpdateManifest manifestOf(const QJsonObject &object)
{
    return UpdateManifest::fromJson(json::parse(compact(object)));
}

// The download page as the website writes it, around the configuration text.
const QByteArray configurationTag = R"(<script type="application/json" id="app-download-config">)";

// The page carries another script element before the configuration, with a closing tag of its own.
// A reader that took the first closing tag on the page, not the first one after the configuration
// tag, would cut at the wrong place. Passing another tag gives spellings that must not be
// recognised.
QByteArray pageAround(const QByteArray &configuration, const QByteArray &tag = configurationTag)
{
    return "<!doctype html><html lang=\"zh\"><head><meta charset=\"utf-8\"><title>下载</title>"
           "<script>window.x = 1;</script></head><body><main>"
        + tag + configuration + "</script></main></body></html>";
}

// One entry of the download page's list. Unlike the manifest, it gives its address relative to the
// website, writes the minimum system as "macOS 14.0+" and has no build number. The version also
// goes into the file name.
QJsonObject imageJson(const QString &version = u"2.0.0"_s)
{
    return {{u"url"_s, QString(u"/downloads/apps/macos/Norvale-"_s + version + u".dmg"_s)}, {u"version"_s, version},
        {u"format"_s, u"DMG"_s}, {u"minimum"_s, u"macOS 14.0+"_s}, {u"channel"_s, u"stable"_s},
        {u"architectures"_s, QJsonArray {u"x64"_s, u"arm64"_s}}, {u"bytes"_s, 123456789},
        {u"sha256"_s, otherUpdateDigest}, {u"notes"_s, u"ignored"_s}};
}

// The windows entry has a number where an address belongs, so it could not be decoded as a file.
// Tests that still get an offer from this catalog show that only the macos list is decoded.
QByteArray catalogJson(const QJsonArray &images)
{
    return compact(QJsonObject {
        {u"releases"_s, QJsonObject {{u"macos"_s, images}, {u"windows"_s, QJsonArray {QJsonObject {{u"url"_s, 1}}}}}}});
}

// Version 14.5.0 is passed in explicitly because the tests run on another system. It satisfies the
// builders' minimum of 14.0 and leaves room for rows just above it, such as 14.6.
const SystemDescription sonoma = SystemDescription::macOS(14, 5, 0);

// The client over the in-memory website; downloads land in their own folder.
class UpdateClientTest : public ::testing::Test
{
protected:
    void putPage(const QByteArray &page) { site.put("/zh/apps/", page, "text/html; charset=utf-8"); }

    // Reduces a page to one text: "offer 2.0.0" for a file, "none" for a valid page without a
    // suitable one, or the error description. Tables can then tell "nothing to offer" from "the
    // page was refused".
    std::string pageOutcome(
        const QString &installed = u"1.0.0"_s, bool includePreview = false, const SystemDescription &system = sonoma)
    {
        const auto settled = settle(client.appFromDownloadPage(installed, includePreview, system));
        if (settled.description != "value")
            return settled.description;
        return *settled.value ? "offer " + (*settled.value)->version.toStdString() : "none";
    }

    // The offer of the stored package as the manifest would announce it.
    LibraryOffer packageOffer() const
    {
        // The pin takes the digest and size from what the site holds now, so the package has to be
        // stored before this is called. Storing other bytes later makes an offer taken earlier
        // wrong.
        const FakeWebsite::Pin pin = site.pin(packageTarget);
        return {releaseId, {pin.url, pin.sha256, pin.bytes}};
    }

    // The order of these three members matters: the client's initialiser uses the site and the
    // folder, and members are initialised in the order they are declared.
    FakeWebsite site;
    QTemporaryDir downloads;
    UpdateClient client {std::make_shared<FakeTransport>(site, downloads.path())};
};

} // namespace

// The rows separate two kinds of failure. A missing key, a wrong type or text that is not JSON
// gives a JsonError, while a well-typed value that breaks a rule, such as an upper-case commit,
// gives an UpdateError.
TEST_F(UpdateClientTest, WebsiteReleaseIsReturnedOnlyWhenValidAsAWhole)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &)> setUp;
        std::string expected;
    };
    // Returns a set-up step that stores the valid release with one key added or replaced. Key and
    // value are captured by copy, as the step runs long after this call has returned.
    const auto withKey = [](const QString &key, const QJsonValue &value) {
        return [key, value](FakeWebsite &s) {
            QJsonObject release = releaseJson();
            release.insert(key, value);
            s.putJson("/release.json", release);
        };
    };
    const Case cases[] = {
        {"a valid release", withKey(u"extra"_s, 1), "value"},
        {"target in other letter case", withKey(u"target"_s, u"International"_s), invalid},
        {"domain with a trailing slash", withKey(u"domain"_s, QString(website().text() + u'/')), invalid},
        {"bare date", withKey(u"builtAt"_s, u"2026-09-26"_s), invalid},
        {"upper-case commit", withKey(u"source"_s, QJsonObject {{u"commit"_s, QString(40, u'A')}}), invalid},
        {"source missing its commit", withKey(u"source"_s, QJsonObject {}), jsonError},
        {"release id as a number", withKey(u"releaseId"_s, 20260926), jsonError},
        {"not JSON", [](FakeWebsite &s) { s.put("/release.json", "<html></html>", "text/html"); }, jsonError},
        {"missing", [](FakeWebsite &s) { s.remove("/release.json"); }, http(404)},
        {"over its size limit",
            [](FakeWebsite &s) {
                QJsonObject release = releaseJson();
                // The padding alone is as long as the limit, so the whole body is certainly above
                // it. Unknown keys are otherwise accepted, as the first row shows, which leaves
                // the size as the only reason to refuse.
                release.insert(u"padding"_s, QString(WebsiteRelease::maxBytes, u'x'));
                s.putJson("/release.json", release);
            },
            invalid},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Forgets the requests of the previous row, so the list checked below proves that this row
        // made exactly one request.
        site.clearRequests();
        row.setUp(site);

        const auto settled = settle(client.websiteRelease());

        EXPECT_EQ(settled.description, row.expected);
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/release.json"});
        if (row.expected == "value") {
            ASSERT_TRUE(settled.value);
            // Compares with the release without the extra key of the first row: the unknown key
            // was accepted and left no trace in the result.
            EXPECT_EQ(*settled.value, WebsiteRelease::fromJson(json::parse(compact(releaseJson()))));
        }
    }
}

// Only status 404 means that no manifest is published, and it is a success with an empty result.
// Even 410, close to it in meaning, must surface as an error.
TEST_F(UpdateClientTest, MissingManifestMeansNoOfferWhileOtherStatusesFail)
{
    struct Case
    {
        const char *name;
        int status;
        std::string expected;
    };
    const Case cases[] = {
        {"not found", 404, "no manifest"},
        {"server error", 500, http(500)},
        {"gone", 410, http(410)},
        {"forbidden", 403, http(403)},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row sends the same body, "{}", so the status code alone decides the outcome.
        site.put("/downloads/macos/update.json", {"{}", "application/json", row.status, {}, {}});
        site.clearRequests();

        const auto settled = settle(client.manifest());

        // Both a manifest and its absence arrive as "value", so the inner optional has to be
        // looked at to tell them apart.
        const std::string outcome
            = settled.description == "value" ? (*settled.value ? "manifest" : "no manifest") : settled.description;
        EXPECT_EQ(outcome, row.expected);
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/downloads/macos/update.json"});
    }

    // The rows above stored a reply with status 404; this reaches the same result for a path with
    // nothing stored at all.
    site.remove("/downloads/macos/update.json");
    const auto unknown = settle(client.manifest());
    EXPECT_EQ(unknown.description, "value") << "a path the site does not know answers 404";
    ASSERT_TRUE(unknown.value);
    EXPECT_EQ(*unknown.value, std::nullopt);
}

TEST_F(UpdateClientTest, ManifestNeedsSchemaOneAndABuiltApplication)
{
    // A build is optional in a release, since files from the download page have none, but a
    // manifest must state it. Leaving it out therefore breaks a manifest rule (UpdateError) and is
    // not a decoding failure (JsonError).
    QJsonObject withoutBuild = applicationJson();
    withoutBuild.remove(u"build"_s);
    QJsonObject brokenLibrary = libraryJson();
    // Wrong twice over, with a folder that is not the library's and a size of 0, yet correctly
    // typed. The manifest has to be accepted with it, so that a bad library offer does not take a
    // good application offer down too.
    brokenLibrary.insert(u"download"_s, payloadJson(u"/downloads/apps/macos/Library.sqlite"_s, 0));
    struct Case
    {
        const char *name;
        QByteArray body;
        std::string expected;
    };
    // The schema 2 row carries two good offers, so only the schema number can cause its refusal.
    // Neither offer is required: the library alone is enough.
    const Case cases[] = {
        {"both offers",
            compact(
                QJsonObject {{u"schema"_s, 1}, {u"application"_s, applicationJson()}, {u"library"_s, libraryJson()}}),
            "value"},
        {"library only", compact(QJsonObject {{u"schema"_s, 1}, {u"library"_s, libraryJson()}}), "value"},
        {"an invalid library offer is left to availableLibrary",
            compact(QJsonObject {{u"schema"_s, 1}, {u"library"_s, brokenLibrary}}), "value"},
        {"schema 2 with good offers",
            compact(
                QJsonObject {{u"schema"_s, 2}, {u"application"_s, applicationJson()}, {u"library"_s, libraryJson()}}),
            invalid},
        {"application without build",
            compact(QJsonObject {{u"schema"_s, 1}, {u"application"_s, withoutBuild}, {u"library"_s, libraryJson()}}),
            invalid},
        {"schema as text", compact(QJsonObject {{u"schema"_s, u"1"_s}}), jsonError},
        {"library of the wrong type", compact(QJsonObject {{u"schema"_s, 1}, {u"library"_s, QJsonArray {}}}),
            jsonError},
        {"not JSON", "schema=1", jsonError},
        {"an array", "[1]", jsonError},
        {"over 64 KiB",
            compact(QJsonObject {{u"schema"_s, 1}, {u"padding"_s, QString(UpdateClient::maxManifestBytes, u'x')}}),
            invalid},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        site.putJson("/downloads/macos/update.json", row.body);

        const auto settled = settle(client.manifest());

        EXPECT_EQ(settled.description, row.expected);
        if (row.expected == "value") {
            ASSERT_TRUE(settled.value && *settled.value);
            // The expected manifest is parsed straight from the stored bytes, so a difference
            // could only come from the way the client fetched or handled them.
            EXPECT_EQ(**settled.value, UpdateManifest::fromJson(json::parse(row.body)));
        }
    }
}

TEST_F(UpdateClientTest, ManifestOfExactlyTheLimitIsRead)
{
    QByteArray body = compact(QJsonObject {{u"schema"_s, 1}, {u"library"_s, libraryJson()}});
    // JSON allows whitespace after the value, so spaces bring the body to exactly the limit
    // without changing its meaning. Together with the oversized row of the previous test this
    // fixes the limit as inclusive.
    body += QByteArray(UpdateClient::maxManifestBytes - body.size(), ' ');
    site.putJson("/downloads/macos/update.json", body);

    const auto settled = settle(client.manifest());

    EXPECT_EQ(settled.description, "value");
}

// availableApp() is a static function of its arguments, so no website or event loop is needed. Its
// answer is either the manifest's application unchanged or nothing; even an invalid address gives
// no offer instead of an error.
TEST(UpdateClient, OffersTheManifestApplicationOnlyForANewerBuildOnACompatibleSystem)
{
    QJsonObject laterSystem = applicationJson();
    laterSystem.insert(u"minimumMacOS"_s, u"14.2.1"_s);
    QJsonObject offWebsite = applicationJson();
    // The sub-folder is what makes this address invalid. Build and system would both allow the
    // offer in its row.
    offWebsite.insert(u"download"_s, payloadJson(u"/downloads/macos/sub/Norvale.dmg"_s));
    QJsonObject lowerVersion = applicationJson();
    // The build stays 58 while the version drops to 0.0.1. The offer must still be made to an
    // installed build 57, because for manifest offers the build alone decides what is newer.
    lowerVersion.insert(u"version"_s, u"0.0.1"_s);
    const QJsonObject schema {{u"schema"_s, 1}};
    const auto with = [&schema](const QJsonObject &application) {
        QJsonObject object = schema;
        object.insert(u"application"_s, application);
        return std::optional(manifestOf(object));
    };
    struct Case
    {
        const char *name;
        std::optional<UpdateManifest> manifest;
        qint64 installedBuild;
        SystemDescription system;
        bool offered;
    };
    // Builds compare strictly: 58 is offered to 57 but not to 58 itself. System versions compare
    // part by part from the left, so a minimum of 14.2.1 refuses 14.2.0 but accepts 14.3.0, where
    // the 3 decides before the last part is reached.
    const Case cases[] = {
        {"build 58 to installed 57", with(applicationJson()), 57, sonoma, true},
        {"build 58 to installed 58", with(applicationJson()), 58, sonoma, false},
        {"build 58 to installed 59", with(applicationJson()), 59, sonoma, false},
        {"a lower version text does not matter", with(lowerVersion), 57, sonoma, true},
        {"minimum 14.0 on 14.0.0", with(applicationJson()), 57, SystemDescription::macOS(14, 0, 0), true},
        {"minimum 14.0 on 13.6.9", with(applicationJson()), 57, SystemDescription::macOS(13, 6, 9), false},
        {"minimum 14.2.1 on 14.2.0", with(laterSystem), 57, SystemDescription::macOS(14, 2, 0), false},
        {"minimum 14.2.1 on 14.3.0", with(laterSystem), 57, SystemDescription::macOS(14, 3, 0), true},
        {"not macOS", with(applicationJson()), 57, SystemDescription {}, false},
        {"invalid image address", with(offWebsite), 57, sonoma, false},
        {"no application", manifestOf(QJsonObject {{u"schema"_s, 1}, {u"library"_s, libraryJson()}}), 57, sonoma,
            false},
        {"no manifest", std::nullopt, 57, sonoma, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<ApplicationRelease> offer
            = UpdateClient::availableApp(row.manifest, row.installedBuild, row.system);
        EXPECT_EQ(offer.has_value(), row.offered);
        if (row.offered && offer) {
            EXPECT_EQ(*offer, *row.manifest->application);
        }
    }

    // The running system here is Linux: no image is offered by default.
    EXPECT_EQ(UpdateClient::availableApp(with(applicationJson()), 1), std::nullopt);
}

TEST(UpdateClient, OffersTheLibraryOnlyForTheLiveReleaseBuiltAfterTheInstalledOne)
{
    const WebsiteRelease live = WebsiteRelease::fromJson(json::parse(compact(releaseJson())));
    // The optional is dereferenced without a test, which relies on the build time in releaseJson()
    // being one that parses.
    const QDateTime liveDate = *live.date();
    // Differs from the live release in its id and is one hour older, so both conditions for an
    // offer hold and each row has to break one of them itself.
    const LibraryRevision older {u"2026.09.01-1"_s, liveDate.addSecs(-3600), QString(40, u'b')};
    const auto manifestWith = [](const QJsonObject &library) {
        return std::optional(manifestOf(QJsonObject {{u"schema"_s, 1}, {u"library"_s, library}}));
    };
    // Changes a copy of the live release directly, past the checks of websiteRelease(). That way a
    // bare date, which the client would refuse when reading, can still reach availableLibrary().
    const auto releaseWith = [&live](const std::function<void(WebsiteRelease &)> &change) {
        WebsiteRelease release = live;
        change(release);
        return std::optional(release);
    };
    QJsonObject oversize = libraryJson();
    // One byte over the largest database size, paired with an offer of exactly that size below:
    // the limit itself is still allowed.
    oversize.insert(u"download"_s, payloadJson(QString::fromLatin1(packageTarget), LibraryDatabase::sizeLimit + 1));
    QJsonObject atTheLimit = libraryJson();
    atTheLimit.insert(u"download"_s, payloadJson(QString::fromLatin1(packageTarget), LibraryDatabase::sizeLimit));
    QJsonObject otherRelease = libraryJson();
    otherRelease.insert(u"releaseId"_s, u"2026.09.27-1"_s);
    struct Case
    {
        const char *name;
        std::optional<UpdateManifest> manifest;
        std::optional<WebsiteRelease> website;
        LibraryRevision installed;
        bool offered;
    };
    // The last rows keep different ids and move only the installed date around the live one: equal
    // gives no offer, one second later gives none, one second earlier gives one. The installed
    // release is refused by its id, although its date there is an hour older and would allow an
    // offer.
    const Case cases[] = {
        {"a newer package of the live release", manifestWith(libraryJson()), live, older, true},
        {"a package of exactly the size limit", manifestWith(atTheLimit), live, older, true},
        {"a package over the size limit", manifestWith(oversize), live, older, false},
        {"no manifest", std::nullopt, live, older, false},
        {"no library in the manifest", manifestOf(QJsonObject {{u"schema"_s, 1}}), live, older, false},
        {"no website release", manifestWith(libraryJson()), std::nullopt, older, false},
        {"website build time that does not parse", manifestWith(libraryJson()),
            releaseWith([](WebsiteRelease &r) { r.builtAt = u"2026-09-26"_s; }), older, false},
        {"offer of another release than the live one", manifestWith(otherRelease), live, older, false},
        {"the installed release", manifestWith(libraryJson()), live, {releaseId, liveDate.addSecs(-3600), {}}, false},
        {"website built at the installed time", manifestWith(libraryJson()), live, {older.releaseID, liveDate, {}},
            false},
        {"website built before the installed package", manifestWith(libraryJson()), live,
            {older.releaseID, liveDate.addSecs(1), {}}, false},
        {"website built one second after", manifestWith(libraryJson()), live,
            {older.releaseID, liveDate.addSecs(-1), {}}, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<LibraryOffer> offer
            = UpdateClient::availableLibrary(row.manifest, row.website, row.installed);
        EXPECT_EQ(offer.has_value(), row.offered);
        if (row.offered && offer) {
            EXPECT_EQ(*offer, *row.manifest->library);
        }
    }
}

// The element is found by comparing its opening tag byte for byte, so HTML that means the same but
// is written differently is refused. This ties the client to the exact form the website writes.
TEST_F(UpdateClientTest, DownloadPageIsFoundOnlyByItsExactConfigurationElement)
{
    const QByteArray catalog = catalogJson({imageJson(u"2.0.0"_s)});
    // Version 3.0.0 would win if a second element were read at all, so an answer of 2.0.0 proves
    // that the first element alone counts.
    const QByteArray newer = catalogJson({imageJson(u"3.0.0"_s)});
    struct Case
    {
        const char *name;
        QByteArray page;
        std::string expected;
    };
    // An element that is not found or not closed gives an UpdateError. One that is found but holds
    // no JSON, the empty one included, gives a JsonError, and a good element after it does not
    // rescue the page.
    const Case cases[] = {
        {"the element as written", pageAround(catalog), "offer 2.0.0"},
        {"single quotes", pageAround(catalog, R"(<script type='application/json' id='app-download-config'>)"), invalid},
        {"attributes in another order",
            pageAround(catalog, R"(<script id="app-download-config" type="application/json">)"), invalid},
        {"tag in capitals", pageAround(catalog, R"(<SCRIPT type="application/json" id="app-download-config">)"),
            invalid},
        {"an extra space", pageAround(catalog, R"(<script  type="application/json" id="app-download-config">)"),
            invalid},
        {"no element", "<html><body>" + catalog + "</body></html>", invalid},
        {"no closing tag", "<html><body>" + configurationTag + catalog, invalid},
        {"the first of two elements", pageAround(catalog) + pageAround(newer), "offer 2.0.0"},
        {"a broken first element is not skipped", pageAround("{") + pageAround(newer), jsonError},
        {"an empty element", pageAround({}), jsonError},
        {"invalid UTF-8 around the element", "\xff\xfe<p>\xc3</p>" + pageAround(catalog) + "\x80", "offer 2.0.0"},
        {"a closing tag before the element does not count", "</script>" + pageAround(catalog), "offer 2.0.0"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        putPage(row.page);
        site.clearRequests();

        EXPECT_EQ(pageOutcome(), row.expected);
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/zh/apps/"});
    }
}

TEST_F(UpdateClientTest, DownloadPageConfigurationMustDecodeAsACatalogAsAWhole)
{
    // An undefined value stands for leaving the key out. The changed file has version 2.1.0 and
    // imageJson() defaults to 2.0.0, so an offer shows which of the two was taken.
    const auto imageWith = [](const QString &key, const QJsonValue &value) {
        QJsonObject image = imageJson(u"2.1.0"_s);
        if (value.isUndefined())
            image.remove(key);
        else
            image.insert(key, value);
        return image;
    };
    struct Case
    {
        const char *name;
        QByteArray configuration;
        std::string expected;
    };
    // One undecodable file fails the whole catalog even when a good file follows it. A missing or
    // null macos list, by contrast, counts as empty, while a missing or null releases object is an
    // error.
    const Case cases[] = {
        {"malformed JSON", R"({"releases": {"macos": [)", jsonError},
        {"trailing text", catalogJson({imageJson()}) + "x", jsonError},
        {"no releases", R"({"macos": []})", jsonError},
        {"releases null", R"({"releases": null})", jsonError},
        {"releases as an array", R"({"releases": []})", jsonError},
        {"macos as an object", R"({"releases": {"macos": {}}})", jsonError},
        {"no macos list", R"({"releases": {"windows": []}})", "none"},
        {"macos null", R"({"releases": {"macos": null}})", "none"},
        {"an empty macos list", R"({"releases": {"macos": []}})", "none"},
        {"a good file after a file without sha256",
            catalogJson({imageWith(u"sha256"_s, QJsonValue::Undefined), imageJson()}), jsonError},
        {"bytes as text", catalogJson({imageWith(u"bytes"_s, u"1000"_s), imageJson()}), jsonError},
        {"bytes with a fraction", catalogJson({imageWith(u"bytes"_s, 1000.5), imageJson()}), jsonError},
        {"architectures as text", catalogJson({imageWith(u"architectures"_s, u"x64"_s)}), jsonError},
        {"an architecture that is a number", catalogJson({imageWith(u"architectures"_s, QJsonArray {u"x64"_s, 64})}),
            jsonError},
        {"version as a number", catalogJson({imageWith(u"version"_s, 2)}), jsonError},
        {"channel missing", catalogJson({imageWith(u"channel"_s, QJsonValue::Undefined)}), jsonError},
        {"a file that is not an object", R"({"releases": {"macos": ["x"]}})", jsonError},
        {"unknown keys are ignored", catalogJson({imageWith(u"extra"_s, QJsonObject {})}), "offer 2.1.0"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        putPage(pageAround(row.configuration));

        EXPECT_EQ(pageOutcome(), row.expected);
    }
}

TEST_F(UpdateClientTest, DownloadPageOverItsLimitIsRefused)
{
    const QByteArray page = pageAround(catalogJson({imageJson()}));
    // The 7 is the length of the comment marks, four characters to open and three to close. A page
    // of p bytes gets a comment of limit - p bytes, dashes and marks together, which ends exactly
    // on the limit.
    const QByteArray padding = "<!--" + QByteArray(DownloadCatalog::maxPageBytes - page.size() - 7, '-') + "-->";
    ASSERT_EQ(page.size() + padding.size(), DownloadCatalog::maxPageBytes);

    putPage(page + padding);
    EXPECT_EQ(pageOutcome(), "offer 2.0.0") << "a page of exactly the limit is read";

    // The extra space changes nothing in the content, so the single byte over the limit is the
    // whole reason for the refusal.
    putPage(page + padding + ' ');
    EXPECT_EQ(pageOutcome(), invalid);
}

// Each row starts from a file that qualifies and changes one thing. Breaking a rule makes the file
// unsuitable, not the page invalid: the outcome is "none", whereas the wrong types of the test
// above raise an error.
TEST_F(UpdateClientTest, DownloadPageFileQualifiesOnlyWhenEveryRuleHolds)
{
    struct Case
    {
        const char *name;
        const char16_t *key; // nullptr: the file as made by imageJson()
        QJsonValue value;
        bool includePreview;
        SystemDescription system;
        const char16_t *installed;
        bool offered;
    };
    // The folder rule differs from the manifest's: /downloads/macos/ is right for a manifest image
    // but is refused here. Asking for previews adds the preview channel only, so beta stays out. A
    // minimum needs two or three numbers, and one equal to the system, 14.5 on 14.5.0, still
    // qualifies.
    const Case cases[] = {
        {"a good file", nullptr, {}, false, sonoma, u"1.0.0", true},
        {"format in lower case", u"format", u"dmg"_s, false, sonoma, u"1.0.0", false},
        {"format zip", u"format", u"ZIP"_s, false, sonoma, u"1.0.0", false},
        {"x64 alone", u"architectures", QJsonArray {u"x64"_s}, false, sonoma, u"1.0.0", true},
        {"without x64", u"architectures", QJsonArray {u"arm64"_s}, false, sonoma, u"1.0.0", false},
        {"x64 in capitals", u"architectures", QJsonArray {u"X64"_s}, false, sonoma, u"1.0.0", false},
        {"channel beta", u"channel", u"beta"_s, true, sonoma, u"1.0.0", false},
        {"preview not asked for", u"channel", u"preview"_s, false, sonoma, u"1.0.0", false},
        {"preview asked for", u"channel", u"preview"_s, true, sonoma, u"1.0.0", true},
        {"stable with preview asked for", nullptr, {}, true, sonoma, u"1.0.0", true},
        {"outside the image folder", u"url", u"/downloads/macos/Norvale-2.0.0.dmg"_s, false, sonoma, u"1.0.0", false},
        {"an absolute address", u"url", QString(website().text() + u"/downloads/apps/macos/Norvale-2.0.0.dmg"_s), false,
            sonoma, u"1.0.0", false},
        {"in a sub-folder", u"url", u"/downloads/apps/macos/old/Norvale-2.0.0.dmg"_s, false, sonoma, u"1.0.0", false},
        {"climbing out of the folder", u"url", u"/downloads/apps/macos/../../Norvale-2.0.0.dmg"_s, false, sonoma,
            u"1.0.0", false},
        {"with a query", u"url", u"/downloads/apps/macos/Norvale-2.0.0.dmg?x=1"_s, false, sonoma, u"1.0.0", false},
        {"extension in capitals", u"url", u"/downloads/apps/macos/Norvale-2.0.0.DMG"_s, false, sonoma, u"1.0.0", false},
        {"minimum without +", u"minimum", u"macOS 14.0"_s, false, sonoma, u"1.0.0", false},
        {"minimum without the system name", u"minimum", u"14.0+"_s, false, sonoma, u"1.0.0", false},
        {"system name in lower case", u"minimum", u"macos 14.0+"_s, false, sonoma, u"1.0.0", false},
        {"minimum of one number", u"minimum", u"macOS 14+"_s, false, sonoma, u"1.0.0", false},
        {"minimum of three numbers", u"minimum", u"macOS 14.0.1+"_s, false, sonoma, u"1.0.0", true},
        {"minimum above the system", u"minimum", u"macOS 14.6+"_s, false, sonoma, u"1.0.0", false},
        {"minimum equal to the system", u"minimum", u"macOS 14.5+"_s, false, sonoma, u"1.0.0", true},
        {"not macOS", nullptr, {}, false, SystemDescription {}, u"1.0.0", false},
        {"version of two numbers", u"version", u"2.0"_s, false, sonoma, u"1.0.0", false},
        {"size of 0", u"bytes", 0, false, sonoma, u"1.0.0", false},
        {"size over 500 MiB", u"bytes", ApplicationRelease::maxDownloadBytes + 1, false, sonoma, u"1.0.0", false},
        {"digest in capitals", u"sha256", otherUpdateDigest.toUpper(), false, sonoma, u"1.0.0", false},
        {"the installed version", nullptr, {}, false, sonoma, u"2.0.0", false},
        {"an older version", nullptr, {}, false, sonoma, u"2.0.1", false},
        {"installed 2.0 comes before 2.0.0", nullptr, {}, false, sonoma, u"2.0", true},
        {"installed 1.10.0 by numbers, not text", nullptr, {}, false, sonoma, u"1.10.0", true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The listed version is 2.0.0 in every row but the one that replaces it, and that row
        // expects no offer. One fixed text therefore serves as the expected offer.
        QJsonObject image = imageJson(u"2.0.0"_s);
        if (row.key)
            image.insert(QString::fromUtf16(row.key), row.value);
        putPage(pageAround(catalogJson({image})));

        EXPECT_EQ(pageOutcome(QString::fromUtf16(row.installed), row.includePreview, row.system),
            row.offered ? "offer 2.0.0" : "none");
    }
}

// Follows each field from the page into the release: "macOS 14.0+" becomes "14.0", the relative
// address becomes absolute, and the notes are dropped although the file has some.
TEST_F(UpdateClientTest, DownloadPageOfferIsTheFileAsARelease)
{
    putPage(pageAround(catalogJson({imageJson(u"2.0.0"_s)})));

    const auto settled = settle(client.appFromDownloadPage(u"1.0.0"_s, false, sonoma));

    ASSERT_EQ(settled.description, "value");
    ASSERT_TRUE(*settled.value);
    const ApplicationRelease &release = **settled.value;
    EXPECT_EQ(release.version, u"2.0.0"_s);
    EXPECT_EQ(release.build, std::nullopt);
    EXPECT_EQ(release.minimumMacOS, u"14.0"_s);
    EXPECT_EQ(release.download.url.url(), QUrl(website().text() + u"/downloads/apps/macos/Norvale-2.0.0.dmg"_s));
    EXPECT_TRUE(isOfficialURL(release.download.url)) << release.download.url.text().toStdString();
    EXPECT_EQ(release.download.sha256, otherUpdateDigest);
    EXPECT_EQ(release.download.bytes, 123456789);
    EXPECT_EQ(release.notes, std::nullopt);
    // Without a build number, the id ends in 0 after the version.
    EXPECT_EQ(release.id(), u"2.0.0:0"_s);

    // The running system here is Linux: the same page offers nothing by default.
    const auto onThisSystem = settle(client.appFromDownloadPage(u"1.0.0"_s, true));
    ASSERT_EQ(onThisSystem.description, "value");
    EXPECT_EQ(*onThisSystem.value, std::nullopt);
}

TEST_F(UpdateClientTest, DownloadPageOffersTheNewestFileAndTheFirstListedOfEqualVersions)
{
    // The url's file name marks each entry, because two entries of equal version could not be told
    // apart by anything else in the offer.
    const auto image = [](const QString &version, const QString &channel, const QString &name) {
        QJsonObject file = imageJson(version);
        file.insert(u"channel"_s, channel);
        file.insert(u"url"_s, QString(u"/downloads/apps/macos/"_s + name));
        return file;
    };
    struct Case
    {
        const char *name;
        QJsonArray images;
        bool includePreview;
        const char *expected; // file name of the offer, or "none"
    };
    // The version decides first and the position in the list only breaks a tie. 2.10.0 beats 2.9.0
    // because 10 is greater than 9, where comparing text would choose the other. The 9.0.0 file
    // has an unknown channel and must drop out before versions are compared, or it would hide the
    // 2.0.0 file.
    const Case cases[] = {
        {"newer listed last", {image(u"2.0.0"_s, u"stable"_s, u"a.dmg"_s), image(u"2.1.0"_s, u"stable"_s, u"b.dmg"_s)},
            false, "b.dmg"},
        {"newer listed first", {image(u"2.1.0"_s, u"stable"_s, u"a.dmg"_s), image(u"2.0.0"_s, u"stable"_s, u"b.dmg"_s)},
            false, "a.dmg"},
        {"versions compare by numbers",
            {image(u"2.10.0"_s, u"stable"_s, u"a.dmg"_s), image(u"2.9.0"_s, u"stable"_s, u"b.dmg"_s)}, false, "a.dmg"},
        {"equal versions: the first listed",
            {image(u"2.0.0"_s, u"stable"_s, u"a.dmg"_s), image(u"2.0.0"_s, u"stable"_s, u"b.dmg"_s)}, false, "a.dmg"},
        {"a newer preview is not offered unasked",
            {image(u"3.0.0"_s, u"preview"_s, u"a.dmg"_s), image(u"2.0.0"_s, u"stable"_s, u"b.dmg"_s)}, false, "b.dmg"},
        {"a newer preview wins when asked for",
            {image(u"2.0.0"_s, u"stable"_s, u"a.dmg"_s), image(u"3.0.0"_s, u"preview"_s, u"b.dmg"_s)}, true, "b.dmg"},
        {"an older preview loses when asked for",
            {image(u"3.0.0"_s, u"stable"_s, u"a.dmg"_s), image(u"2.0.0"_s, u"preview"_s, u"b.dmg"_s)}, true, "a.dmg"},
        {"a newer file that does not qualify is passed over",
            {image(u"2.0.0"_s, u"stable"_s, u"a.dmg"_s), image(u"9.0.0"_s, u"nightly"_s, u"b.dmg"_s)}, true, "a.dmg"},
        {"only files at or below the installed version", {image(u"1.0.0"_s, u"stable"_s, u"a.dmg"_s)}, false, "none"},
        {"no files", {}, true, "none"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        putPage(pageAround(catalogJson(row.images)));

        const auto settled = settle(client.appFromDownloadPage(u"1.0.0"_s, row.includePreview, sonoma));

        ASSERT_EQ(settled.description, "value");
        const std::string offered
            = *settled.value ? (*settled.value)->download.url.url().fileName().toStdString() : "none";
        EXPECT_EQ(offered, row.expected);
    }
}

TEST_F(UpdateClientTest, DownloadLibraryReturnsTheVerifiedFile)
{
    // Around the read block of 1 MiB: one block exactly, one byte into a second, several.
    const qsizetype sizes[] = {1, 1000, UpdateClient::verificationBlockBytes - 1, UpdateClient::verificationBlockBytes,
        UpdateClient::verificationBlockBytes + 1, 3 * UpdateClient::verificationBlockBytes + 5};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray bytes = packageBytes(size);
        site.put(packageTarget, bytes, "application/octet-stream");
        site.clearRequests();

        const auto settled = settle(client.downloadLibrary(packageOffer()));

        ASSERT_EQ(settled.description, "value");
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {packageTarget});
        QFile file(*settled.value);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settled.value->toStdString();
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both byte arrays on failure,
        // and these run to megabytes.
        EXPECT_TRUE(file.readAll() == bytes) << "the returned file holds other bytes";
        // The returned file must be the only one in the folder, so no partial or temporary copy
        // remains from the transfer.
        EXPECT_EQ(updateFilesIn(downloads.path()), QStringList {QFileInfo(*settled.value).fileName()});
        // The caller owns the returned file. Removing it here keeps the folder empty for the next
        // size, whose check expects exactly one file.
        QFile::remove(*settled.value);
    }
}

TEST_F(UpdateClientTest, DownloadLibraryRefusesAndDeletesAFileThatDiffers)
{
    // Two full blocks and 10 bytes. The flipped bytes then fall into the first block, the second
    // block and the short last one, so a check that skipped any of the three would miss one.
    const qsizetype size = 2 * UpdateClient::verificationBlockBytes + 10;
    const QByteArray bytes = packageBytes(size);
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &)> fault;
        std::function<void(LibraryOffer &)> change;
        std::string expected;
    };
    const auto noFault = [](FakeWebsite &) {};
    const auto noChange = [](LibraryOffer &) {};
    // A wrong size is refused even though the announced digest is still right. A redirect to
    // another host is not followed but reported with its own status, 302.
    const Case cases[] = {
        {"first byte flipped", [](FakeWebsite &s) { s.flipByte(packageTarget, 0); }, noChange, integrity},
        {"a byte of the second block flipped",
            [](FakeWebsite &s) { s.flipByte(packageTarget, UpdateClient::verificationBlockBytes + 7); }, noChange,
            integrity},
        {"last byte flipped", [size](FakeWebsite &s) { s.flipByte(packageTarget, size - 1); }, noChange, integrity},
        {"another digest announced", noFault, [](LibraryOffer &o) { o.download.sha256 = otherUpdateDigest; },
            integrity},
        {"one byte more announced", noFault, [](LibraryOffer &o) { ++o.download.bytes; }, integrity},
        {"one byte less announced", noFault, [](LibraryOffer &o) { --o.download.bytes; }, integrity},
        {"not found", [](FakeWebsite &s) { s.remove(packageTarget); }, noChange, http(404)},
        {"redirected off the website",
            [](FakeWebsite &s) { s.redirectTo(packageTarget, "https://elsewhere.example/x.sqlite"); }, noChange,
            http(302)},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        site.put(packageTarget, bytes, "application/octet-stream");
        // The offer is taken before the fault is applied, so it announces the digest and size of
        // the undamaged bytes and the fault makes the served file differ from it.
        LibraryOffer offer = packageOffer();
        site.clearAllFaults();
        row.fault(site);
        row.change(offer);

        const auto settled = settle(client.downloadLibrary(offer));

        EXPECT_EQ(settled.description, row.expected);
        EXPECT_EQ(updateFilesIn(downloads.path()), QStringList {}) << "a refused download leaves no file";
    }
}

// A good package is stored, so each of these downloads could find something to fetch. The offer
// has to be refused before the transport is used, which the empty request list proves.
TEST_F(UpdateClientTest, DownloadLibraryOfAnInvalidOfferFetchesNothing)
{
    site.put(packageTarget, packageBytes(1000), "application/octet-stream");
    struct Case
    {
        const char *name;
        std::function<void(LibraryOffer &)> change;
    };
    const Case cases[] = {
        {"release id too short", [](LibraryOffer &o) { o.releaseId = u"2026"_s; }},
        {"off the website",
            [](LibraryOffer &o) {
                // The path is the right one and only the host differs by its www prefix, so a
                // sub-domain does not count as the website.
                o.download.url = Url(u"https://www."_s + websiteHost() + QString::fromLatin1(packageTarget));
            }},
        {"an image, not a package",
            [](LibraryOffer &o) { o.download.url = Url(website().text() + u"/downloads/macos/Library.dmg"_s); }},
        {"over the package size limit", [](LibraryOffer &o) { o.download.bytes = LibraryDatabase::sizeLimit + 1; }},
        {"digest in capitals", [](LibraryOffer &o) { o.download.sha256 = o.download.sha256.toUpper(); }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        LibraryOffer offer = packageOffer();
        row.change(offer);
        site.clearRequests();

        EXPECT_EQ(settle(client.downloadLibrary(offer)).description, invalid);
        // The text after << is evaluated only when the check fails, so first() is never called on
        // the empty list of a passing row.
        EXPECT_TRUE(site.requests().isEmpty()) << "requested " << site.requestedTargets().first().toStdString();
    }
    EXPECT_EQ(updateFilesIn(downloads.path()), QStringList {});
}

namespace {

// A transport that hands over a file it was given, whatever its size: the client's
// own checks are all that stands between the file and the caller.
class HandOverTransport final : public UpdateTransport
{
public:
    explicit HandOverTransport(QString path)
        : m_path(std::move(path))
    {
    }
    // Verifying a package needs only download(). As this is not a coroutine, a call would throw at
    // once, before a task exists.
    QCoro::Task<QByteArray> data(Url, qint64) override { throw std::logic_error("not used"); }
    // Ignores the address and the size limit, and hands over the path itself, not a copy. A
    // refusal by the client therefore deletes the very file the test wrote, which the test can
    // see.
    QCoro::Task<QString> download(Url, qint64) override { co_return m_path; }

private:
    QString m_path;
};

} // namespace

// Gives the client files whose length the transport did not check. The digest alone would refuse
// the wrong ones too, but they must all end in the same verification error, including the file
// that is a whole block too long and the empty one.
TEST_F(UpdateClientTest, DownloadLibraryChecksTheSizeItself)
{
    const QByteArray bytes = packageBytes(UpdateClient::verificationBlockBytes + 100);
    site.put(packageTarget, bytes, "application/octet-stream");
    // The site never serves this package here; it is stored only so that its digest and size can
    // be pinned for the offer.
    const LibraryOffer offer = packageOffer();
    struct Case
    {
        const char *name;
        QByteArray content;
        std::string expected;
    };
    const Case cases[] = {
        {"the announced bytes", bytes, "value"},
        {"one byte more", bytes + 'x', integrity},
        {"a block more", bytes + packageBytes(UpdateClient::verificationBlockBytes), integrity},
        {"one byte less", bytes.chopped(1), integrity},
        {"empty", {}, integrity},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = downloads.filePath(u"package"_s);
        AtomicFile::write(path, row.content);
        UpdateClient handOver(std::make_shared<HandOverTransport>(path));

        const auto settled = settle(handOver.downloadLibrary(offer));

        EXPECT_EQ(settled.description, row.expected);
        // The file stays only when it passed; after a refusal the client itself must have deleted
        // it.
        EXPECT_EQ(QFile::exists(path), row.expected == "value");
        QFile::remove(path);
    }

    // A path where nothing exists reports a FileError, so failing to read the file is kept apart
    // from reading the wrong bytes.
    UpdateClient missing(std::make_shared<HandOverTransport>(downloads.filePath(u"missing"_s)));
    EXPECT_EQ(settle(missing.downloadLibrary(offer)).description, "FileError");
}

TEST_F(UpdateClientTest, DownloadLibraryStoppedBeforeItsCheckIsCancelledAndDeleted)
{
    site.put(packageTarget, packageBytes(1000), "application/octet-stream");
    std::stop_source stop;
    // The stop is requested before the download even starts. The transfer still runs to its end,
    // and the check then notices the stop, so the result is a cancellation and the finished file
    // is deleted.
    stop.request_stop();

    const auto settled = settle(client.downloadLibrary(packageOffer(), stop.get_token()));

    EXPECT_EQ(settled.description, cancelled);
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {packageTarget}) << "the transfer itself is not stopped";
    EXPECT_EQ(updateFilesIn(downloads.path()), QStringList {});
}

namespace {

// The writing end of a named pipe whose reader is the client's check, so a test
// decides when each byte arrives.
class PipeWriter
{
public:
    // Waits (within the wait limit) for the reader to open the pipe.
    explicit PipeWriter(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        const auto deadline = std::chrono::steady_clock::now() + waitLimit;
        // Opening a pipe for writing without blocking fails with ENXIO as long as no reader has it
        // open, hence the short sleep and the retry. A blocking open could wait forever if the
        // check never started. Any other error ends the loop at once.
        while ((m_fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // On Linux, opening a named pipe for both reading and writing does not wait for the other
        // side, so this cannot block either.
        if (m_fd < 0) // releases a reader that opens late: it sees the end at once
            ::close(::open(name.constData(), O_RDWR));
    }
    // Closing here matters when a test leaves early through a failed assertion: the reader would
    // otherwise wait for more bytes that never come.
    ~PipeWriter() { close(); }
    Q_DISABLE_COPY_MOVE(PipeWriter)

    bool isOpen() const { return m_fd >= 0; }
    // Bytes the reader no longer takes are dropped (the reader may have given up).
    void write(const QByteArray &bytes)
    {
        // The descriptor stays non-blocking, so bytes that do not fit into the pipe are not waited
        // for. Keep the parts small; the two of 1000 bytes used below fit into a Linux pipe
        // together, even before the reader takes any.
        if (m_fd >= 0) [[maybe_unused]]
            const auto written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks the pipe as closed, so the destructor does nothing after an explicit close() and
        // cannot close a descriptor number that has since been reused.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Writing to a pipe whose reader has gone must fail with EPIPE, not end the process.
class IgnoreBrokenPipes
{
public:
    // The signal setting belongs to the whole process, so the previous handler is kept and put
    // back when the object goes out of scope.
    IgnoreBrokenPipes() { m_previous = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoreBrokenPipes() { std::signal(SIGPIPE, m_previous); }
    Q_DISABLE_COPY_MOVE(IgnoreBrokenPipes)

private:
    void (*m_previous)(int) = SIG_DFL;
};

} // namespace

// Stops the check while it is in the middle of reading. The round without a stop is the control:
// it proves that a package fed through the pipe verifies, so the cancellation in the other round
// comes from the stop and not from the pipe.
TEST_F(UpdateClientTest, DownloadLibraryStoppedDuringItsCheckIsCancelledAndDeleted)
{
    const IgnoreBrokenPipes ignoreBrokenPipes;
    const QByteArray first = packageBytes(1000);
    // Bytes 1000 to 1999 of the same sequence that `first` begins, so both parts together equal
    // packageBytes(2000).
    const QByteArray second = packageBytes(2000).sliced(1000);
    site.put(packageTarget, first + second, "application/octet-stream");
    const LibraryOffer offer = packageOffer();
    for (const bool stopInBetween : {false, true}) {
        SCOPED_TRACE(stopInBetween ? "stop between the two parts" : "no stop");
        const QString path = downloads.filePath(u"pipe"_s);
        // A pipe reports no length in advance. As the round without a stop has to succeed, the
        // check must count the bytes it reads and cannot rely on the size of the file.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        UpdateClient handOver(std::make_shared<HandOverTransport>(path));
        std::stop_source stop;

        // The check runs on a worker thread while this thread feeds the pipe; whatever it
        // read of the first part, it reads the second only after the stop.
        const auto pending = start(handOver.downloadLibrary(offer, stop.get_token()));
        // Created only after the task has started, because the constructor waits for a reader and
        // the task is what opens the pipe for reading.
        PipeWriter writer(path);
        ASSERT_TRUE(writer.isOpen()) << "the check never opened the file";
        writer.write(first);
        if (stopInBetween)
            stop.request_stop();
        writer.write(second);
        // Closing ends the reader's input. While the writer is open, a check that has read all
        // 2000 bytes could still be waiting for more.
        writer.close();
        ASSERT_TRUE(spin([&] { return pending->finished; })) << "still running after the wait limit";

        EXPECT_EQ(pending->error ? describe(pending->error) : "value", stopInBetween ? cancelled : "value");
        // The pipe is treated like any downloaded file: deleted after a cancellation, kept after
        // success, which is why the next line still has to remove it.
        EXPECT_EQ(QFile::exists(path), !stopInBetween);
        QFile::remove(path);
    }
}

// The client and its copy are both destroyed before the event loop runs the task to its end. The
// task must therefore keep the transport alive by itself and not reach back into the client.
TEST_F(UpdateClientTest, TasksDoNotNeedTheClientThatStartedThem)
{
    const QByteArray bytes = packageBytes(1000);
    site.put(packageTarget, bytes, "application/octet-stream");
    std::shared_ptr<TaskOutcome<QString>> pending;
    {
        const UpdateClient shortLived(std::make_shared<FakeTransport>(site, downloads.path()));
        const UpdateClient copy = shortLived;
        EXPECT_EQ(copy.transport(), shortLived.transport()) << "copies share their transport";
        // The offer is a temporary that is gone after this statement, so the pending task cannot
        // depend on it either.
        pending = start(copy.downloadLibrary(packageOffer()));
    }
    ASSERT_TRUE(spin([&] { return pending->finished; }));
    // describe() runs only if this check fails, so it is never handed the null error of a
    // successful task.
    ASSERT_FALSE(pending->error) << describe(pending->error);
    QFile file(*pending->value);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == bytes);
}

// Makes no request; it only looks at the type and identity of the transports. Two default clients
// have separate ones, while a copy shares the transport of its original.
TEST(UpdateClient, DefaultClientTalksToTheWebsiteThroughItsOwnTransport)
{
    const UpdateClient first;
    const UpdateClient second;
    EXPECT_NE(dynamic_cast<WebsiteTransport *>(first.transport().get()), nullptr);
    EXPECT_NE(first.transport(), second.transport());
}

// The update road over TLS with the real transport, as the application runs it.
TEST(UpdateClientOverTls, ReadsTheUpdateFilesAndVerifiesTheLibraryPackage)
{
    // Declared before the server that serves it, so it is destroyed after the server.
    FakeWebsite site;
    FakeWebsiteServer server(site);
    // Kept in a variable to the end of the test, and installed before the transport is created, so
    // the requests below run with these defaults.
    const auto defaults = server.installAsApplicationDefaults();
    QTemporaryDir downloads;
    const UpdateClient client(std::make_shared<WebsiteTransport>(WebsiteTransport::Timeouts {}, downloads.path()));

    const QByteArray package = packageBytes(UpdateClient::verificationBlockBytes + 4321);
    site.put(packageTarget, package, "application/octet-stream");
    const FakeWebsite::Pin pin = site.pin(packageTarget);
    site.putJson("/release.json", releaseJson());
    // The manifest is built from the pin and not from libraryJson(), because this package is
    // really downloaded and its digest and size have to match.
    site.putJson("/downloads/macos/update.json",
        QJsonObject {{u"schema"_s, 1},
            {u"library"_s,
                QJsonObject {{u"releaseId"_s, releaseId},
                    {u"download"_s,
                        QJsonObject {
                            {u"url"_s, pin.url.text()}, {u"sha256"_s, pin.sha256}, {u"bytes"_s, pin.bytes}}}}}});
    site.put("/zh/apps/", pageAround(catalogJson({imageJson(u"2.0.0"_s)})), "text/html; charset=utf-8");

    const auto release = settle(client.websiteRelease());
    ASSERT_EQ(release.description, "value");
    const auto manifest = settle(client.manifest());
    ASSERT_EQ(manifest.description, "value");
    ASSERT_TRUE(*manifest.value);
    const auto page = settle(client.appFromDownloadPage(u"1.0.0"_s, false, sonoma));
    ASSERT_EQ(page.description, "value");
    EXPECT_TRUE(*page.value);

    // Twenty-five days before the live build, which is 1 September 2026, and with another id, so
    // both conditions for an offer hold.
    const LibraryRevision installed {u"2026.09.01-1"_s, release.value->date()->addDays(-25), QString(40, u'b')};
    // From here the road is chained as in real use: the manifest and release that were just read
    // give the offer, and that same offer starts the download.
    const std::optional<LibraryOffer> offer = UpdateClient::availableLibrary(*manifest.value, release.value, installed);
    ASSERT_TRUE(offer);
    const auto downloaded = settle(client.downloadLibrary(*offer));
    ASSERT_EQ(downloaded.description, "value");
    QFile file(*downloaded.value);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == package);
    file.close();
    // Empties the folder, so the listing after the next, refused download can expect no files at
    // all.
    QFile::remove(*downloaded.value);

    // Damages one byte in the second block while the offer keeps the old digest. The length is
    // unchanged, so only the digest can reveal it.
    site.flipByte(packageTarget, UpdateClient::verificationBlockBytes + 1);
    EXPECT_EQ(settle(client.downloadLibrary(*offer)).description, integrity);
    EXPECT_EQ(updateFilesIn(downloads.path()), QStringList {});

    // Over the real transport too, a 404 has to reach the client as "no manifest" and not as a
    // failed transfer.
    site.remove("/downloads/macos/update.json");
    const auto none = settle(client.manifest());
    ASSERT_EQ(none.description, "value");
    EXPECT_FALSE(*none.value);
}
