#include "library/LibraryError.h"
#include "library/ReaderHTTP.h"
#include "library/Site.h"
#include "library/TransferError.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"
#include "website/UpdateError.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace nvl;
using namespace nvl::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every wait in this file ends after this long, with a failure, instead of hanging.
constexpr auto waitLimit = 10s;

std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

std::string errorName(QNetworkReply::NetworkError code)
{
    return QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

QUrl siteUrl(const QByteArray &target)
{
    return QUrl(website().text() + QString::fromLatin1(target));
}

Url siteAddress(const QByteArray &target)
{
    return Url(website().text() + QString::fromLatin1(target));
}

// What a plain Qt client saw of one GET.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0: no HTTP response
    QByteArray body; // every byte that arrived, also when the transfer failed later
    QList<QNetworkReply::RawHeaderPair> headers;
    bool http2 = false;
    QSslCertificate peer;
    QString errorText;

    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool hasHeader(QByteArrayView name) const
    {
        return std::any_of(headers.cbegin(), headers.cend(),
            [name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
};

// Runs the event loop until `done` holds or the wait limit passes; false on time-out.
bool spin(const std::function<bool()> &done)
{
    return spinUntil(done, waitLimit);
}

Fetched fetch(QNetworkAccessManager &manager, QNetworkRequest request, const std::function<void()> &onHead = {})
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    Fetched fetched;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { fetched.body += reply->readAll(); });
    if (onHead)
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, onHead);
    if (!spin([&] { return reply->isFinished(); })) {
        reply->abort();
        ADD_FAILURE() << "no answer within the wait limit for " << request.url().toString().toStdString();
    }
    fetched.body += reply->readAll();
    fetched.error = reply->error();
    fetched.errorText = reply->errorString();
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.headers = reply->rawHeaderPairs();
    fetched.http2 = reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    fetched.peer = reply->sslConfiguration().peerCertificate();
    return fetched;
}

// How a call of the in-memory fakes ended: "body <bytes>", or the error's type and
// message (a transfer error by its code).
struct Outcome
{
    std::string description;
    QByteArray body;
};

std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return std::string("UpdateError ") + e.what();
    } catch (const LibraryError &e) {
        return std::string("LibraryError ") + e.what();
    } catch (const TransferError &e) {
        return "TransferError " + errorName(e.code());
    } catch (const std::exception &e) {
        return std::string("unexpected ") + e.what();
    }
}

template<typename T> QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error)
{
    try {
        value = co_await task;
    } catch (...) {
        error = std::current_exception(); // reported by settle()
    }
}

// The fakes complete without suspending, so the outcome is known when the call
// returns. (QCoro::waitFor is not used: it would wait forever for a task that throws.)
Outcome settle(QCoro::Task<QByteArray> task)
{
    std::optional<QByteArray> value;
    std::exception_ptr error;
    capture(std::move(task), value, error);
    if (error)
        return {describe(error), {}};
    if (!value)
        return {"still running", {}};
    return {"body " + text(*value), *value};
}

std::optional<QString> settleDownload(QCoro::Task<QString> task, std::string &description)
{
    std::optional<QString> value;
    std::exception_ptr error;
    capture(std::move(task), value, error);
    description = error ? describe(error) : value ? "file" : "still running";
    return value;
}

// A Qt client through the proxy, trusting the test authority for its own requests only.
class FakeWebsiteServerTest : public ::testing::Test
{
protected:
    FakeWebsiteServerTest() { manager.setProxy(server.proxy()); }

    QNetworkRequest trusted(const QByteArray &target) const
    {
        QNetworkRequest request(siteUrl(target));
        request.setSslConfiguration(server.trustingConfiguration());
        return request;
    }
    Fetched get(const QByteArray &target) { return fetch(manager, trusted(target)); }

    FakeWebsite site;
    FakeWebsiteServer server {site};
    QNetworkAccessManager manager;
};

const QByteArray thousandBytes = [] {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}();

} // namespace

