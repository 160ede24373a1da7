/*
 * Checks how ReaderHTTP::read fetches a body under a size limit and an expected MIME type, and the
 * session and deadline it works with. A FakeWebsite holds the answers, FakeWebsiteServer serves
 * them on loopback through a proxy, and finish turns the task into a TaskOutcome with a body, a
 * library error or a transfer error. The response rules are rows of readCases, run by one test;
 * the tests after it cover what a row cannot show, such as headers, cookies and TLS. The deadline
 * is shared by all reads, so a test that shortens it has to put it back.
 */
#include "QtPrinting.h"
#include "library/ReaderHTTP.h"
#include "library/Site.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::testing;

namespace {

// Letters a to z over and over: byte 26 is an a again and the last one, 999 % 26 = 11, an l.
// readCases copies it while globals are initialised in order of definition, so it has to stay
// above that table.
const QByteArray thousandBytes = [] {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}();

// Random bytes do not compress: gzip makes them longer.
QByteArray incompressible(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every call. The gzip case depends on it: one call
    // makes the body served and another the body expected.
    QRandomGenerator generator(104);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

Url siteUrl(const QByteArray &target)
{
    return Url(website().text() + QString::fromLatin1(target));
}

// How a read may end: with the body, with a response refused by the rules (corrupt), with an
// address refused before any connection (unavailable), or with a network failure (transfer).
enum class Expect { body, corrupt, unavailable, transfer };

struct ReadCase
{
    const char *name;
    // Stores what the site answers for `target`.
    std::function<void(FakeWebsite &site, const QByteArray &target)> serve;
    // In bytes after decoding, and inclusive: 1000 bytes pass a limit of 1000.
    qint64 limit;
    Expect expect;
    QByteArray body = {};
    // The address read, when it is not the site's address of `target`.
    std::function<Url(const QByteArray &target)> address = {};
    QString mime = u"application/octet-stream"_s;
};

void store(FakeWebsite &site, const QByteArray &target, const QByteArray &body,
    const QByteArray &mime = "application/octet-stream")
{
    site.put(target, body, mime);
}

const std::array readCases {
    ReadCase {"a body of exactly the limit", [](auto &site, auto &t) { store(site, t, thousandBytes); }, 1000,
        Expect::body, thousandBytes},
    ReadCase {"a body one byte over the limit", [](auto &site, auto &t) { store(site, t, thousandBytes); }, 999,
        Expect::corrupt},
    ReadCase {"an empty body with limit 0", [](auto &site, auto &t) { store(site, t, {}); }, 0, Expect::body, {}},
    ReadCase {"one byte with limit 0", [](auto &site, auto &t) { store(site, t, "x"); }, 0, Expect::corrupt},
    // Were the body waited for, the stall would end the read with a transfer error.
    ReadCase {"a declared length over the limit, body stalled",
        [](auto &site, auto &t) {
            // 1001 bytes are announced against a limit of 1000, so the refusal has to come from
            // the head.
            store(site, t, thousandBytes + 'x');
            site.stall(t, 0);
        },
        1000, Expect::corrupt},
    ReadCase {"unknown length within the limit",
        [](auto &site, auto &t) {
            store(site, t, thousandBytes);
            site.omitLength(t);
        },
        1000, Expect::body, thousandBytes},
    ReadCase {"unknown length over the limit",
        [](auto &site, auto &t) {
            store(site, t, thousandBytes);
            site.omitLength(t);
        },
        999, Expect::corrupt},
    // The encoded body is longer than the limit; the decoded one fits.
    ReadCase {"gzip longer than the limit, decoded within it",
        [](auto &site, auto &t) {
            store(site, t, incompressible(1000));
            site.gzip(t);
        },
        1000, Expect::body, incompressible(1000)},
    ReadCase {"gzip within the limit, decoded past it",
        [](auto &site, auto &t) {
            // 50000 zeros shrink to far fewer bytes, so the encoded length is under the limit and
            // only counting the decoded bytes finds the one too many.
            store(site, t, QByteArray(50000, '\0'));
            site.gzip(t);
        },
        49999, Expect::corrupt},
    ReadCase {"gzip decoded to exactly the limit",
        [](auto &site, auto &t) {
            store(site, t, QByteArray(50000, '\0'));
            site.gzip(t);
        },
        50000, Expect::body, QByteArray(50000, '\0')},
    ReadCase {"a redirect to another official address",
        [](auto &site, auto &t) {
            // The new address holds an acceptable body on the same site, so the refusal is due to
            // the redirect alone.
            store(site, t + "-moved", thousandBytes);
            site.redirect(t, (website().text() + QString::fromLatin1(t) + u"-moved"_s).toUtf8(), 301);
        },
        1000, Expect::corrupt},
    ReadCase {"a redirect to another host",
        [](auto &site, auto &t) { site.redirect(t, "https://mirror.example/file", 302); }, 1000, Expect::corrupt},
    ReadCase {"another MIME type", [](auto &site, auto &t) { store(site, t, thousandBytes, "text/plain"); }, 1000,
        Expect::corrupt},
    ReadCase {"the MIME type in other letter case",
        [](auto &site, auto &t) { store(site, t, thousandBytes, "Application/Octet-Stream"); }, 1000, Expect::corrupt},
    ReadCase {"the MIME type with parameters",
        [](auto &site, auto &t) { store(site, t, thousandBytes, "application/octet-stream; charset=binary"); }, 1000,
        Expect::body, thousandBytes},
    ReadCase {"no Content-Type", [](auto &site, auto &t) { store(site, t, thousandBytes, {}); }, 1000, Expect::corrupt},
    ReadCase {"not found", [](auto &, auto &) {}, 1000, Expect::corrupt},
    ReadCase {"status 500",
        [](auto &site, auto &t) {
            site.put(t, FakeWebsite::Response {thousandBytes, "application/octet-stream", 500, {}, {}});
        },
        1000, Expect::corrupt},
    ReadCase {"status 203",
        [](auto &site, auto &t) {
            // 203 is a success code too, so a check for the 2xx range would not be enough.
            site.put(t, FakeWebsite::Response {thousandBytes, "application/octet-stream", 203, {}, {}});
        },
        1000, Expect::corrupt},
    ReadCase {"an official address with a query", [](auto &site, auto &t) { store(site, t + "?v=2", thousandBytes); },
        1000, Expect::body, thousandBytes, [](const QByteArray &t) { return siteUrl(t + "?v=2"); }},
    ReadCase {"a fragment", [](auto &site, auto &t) { store(site, t, thousandBytes); }, 1000, Expect::unavailable, {},
        [](const QByteArray &t) { return siteUrl(t + "#part"); }},
    ReadCase {"http", [](auto &site, auto &t) { store(site, t, thousandBytes); }, 1000, Expect::unavailable, {},
        [](const QByteArray &t) { return Url(u"http://"_s + websiteHost() + QString::fromLatin1(t)); }},
    ReadCase {"another host", [](auto &site, auto &t) { store(site, t, thousandBytes); }, 1000, Expect::unavailable, {},
        [](const QByteArray &t) { return Url(u"https://mirror.example"_s + QString::fromLatin1(t)); }},
    ReadCase {"a stalled body within the limit",
        [](auto &site, auto &t) {
            // Nothing in this answer breaks a rule; the read ends because the test session's limit
            // of 4 seconds without progress runs out.
            store(site, t, thousandBytes);
            site.stall(t, 10);
        },
        1000, Expect::transfer},
    ReadCase {"a body shorter than its Content-Length",
        [](auto &site, auto &t) {
            store(site, t, thousandBytes);
            // One byte more is promised than is stored. The limit of 2000 lies well above both
            // counts, so the size rule plays no part and the broken transfer is what gets
            // reported.
            site.declareLength(t, 1001);
        },
        2000, Expect::transfer},
};

// Shortens the whole-read deadline for one test.
class ShortDeadline
{
public:
    // m_previous is read in the initialiser, before the body changes the deadline. Restoring it in
    // the destructor also covers a test left early by a failed ASSERT; otherwise the short
    // deadline would stay in force for later reads in the same process.
    explicit ShortDeadline(std::chrono::milliseconds deadline)
        : m_previous(ReaderHTTP::transferDeadline())
    {
        ReaderHTTP::setTransferDeadline(deadline);
    }
    ~ShortDeadline() { ReaderHTTP::setTransferDeadline(m_previous); }
    Q_DISABLE_COPY_MOVE(ShortDeadline)

private:
    std::chrono::milliseconds m_previous;
};

// The fake website on loopback, reached through the application proxy and TLS
// defaults; reads go through a session of the test's own with a stall limit shorter
// than the shared session's, so a stalled transfer ends in a few seconds. It is not
// shorter still: on a busy machine a large body can pause for over a second between
// pieces, and that pause must not count as a stall.
class ReaderHTTPSite : public ::testing::Test
{
protected:
    ReaderHTTPSite() { testSession.setTransferTimeout(4000); }

    // The order of these members matters. server is built from site and defaults from server, and
    // destruction runs backwards, so the session goes first and the site last.
    FakeWebsite site;
    FakeWebsiteServer server {site};
    FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
    QNetworkAccessManager testSession;
};

} // namespace

// All rows share one site and server. Each gets a target of its own, such as /reader/case-0, so an
// answer stored for an earlier row cannot be read by a later one.
TEST_F(ReaderHTTPSite, ReadFollowsTheResponseRules)
{
    for (std::size_t index = 0; index < readCases.size(); ++index) {
        const ReadCase &c = readCases[index];
        SCOPED_TRACE(c.name);
        const QByteArray target = "/reader/case-" + QByteArray::number(qulonglong(index));
        c.serve(site, target);
        site.clearRequests();
        // The proxy's list is not cleared between rows, so the check below compares its length.
        const qsizetype proxyRequestsBefore = server.proxyRequests().size();

        const Url url = c.address ? c.address(target) : siteUrl(target);
        const TaskOutcome<QByteArray> outcome = finish(ReaderHTTP::read(url, c.mime, c.limit, &testSession));
        switch (c.expect) {
        case Expect::body:
            // ASSERT leaves the whole test with the remaining rows unrun, but the next line cannot
            // read through an empty value.
            ASSERT_TRUE(outcome.value) << "expected a body, came " << outcome.describe();
            EXPECT_EQ(*outcome.value, c.body);
            break;
        case Expect::corrupt:
            EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::corrupt) << "came " << outcome.describe();
            break;
        case Expect::unavailable:
            EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::unavailable) << "came " << outcome.describe();
            EXPECT_TRUE(site.requests().isEmpty());
            EXPECT_EQ(server.proxyRequests().size(), proxyRequestsBefore) << "a connection was opened";
            break;
        case Expect::transfer:
            EXPECT_TRUE(outcome.transferError()) << "expected a transfer error, came " << outcome.describe();
            break;
        }
    }
}

