/*
 * Tests how the website transport fetches bodies and files: which addresses it accepts, how it
 * counts bytes against a limit, and how refusals, stalls, stops and destruction end a call. A test
 * sets an answer on the fake site, starts a call, and lets settle() run the event loop until the
 * coroutine ends. The result, value or exception, is flattened into an Outcome whose text is
 * compared with an exact expected string. The transport and the fake server share the test's
 * thread of control, so a test must keep the event loop turning while it waits. Failed downloads
 * are also checked for files left in the folder.
 */
#include "library/Site.h"
#include "library/TransferError.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/FolderLock.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"
#include "website/UpdateError.h"
#include "website/WebsiteTransport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stop_token>
#include <sys/stat.h>

using namespace nvl;
using namespace nvl::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every wait in this file ends after this long, with a failure, instead of hanging.
constexpr auto waitLimit = 10s;

// Compared as whole strings with what describe() builds, so the type prefix and the message must
// both match, down to the full stop.
const std::string invalid = "UpdateError The update information is invalid.";
const std::string integrity = "UpdateError The downloaded file failed verification.";

// Builds the text that describe() gives for a refused status: http(404) is "UpdateError The server
// returned HTTP 404."
std::string http(int status)
{
    return "UpdateError The server returned HTTP " + std::to_string(status) + '.';
}

