#pragma once

#include "platform/Url.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// The two data nodes that publish the analytics snapshot at the same path. The raw value
// is what the dashboard's stored state records.
enum class DesktopDashboardNode { beijing, hongKong };

namespace dashboardNode {

inline constexpr DesktopDashboardNode allCases[] = {DesktopDashboardNode::beijing, DesktopDashboardNode::hongKong};

// "beijing" or "hongKong"; any other text, other letter cases included, gives nothing.
std::optional<DesktopDashboardNode> fromRaw(const QString &raw);
QString raw(DesktopDashboardNode node);

// beijing: the dashboard data host; hongKong: the website host. Both as written.
QString host(DesktopDashboardNode node);
// "https://" + host + the snapshot's path; nothing when the host setting is not a bare
// host name (then the node gives nothing, without a request).
std::optional<Url> endpoint(DesktopDashboardNode node);
// The same for any host, so that refused settings can be checked.
std::optional<Url> endpointOn(const QString &host);

// The order in which to try the nodes: with a country, beijing first for exactly "CN",
// else hongKong; without one, `lastVerified`, else hongKong. Always both, the chosen first.
QList<DesktopDashboardNode> order(
    const std::optional<QString> &country, std::optional<DesktopDashboardNode> lastVerified);

} // namespace dashboardNode

} // namespace nvl