TEST_F(FakeWebsiteServerTest, ServesStoredResponseOverTlsThroughTheProxy)
{
    site.put("/reader/v1/manifest.json", {"{\"a\":1}", "application/json", 200, {{"X-Served-By", "fake"}}, {}});

    const Fetched fetched = get("/reader/v1/manifest.json");

    EXPECT_EQ(fetched.error, QNetworkReply::NoError) << errorName(fetched.error);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(text(fetched.body), "{\"a\":1}");
    EXPECT_EQ(text(fetched.header("Content-Type")), "application/json");
    EXPECT_EQ(text(fetched.header("Content-Length")), "7");
    EXPECT_EQ(text(fetched.header("X-Served-By")), "fake");
    EXPECT_FALSE(fetched.http2) << "the server offers only http/1.1 in ALPN";
    EXPECT_EQ(fetched.peer, server.certificates().server);
    EXPECT_EQ(server.proxyRequests(), QList<QByteArray> {"CONNECT " + websiteHost().toUtf8() + ":443 HTTP/1.1"});
}

TEST_F(FakeWebsiteServerTest, AnswersUnknownPathWith404)
{
    site.put("/known", "x", "text/plain");

    const Fetched fetched = get("/unknown");

    EXPECT_EQ(fetched.status, 404);
    EXPECT_EQ(fetched.error, QNetworkReply::ContentNotFoundError) << errorName(fetched.error);
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/unknown"});
}

TEST_F(FakeWebsiteServerTest, ServesRedirectsAsSetWithoutFollowingThem)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &)> setUp;
        int status;
        QByteArray location;
    };
    const QByteArray home = website().text().toUtf8();
    const Case cases[] = {
        {"stored permanent", [&](FakeWebsite &s) { s.redirect("/old", home + "/new"); }, 301, home + "/new"},
        {"stored 308", [](FakeWebsite &s) { s.redirect("/old", "/relative", 308); }, 308, "/relative"},
        {"fault over a stored file",
            [](FakeWebsite &s) {
                s.put("/old", "body", "text/plain");
                s.redirectTo("/old", "https://elsewhere.example/x");
            },
            302, "https://elsewhere.example/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.remove("/old");
        site.clearAllFaults();
        site.clearRequests();
        c.setUp(site);

        const Fetched fetched = get("/old");

        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(text(fetched.header("Location")), text(c.location));
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/old"});
    }
}

TEST_F(FakeWebsiteServerTest, KeepsOneConnectionForSeveralRequests)
{
    site.put("/a", "first", "text/plain");
    site.put("/b", "second", "text/plain");

    EXPECT_EQ(text(get("/a").body), "first");
    EXPECT_EQ(text(get("/b").body), "second");
    EXPECT_EQ(get("/missing").status, 404);

    EXPECT_EQ(server.proxyRequests().size(), 1) << "one tunnel carried all three requests";
    EXPECT_EQ(site.requestedTargets(), (QList<QByteArray> {"/a", "/b", "/missing"}));
}

