/*
 * Maps each data node to its stored name, host and snapshot address, and decides which node is
 * tried first.
 */
#include "dashboard/data/DesktopDashboardNode.h"

#include "library/Site.h"

using namespace Qt::StringLiterals;

namespace nvl::dashboardNode {

std::optional<DesktopDashboardNode> fromRaw(const QString &raw)
{
    // Searches through raw(), so each name is written once; a node left out of allCases could be
    // stored but never read back.
    for (const DesktopDashboardNode node : allCases) {
        if (dashboardNode::raw(node) == raw)
            return node;
    }
    return std::nullopt;
}

QString raw(DesktopDashboardNode node)
{
    // Without a default case, compilers can warn about an enumerator that is not handled. A value
    // outside the enum reaches Q_UNREACHABLE, which is undefined behaviour.
    switch (node) {
    case DesktopDashboardNode::beijing:
        return u"beijing"_s;
    case DesktopDashboardNode::hongKong:
        return u"hongKong"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

QString host(DesktopDashboardNode node)
{
    switch (node) {
    case DesktopDashboardNode::beijing:
        return dashboardHost();
    case DesktopDashboardNode::hongKong:
        return websiteHost();
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<Url> endpoint(DesktopDashboardNode node)
{
    return endpointOn(host(node));
}

std::optional<Url> endpointOn(const QString &host)
{
    // Checked before joining, since a "/" or "@" in the setting would change which host or path
    // the address means.
    if (!isBareHost(host))
        return std::nullopt;
    return Url(u"https://"_s + host + u"/tools/pellar-platform-dashboard/public-analytics.json"_s);
}

QList<DesktopDashboardNode> order(
    const std::optional<QString> &country, std::optional<DesktopDashboardNode> lastVerified)
{
    DesktopDashboardNode first = DesktopDashboardNode::hongKong;
    // A known country outranks the last verified node: "HK" with beijing last verified still gives
    // hongKong, then beijing.
    if (country)
        first = *country == u"CN"_s ? DesktopDashboardNode::beijing : DesktopDashboardNode::hongKong;
    else if (lastVerified)
        first = *lastVerified;
    const DesktopDashboardNode second
        = first == DesktopDashboardNode::beijing ? DesktopDashboardNode::hongKong : DesktopDashboardNode::beijing;
    return {first, second};
}

} // namespace nvl::dashboardNode
