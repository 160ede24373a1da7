#include "dashboard/data/DesktopDashboardSnapshotStore.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace nvl {

struct DesktopDashboardSnapshotStore::Worker
{
    explicit Worker(QString path)
        : filePath(std::move(path))
    {
        // One thread, kept: the operations run in order, and the store stays on it.
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }

    // Opened on the worker by the first operation: reading and decoding the file is as
    // slow as writing it.
    UserDefaults &defaults()
    {
        if (!store)
            store = std::make_unique<UserDefaults>(filePath, fileSizeLimit);
        return *store;
    }

    // The four keys as stored.
    QFuture<QVariantMap> values()
    {
        return QtConcurrent::run(&pool, [this] {
            const UserDefaults &stored = defaults();
            QVariantMap result;
            const QString keys[] = {DesktopDashboardResult::lastSnapshotKey, DesktopDashboardResult::preferredNodeKey,
                DesktopDashboardResult::olderCacheKey, DesktopDashboardResult::olderCacheNodeKey};
            for (const QString &key : keys) {
                if (stored.contains(key))
                    result.insert(key, stored.value(key));
            }
            return result;
        });
    }

    QFuture<void> change(QVariantMap values, QStringList removed)
    {
        return QtConcurrent::run(&pool, [this, values = std::move(values), removed = std::move(removed)] {
            // One rewrite of the file: a crash leaves the older copy or the new one, never
            // a file without either.
            defaults().change(values, removed);
        });
    }

    const QString filePath;
    QThreadPool pool;
    std::unique_ptr<UserDefaults> store;
};

DesktopDashboardSnapshotStore::DesktopDashboardSnapshotStore(QString filePath)
    : m_worker(std::make_shared<Worker>(std::move(filePath)))
{
}

DesktopDashboardSnapshotStore::~DesktopDashboardSnapshotStore()
{
    waitForDone();
    m_worker->store.reset();
}

void DesktopDashboardSnapshotStore::waitForDone()
{
    m_worker->pool.waitForDone();
}

DesktopDashboardSnapshotStore &DesktopDashboardSnapshotStore::standard()
{
    static DesktopDashboardSnapshotStore store(standardFilePath());
    return store;
}

QString DesktopDashboardSnapshotStore::standardFilePath()
{
    return QFileInfo(UserDefaults::standardFilePath()).dir().filePath(u"DashboardSnapshot.json"_s);
}

const QString &DesktopDashboardSnapshotStore::filePath() const
{
    return m_worker->filePath;
}

QThread *DesktopDashboardSnapshotStore::workerThread() const
{
    return m_worker->store ? m_worker->store->thread() : nullptr;
}

QCoro::Task<QVariantMap> DesktopDashboardSnapshotStore::values()
{
    co_return co_await m_worker->values();
}

QCoro::Task<> DesktopDashboardSnapshotStore::change(QVariantMap values, QStringList removed)
{
    co_await m_worker->change(std::move(values), std::move(removed));
}

} // namespace nvl