// Each fault as a plain Qt client meets it, and the in-memory transport's reading of
// the same delivery: the unit-test fake must not drift from the real server.
TEST_F(FakeWebsiteServerTest, FaultsChangeWhatIsServedAndTheFakeTransportAgrees)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeWebsite &)> setUp;
        QNetworkReply::NetworkError error;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // an empty value: header absent
    };
    QByteArray flipped = thousandBytes;
    flipped[3] = char(~flipped[3]);
    const Case cases[] = {
        {"no fault", [](FakeWebsite &) {}, QNetworkReply::NoError, thousandBytes,
            {{"Content-Length", "1000"}, {"Content-Type", "text/plain"}}},
        {"flipped byte", [](FakeWebsite &s) { s.flipByte("/f", 3); }, QNetworkReply::NoError, flipped,
            {{"Content-Length", "1000"}}},
        {"wrong MIME", [](FakeWebsite &s) { s.wrongMime("/f", "text/html"); }, QNetworkReply::NoError, thousandBytes,
            {{"Content-Type", "text/html"}}},
        {"declared length shorter than the body", [](FakeWebsite &s) { s.declareLength("/f", 10); },
            QNetworkReply::NoError, thousandBytes.left(10), {{"Content-Length", "10"}}},
        {"declared length longer than the body", [](FakeWebsite &s) { s.declareLength("/f", 2000); },
            QNetworkReply::RemoteHostClosedError, thousandBytes, {{"Content-Length", "2000"}}},
        {"omitted length", [](FakeWebsite &s) { s.omitLength("/f"); }, QNetworkReply::NoError, thousandBytes,
            {{"Content-Length", ""}, {"Connection", "close"}}},
        // Qt decodes the body and drops the Content-Length of the encoded bytes.
        {"gzip", [](FakeWebsite &s) { s.gzip("/f"); }, QNetworkReply::NoError, thousandBytes,
            {{"Content-Encoding", "gzip"}, {"Content-Length", ""}}},
        {"gzip over a flipped byte",
            [](FakeWebsite &s) {
                s.gzip("/f");
                s.flipByte("/f", 3);
            },
            QNetworkReply::NoError, flipped, {{"Content-Encoding", "gzip"}}},
        {"faults cleared",
            [](FakeWebsite &s) {
                s.flipByte("/f", 3);
                s.wrongMime("/f", "text/html");
                s.clearFaults("/f");
            },
            QNetworkReply::NoError, thousandBytes, {{"Content-Type", "text/plain"}}},
    };
    site.put("/f", thousandBytes, "text/plain");
    FakeTransport transport(site);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.clearAllFaults();
        c.setUp(site);

        const Fetched fetched = get("/f");

        EXPECT_EQ(fetched.error, c.error) << errorName(fetched.error);
        EXPECT_EQ(fetched.status, 200);
        EXPECT_EQ(text(fetched.body), text(c.body));
        for (const auto &[name, value] : c.headers) {
            if (value.isEmpty()) {
                EXPECT_FALSE(fetched.hasHeader(name)) << name.toStdString() << " was sent";
            } else {
                EXPECT_EQ(text(fetched.header(name)), text(value)) << name.toStdString();
            }
        }

        const Outcome fake = settle(transport.data(siteAddress("/f"), 1 << 20));
        const std::string expected = fetched.error == QNetworkReply::NoError
            ? "body " + text(fetched.body)
            : "TransferError " + errorName(fetched.error);
        EXPECT_EQ(fake.description, expected) << "FakeTransport read the delivery otherwise";
    }
}

TEST_F(FakeWebsiteServerTest, GzipBombExpandsPastTheSafetyThresholdOnlyWhenItIsOff)
{
    const QByteArray zeros(64 << 20, '\0');
    site.put("/bomb", zeros, "application/octet-stream");
    site.gzip("/bomb");
    EXPECT_LT(FakeWebsite::gzipCompress(zeros).size(), 1 << 20) << "the bomb is small on the wire";

    // Qt's default check (10 MiB decoded at a ratio over 40) refuses the bomb.
    const Fetched guarded = get("/bomb");
    EXPECT_EQ(guarded.error, QNetworkReply::UnknownContentError) << errorName(guarded.error);
    EXPECT_LT(guarded.body.size(), zeros.size());

    QNetworkRequest unguarded = trusted("/bomb");
    unguarded.setDecompressedSafetyCheckThreshold(-1);
    const Fetched expanded = fetch(manager, unguarded);
    EXPECT_EQ(expanded.error, QNetworkReply::NoError) << errorName(expanded.error);
    EXPECT_EQ(expanded.body.size(), zeros.size());
    EXPECT_EQ(expanded.body, zeros);
}

TEST_F(FakeWebsiteServerTest, StallSendsTheHeadAndFirstBytesThenNothing)
{
    site.put("/slow", thousandBytes, "text/plain");
    site.stall("/slow", 10);
    QNetworkRequest request = trusted("/slow");
    // Long enough that a busy machine's pause before the head is not taken for the stall.
    request.setTransferTimeout(2000);

    const Fetched fetched = fetch(manager, request);

    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(text(fetched.header("Content-Length")), "1000");
    EXPECT_EQ(fetched.error, QNetworkReply::OperationCanceledError) << errorName(fetched.error);
    EXPECT_EQ(text(fetched.body), text(thousandBytes.left(10)));
}

