// The dashboard's reads against the fake website over TLS (the integration part of these
// tests): the two nodes and the country lookup, each a host of its own.

#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardNetwork.h"
#include "library/Site.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

using testing::FakeWebsite;
using testing::FakeWebsiteServer;
using Node = DesktopDashboardNode;
namespace network = DesktopDashboardNetwork;

// The path under which both nodes are asked. Tests serve it on one fake site or the other and
// compare it with the targets that the site recorded.
const QByteArray snapshotPath = "/tools/pellar-platform-dashboard/public-analytics.json";

// The type of a stored exception can be found out by throwing it again, so this rethrows it and
// reports which handler caught it.
bool cancelled(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DesktopDashboardCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

// GoogleTest builds a new fixture for each test, so the site and the server below are new ones
// each time.
class DesktopDashboardNetworkTest : public ::testing::Test
{
protected:
    // Reads within the test's own (short) deadline and limit.
    testing::TaskOutcome<std::optional<QByteArray>> read(
        const std::optional<Url> &url, qint64 limit = 1000, std::chrono::milliseconds timeout = 20s)
    {
        // The network function takes the timeout before the limit, the other way round from this
        // helper. A duration and a plain integer don't convert into each other here, so a mix-up
        // would not compile.
        return testing::finish(network::read(url, timeout, limit));
    }

    // Adds up all three hosts, so that a request shows no matter which of them it reached.
    int requestCount()
    {
        return int(site.requests().size() + server.dashboardSite().requests().size()
            + server.countryLookupSite().requests().size());
    }

    // The order of these members matters. The server is built around the site and the defaults
    // come from the server, and members are destroyed in reverse, so what depends on another goes
    // first.
    FakeWebsite site;
    FakeWebsiteServer server {site};
    FakeWebsiteServer::ApplicationDefaults defaults = server.installAsApplicationDefaults();
};

TEST_F(DesktopDashboardNetworkTest, EachNodeAnswersFromItsOwnHost)
{
    // The same path gets a different body on each host, so a request to the wrong host would show
    // in the body as well as in the recorded targets.
    site.put(snapshotPath, "hong kong", "application/json");
    server.dashboardSite().put(snapshotPath, "beijing", "application/json");
    const auto hongKong = testing::finish(network::snapshot(Node::hongKong));
    const auto beijing = testing::finish(network::snapshot(Node::beijing));
    ASSERT_TRUE(hongKong.value && beijing.value) << hongKong.describe() << " / " << beijing.describe();
    EXPECT_EQ(*hongKong.value, QByteArray("hong kong"));
    EXPECT_EQ(*beijing.value, QByteArray("beijing"));
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {snapshotPath});
    EXPECT_EQ(server.dashboardSite().requestedTargets(), QList<QByteArray> {snapshotPath});
    EXPECT_TRUE(server.countryLookupSite().requests().isEmpty());
}

TEST_F(DesktopDashboardNetworkTest, TheCountryComesFromTheLookupHostsRoot)
{
    server.countryLookupSite().putJson("/", QByteArray(R"({"ip":"192.0.2.1","country":"CN"})"));
    const auto country = testing::finish(network::visitorCountry());
    ASSERT_TRUE(country.value) << country.describe();
    EXPECT_EQ(*country.value, std::optional<QString>(u"CN"_s));
    EXPECT_EQ(server.countryLookupSite().requestedTargets(), QList<QByteArray> {"/"});

    // Replaces the first answer at the same path with one in small letters, which is refused and
    // not turned into capitals.
    server.countryLookupSite().putJson("/", QByteArray(R"({"country":"cn"})"));
    const auto lowerCase = testing::finish(network::visitorCountry());
    // There are two layers here. The outer optional says that the task ended with a value and not
    // with an exception, the inner one whether there was an answer. A refused answer is an empty
    // inner value, not an error.
    EXPECT_TRUE(lowerCase.value && !*lowerCase.value) << lowerCase.describe();
    // The second call asked the host again, so the country found by the first was not reused.
    EXPECT_EQ(server.countryLookupSite().requests().size(), 2);
}

