#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

namespace nvl {

// Runs `work` on the global thread pool and hands its future to `done` on the main
// thread. The result comes back through a watcher owned by `context` rather than
// through QFuture::then(context, …): a continuation whose context is destroyed first
// trips Qt's assertion on the context, while a destroyed watcher simply delivers
// nothing, so a discarded model receives nothing.
template<typename T, typename Work, typename Done> void runOnWorker(QObject *context, Work work, Done done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace nvl