TEST_F(FakeWebsiteServerTest, TlsFailsUnlessTheTestAuthorityIsTrusted)
{
    site.put("/a", "x", "text/plain");
    QSslConfiguration otherAuthority = QSslConfiguration::defaultConfiguration();
    otherAuthority.addCaCertificates({TestCertificates::generate(websiteHost()).authority});
    const std::pair<const char *, QSslConfiguration> cases[] = {
        {"system trust only", QSslConfiguration::defaultConfiguration()},
        {"another test authority", otherAuthority},
    };
    for (const auto &[name, tls] : cases) {
        SCOPED_TRACE(name);
        QNetworkRequest request(siteUrl("/a"));
        request.setSslConfiguration(tls);

        const Fetched fetched = fetch(manager, request);
        EXPECT_FALSE(fetched.peer.isNull()) << "the handshake reached the certificate check";

        EXPECT_EQ(fetched.error, QNetworkReply::SslHandshakeFailedError) << errorName(fetched.error);
        EXPECT_TRUE(site.requests().isEmpty());
    }
    // A new client: within one manager Qt goes on using the TLS configuration that the
    // host's first request brought, whatever a later request carries.
    QNetworkAccessManager fresh;
    fresh.setProxy(server.proxy());
    const Fetched trustedFetch = fetch(fresh, trusted("/a"));
    EXPECT_EQ(trustedFetch.error, QNetworkReply::NoError) << errorName(trustedFetch.error);
}

TEST_F(FakeWebsiteServerTest, RefusesEveryOtherProxyRequest)
{
    struct Case
    {
        QString url;
        QByteArray proxyRequest;
        QNetworkReply::NetworkError error;
    };
    const QString host = websiteHost();
    // Qt 6.4 reports a CONNECT answered 403 as UnknownNetworkError, "Proxy denied connection".
    const Case cases[] = {
        {u"https://elsewhere.example/"_s, "CONNECT elsewhere.example:443 HTTP/1.1", QNetworkReply::UnknownNetworkError},
        {u"https://www."_s + host + u"/"_s, "CONNECT www." + host.toUtf8() + ":443 HTTP/1.1",
            QNetworkReply::UnknownNetworkError},
        {u"https://"_s + host + u":8443/"_s, "CONNECT " + host.toUtf8() + ":8443 HTTP/1.1",
            QNetworkReply::UnknownNetworkError},
        // Plain http goes to the proxy as an absolute-URI GET, answered 403 by the proxy itself.
        {u"http://"_s + host + u"/a"_s, "GET http://" + host.toUtf8() + "/a HTTP/1.1",
            QNetworkReply::ContentAccessDenied},
    };
    site.put("/a", "x", "text/plain");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());

        const Fetched fetched = fetch(manager, QNetworkRequest(QUrl(c.url)));

        EXPECT_EQ(fetched.error, c.error) << errorName(fetched.error) << " " << fetched.errorText.toStdString();
        EXPECT_EQ(text(server.proxyRequests().value(server.proxyRequests().size() - 1)), text(c.proxyRequest));
        EXPECT_TRUE(site.requests().isEmpty());
    }
}

TEST_F(FakeWebsiteServerTest, LogsMethodTargetAndHeadersOfEachRequest)
{
    site.put("/research-search/?lang=en&q=a%20b", "results", "text/html");
    QNetworkRequest request = trusted("/research-search/?lang=en&q=a%20b");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("User-Agent", "NorvaleTests/1");

    const Fetched fetched = fetch(manager, request);

    EXPECT_EQ(text(fetched.body), "results");
    ASSERT_EQ(site.requests().size(), 1);
    const FakeWebsite::Request &logged = site.requests().first();
    EXPECT_EQ(text(logged.method), "GET");
    EXPECT_EQ(text(logged.target), "/research-search/?lang=en&q=a%20b");
    EXPECT_EQ(text(logged.header("Cache-Control")), "no-cache");
    EXPECT_EQ(text(logged.header("user-agent")), "NorvaleTests/1");
    EXPECT_EQ(text(logged.header("Host")), websiteHost().toStdString());
}

