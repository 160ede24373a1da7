#include "dashboard/charts/DashboardAside.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQueue>
#include <QThreadPool>
#include <algorithm>
#include <limits>

namespace nvl {

void DashboardAside::work()
{
    for (qsizetype next = m_next.fetchAndAddRelaxed(1); next < m_drawings.size(); next = m_next.fetchAndAddRelaxed(1))
        m_drawings.at(next)();
}

void DashboardAside::addWorkers(QThreadPool *pool, int limit)
{
    while (m_workers < limit && m_workers < m_drawings.size() && m_next.loadRelaxed() < m_drawings.size()
        && pool->tryStart([this] {
               work();
               m_stopped.release();
           }))
        ++m_workers;
}

std::unique_ptr<DashboardAside> DashboardAside::start(QList<std::function<void()>> drawings)
{
    auto aside = std::make_unique<DashboardAside>(std::move(drawings));
    QThreadPool *pool = QThreadPool::globalInstance();
    // One thread is left free for the pieces of the blends this thread paints meanwhile,
    // which would otherwise wait for a drawing to end; wait() puts it to work.
    aside->addWorkers(pool, std::max(pool->maxThreadCount() - 1, 1));
    // With no thread free at all, drawn here rather than after the pool's other work.
    if (aside->workers() == 0)
        aside->work();
    return aside;
}

void DashboardAside::wait(std::unique_ptr<DashboardAside> aside)
{
    if (!aside)
        return;
    aside->addWorkers(QThreadPool::globalInstance(), std::numeric_limits<int>::max());
    aside->waitForWorkers();
}

void DashboardAside::draw(QList<std::function<void()>> drawings)
{
    wait(start(std::move(drawings)));
}

namespace {

// The background drawings waiting for a thread, and how many run. Lives on the window's
// thread until the application ends; a drawing that ends after it is gone reports to no one.
class LaterQueue final : public QObject
{
public:
    using QObject::QObject;

    static LaterQueue &instance()
    {
        static QPointer<LaterQueue> queue;
        if (!queue)
            queue = new LaterQueue(QCoreApplication::instance());
        return *queue;
    }

    void add(std::function<void()> drawing)
    {
        m_waiting.enqueue(std::move(drawing));
        pump();
    }

private:
    static constexpr int mostAtOnce = 2;

    void pump()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int limit = std::clamp(pool->maxThreadCount() - 1, 1, mostAtOnce);
        while (m_running < limit && !m_waiting.isEmpty()) {
            // Never the pool's last free thread, unless nothing of ours runs: then the
            // drawing waits for a thread like any other work of the pool.
            if (m_running > 0 && pool->activeThreadCount() >= pool->maxThreadCount() - 1)
                break;
            QPointer<LaterQueue> self(this);
            std::function<void()> drawing = m_waiting.head();
            auto run = [self, drawing] {
                drawing();
                if (self)
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self] {
                            if (self)
                                self->finished();
                        },
                        Qt::QueuedConnection);
            };
            if (m_running == 0)
                pool->start(std::move(run));
            else if (!pool->tryStart(std::move(run)))
                break;
            m_waiting.dequeue();
            ++m_running;
        }
    }

    void finished()
    {
        --m_running;
        pump();
    }

    QQueue<std::function<void()>> m_waiting;
    int m_running = 0;
};

} // namespace

void DashboardAside::later(std::function<void()> drawing)
{
    LaterQueue::instance().add(std::move(drawing));
}

} // namespace nvl