// Uses the enumerator's name instead of Qt's message, so a failed comparison reads like
// "TransferError TimeoutError".
std::string transferError(QNetworkReply::NetworkError code)
{
    return std::string("TransferError ") + QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

// Turns a stored exception into text by rethrowing it. The pointer must not be null, because
// rethrowing a null one is undefined; callers check for an error first or know that the call must
// have failed.
std::string describe(const std::exception_ptr &error)
{
    try {
        // Handlers are tried in order, so the two specific types come before std::exception. The
        // last one marks a failure of any other type as "unexpected", which matches none of the
        // expected strings.
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return std::string("UpdateError ") + e.what();
    } catch (const TransferError &e) {
        return transferError(e.code());
    } catch (const std::exception &e) {
        return std::string("unexpected ") + e.what();
    }
}

// The target is appended as it stands, so it has to begin with a slash.
Url siteAddress(const QByteArray &target)
{
    return Url(website().text() + QString::fromLatin1(target));
}

// "{host}" stands for the website host.
QByteArray withHost(const char *pattern)
{
    // Works on a copy of the pattern. A pattern without the placeholder, such as the relative
    // "/b", comes back unchanged.
    return QByteArray(pattern).replace("{host}", websiteHost().toUtf8());
}

// Repeats the alphabet: index 0 is 'a', 25 is 'z' and 26 is 'a' again. The content depends on the
// size alone, so a test can rebuild the expected body instead of keeping it.
QByteArray bytesOf(qsizetype size)
{
    // The buffer may start uninitialized because the loop writes all of its bytes; size 0 gives an
    // empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// How one call of the transport ended: "body" or "file" with what came, or the
// error's type and message (a transfer error by its code).
struct Outcome
{
    // Starts with "body" or "file" only on success, so tests check this before they rely on the
    // other two fields.
    std::string description;
    QByteArray body;
    QString file;
};

// Runs the event loop until `done` holds or the wait limit passes.
bool spin(const std::function<bool()> &done)
{
    // False means that the time ran out, which callers must check before they read a result.
    return spinUntil(done, waitLimit);
}

// Starts the task and turns the event loop until it finishes. The order of the checks matters:
// unfinished first, then the error, and only then the value, which is dereferenced without a
// further test. The result type picks the field: QByteArray fills the body, anything else the file
// path.
template<typename T> Outcome settle(QCoro::Task<T> task)
{
    const auto pending = start(std::move(task));
    if (!spin([&] { return pending->finished; }))
        return {"still running after the wait limit", {}, {}};
    if (pending->error)
        return {describe(pending->error), {}, {}};
    if constexpr (std::is_same_v<T, QByteArray>)
        return {"body", *pending->value, {}};
    else
        return {"file", {}, *pending->value};
}

// Hidden and system entries are listed too, so a leftover cannot escape the check by its name.
// Folders are not listed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The real transport against the fake website over TLS: the server is the
// application proxy and its authority is trusted by the default TLS configuration,
// so the transport runs with no test hooks.
class WebsiteTransportTest : public ::testing::Test
{
protected:
    // Ends in settle(), so the call has finished, or the wait limit has passed, when this returns.
    Outcome data(const QByteArray &target, qint64 limit) { return settle(transport.data(siteAddress(target), limit)); }
    Outcome download(const QByteArray &target, qint64 bytes)
    {
        return settle(transport.download(siteAddress(target), bytes));
    }

    // The order of these members matters. The server needs the site, and the proxy and trusted
    // authority must be installed before the transport is built. Destruction runs backwards, so
    // the transport goes first, while the server, the defaults and the folder still exist.
    FakeWebsite site;
    FakeWebsiteServer server {site};
    FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    QTemporaryDir downloads;
    WebsiteTransport transport {WebsiteTransport::Timeouts {}, downloads.path()};
};

} // namespace

TEST_F(WebsiteTransportTest, RefusesUnofficialAddressesWithoutSendingAnything)
{
    // Near misses of the official address as well as plainly foreign ones: naming port 443 is
    // refused although it is the default port for https.
    const char *addresses[] = {
        "http://{host}/release.json",
        "https://www.{host}/release.json",
        "https://elsewhere.example/release.json",
        "https://{host}:443/release.json",
        "https://user@{host}/release.json",
        "not an address",
    };
    for (const char *address : addresses) {
        SCOPED_TRACE(address);
        const Url url(QString::fromUtf8(withHost(address)));
        EXPECT_EQ(settle(transport.data(url, 1000)).description, invalid);
        EXPECT_EQ(settle(transport.download(url, 10)).description, invalid);
    }
    EXPECT_TRUE(site.requests().isEmpty()) << site.requests().size() << " requests reached the site";
    // The streamed message is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(server.proxyRequests().isEmpty()) << server.proxyRequests().first().toStdString();
    EXPECT_TRUE(filesIn(downloads.path()).isEmpty());
}

// The limit is inclusive, and a body over it fails as a whole instead of coming back cut: 1000
// bytes pass a limit of 1000, 1001 bytes give the invalid error.
TEST_F(WebsiteTransportTest, DataHoldsAtMostTheLimit)
{
    struct Case
    {
        const char *name;
        qsizetype size;
        qint64 limit;
        bool omitLength; // no Content-Length: the body is cut while it is read
        bool accepted;
    };
    const Case cases[] = {
        {"exactly the limit", 1000, 1000, false, true},
        {"one byte over the limit", 1001, 1000, false, false},
        {"limit 0, empty body", 0, 0, false, true},
        {"limit 0, one byte", 1, 0, false, false},
        {"no declared length, exactly the limit", 1000, 1000, true, true},
        {"no declared length, one byte over", 1001, 1000, true, false},
        {"no declared length, limit 0, one byte", 1, 0, true, false},
        {"no declared length, far over the limit", 4 << 20, 1000, true, false},
        // Many reads make up these bodies: the limit counts them all, not each one.
        {"exactly a 2 MiB limit", 2 << 20, 2 << 20, false, true},
        {"no declared length, 6 MiB against a 2 MiB limit", 6 << 20, 2 << 20, true, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        site.put("/file", bytesOf(row.size), "application/octet-stream");
        // The rows share one site and one target, so settings of earlier rows are cleared before
        // this row makes its own.
        site.clearAllFaults();
        if (row.omitLength)
            site.omitLength("/file");
        const Outcome outcome = data("/file", row.limit);
        if (row.accepted) {
            EXPECT_EQ(outcome.description, "body");
            // Compares the content too, so a body put together from many reads must be complete
            // and in order.
            EXPECT_EQ(outcome.body, bytesOf(row.size));
        } else {
            EXPECT_EQ(outcome.description, invalid);
        }
    }
}

TEST_F(WebsiteTransportTest, DeclaredLengthOverTheLimitFailsBeforeTheBody)
{
    // The head goes out and the body never does: only a transport that refuses on the
    // declared length comes back before its own (long) stall limit.
    WebsiteTransport patient({.stall = 60s, .deadline = 120s}, downloads.path());
    site.put("/file", bytesOf(1001), "application/octet-stream");
    // Zero body bytes are let through, so the declared length of 1001 is all that the transport
    // has to judge by.
    site.stall("/file", 0);
    // The stall limit of 60 s is longer than the 10 s wait limit. A transport that waited for the
    // body would show up here as "still running after the wait limit".
    EXPECT_EQ(settle(patient.data(siteAddress("/file"), 1000)).description, invalid);

    // The same head within the limit waits for the body, which is how the case above
    // shows that the body was not waited for.
    WebsiteTransport impatient({.stall = 300ms, .deadline = 120s}, downloads.path());
    // The limit is now 1001, equal to the declared length, so the head is accepted and the 300 ms
    // stall limit ends the call.
    EXPECT_EQ(settle(impatient.data(siteAddress("/file"), 1001)).description,
        transferError(QNetworkReply::OperationCanceledError));
}

// A redirect that is not followed ends the call with the redirect's own status, not with the error
// for an invalid address.
TEST_F(WebsiteTransportTest, FollowsRedirectsOnlyToOfficialAddresses)
{
    struct Case
    {
        const char *name;
        const char *location;
        int status;
        std::string expected;
        // The targets that the site must have seen, in order. A lone "/a" proves that the redirect
        // was not followed to the site.
        QList<QByteArray> requested;
    };
    const Case cases[] = {
        {"another host", "https://elsewhere.example/b", 301, http(301), {"/a"}},
        {"www alias", "https://www.{host}/b", 302, http(302), {"/a"}},
        {"plain http", "http://{host}/b", 301, http(301), {"/a"}},
        {"explicit port", "https://{host}:443/b", 307, http(307), {"/a"}},
        {"official address", "https://{host}/b", 301, "body", {"/a", "/b"}},
        {"official relative path", "/b", 308, "body", {"/a", "/b"}},
    };
    site.put("/b", "landed", "text/plain");
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Drops the requests of the previous row, so the list compared below belongs to this row
        // alone.
        site.clearRequests();
        site.redirect("/a", withHost(row.location), row.status);
        const Outcome outcome = data("/a", 1000);
        EXPECT_EQ(outcome.description, row.expected);
        if (row.expected == "body") {
            EXPECT_EQ(outcome.body, "landed");
        }
        EXPECT_EQ(site.requestedTargets(), row.requested);
    }
    // Only the website host was ever reached.
    for (const QByteArray &line : server.proxyRequests())
        EXPECT_EQ(line, "CONNECT " + websiteHost().toUtf8() + ":443 HTTP/1.1");
}

TEST_F(WebsiteTransportTest, EndlessRedirectsEndWithTheLastRedirect)
{
    site.redirect("/loop", website().text().toUtf8() + "/loop", 301);
    // No special error exists for too many hops: the call reports the status of the redirect at
    // which it gave up.
    EXPECT_EQ(data("/loop", 1000).description, http(301));
    // Eleven requests in all. Changing the number of hops that the transport allows means changing
    // this sum.
    EXPECT_EQ(site.requests().size(), 1 + 10); // the first request and every hop allowed
}

TEST_F(WebsiteTransportTest, AnyStatusButOkIsAnHttpError)
{
    // 204 and 206 are successes in HTTP, yet they are errors here, because only 200 promises the
    // whole file.
    for (const int status : {404, 304, 500, 204, 206}) {
        SCOPED_TRACE(status);
        site.put("/file", {"", "text/plain", status, {}, {}});
        EXPECT_EQ(data("/file", 1000).description, http(status));
    }
    site.remove("/file");
    // Started by hand instead of through settle(), which would reduce the exception to text; the
    // kind and status need the object itself.
    const auto pending = start(transport.data(siteAddress("/file"), 1000));
    ASSERT_TRUE(spin([&] { return pending->finished; }));
    try {
        // Guards the rethrow below, which needs an exception to be there.
        ASSERT_TRUE(pending->error) << "a missing file came back as a body";
        std::rethrow_exception(pending->error);
    } catch (const UpdateError &error) {
        EXPECT_EQ(error.kind(), UpdateError::Kind::http);
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.errorDescription(), u"The server returned HTTP 404."_s);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "expected UpdateError http(404), got " << error.what();
    }
}