TEST_F(FakeWebsiteServerTest, ApplicationDefaultsReachTheSiteWithoutHooksAndAreRestored)
{
    site.put("/a", "through the defaults", "text/plain");
    const QNetworkProxy proxyBefore = QNetworkProxy::applicationProxy();
    const QList<QSslCertificate> authoritiesBefore = QSslConfiguration::defaultConfiguration().caCertificates();
    {
        const FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
        QNetworkAccessManager plain; // no proxy, no TLS configuration of its own
        const Fetched fetched = fetch(plain, QNetworkRequest(siteUrl("/a")));
        EXPECT_EQ(fetched.error, QNetworkReply::NoError) << errorName(fetched.error);
        EXPECT_EQ(text(fetched.body), "through the defaults");
    }
    EXPECT_EQ(QNetworkProxy::applicationProxy(), proxyBefore);
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), authoritiesBefore);
    EXPECT_FALSE(QSslConfiguration::defaultConfiguration().caCertificates().contains(server.certificates().authority));
}

// The shared reader session keeps connections by proxy address, so a server that gets
// the port of an earlier one (a free port is handed out again) must not meet a connection
// that trusts the earlier server's authority.
TEST(FakeWebsiteServer, ALaterServerOnAnEarlierServersPortIsReachedThroughTheSharedSession)
{
    FakeWebsite site;
    quint16 port = 0;
    {
        FakeWebsiteServer first(site);
        port = first.port();
        site.put("/a", "first", "text/plain");
        const FakeWebsiteServer::ApplicationDefaults defaults = first.installAsApplicationDefaults();
        const Fetched fetched = fetch(*ReaderHTTP::session(), QNetworkRequest(siteUrl("/a")));
        ASSERT_EQ(fetched.error, QNetworkReply::NoError) << errorName(fetched.error);
    }
    FakeWebsiteServer second(site, nullptr, port);
    ASSERT_EQ(second.port(), port);
    site.put("/a", "second", "text/plain");
    const FakeWebsiteServer::ApplicationDefaults defaults = second.installAsApplicationDefaults();
    const Fetched fetched = fetch(*ReaderHTTP::session(), QNetworkRequest(siteUrl("/a")));
    EXPECT_EQ(fetched.error, QNetworkReply::NoError)
        << errorName(fetched.error) << ": " << fetched.errorText.toStdString();
    EXPECT_EQ(text(fetched.body), "second");
}

TEST(FakeWebsiteServer, DestroyingTheServerEndsStalledTransfers)
{
    FakeWebsite site;
    auto server = std::make_unique<FakeWebsiteServer>(site);
    site.put("/slow", thousandBytes, "text/plain");
    site.stall("/slow", 10);
    QNetworkAccessManager manager;
    manager.setProxy(server->proxy());
    QNetworkRequest request(siteUrl("/slow"));
    request.setSslConfiguration(server->trustingConfiguration());

    // The server goes away once the head has arrived, with the client still waiting.
    const Fetched fetched = fetch(manager, request, [&] { server.reset(); });

    EXPECT_EQ(server, nullptr);
    EXPECT_EQ(fetched.error, QNetworkReply::RemoteHostClosedError) << errorName(fetched.error);
}

TEST(FakeWebsite, PinDescribesTheStoredBodyNotTheServedOne)
{
    FakeWebsite site;
    site.put("/files/abc.txt", "abc", "text/plain");
    site.flipByte("/files/abc.txt", 0);

    const FakeWebsite::Pin pin = site.pin("/files/abc.txt");

    EXPECT_EQ(pin.url.text(), website().text() + u"/files/abc.txt"_s);
    EXPECT_TRUE(isOfficialURL(pin.url));
    EXPECT_EQ(pin.bytes, 3);
    EXPECT_EQ(pin.sha256, u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    EXPECT_EQ(pin.mime, u"text/plain"_s);
    EXPECT_THROW(site.pin("/files/missing.txt"), std::logic_error);
    EXPECT_THROW(site.flipByte("/files/abc.txt", 3), std::logic_error) << "a flip past the end would change nothing";
}

TEST(FakeWebsite, PutJsonStoresCompactJson)
{
    FakeWebsite site;
    site.putJson("/object.json", QJsonObject {{u"key"_s, u"value"_s}});
    site.putJson("/text.json", QJsonValue(u"a \"quoted\" text"_s));

    EXPECT_EQ(site.response("/object.json"),
        (FakeWebsite::Response {"{\"key\":\"value\"}", "application/json", 200, {}, {}}));
    EXPECT_EQ(text(site.response("/text.json")->body), "\"a \\\"quoted\\\" text\"");
}

TEST(FakeWebsite, TargetOfAnAddressIsWhatTheClientSends)
{
    const std::pair<QString, QByteArray> cases[] = {
        {website().text(), "/"},
        {website().text() + u"/a/b.json"_s, "/a/b.json"},
        {website().text() + u"/search/?q=a%20b&lang=en"_s, "/search/?q=a%20b&lang=en"},
        {website().text() + u"/page#part"_s, "/page"},
        {website().text() + u"/a/../b"_s, "/b"},
    };
    for (const auto &[address, target] : cases) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(text(FakeWebsite::targetOf(Url(address))), text(target));
    }
}

