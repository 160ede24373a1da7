/*
 * Checks which redirects OfficialRedirects follows and what its get() hands back. A table feeds a
 * current address, a status and a Location to target() and compares the answer with the address to
 * follow, or with no answer for a refusal. The network tests run a real QNetworkAccessManager
 * against a loopback server that sends fixed bytes, or against a fake website that redirects
 * twice. The request is a coroutine task, so these tests turn an event loop until a callback
 * reports the reply or the error, with ten seconds as the limit.
 */
#include "library/OfficialRedirects.h"
#include "library/Site.h"
#include "library/TransferError.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace nvl;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// "{host}" in a case stands for the website host, whatever the build chose.
QString withHost(const char *pattern)
{
    // The match is case-sensitive, so a "{HOST}" in the same pattern is left for the caller to
    // fill in.
    return QString::fromUtf8(pattern).replace(u"{host}"_s, websiteHost());
}

// Gives a refusal a text of its own, so one EXPECT_EQ can compare it with an address and print
// both sides.
std::string shown(const std::optional<Url> &url)
{
    return url ? url->text().toStdString() : std::string("(not followed)");
}

struct TargetCase
{
    const char *name;
    const char *current;
    int status;
    const char *location;
    const char *expected; // nullptr: the redirect is refused
};

// Relative locations resolve against the current address: from /a/b/c.json, "../d.json" drops
// c.json, climbs out of b and gives /a/d.json. The refused rows vary one part of the redirect,
// such as host, scheme, port, user info or status, so a failure points at the rule that changed.
// Even ":443", the https default, and a host in capitals are refused, since the location has to
// name the host exactly as written.
const TargetCase targetCases[] = {
    {"relative path", "https://{host}/a/b.json", 301, "/c/d.json", "https://{host}/c/d.json"},
    {"relative to the folder", "https://{host}/a/b.json", 302, "next.json", "https://{host}/a/next.json"},
    {"dot segments resolved", "https://{host}/a/b/c.json", 302, "../d.json", "https://{host}/a/d.json"},
    {"relative with a query", "https://{host}/a", 307, "/b?x=1", "https://{host}/b?x=1"},
    {"absolute official", "https://{host}/a", 301, "https://{host}/b", "https://{host}/b"},
    {"network path to the website host", "https://{host}/a", 301, "//{host}/b", "https://{host}/b"},
    {"303 followed", "https://{host}/a", 303, "/b", "https://{host}/b"},
    {"308 followed", "https://{host}/a", 308, "/b", "https://{host}/b"},
    {"another host", "https://{host}/a", 301, "https://elsewhere.example/a", nullptr},
    {"network path to another host", "https://{host}/a", 301, "//elsewhere.example/a", nullptr},
    {"www alias", "https://{host}/a", 301, "https://www.{host}/a", nullptr},
    {"host in other letter case", "https://{host}/a", 301, "https://{HOST}/a", nullptr},
    {"network path in other letter case", "https://{host}/a", 301, "//{HOST}/a", nullptr},
    {"plain http", "https://{host}/a", 301, "http://{host}/a", nullptr},
    {"explicit port", "https://{host}/a", 302, "https://{host}:443/a", nullptr},
    {"other port", "https://{host}/a", 302, "https://{host}:8443/a", nullptr},
    {"user info", "https://{host}/a", 302, "https://user@{host}/a", nullptr},
    {"user and password", "https://{host}/a", 302, "https://user:secret@{host}/a", nullptr},
    {"another scheme", "https://{host}/a", 302, "ftp://{host}/a", nullptr},
    {"unparsable location", "https://{host}/a", 302, "https://{host}/a b", nullptr},
    {"missing location", "https://{host}/a", 301, "", nullptr},
    {"200 with a location", "https://{host}/a", 200, "/b", nullptr},
    {"300 multiple choices", "https://{host}/a", 300, "/b", nullptr},
    {"304 not modified", "https://{host}/a", 304, "/b", nullptr},
    {"305 use proxy", "https://{host}/a", 305, "/b", nullptr},
    {"404 with a location", "https://{host}/a", 404, "/b", nullptr},
};

} // namespace

TEST(OfficialRedirects, FollowsOnlyRedirectsToOfficialAddresses)
{
    for (const TargetCase &row : targetCases) {
        SCOPED_TRACE(row.name);
        const QString upperHost = websiteHost().toUpper();
        const QByteArray location = withHost(row.location).replace(u"{HOST}"_s, upperHost).toUtf8();
        const std::optional<Url> found = OfficialRedirects::target(Url(withHost(row.current)), row.status, location);
        const std::optional<Url> expected = row.expected ? std::optional(Url(withHost(row.expected))) : std::nullopt;
        EXPECT_EQ(shown(found), shown(expected)) << "Location: " << location.toStdString();
        // The parsed addresses are compared as well as the texts, and both must exist before they
        // are dereferenced.
        if (found && expected) {
            EXPECT_EQ(found->url(), expected->url());
        }
    }
}

// Feeds the followed address back into isOfficialURL, so target() and that check cannot drift
// apart.
TEST(OfficialRedirects, FollowedTargetIsOfficialAsWritten)
{
    const std::optional<Url> found = OfficialRedirects::target(website(), 301, "/reader/v1/manifest.json");
    ASSERT_TRUE(found);
    EXPECT_TRUE(isOfficialURL(*found)) << found->text().toStdString();
    EXPECT_EQ(found->url().path(), u"/reader/v1/manifest.json"_s);
}

