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
            store = std::make_unique<UserDefaults>(filePath);
        return *store;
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
    m_worker->pool.waitForDone();
    m_worker->store.reset();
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

QCoro::Task<QVariantMap> DesktopDashboardSnapshotStore::values()
{
    Worker *worker = m_worker.get();
    co_return co_await QtConcurrent::run(&worker->pool, [worker] {
        const UserDefaults &defaults = worker->defaults();
        QVariantMap stored;
        const QString keys[] = {DesktopDashboardResult::lastSnapshotKey, DesktopDashboardResult::preferredNodeKey,
            DesktopDashboardResult::olderCacheKey, DesktopDashboardResult::olderCacheNodeKey};
        for (const QString &key : keys) {
            if (defaults.contains(key))
                stored.insert(key, defaults.value(key));
        }
        return stored;
    });
}

QCoro::Task<> DesktopDashboardSnapshotStore::change(QVariantMap values, QStringList removed)
{
    Worker *worker = m_worker.get();
    co_await QtConcurrent::run(&worker->pool, [worker, values = std::move(values), removed = std::move(removed)] {
        UserDefaults &defaults = worker->defaults();
        // Each change rewrites the file; a removal of an absent key writes nothing.
        for (const QString &key : removed)
            defaults.remove(key);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.set(it.key(), it.value());
    });
}

} // namespace nvl