namespace {

std::string updateError(const UpdateError &error)
{
    return std::string("UpdateError ") + error.what();
}

std::string libraryError(LibraryError::Kind kind)
{
    return std::string("LibraryError ") + LibraryError(kind).what();
}

std::string transferError(QNetworkReply::NetworkError code)
{
    return "TransferError " + errorName(code);
}

// One call of the in-memory fakes against a small site.
struct FakeCase
{
    const char *name;
    std::function<void(FakeWebsite &)> setUp;
    QString address; // a target on the website, or an absolute address
    qint64 limit;
    std::string expected;
    QList<QByteArray> requested; // the targets the site saw, in order
};

Url addressOf(const FakeCase &c)
{
    return c.address.startsWith(u'/') ? siteAddress(c.address.toLatin1()) : Url(c.address);
}

void addTenBytes(FakeWebsite &site)
{
    site.put("/ten", "0123456789", "text/plain");
}

} // namespace

TEST(FakeTransport, DataFollowsTheTransportRules)
{
    const QString host = websiteHost();
    const QByteArray official = website().text().toUtf8();
    const auto none = [](FakeWebsite &) {};
    const FakeCase cases[] = {
        {"exactly the limit", none, u"/ten"_s, 10, "body 0123456789", {"/ten"}},
        {"one byte over the limit", none, u"/ten"_s, 9, updateError(UpdateError::invalid()), {"/ten"}},
        {"empty body, limit 0", [](FakeWebsite &s) { s.put("/empty", "", "text/plain"); }, u"/empty"_s, 0, "body ",
            {"/empty"}},
        {"one byte, limit 0", [](FakeWebsite &s) { s.put("/one", "x", "text/plain"); }, u"/one"_s, 0,
            updateError(UpdateError::invalid()), {"/one"}},
        {"plain http", none, u"http://"_s + host + u"/ten"_s, 10, updateError(UpdateError::invalid()), {}},
        {"www alias", none, u"https://www."_s + host + u"/ten"_s, 10, updateError(UpdateError::invalid()), {}},
        {"explicit port", none, u"https://"_s + host + u":443/ten"_s, 10, updateError(UpdateError::invalid()), {}},
        {"404", none, u"/missing"_s, 10, updateError(UpdateError::http(404)), {"/missing"}},
        {"500 with a body",
            [](FakeWebsite &s) {
                s.put("/error", {"oops", "text/plain", 500, {}, {}});
            },
            u"/error"_s, 10, updateError(UpdateError::http(500)), {"/error"}},
        {"redirect to the www alias refused",
            [&](FakeWebsite &s) { s.redirect("/moved", "https://www." + host.toUtf8() + "/ten"); }, u"/moved"_s, 10,
            updateError(UpdateError::http(301)), {"/moved"}},
        {"redirect to another host refused",
            [](FakeWebsite &s) { s.redirectTo("/ten", "https://elsewhere.example/ten"); }, u"/ten"_s, 10,
            updateError(UpdateError::http(302)), {"/ten"}},
        {"redirect to an official path followed", [&](FakeWebsite &s) { s.redirect("/moved", official + "/ten"); },
            u"/moved"_s, 10, "body 0123456789", {"/moved", "/ten"}},
        {"relative redirect followed", [](FakeWebsite &s) { s.redirect("/moved", "/ten", 307); }, u"/moved"_s, 10,
            "body 0123456789", {"/moved", "/ten"}},
        {"redirect loop ends with its 3xx", [](FakeWebsite &s) { s.redirect("/loop", "/loop"); }, u"/loop"_s, 10,
            updateError(UpdateError::http(301)), QList<QByteArray>(11, "/loop")},
        {"declared length over the limit", [](FakeWebsite &s) { s.declareLength("/ten", 11); }, u"/ten"_s, 10,
            updateError(UpdateError::invalid()), {"/ten"}},
        {"undeclared length cut at the limit", [](FakeWebsite &s) { s.omitLength("/ten"); }, u"/ten"_s, 9,
            updateError(UpdateError::invalid()), {"/ten"}},
        {"undeclared length within the limit", [](FakeWebsite &s) { s.omitLength("/ten"); }, u"/ten"_s, 10,
            "body 0123456789", {"/ten"}},
        {"gzip body judged by its decoded size", [](FakeWebsite &s) { s.gzip("/ten"); }, u"/ten"_s, 10,
            "body 0123456789", {"/ten"}},
        {"gzip body decoded over the limit", [](FakeWebsite &s) { s.gzip("/ten"); }, u"/ten"_s, 9,
            updateError(UpdateError::invalid()), {"/ten"}},
        {"stall", [](FakeWebsite &s) { s.stall("/ten", 5); }, u"/ten"_s, 10,
            transferError(QNetworkReply::OperationCanceledError), {"/ten"}},
        {"body shorter than declared", [](FakeWebsite &s) { s.declareLength("/ten", 20); }, u"/ten"_s, 100,
            transferError(QNetworkReply::RemoteHostClosedError), {"/ten"}},
    };
    for (const FakeCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWebsite site;
        addTenBytes(site);
        c.setUp(site);
        FakeTransport transport(site);

        EXPECT_EQ(settle(transport.data(addressOf(c), c.limit)).description, c.expected);
        EXPECT_EQ(site.requestedTargets(), c.requested);
    }
}