// The result is corrupt both times, so the list of targets has to tell the two reads apart. It
// shows that /old led to a request for /new, whose answer was then refused, while after /away
// nothing more reached the site.
TEST_F(ReaderHTTPSite, FollowsAnOfficialRedirectButRefusesItsFinalAddress)
{
    site.put("/new", thousandBytes, "application/octet-stream");
    site.redirect("/old", (website().text() + u"/new"_s).toUtf8(), 301);
    site.redirect("/away", "https://mirror.example/new", 302);

    const TaskOutcome<QByteArray> official
        = finish(ReaderHTTP::read(siteUrl("/old"), u"application/octet-stream"_s, 1000, &testSession));
    EXPECT_EQ(official.libraryError(), LibraryError::Kind::corrupt) << official.describe();
    EXPECT_EQ(site.requestedTargets(), (QList<QByteArray> {"/old", "/new"})) << "the redirect was not followed";

    // Without this the targets of the first read would still be in the list.
    site.clearRequests();
    const TaskOutcome<QByteArray> away
        = finish(ReaderHTTP::read(siteUrl("/away"), u"application/octet-stream"_s, 1000, &testSession));
    EXPECT_EQ(away.libraryError(), LibraryError::Kind::corrupt) << away.describe();
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/away"});
}

// Large bodies go through the reader's own session, with its full stall limit: the
// test session's shorter one is meant for the stalled cases.
TEST_F(ReaderHTTPSite, ReadsALargeBodyThatArrivesInPieces)
{
    // 4 * 1024 * 1024 = 4194304 bytes, with the limit set to exactly that, so a single byte
    // counted twice would turn the result into corrupt.
    const QByteArray large = incompressible(4 * 1024 * 1024);
    site.put("/large.bin", large, "application/octet-stream");
    const TaskOutcome<QByteArray> outcome
        = finish(ReaderHTTP::read(siteUrl("/large.bin"), u"application/octet-stream"_s, large.size(), nullptr));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print the large bodies on
    // failure.
    EXPECT_TRUE(*outcome.value == large) << "the body differs from what was served";
}

