#pragma once

#include "dashboard/data/DesktopDashboardNode.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

// Neither node nor the stored copy gave a valid snapshot: the pages show their failure panel.
class DesktopDashboardUnavailable : public std::exception
{
public:
    const char *what() const noexcept override { return "The dashboard data cannot be loaded from the network."; }
};

// What load() reads the network through: the country lookup and one node's snapshot.
// Both throw only DesktopDashboardCancelled.
class DesktopDashboardFetcher
{
public:
    virtual ~DesktopDashboardFetcher() = default;
    virtual QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token stop) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> snapshot(DesktopDashboardNode node, std::stop_token stop) = 0;

    // DesktopDashboardNetwork.
    static DesktopDashboardFetcher &network();
};

// What load() decodes through: the snapshot of valid bytes, nothing for invalid ones.
class DesktopDashboardDecoder
{
public:
    virtual ~DesktopDashboardDecoder() = default;
    virtual QCoro::Task<std::optional<DesktopDashboardSnapshot>> decode(QByteArray bytes) = 0;

    // DesktopDashboardSnapshot::decode on a worker thread: a large snapshot takes longer
    // to parse than the window may wait.
    static DesktopDashboardDecoder &background();
    // `decode` on a worker thread (an InvalidSnapshot it throws gives nothing).
    static std::unique_ptr<DesktopDashboardDecoder> onWorker(
        std::function<DesktopDashboardSnapshot(const QByteArray &)> decode);
};

// The dashboard's stored state: the keys "dashboardLastSnapshot", "dashboardPreferredNode",
// "dashboardCache" and "dashboardCacheNode" in a typed store (UserDefaults' types).
class DesktopDashboardStore
{
public:
    virtual ~DesktopDashboardStore() = default;
    // The stored values of the four keys (absent keys left out).
    virtual QCoro::Task<QVariantMap> values() = 0;
    // Removes `removed` and stores `values`, in one write of the file before it ends.
    virtual QCoro::Task<> change(QVariantMap values, QStringList removed) = 0;
};

// The result of one load: the snapshot and where it came from.
struct DesktopDashboardResult
{
    DesktopDashboardSnapshot snapshot;
    // The node that served it; for the stored copy, the node recorded with it.
    DesktopDashboardNode node = DesktopDashboardNode::hongKong;
    // No node answered and this is the stored copy.
    bool cached = false;
    // It came from the second node of the order. Never true with `cached`.
    bool fallback = false;

    bool operator==(const DesktopDashboardResult &) const = default;

    // The stored keys.
    static const QString lastSnapshotKey; // {"data": bytes, "node": raw node}
    static const QString preferredNodeKey; // raw node
    static const QString olderCacheKey; // bytes
    static const QString olderCacheNodeKey; // raw node

    // The nodes in the order of the visitor's country, the first valid snapshot kept as the
    // last good copy, else that stored copy. Throws DesktopDashboardCancelled once `stop` is
    // requested (nothing is written after it) and DesktopDashboardUnavailable when no source
    // gives a valid snapshot. A failed load never rewrites or removes the stored copy. Runs
    // on the main thread without blocking it: the network is awaited, the decoding and the
    // store run on worker threads.
    static QCoro::Task<DesktopDashboardResult> load(std::stop_token stop = {});
    static QCoro::Task<DesktopDashboardResult> load(DesktopDashboardFetcher &fetcher, DesktopDashboardDecoder &decoder,
        DesktopDashboardStore &store, std::stop_token stop = {});
};

} // namespace nvl