TEST(FakeTransport, DownloadWritesAPrivateFileOfExactlyTheServedBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FakeWebsite site;
    addTenBytes(site);
    FakeTransport transport(site, folder.path());

    std::string description;
    const std::optional<QString> path = settleDownload(transport.download(siteAddress("/ten"), 10), description);

    ASSERT_TRUE(path) << description;
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(text(file.readAll()), "0123456789");
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(folder.path()).absolutePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFile::Permissions()) << "the file is readable by others";
}

TEST(FakeTransport, FailedDownloadLeavesNoFile)
{
    const QString host = websiteHost();
    const QByteArray official = website().text().toUtf8();
    const auto none = [](FakeWebsite &) {};
    // `limit` is the expected size here.
    const FakeCase cases[] = {
        {"one byte short", none, u"/ten"_s, 11, updateError(UpdateError::integrity()), {"/ten"}},
        {"one byte long", none, u"/ten"_s, 9, updateError(UpdateError::integrity()), {"/ten"}},
        {"status 500",
            [](FakeWebsite &s) {
                s.put("/ten", {"0123456789", "text/plain", 500, {}, {}});
            },
            u"/ten"_s, 10, updateError(UpdateError::http(500)), {"/ten"}},
        {"not official", none, u"https://www."_s + host + u"/ten"_s, 10, updateError(UpdateError::invalid()), {}},
    };
    for (const FakeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        FakeWebsite site;
        addTenBytes(site);
        c.setUp(site);
        FakeTransport transport(site, folder.path());

        std::string description;
        const std::optional<QString> path = settleDownload(transport.download(addressOf(c), c.limit), description);

        EXPECT_EQ(description, c.expected);
        EXPECT_FALSE(path);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        EXPECT_EQ(site.requestedTargets(), c.requested);
    }
}