TEST_F(WebsiteTransportTest, DownloadKeepsOnlyAFileOfTheAnnouncedSize)
{
    struct Case
    {
        const char *name;
        qsizetype size;
        // The announced size that download() is given. The file must match it exactly, so this is
        // not an upper limit as it is for data().
        qint64 bytes;
        int status;
        std::string expected;
    };
    const Case cases[] = {
        {"exact size", 5000, 5000, 200, "file"},
        {"empty file", 0, 0, 200, "file"},
        {"one byte short", 4999, 5000, 200, integrity},
        {"one byte long", 5001, 5000, 200, integrity},
        {"far too long", 8 << 20, 5000, 200, integrity},
        {"server error", 5000, 5000, 500, http(500)},
        {"not found", 5000, 5000, 404, http(404)},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The error rows send a body of the right size, so the status alone has to make them fail,
        // and with the HTTP error instead of the integrity one.
        site.put("/image.dmg", {bytesOf(row.size), "application/octet-stream", row.status, {}, {}});
        const Outcome outcome = download("/image.dmg", row.bytes);
        EXPECT_EQ(outcome.description, row.expected);
        if (row.expected != "file") {
            // Holds only because a row that succeeds removes its file at the end of the loop.
            EXPECT_EQ(filesIn(downloads.path()), QStringList()) << "a failed download left a file";
            continue;
        }
        QFile file(outcome.file);
        EXPECT_EQ(QFileInfo(outcome.file).absolutePath(), QDir(downloads.path()).absolutePath());
        // The word struct is needed because stat also names the function called below.
        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(outcome.file).constData(), &status), 0);
        // The mask drops the file type bits: 0100600 & 0777 is 0600, which lets the owner read and
        // write and gives nobody else access.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << "mode " << std::oct << (status.st_mode & 0777);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytesOf(row.size));
        // Leaves the folder empty for the rows that follow, which expect no files after a failure.
        file.remove();
    }
}

