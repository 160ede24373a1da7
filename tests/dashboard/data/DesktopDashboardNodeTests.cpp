/*
 * Checks the functions behind the dashboard's choice of node without a server: the raw names of
 * the nodes, the order in which they are tried, the addresses built from host names, and the
 * parsing of the country answer. The parts fit together in that a parsed country, or nothing, is
 * the first argument of the ordering, and the first node of the order is the one to ask first. The
 * tests share no state, so they can run in any order.
 */
#include "dashboard/data/DesktopDashboardNetwork.h"
#include "dashboard/data/DesktopDashboardNode.h"
#include "library/Site.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Node = DesktopDashboardNode;

TEST(DesktopDashboardNode, RawValuesAreExact)
{
    EXPECT_EQ(dashboardNode::fromRaw(u"beijing"_s), Node::beijing);
    EXPECT_EQ(dashboardNode::fromRaw(u"hongKong"_s), Node::hongKong);
    for (const QString &other : {u"Beijing"_s, u"hongkong"_s, u"HONGKONG"_s, u""_s, u" beijing"_s})
        EXPECT_EQ(dashboardNode::fromRaw(other), std::nullopt) << other.toStdString();
    for (const Node node : dashboardNode::allCases)
        EXPECT_EQ(dashboardNode::fromRaw(dashboardNode::raw(node)), node);
}

TEST(DesktopDashboardNode, OrderFollowsCountryThenLastVerifiedThenHongKong)
{
    struct Case
    {
        std::optional<QString> country;
        std::optional<Node> lastVerified;
        QList<Node> expected;
    };
    // The country decides before the last verified node does: "CN" puts beijing first even when
    // hongKong was verified last, and "HK" and "DE" put hongKong first. Without a country the
    // verified node leads, and without either it is hongKong. Both nodes are in each list, so the
    // second remains as a fallback.
    const Case cases[] = {
        {u"CN"_s, Node::hongKong, {Node::beijing, Node::hongKong}},
        {u"CN"_s, std::nullopt, {Node::beijing, Node::hongKong}},
        {u"HK"_s, Node::beijing, {Node::hongKong, Node::beijing}},
        {u"DE"_s, std::nullopt, {Node::hongKong, Node::beijing}},
        {std::nullopt, Node::beijing, {Node::beijing, Node::hongKong}},
        {std::nullopt, Node::hongKong, {Node::hongKong, Node::beijing}},
        {std::nullopt, std::nullopt, {Node::hongKong, Node::beijing}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboardNode::order(c.country, c.lastVerified), c.expected)
            << c.country.value_or(u"(none)"_s).toStdString();
}

TEST(DesktopDashboardNode, EndpointsDifferOnlyInTheirHostAndUseHttps)
{
    const std::optional<Url> beijing = dashboardNode::endpoint(Node::beijing);
    const std::optional<Url> hongKong = dashboardNode::endpoint(Node::hongKong);
    ASSERT_TRUE(beijing && hongKong);
    EXPECT_EQ(
        beijing->text(), u"https://"_s + dashboardHost() + u"/tools/pellar-platform-dashboard/public-analytics.json"_s);
    EXPECT_EQ(
        hongKong->text(), u"https://"_s + websiteHost() + u"/tools/pellar-platform-dashboard/public-analytics.json"_s);
    EXPECT_EQ(dashboardNode::host(Node::hongKong), websiteHost());
    EXPECT_EQ(dashboardNode::host(Node::beijing), dashboardHost());
    for (const Url &url : {*beijing, *hongKong}) {
        EXPECT_EQ(url.url().scheme(), u"https"_s);
        // QUrl gives -1 when an address names no port, so the default port of https is used and
        // not written out.
        EXPECT_EQ(url.url().port(), -1);
    }
    // Puts the other host into the address and compares the whole, so a difference in path, query
    // or user name would show as well.
    QUrl withoutHost = beijing->url();
    withoutHost.setHost(hongKong->url().host());
    EXPECT_EQ(withoutHost, hongKong->url());
}

TEST(DesktopDashboardNode, HostsThatAreNotBareHostNamesHaveNoEndpoint)
{
    // A scheme, port, path, user name, capital, space, query or fragment each makes the host
    // unusable, as does an empty text. The node addresses and the lookup address follow the same
    // rule.
    for (const QString &host : {u""_s, u"https://dashboard.example"_s, u"dashboard.example:443"_s,
             u"dashboard.example/x"_s, u"user@dashboard.example"_s, u"Dashboard.example"_s, u"dash board.example"_s,
             u"dashboard.example?q"_s, u"dashboard.example#f"_s}) {
        EXPECT_EQ(dashboardNode::endpointOn(host), std::nullopt) << host.toStdString();
        EXPECT_EQ(DesktopDashboardNetwork::countryEndpointOn(host), std::nullopt) << host.toStdString();
    }
    // The same name without any additions is accepted, so the refusals above come from the
    // additions.
    EXPECT_TRUE(dashboardNode::endpointOn(u"dashboard.example"_s));
    const std::optional<Url> lookup = DesktopDashboardNetwork::countryEndpoint();
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->text(), u"https://"_s + countryLookupHost() + u"/"_s);
}

TEST(DesktopDashboardCountry, AcceptsOnlyTwoAsciiCapitalsAsTheyCame)
{
    EXPECT_EQ(DesktopDashboardNetwork::country(R"({"ip":"1.2.3.4","country":"CN","city":"x"})"), u"CN"_s);
    EXPECT_EQ(DesktopDashboardNetwork::country(R"({"country":"DE"})"), u"DE"_s);
    // "XX" and "ZZ" have the right form and are still refused, so two capitals alone aren't
    // enough. The rows with \x escapes are ordinary literals because a raw string would keep the
    // backslashes as text. The last row lacks its closing brace.
    const QByteArray refused[] = {
        R"({"country":"cn"})",
        R"({"country":"Cn"})",
        R"({"country":"C"})",
        R"({"country":"CHN"})",
        R"({"country":"XX"})",
        R"({"country":"ZZ"})",
        "{\"country\":\"\xc3\x89\"}", // É: two bytes, not A to Z
        "{\"country\":\"C\xc3\x89\"}",
        R"({"country":""})",
        R"({"country":86})",
        R"({"country":null})",
        R"({"country":["CN"]})",
        R"({"code":"CN"})",
        R"(["CN"])",
        R"("CN")",
        "country=CN",
        "",
        R"({"country":"CN")",
    };
    for (const QByteArray &answer : refused)
        EXPECT_EQ(DesktopDashboardNetwork::country(answer), std::nullopt) << answer.toStdString();
}

} // namespace
} // namespace nvl