TEST(FakeTransport, ReadFunctionFollowsTheVerifiedGetRules)
{
    const QString host = websiteHost();
    const QByteArray official = website().text().toUtf8();
    const auto none = [](FakeWebsite &) {};
    const std::string corrupt = libraryError(LibraryError::Kind::corrupt);
    const std::string unavailable = libraryError(LibraryError::Kind::unavailable);
    struct ReadCase
    {
        FakeCase call;
        QString mime;
    };
    const ReadCase cases[] = {
        {{"exact MIME within the limit", none, u"/ten"_s, 10, "body 0123456789", {"/ten"}}, u"text/plain"_s},
        {{"query allowed", [](FakeWebsite &s) { s.put("/search/?q=x", "found", "text/html"); }, u"/search/?q=x"_s, 10,
             "body found", {"/search/?q=x"}},
            u"text/html"_s},
        {{"fragment refused", none, u"/ten#top"_s, 10, unavailable, {}}, u"text/plain"_s},
        {{"www alias refused", none, u"https://www."_s + host + u"/ten"_s, 10, unavailable, {}}, u"text/plain"_s},
        {{"over the limit", none, u"/ten"_s, 9, corrupt, {"/ten"}}, u"text/plain"_s},
        {{"empty body, limit 0", [](FakeWebsite &s) { s.put("/empty", "", "text/plain"); }, u"/empty"_s, 0, "body ",
             {"/empty"}},
            u"text/plain"_s},
        {{"other MIME", none, u"/ten"_s, 10, corrupt, {"/ten"}}, u"text/html"_s},
        {{"MIME in other letter case", none, u"/ten"_s, 10, corrupt, {"/ten"}}, u"Text/Plain"_s},
        {{"served wrong MIME", [](FakeWebsite &s) { s.wrongMime("/ten", "application/octet-stream"); }, u"/ten"_s, 10,
             corrupt, {"/ten"}},
            u"text/plain"_s},
        {{"MIME parameters ignored", [](FakeWebsite &s) { s.put("/ten", "0123456789", "text/plain; charset=utf-8"); },
             u"/ten"_s, 10, "body 0123456789", {"/ten"}},
            u"text/plain"_s},
        {{"no Content-Type", [](FakeWebsite &s) { s.put("/ten", "0123456789", ""); }, u"/ten"_s, 10, corrupt, {"/ten"}},
            u"text/plain"_s},
        {{"404", none, u"/missing"_s, 10, corrupt, {"/missing"}}, u"text/plain"_s},
        {{"followed official redirect changes the final address",
             [&](FakeWebsite &s) { s.redirect("/moved", official + "/ten"); }, u"/moved"_s, 10, corrupt,
             {"/moved", "/ten"}},
            u"text/plain"_s},
        {{"refused redirect", [](FakeWebsite &s) { s.redirectTo("/ten", "https://elsewhere.example/ten"); }, u"/ten"_s,
             10, corrupt, {"/ten"}},
            u"text/plain"_s},
        {{"declared length over the limit", [](FakeWebsite &s) { s.declareLength("/ten", 11); }, u"/ten"_s, 10, corrupt,
             {"/ten"}},
            u"text/plain"_s},
        {{"encoded length not compared with the limit", [](FakeWebsite &s) { s.gzip("/ten"); }, u"/ten"_s, 10,
             "body 0123456789", {"/ten"}},
            u"text/plain"_s},
        {{"decoded body over the limit", [](FakeWebsite &s) { s.gzip("/ten"); }, u"/ten"_s, 9, corrupt, {"/ten"}},
            u"text/plain"_s},
        {{"unknown length passes the head check", [](FakeWebsite &s) { s.omitLength("/ten"); }, u"/ten"_s, 10,
             "body 0123456789", {"/ten"}},
            u"text/plain"_s},
        {{"flipped byte is the caller's to find", [](FakeWebsite &s) { s.flipByte("/ten", 0); }, u"/ten"_s, 10,
             "body \xCF"
             "123456789",
             {"/ten"}},
            u"text/plain"_s},
        {{"stall", [](FakeWebsite &s) { s.stall("/ten", 5); }, u"/ten"_s, 10,
             transferError(QNetworkReply::OperationCanceledError), {"/ten"}},
            u"text/plain"_s},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.call.name);
        FakeWebsite site;
        addTenBytes(site);
        c.call.setUp(site);
        const FakeTransport::ReadFunction read = FakeTransport(site).readFunction();

        EXPECT_EQ(settle(read(addressOf(c.call), c.mime, c.call.limit)).description, c.call.expected);
        EXPECT_EQ(site.requestedTargets(), c.call.requested);
    }
}