TEST_F(ReaderHTTPSite, TheLimitCountsEveryPieceOfALargeBody)
{
    // 6 << 20 is 6291456 bytes against a limit of 2 << 20, or 2097152. As no length is announced,
    // the reader has to add up the pieces; measuring each piece by itself could let the body
    // through.
    const QByteArray body(6 << 20, 'x');
    site.put("/six.bin", body, "application/octet-stream");
    site.omitLength("/six.bin");
    const TaskOutcome<QByteArray> outcome
        = finish(ReaderHTTP::read(siteUrl("/six.bin"), u"application/octet-stream"_s, 2 << 20, nullptr));
    EXPECT_EQ(outcome.libraryError(), LibraryError::Kind::corrupt) << "came " << outcome.describe();
}

TEST_F(ReaderHTTPSite, SendsNoHeadersOfItsOwn)
{
    site.put("/plain", thousandBytes, "application/octet-stream");
    const TaskOutcome<QByteArray> outcome
        = finish(ReaderHTTP::read(siteUrl("/plain"), u"application/octet-stream"_s, 1000, nullptr));
    ASSERT_TRUE(outcome.value) << outcome.describe();
    ASSERT_EQ(site.requests().size(), 1);
    const FakeWebsite::Request &request = site.requests().front();
    EXPECT_EQ(request.method, "GET");
    // What Qt's client adds by itself; anything else would be the reader's own. Qt
    // turns the always-from-the-network load rule into the two no-cache headers.
    const QList<QByteArray> qtHeaders {
        "host", "connection", "accept-encoding", "accept-language", "user-agent", "cache-control", "pragma"};
    // The names in the list are lower case and contains compares exactly, so the check counts on
    // lower-case keys in the recorded request.
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        EXPECT_TRUE(qtHeaders.contains(it.key())) << "unexpected header " << it.key().toStdString();
    EXPECT_EQ(request.header("cache-control"), "no-cache");
    EXPECT_EQ(request.header("pragma"), "no-cache");
    EXPECT_FALSE(request.header("accept-encoding").isEmpty()) << "Qt's client no longer asks for encoded bodies";
}