namespace {

// A plain HTTP server on the loopback that answers every request with one canned
// response and keeps the connection open, so a body can be left unfinished.
class CannedServer
{
public:
    explicit CannedServer(QByteArray response)
        : m_response(std::move(response))
    {
        // The handlers capture this, so the object has to stay where it was built; the QTcpServer
        // member, which cannot be copied or moved, enforces that.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, hence the loop until none is
            // pending.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so bytes are gathered until the blank line
                    // that ends an HTTP head. std::exchange sets the flag as it reads it: the
                    // response goes out once in the server's life, and a second request would be
                    // recorded but get no answer.
                    m_received += socket->readAll();
                    if (m_received.contains("\r\n\r\n") && !std::exchange(m_answered, true))
                        socket->write(m_response);
                });
            }
        });
        // No port is given, so the system picks a free one, which url() reads back.
        if (!m_server.listen(QHostAddress::LocalHost))
            throw std::runtime_error("the loopback server could not listen");
    }

    QUrl url(const char *path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(QString::fromLatin1(path)));
    }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_received;
    bool m_answered = false;
};

// Waits for `task` at most ten seconds; a task still running then is a failure.
std::unique_ptr<QNetworkReply> waitForReply(QCoro::Task<std::unique_ptr<QNetworkReply>> task)
{
    std::unique_ptr<QNetworkReply> result;
    bool done = false;
    QEventLoop loop;
    // A task that has already ended may call back inside then(), where quit() has no running loop
    // to stop. The flag covers that: exec() is entered only while no callback has run.
    task.then(
        [&](std::unique_ptr<QNetworkReply> reply) {
            result = std::move(reply);
            done = true;
            loop.quit();
        },
        [&](const std::exception &error) {
            ADD_FAILURE() << "the request failed: " << error.what();
            done = true;
            loop.quit();
        });
    // The loop is the timer's context object, so the timer cannot fire into it once this function
    // has returned.
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (!done)
        ADD_FAILURE() << "the request did not come back within ten seconds";
    // Null after an error or a timeout, so callers check it with ASSERT_TRUE before using it.
    return result;
}

} // namespace

TEST(OfficialRedirects, RefusedRedirectIsTheFinalReply)
{
    // Content-Length: 0 ends the response at its head, as the server keeps the connection open.
    CannedServer server("HTTP/1.1 302 Found\r\nLocation: https://elsewhere.example/x\r\nContent-Length: 0\r\n\r\n");
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply
        = waitForReply(OfficialRedirects::get(&manager, QNetworkRequest(server.url("/a"))));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    // The address is still the requested one and the server saw a single GET, so the 302 itself
    // came back.
    EXPECT_EQ(reply->url(), server.url("/a"));
    EXPECT_EQ(reply->rawHeader("Location"), "https://elsewhere.example/x");
    EXPECT_EQ(server.received().count("GET "), 1) << server.received().toStdString();
}

TEST(OfficialRedirects, ReturnsTheReplyWhenTheHeadArrivesBeforeTheBodyEnds)
{
    // The body is announced but never finished: only the head can have come back.
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply
        = waitForReply(OfficialRedirects::get(&manager, QNetworkRequest(server.url("/a"))));
    ASSERT_TRUE(reply);
    // Five of the 100 announced bytes are sent, so a get() that waited for the whole body would
    // run into the ten-second limit.
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 100);
}

TEST(OfficialRedirects, GivesUpWhenTheManagerGoesAway)
{
    CannedServer server(""); // never answers
    // Held by pointer so that the timer below can destroy it while the request is pending.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QCoro::Task<std::unique_ptr<QNetworkReply>> task
        = OfficialRedirects::get(manager.get(), QNetworkRequest(server.url("/a")));
    QTimer::singleShot(50ms, [&manager] { manager.reset(); });
    bool cancelledWithTransferError = false;
    bool done = false;
    QEventLoop loop;
    task.then(
        [&](std::unique_ptr<QNetworkReply>) {
            done = true;
            loop.quit();
        },
        [&](const std::exception &error) {
            // The pointer form of dynamic_cast gives null for another exception type, so the flag
            // stays false and the last check fails. A reply arriving instead would set done alone
            // and fail the same way.
            cancelledWithTransferError = dynamic_cast<const TransferError *>(&error) != nullptr;
            done = true;
            loop.quit();
        });
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    ASSERT_TRUE(done) << "the request did not end within ten seconds";
    EXPECT_TRUE(cancelledWithTransferError);
}

TEST(OfficialRedirects, FollowedHopKeepsTheRequestAndEndsAtTheFinalAddress)
{
    nvl::testing::FakeWebsite site;
    nvl::testing::FakeWebsiteServer server(site);
    const auto defaults = server.installAsApplicationDefaults();
    // The first hop names a path and the second a whole address, so both forms of Location go
    // through get().
    site.redirect("/a", "/b", 307);
    site.redirect("/b", website().text().toUtf8() + "/c", 301);
    site.put("/c", "landed", "text/plain");

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(website().text() + u"/a"_s));
    request.setRawHeader("X-Probe", "kept");
    const std::unique_ptr<QNetworkReply> reply = waitForReply(OfficialRedirects::get(&manager, request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->url(), QUrl(website().text() + u"/c"_s));
    EXPECT_EQ(site.requestedTargets(), (QList<QByteArray> {"/a", "/b", "/c"}));
    // The header has to be present on /a, /b and /c; a hop sent without the original request's
    // headers fails here.
    for (const nvl::testing::FakeWebsite::Request &hop : site.requests())
        EXPECT_EQ(hop.header("X-Probe"), "kept") << hop.target.toStdString();
}
