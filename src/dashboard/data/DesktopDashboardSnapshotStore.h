#pragma once

#include "dashboard/data/DesktopDashboardNetwork.h"
#include "dashboard/data/DesktopDashboardResult.h"

#include <QString>

class QThread;
#include <memory>

namespace nvl {

// The dashboard's stored state in a UserDefaults file of its own, "DashboardSnapshot.json"
// beside the standard "UserDefaults.json": a store rewrites its whole file on every change,
// and the ordinary settings must not rewrite a multi-megabyte snapshot each time.
//
// The store is opened, read, encoded and written on a worker thread of its own, one
// operation after the other: encoding a 16 MiB snapshot as the store's JSON takes far
// longer than the window may wait. A missing file starts empty; a corrupt, cut or
// oversized one gives what could be read of it and is set aside before the first write,
// never written over (see UserDefaults).
class DesktopDashboardSnapshotStore final : public DesktopDashboardStore
{
public:
    // What the store reads of its file at most: the largest snapshot a node may send, as
    // Base64, and room for the rest of the file (the node's name, the preferred node) many
    // times over. A larger file is none the store wrote.
    static constexpr qint64 fileSizeLimit = (DesktopDashboardNetwork::snapshotLimit + 2) / 3 * 4 + (qint64(4) << 20);

    explicit DesktopDashboardSnapshotStore(QString filePath);
    // Waits for the operation that runs.
    ~DesktopDashboardSnapshotStore() override;
    // Waits until the operations handed over so far have run (a change is on disk).
    void waitForDone();
    Q_DISABLE_COPY_MOVE(DesktopDashboardSnapshotStore)

    // The one store of the process, over standardFilePath().
    static DesktopDashboardSnapshotStore &standard();
    static QString standardFilePath();

    const QString &filePath() const;
    // The thread the store lives and works on, once the first operation has opened it.
    QThread *workerThread() const;

    QCoro::Task<QVariantMap> values() override;
    QCoro::Task<> change(QVariantMap values, QStringList removed) override;

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
};

} // namespace nvl