TEST_F(DesktopDashboardNetworkTest, RedirectsAndOtherStatusesGiveNothingAfterOneRequest)
{
    site.put("/elsewhere.json", "moved", "application/json");
    const Url endpoint = *dashboardNode::endpoint(Node::hongKong);
    struct Case
    {
        int status;
        // Without a stored response the path is left empty, which is how the 404 comes about. The
        // redirect cases don't look at this member.
        bool stored;
    };
    for (const Case c : {Case {301, true}, Case {302, true}, Case {307, true}, Case {404, false}, Case {500, true}}) {
        // Requests, response and faults of the previous case are cleared first. Otherwise an
        // earlier redirect could answer for this case and the list of targets would hold more than
        // one entry.
        site.clearRequests();
        site.remove(snapshotPath);
        site.clearFaults(snapshotPath);
        if (c.status >= 300 && c.status < 400)
            site.redirectTo(snapshotPath, website().text().toUtf8() + "/elsewhere.json", c.status);
        else if (c.stored)
            site.put(snapshotPath, {"failed", "application/json", c.status, {}, {}});
        const auto outcome = read(endpoint);
        EXPECT_TRUE(outcome.value && !*outcome.value) << c.status << ": " << outcome.describe();
        // /elsewhere.json would have answered "moved", so a single recorded target shows that the
        // redirect was not followed.
        EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {snapshotPath}) << c.status;
    }
}

TEST_F(DesktopDashboardNetworkTest, StalledBodyGivesNothingAtTheDeadline)
{
    // The 500 bytes lie under the limit of 1000 used below, so the limit plays no part and the 300
    // ms deadline is what ends the read.
    site.put(snapshotPath, QByteArray(500, 'x'), "application/json");
    site.stall(snapshotPath, 10);
    const auto outcome = read(*dashboardNode::endpoint(Node::hongKong), 1000, 300ms);
    EXPECT_TRUE(outcome.value && !*outcome.value) << outcome.describe();
}

TEST_F(DesktopDashboardNetworkTest, BodiesPastTheLimitGiveNothing)
{
    const Url endpoint = *dashboardNode::endpoint(Node::beijing);
    FakeWebsite &node = server.dashboardSite();
    struct Case
    {
        const char *name;
        QByteArray body;
        std::function<void()> fault;
        bool accepted;
    };
    // The limit is 1000 bytes: 1000 pass and 1001 don't. A declared length of 5000 is refused
    // although the body has 100 bytes. With gzip the decoded size counts: 200000 equal letters
    // travel as far fewer bytes and are still refused.
    const Case cases[] = {
        {"at the limit", QByteArray(1000, 'a'), [] {}, true},
        {"one byte over", QByteArray(1001, 'a'), [] {}, false},
        {"declared over, short body", QByteArray(100, 'a'), [&] { node.declareLength(snapshotPath, 5000); }, false},
        {"gzip within", QByteArray(1000, 'a'), [&] { node.gzip(snapshotPath); }, true},
        {"gzip decoding past it", QByteArray(200000, 'a'), [&] { node.gzip(snapshotPath); }, false},
    };
    for (const Case &c : cases) {
        // Faults stay on the site until cleared, so they are removed before the new body is put
        // there, and the fault of this case is set after it.
        node.clearAllFaults();
        node.put(snapshotPath, c.body, "application/json");
        c.fault();
        const auto outcome = read(endpoint);
        ASSERT_TRUE(outcome.value) << c.name << ": " << outcome.describe();
        if (c.accepted)
            EXPECT_EQ(*outcome.value, std::optional<QByteArray>(c.body)) << c.name;
        else
            EXPECT_EQ(*outcome.value, std::nullopt) << c.name;
    }
}

TEST_F(DesktopDashboardNetworkTest, ProductLimitsRefuseAHugeSnapshotAndCountryAnswer)
{
    // 64 MiB of decoded snapshot from a few kilobytes of gzip, and a lookup answer of
    // 64 KiB of valid JSON: both are no answer.
    site.put(snapshotPath, QByteArray(network::snapshotLimit + 1, ' '), "application/json");
    site.gzip(snapshotPath);
    const auto snapshot = testing::finish(network::snapshot(Node::hongKong));
    EXPECT_TRUE(snapshot.value && !*snapshot.value) << snapshot.describe();

    // The padding alone is as long as the limit, so the JSON around it takes the answer past it.
    // The country "CN" would be accepted in a short answer, so it is the size that refuses this
    // one.
    const QByteArray padding(network::countryLimit, 'p');
    server.countryLookupSite().putJson("/", QByteArray(R"({"country":"CN","padding":")") + padding + "\"}");
    const auto country = testing::finish(network::visitorCountry());
    EXPECT_TRUE(country.value && !*country.value) << country.describe();
}