TEST_F(ReaderHTTPSite, SharedSessionKeepsNoCookies)
{
    // The cookie's path and Secure flag fit the address read, so a jar that kept it would send it
    // back on the second round.
    site.put("/cookie",
        FakeWebsite::Response {
            thousandBytes, "application/octet-stream", 200, {{"Set-Cookie", "reader=1; Path=/; Secure"}}, {}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TaskOutcome<QByteArray> outcome
            = finish(ReaderHTTP::read(siteUrl("/cookie"), u"application/octet-stream"_s, 1000, nullptr));
        ASSERT_TRUE(outcome.value) << outcome.describe();
    }
    // Two requests also show that the second body came from the site and not from a cache.
    ASSERT_EQ(site.requests().size(), 2);
    EXPECT_TRUE(site.requests().back().header("cookie").isEmpty());
    EXPECT_TRUE(ReaderHTTP::session()->cookieJar()->cookiesForUrl(siteUrl("/cookie").url()).isEmpty());
}

TEST(ReaderHTTPSession, IsOneSessionWithoutCacheWithTheStallLimitAndManualRedirects)
{
    QNetworkAccessManager *session = ReaderHTTP::session();
    ASSERT_NE(session, nullptr);
    // Callers share one object, so a setting changed on it would affect later reads.
    EXPECT_EQ(ReaderHTTP::session(), session);
    EXPECT_EQ(session->cache(), nullptr);
    // Milliseconds without progress, not the length of the whole read, which the deadline bounds.
    EXPECT_EQ(session->transferTimeout(), 8000);
    EXPECT_EQ(session->redirectPolicy(), QNetworkRequest::ManualRedirectPolicy);
}

// Uses plain TEST, since the fixture would install the application's TLS defaults and with them
// trust in the test authority. The empty request list shows that the handshake failed before the
// request was sent.
TEST(ReaderHTTPTls, AnUntrustedCertificateFailsTheReadWithTheTlsError)
{
    FakeWebsite site;
    site.put("/plain", thousandBytes, "application/octet-stream");
    FakeWebsiteServer server(site);
    // The proxy only: the test authority is not trusted.
    QNetworkAccessManager session;
    session.setProxy(server.proxy());
    session.setTransferTimeout(5000);

    const TaskOutcome<QByteArray> outcome
        = finish(ReaderHTTP::read(siteUrl("/plain"), u"application/octet-stream"_s, 1000, &session));
    EXPECT_EQ(outcome.transferError(), QNetworkReply::SslHandshakeFailedError) << outcome.describe();
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(ReaderHTTPSite, TheDeadlineEndsABodyThatNeverEnds)
{
    site.put("/slow", thousandBytes, "application/octet-stream");
    site.stall("/slow", 10);
    // No stall limit: only the deadline can end this read.
    QNetworkAccessManager patient;
    patient.setTransferTimeout(0);
    // Set before the read starts. The 10 seconds given to finish are far longer than these 300 ms,
    // so the timeout reported comes from the reader.
    const ShortDeadline deadline(std::chrono::milliseconds(300));

    const TaskOutcome<QByteArray> outcome = finish(
        ReaderHTTP::read(siteUrl("/slow"), u"application/octet-stream"_s, 1000, &patient), std::chrono::seconds(10));
    EXPECT_EQ(outcome.transferError(), QNetworkReply::TimeoutError) << outcome.describe();
}

TEST(ReaderHTTPDeadline, EndsARequestWhoseHeadNeverComes)
{
    // A proxy that accepts connections and never answers: the request waits for its head.
    QTcpServer silent;
    // With no port given the system picks a free one, which serverPort() then tells.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QNetworkAccessManager patient;
    patient.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, silent.serverPort()));
    patient.setTransferTimeout(0);
    const ShortDeadline deadline(std::chrono::milliseconds(300));

    const TaskOutcome<QByteArray> outcome = finish(
        ReaderHTTP::read(siteUrl("/plain"), u"application/octet-stream"_s, 1000, &patient), std::chrono::seconds(10));
    EXPECT_EQ(outcome.transferError(), QNetworkReply::TimeoutError) << outcome.describe();
    EXPECT_EQ(ReaderHTTP::transferDeadline(), std::chrono::milliseconds(300));
}

// Also notices a shortened deadline that was not put back, when it runs after such a test in the
// same process.
TEST(ReaderHTTPDeadline, IsThirtySecondsUnlessShortened)
{
    EXPECT_EQ(ReaderHTTP::transferDeadline(), std::chrono::milliseconds(30000));
}