TEST_F(WebsiteTransportTest, DownloadWithoutDeclaredLengthIsCheckedTheSameWay)
{
    site.put("/image.dmg", bytesOf(3000), "application/octet-stream");
    site.omitLength("/image.dmg");
    // With no declared length, the mismatch can only be found by counting: 3000 bytes are one too
    // many for 2999 and one too few for 3001.
    EXPECT_EQ(download("/image.dmg", 2999).description, integrity);
    EXPECT_EQ(download("/image.dmg", 3001).description, integrity);
    EXPECT_EQ(filesIn(downloads.path()), QStringList());
    // The successful download comes last because it leaves a file, which would upset the check for
    // an empty folder above.
    const Outcome outcome = download("/image.dmg", 3000);
    EXPECT_EQ(outcome.description, "file");
    EXPECT_EQ(QFileInfo(outcome.file).size(), 3000);
}

TEST_F(WebsiteTransportTest, DownloadsGoToAFolderOfTheProgramsOwnUnderTheCacheFolder)
{
    site.put("/image.dmg", bytesOf(3000), "application/octet-stream");
    // Built without arguments, so it picks its own folder instead of the fixture's temporary one.
    WebsiteTransport standard;
    const Outcome outcome = settle(standard.download(siteAddress("/image.dmg"), 3000));
    ASSERT_EQ(outcome.description, "file");
    const QFileInfo file(outcome.file);
    EXPECT_EQ(file.absolutePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + Bundle::identifier()
            + u"/Downloads"_s);
    // The form that the next start of the program removes.
    EXPECT_TRUE(QRegularExpression(u"\\Anorvale-download-[A-Za-z0-9]{6}\\z"_s).match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    // The file lies outside the fixture's temporary folder, so the test has to remove it itself.
    QFile::remove(outcome.file);
}

// The downloads that a killed or finished earlier run left, and files of other names.
struct DownloadFolder
{
    // The folder must exist already. The name lists have default initializers, so they are filled
    // before this body runs and writes a file for each name.
    explicit DownloadFolder(const QString &path)
        : path(path)
    {
        for (const QString &name : leftovers + others)
            write(name);
        // A folder whose name has exactly the form of a leftover. It must survive, since a sweep
        // removes files only.
        QDir(path).mkdir(u"norvale-download-Qq12Cd"_s);
    }

    void write(const QString &name) const
    {
        QFile file(QDir(path).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("partial");
    }

    // Unlike filesIn(), this lists folders too, so the lookalike folder is part of the comparison.
    // Both this list and the expected one are sorted by the same QStringList::sort(), which makes
    // them comparable.
    QStringList entries() const
    {
        QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // What a sweep must leave: everything the constructor made except the leftovers.
    QStringList expectedAfterASweep() const
    {
        QStringList names = others + QStringList {u"norvale-download-Qq12Cd"_s};
        names.sort();
        return names;
    }

    QString path;
    // The form to be removed: the prefix and then exactly six letters or digits.
    QStringList leftovers {u"norvale-download-Ab12Cd"_s, u"norvale-download-zzzzzz"_s, u"norvale-download-000000"_s};
    // Names that miss the form by one detail, such as five or seven characters instead of six, a
    // hyphen, a suffix or a capital letter. They catch a pattern that is too loose or not anchored
    // at both ends.
    QStringList others {
        u"norvale-download-Ab12C"_s,
        u"norvale-download-Ab12Cde"_s,
        u"norvale-download-Ab-2Cd"_s,
        u"norvale-download-Ab12Cd.dmg"_s,
        u"Norvale-download-Ab12Cd"_s,
        u".norvale-download-Ab12Cd"_s,
        u"notes.txt"_s,
    };
};

TEST_F(WebsiteTransportTest, TheFirstTransportOnAFolderRemovesOnlyDownloadsThatEarlierRunsLeft)
{
    QTemporaryDir fresh;
    // The files must be there before the first transport is built, because its constructor does
    // the sweep.
    const DownloadFolder folder(fresh.path());

    WebsiteTransport first({}, fresh.path());
    EXPECT_EQ(folder.entries(), folder.expectedAfterASweep());

    // A download handed to its caller belongs to it for as long as the process runs.
    site.put("/image.dmg", bytesOf(3000), "application/octet-stream");
    const Outcome outcome = settle(first.download(siteAddress("/image.dmg"), 3000));
    ASSERT_EQ(outcome.description, "file");
    // Puts back a name that the first transport has just removed. The second transport would
    // remove it as well if it swept the folder again.
    folder.write(folder.leftovers.first());
    WebsiteTransport second({}, fresh.path());
    EXPECT_TRUE(QFileInfo::exists(outcome.file)) << "a later transport removed a download of this run";
    EXPECT_TRUE(QFileInfo::exists(QDir(fresh.path()).filePath(folder.leftovers.first())));
    // Nor does another instance that starts meanwhile: the folder is held.
    EXPECT_FALSE(FolderLock::sweep(fresh.path(), [](QStringView) { return true; }));
    // The predicate given to the sweep accepts any name, so it is the refused sweep and not the
    // name that keeps this file.
    EXPECT_TRUE(QFileInfo::exists(outcome.file));
}

TEST_F(WebsiteTransportTest, AFolderThatAnotherRunningInstanceHoldsIsNotEmptied)
{
    QTemporaryDir fresh;
    const DownloadFolder folder(fresh.path());
    // Taken before the transport is built, so the comparison covers leftovers and other names
    // alike.
    const QStringList before = folder.entries();
    // What the transports of a running instance hold while it lives.
    const FolderLock running(fresh.path());
    WebsiteTransport transport({}, fresh.path());
    EXPECT_EQ(folder.entries(), before);
}

TEST_F(WebsiteTransportTest, SendsNoCacheAndItsOwnUserAgent)
{
    site.put("/release.json", "{}", "application/json");
    ASSERT_EQ(data("/release.json", 100).description, "body");
    // The body "{}" is 2 bytes long, the exact size that a download needs. Both kinds of call are
    // made so that the loop below checks the headers of both.
    ASSERT_EQ(download("/release.json", 2).description, "file");
    ASSERT_EQ(site.requests().size(), 2);
    for (const FakeWebsite::Request &request : site.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Cache-Control"), "no-cache");
        EXPECT_EQ(request.header("User-Agent"), "RO-Revuva-zodOV");
        EXPECT_EQ(request.header("Authorization"), "");
        EXPECT_EQ(request.header("Cookie"), "");
    }
}

TEST_F(WebsiteTransportTest, KeepsNoCookieAndNoCachedAnswer)
{
    // A cookie and an answer that any cache would keep for an hour.
    site.put("/release.json",
        {"{}", "application/json", 200,
            {{"Set-Cookie", "session=abc; Path=/; Secure; Max-Age=3600"}, {"Cache-Control", "max-age=3600"},
                {"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}, {"ETag", "\"v1\""}},
            {}});
    WebsiteTransport other {WebsiteTransport::Timeouts {}, downloads.path()};
    ASSERT_EQ(data("/release.json", 100).description, "body");
    // The repeated call would be answered from a cache if the transport had one, and the later
    // call through the other transport would reveal a shared one.
    ASSERT_EQ(data("/release.json", 100).description, "body");
    ASSERT_EQ(settle(other.data(siteAddress("/release.json"), 100)).description, "body");

    // Every call reached the site, and none carried what an earlier answer set.
    ASSERT_EQ(site.requests().size(), 3);
    for (const FakeWebsite::Request &request : site.requests()) {
        EXPECT_EQ(request.header("Cookie"), "");
        EXPECT_EQ(request.header("If-None-Match"), "");
        EXPECT_EQ(request.header("If-Modified-Since"), "");
    }
    // The cookie's path and Secure flag fit this address, so a jar that had kept it would return
    // it here.
    EXPECT_TRUE(transport.session()->cookieJar()->cookiesForUrl(siteAddress("/").url()).isEmpty());
    EXPECT_EQ(transport.session()->cache(), nullptr);
    // Separate sessions and jars, so one transport cannot pass state to another.
    EXPECT_NE(transport.session(), other.session());
    EXPECT_NE(transport.session()->cookieJar(), other.session()->cookieJar());
}

TEST_F(WebsiteTransportTest, StalledTransferIsATransferError)
{
    WebsiteTransport quick({.stall = 300ms, .deadline = 120s}, downloads.path());
    site.put("/file", bytesOf(1000), "application/octet-stream");
    // Ten bytes get through before the silence, so the failure comes in the middle of a body, and
    // for the download after data has begun to arrive.
    site.stall("/file", 10);
    const auto code = QNetworkReply::OperationCanceledError; // what Qt's stall limit gives
    EXPECT_EQ(settle(quick.data(siteAddress("/file"), 1000)).description, transferError(code));
    EXPECT_EQ(settle(quick.download(siteAddress("/file"), 1000)).description, transferError(code));
    EXPECT_EQ(filesIn(downloads.path()), QStringList()) << "a failed download left a file";
}

// A stop ends a stalled read at once as the cancellation, and the connection goes with it;
// a stop that nobody requests changes nothing.
TEST_F(WebsiteTransportTest, AStopAbortsTheReadAndClosesTheConnection)
{
    // The body is exactly as long as the limit used below, so the limit cannot be what ends the
    // call.
    site.put("/film.mp4", bytesOf(100'000), "video/mp4");
    site.stall("/film.mp4", 10);
    std::stop_source stop;
    const auto pending = start(transport.data(siteAddress("/film.mp4"), 100'000, stop.get_token()));
    // The head and the first bytes are out; the rest never comes.
    ASSERT_TRUE(spin([&] { return !site.requestedTargets().isEmpty(); }));
    ASSERT_EQ(server.openConnections(), 1);
    // Requested only after the request has reached the site and a connection is open, so the stop
    // meets a running transfer and not one that has yet to start.
    stop.request_stop();
    ASSERT_TRUE(spin([&] { return pending->finished; }));
    ASSERT_TRUE(pending->error);
    EXPECT_EQ(describe(pending->error), transferError(QNetworkReply::OperationCanceledError));
    // The server learns of the close through the event loop, so this has to be waited for and not
    // checked at once.
    EXPECT_TRUE(spin([&] { return server.openConnections() == 0; }));

    site.put("/small", bytesOf(100), "application/octet-stream");
    // A token whose source could still request a stop but never does, unlike the default argument
    // used by the other tests.
    std::stop_source unused;
    const Outcome whole = settle(transport.data(siteAddress("/small"), 100, unused.get_token()));
    EXPECT_EQ(whole.description, "body");
    EXPECT_EQ(whole.body, bytesOf(100));
}

TEST_F(WebsiteTransportTest, WholeTransferDeadlineIsATransferError)
{
    // The stall limit of 60 s cannot be reached within the wait, so only the 500 ms deadline can
    // end these calls. Its error code, TimeoutError, tells it apart from a stall, which gives
    // OperationCanceledError.
    WebsiteTransport hurried({.stall = 60s, .deadline = 500ms}, downloads.path());
    site.put("/file", bytesOf(1000), "application/octet-stream");
    site.stall("/file", 10);
    EXPECT_EQ(settle(hurried.data(siteAddress("/file"), 1000)).description, transferError(QNetworkReply::TimeoutError));
    EXPECT_EQ(
        settle(hurried.download(siteAddress("/file"), 1000)).description, transferError(QNetworkReply::TimeoutError));
    EXPECT_EQ(filesIn(downloads.path()), QStringList()) << "a failed download left a file";
}

TEST_F(WebsiteTransportTest, CompressedBodiesCountDecodedBytes)
{
    const QByteArray text = bytesOf(20000);
    site.put("/skills.json", text, "application/json");
    site.gzip("/skills.json");
    // The limit equals the decoded size of 20000 bytes, so the call passes only if decoded bytes
    // are counted correctly up to the last one.
    const Outcome decoded = data("/skills.json", text.size());
    EXPECT_EQ(decoded.description, "body");
    EXPECT_EQ(decoded.body, text);
    // Far fewer bytes on the wire than the limit, more decoded bytes than it allows.
    EXPECT_EQ(data("/skills.json", text.size() - 1).description, invalid);

    // Qt's own guard against decompression bombs would refuse this honest file.
    const QByteArray zeros(12 << 20, '\0');
    site.put("/manual.json", zeros, "application/json");
    site.gzip("/manual.json");
    const Outcome large = data("/manual.json", zeros.size());
    EXPECT_EQ(large.description, "body");
    EXPECT_EQ(large.body.size(), zeros.size());

    // A body that does not decode is a failure of Qt's client, passed on as it is.
    site.put("/broken.json", {"not gzip at all", "application/json", 200, {{"Content-Encoding", "gzip"}}, {}});
    // The limit is well above the size of this body, so the decoding error is what comes back and
    // not the invalid one.
    EXPECT_EQ(data("/broken.json", 1000).description, transferError(QNetworkReply::UnknownContentError));
}

namespace {

// The growth of this process's peak resident memory from construction on (Linux:
// the peak is reset through /proc/self/clear_refs).
class PeakMemory
{
public:
    // Resets the peak first and then reads the current resident size as the baseline. The file is
    // closed in between so that the buffered "5" has reached the kernel before the reading.
    PeakMemory()
    {
        QFile clear(u"/proc/self/clear_refs"_s);
        m_available = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = field("VmRSS:");
    }
    // False where the proc files cannot be used; the growth would then mean nothing, so callers
    // ask this first.
    bool available() const { return m_available && m_start > 0; }
    // In bytes. The peak since the reset is compared with the resident size at the start, so
    // memory already in use is not counted.
    qint64 growth() const { return field("VmHWM:") - m_start; }

private:
    // Reads one value from the status file and converts it from KiB to bytes: "VmRSS: 1234 kB"
    // gives 1234 * 1024 = 1263616. Returns 0 if the file or the line is missing.
    static qint64 field(const QByteArray &name)
    {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return 0;
    }

    bool m_available = false;
    qint64 m_start = 0;
};

} // namespace

TEST_F(WebsiteTransportTest, CompressionBombIsRefusedWithoutBeingDecodedWhole)
{
    // 64 MiB of zeros in about 64 KiB on the wire.
    site.put("/bomb.json", QByteArray(64 << 20, '\0'), "application/json");
    site.gzip("/bomb.json");
    // The first connection sets up TLS and Qt's network thread; that is not measured.
    site.put("/small.json", "{}", "application/json");
    ASSERT_EQ(data("/small.json", 10).description, "body");
    // Made after the 64 MiB body was built and the first connection was set up, so neither cost
    // counts as growth.
    const PeakMemory memory;
    if (!memory.available())
        GTEST_SKIP() << "the peak memory of the process cannot be measured here";
    EXPECT_EQ(data("/bomb.json", 1 << 20).description, invalid);
    // The bound of 24 MiB leaves room for buffers above the 1 MiB limit but lies far below the 64
    // MiB that decoding the whole body would take.
    EXPECT_LT(memory.growth(), 24 << 20) << "the peak memory grew by " << memory.growth() / 1024 << " KiB";
}

TEST_F(WebsiteTransportTest, UntrustedCertificateIsATransferError)
{
    // The proxy stays, but a transport made while only the system's authorities are
    // trusted must refuse the test authority's certificate rather than look past it.
    struct RestoreTls
    {
        // Saved before the default is changed below and restored by the destructor, so later tests
        // get the old configuration back even if this one returns early.
        QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        ~RestoreTls() { QSslConfiguration::setDefaultConfiguration(saved); }
    } restore;
    // Starts from the current default and replaces only the authorities, so the other TLS settings
    // stay the same.
    QSslConfiguration systemOnly = QSslConfiguration::defaultConfiguration();
    systemOnly.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(systemOnly);
    WebsiteTransport untrusting {WebsiteTransport::Timeouts {}, downloads.path()};
    site.put("/release.json", "{}", "application/json");
    EXPECT_EQ(settle(untrusting.data(siteAddress("/release.json"), 100)).description,
        transferError(QNetworkReply::SslHandshakeFailedError));
    // The handshake fails before any HTTP is sent, so the site must not have seen a request.
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(WebsiteTransportTest, TransportDestroyedMidTransferEndsTheCall)
{
    // Held by pointer so that the test can destroy it while its calls are still running.
    auto doomed = std::make_unique<WebsiteTransport>(WebsiteTransport::Timeouts {}, downloads.path());
    site.put("/file", bytesOf(1000), "application/octet-stream");
    site.stall("/file", 10);
    const auto reading = start(doomed->data(siteAddress("/file"), 1000));
    const auto downloading = start(doomed->download(siteAddress("/file"), 1000));
    // Both requests must have arrived first; otherwise the reset would test calls that had not
    // begun their transfer.
    ASSERT_TRUE(spin([&] { return site.requests().size() == 2; }));
    doomed.reset();
    // The coroutines outlive the transport and have to finish with an error on their own, not stay
    // suspended for good.
    ASSERT_TRUE(spin([&] { return reading->finished && downloading->finished; }));
    EXPECT_EQ(describe(reading->error), transferError(QNetworkReply::OperationCanceledError));
    EXPECT_EQ(describe(downloading->error), transferError(QNetworkReply::OperationCanceledError));
    EXPECT_EQ(filesIn(downloads.path()), QStringList()) << "a cancelled download left a file";
}