TEST_F(DesktopDashboardNetworkTest, AStopDuringTheTransferThrowsTheCancellation)
{
    site.put(snapshotPath, QByteArray(500, 'x'), "application/json");
    site.stall(snapshotPath, 10);
    std::stop_source stop;
    // The deadline of 120 s is far off, so that the stop and not the timeout ends this read.
    const auto outcome
        = testing::start(network::read(*dashboardNode::endpoint(Node::hongKong), 120s, 1000, stop.get_token()));
    // Waits until the site has recorded the request. Without this the stop could come before the
    // transfer, which is the other case, tested further down.
    ASSERT_TRUE(testing::spinUntil([&] { return !site.requests().isEmpty(); }));
    EXPECT_FALSE(outcome->finished);
    stop.request_stop();
    ASSERT_TRUE(testing::spinUntil([&] { return outcome->finished; }));
    EXPECT_TRUE(cancelled(outcome->error)) << outcome->describe();

    // A stop before the read asks nothing.
    site.clearRequests();
    // A stop source stays stopped once it was asked to stop, so its token can serve again for a
    // read that is cancelled from the start.
    const auto early = testing::finish(network::snapshot(Node::hongKong, stop.get_token()));
    EXPECT_TRUE(cancelled(early.error)) << early.describe();
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(DesktopDashboardNetworkTest, RefusedAddressesAreNeverRequested)
{
    // Gives the root a page, so that a request that did go out to it would come back with a body
    // and fail the check on the outcome.
    site.put("/", "root", "text/plain");
    // In order: no address, an empty host, a host with a port, plain http, a foreign host, another
    // port, a user name, and a scheme other than https.
    const std::optional<Url> refused[] = {
        std::nullopt,
        dashboardNode::endpointOn(u""_s),
        dashboardNode::endpointOn(u"norvale.example:443"_s),
        Url(u"http://"_s + websiteHost() + QString::fromUtf8(snapshotPath)),
        Url(u"https://other.example/"_s),
        Url(u"https://"_s + websiteHost() + u":8443/"_s),
        Url(u"https://user@"_s + websiteHost() + u"/"_s),
        Url(u"ftp://"_s + websiteHost() + u"/"_s),
    };
    for (const std::optional<Url> &url : refused) {
        const auto outcome = read(url);
        EXPECT_TRUE(outcome.value && !*outcome.value) << (url ? url->text().toStdString() : "(none)");
    }
    EXPECT_EQ(requestCount(), 0);
    // Requests through the proxy have a list of their own, which requestCount() leaves out.
    EXPECT_TRUE(server.proxyRequests().isEmpty());
}

TEST_F(DesktopDashboardNetworkTest, SendsNoHeaderFieldsOfItsOwnAndKeepsNothing)
{
    // The response sets a cookie, so that the second read has something it could send back.
    FakeWebsite::Response response {"body", "application/json", 200, {{"Set-Cookie", "session=1; Secure"}}, {}};
    site.put(snapshotPath, response);
    const Url endpoint = *dashboardNode::endpoint(Node::hongKong);
    ASSERT_TRUE(read(endpoint).value);
    ASSERT_TRUE(read(endpoint).value);
    // Two recorded requests for two reads of one address show that the second was not answered
    // from a cache.
    ASSERT_EQ(site.requests().size(), 2);
    for (const FakeWebsite::Request &request : site.requests()) {
        EXPECT_EQ(request.method, QByteArray("GET"));
        EXPECT_TRUE(request.header("cache-control").isEmpty()) << request.header("cache-control").toStdString();
        EXPECT_TRUE(request.header("pragma").isEmpty());
        EXPECT_NE(request.header("user-agent"), QByteArray("RO-Revuva-zodOV"));
        EXPECT_TRUE(request.header("cookie").isEmpty());
    }
}

} // namespace
} // namespace nvl
