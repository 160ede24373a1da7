#pragma once

#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "support/TaskOutcome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <exception>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace nvl::testing {

inline snapshots::SiteHosts snapshotHosts()
{
    return {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
}

// valid-min decoded: sites listed personal, asset, union.
inline const DesktopDashboardSnapshot &validMinSnapshot()
{
    static const DesktopDashboardSnapshot snapshot
        = DesktopDashboardSnapshot::decode(snapshots::validMin(snapshotHosts()));
    return snapshot;
}

// The typical snapshot decoded, as the screenshots show it.
inline const DesktopDashboardSnapshot &typicalSnapshot()
{
    static const DesktopDashboardSnapshot snapshot
        = DesktopDashboardSnapshot::decode(snapshots::typical(snapshotHosts()));
    return snapshot;
}

inline DesktopDashboardResult resultOf(DesktopDashboardSnapshot snapshot, bool cached = false, bool fallback = false,
    DesktopDashboardNode node = DesktopDashboardNode::hongKong)
{
    return DesktopDashboardResult {
        .snapshot = std::move(snapshot), .node = node, .cached = cached, .fallback = fallback};
}

// One load the fake loader has been asked for, settled by the test.
class PendingLoad final : public QObject
{
    Q_OBJECT

public:
    std::stop_token stop;
    std::optional<DesktopDashboardResult> result;
    std::exception_ptr error;
    bool settled = false;
    // The loader has handed its outcome on; the screen takes it up on the same call.
    bool delivered = false;
    // Hands the result over even after its stop was requested (a late outcome).
    bool ignoresStop = false;

    void succeed(DesktopDashboardResult value)
    {
        result = std::move(value);
        settle();
    }
    void fail(std::exception_ptr failure)
    {
        error = std::move(failure);
        settle();
    }

Q_SIGNALS:
    void done();

private:
    void settle()
    {
        settled = true;
        Q_EMIT done();
    }
};

// A loader that answers at once with `immediate` when it is set, else holds each request
// until the test settles it.
class FakeLoader
{
public:
    std::optional<DesktopDashboardResult> immediate;
    QList<std::shared_ptr<PendingLoad>> requests;

    DesktopDashboardLoader loader()
    {
        return [this](std::stop_token stop) {
            auto load = std::make_shared<PendingLoad>();
            load->stop = stop;
            if (immediate)
                load->succeed(*immediate);
            requests.append(load);
            return run(load);
        };
    }

    std::shared_ptr<PendingLoad> last() const { return requests.isEmpty() ? nullptr : requests.last(); }

private:
    // A free coroutine over its own shared state: it outlives the loader and the screen.
    static QCoro::Task<DesktopDashboardResult> run(std::shared_ptr<PendingLoad> load)
    {
        if (!load->settled)
            co_await qCoro(load.get(), &PendingLoad::done);
        load->delivered = true;
        if (load->stop.stop_requested() && !load->ignoresStop)
            throw DesktopDashboardCancelled();
        if (load->error)
            std::rethrow_exception(load->error);
        co_return *load->result;
    }
};

// Waits until the screen has taken up its loader's outcome (a loaded result is taken once
// its report has been built off the window's thread) and has laid out what it built.
inline bool loadSettled(const DesktopDashboardContentView &view)
{
    const bool settled = spinUntil([&] { return !view.isLoading(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return settled;
}

// Settles `load` and waits until the screen has been handed its outcome and, unless the load
// was stopped meanwhile, has taken it up.
inline void deliver(const DesktopDashboardContentView &view, PendingLoad &load, DesktopDashboardResult result)
{
    load.succeed(std::move(result));
    EXPECT_TRUE(spinUntil([&] { return load.delivered && (load.stop.stop_requested() || !view.isLoading()); }))
        << "the loader never handed its result on";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

inline void deliverError(PendingLoad &load, std::exception_ptr error)
{
    load.fail(std::move(error));
    EXPECT_TRUE(spinUntil([&] { return load.delivered; })) << "the loader never handed its error on";
}

inline std::exception_ptr cannotLoad()
{
    return std::make_exception_ptr(DesktopDashboardUnavailable());
}

} // namespace nvl::testing
