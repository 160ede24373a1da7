#include "dashboard/charts/DashboardAside.h"
#include "support/TaskOutcome.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace nvl {
namespace {

// Drawings started aside leave one thread of the pool free, for the pieces of the blends
// painted meanwhile, until they are waited for; with no thread free at all they are drawn
// before start() returns. Either way every drawing is done once waited for.
TEST(DashboardAside, LeavesAThreadFreeUntilWaitedFor)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->waitForDone();
    const int threads = pool->maxThreadCount();
    if (threads < 2)
        GTEST_SKIP() << "the pool has one thread";
    std::atomic<int> done = 0;
    QSemaphore gate;
    QList<std::function<void()>> drawings;
    for (int i = 0; i < 3 * threads; ++i) {
        drawings.append([&] {
            gate.acquire();
            gate.release();
            ++done;
        });
    }
    auto aside = DashboardAside::start(drawings);
    QSemaphore probed;
    ASSERT_TRUE(pool->tryStart([&] { probed.release(); }));
    probed.acquire();
    EXPECT_EQ(done, 0);
    gate.release();
    DashboardAside::wait(std::move(aside));
    EXPECT_EQ(done, 3 * threads);

    // Every thread busy: drawn here.
    QSemaphore running;
    QSemaphore hold;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            running.release();
            hold.acquire();
        });
    }
    running.acquire(threads);
    done = 0;
    auto here = DashboardAside::start(drawings);
    EXPECT_EQ(done, 3 * threads);
    hold.release(threads);
    DashboardAside::wait(std::move(here));
    pool->waitForDone();
}

// Background drawings run never more than two at once and never on the pool's last free
// thread, and every one of them runs once.
TEST(DashboardAside, RunsLaterDrawingsTwoAtMostLeavingAThreadFree)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->waitForDone();
    const int threads = pool->maxThreadCount();
    QMutex mutex;
    QList<int> started;
    int running = 0;
    int mostRunning = 0;
    int leastFree = threads;
    std::atomic<int> done = 0;
    QSemaphore gate;
    constexpr int drawings = 7;
    for (int i = 0; i < drawings; ++i) {
        DashboardAside::later([&, i] {
            {
                QMutexLocker locked(&mutex);
                started.append(i);
                mostRunning = std::max(mostRunning, ++running);
                leastFree = std::min(leastFree, threads - pool->activeThreadCount());
            }
            gate.acquire();
            gate.release();
            {
                QMutexLocker locked(&mutex);
                --running;
            }
            ++done;
        });
    }
    // Held until each test of the pool's state has been taken.
    ASSERT_TRUE(testing::spinUntil([&] {
        QMutexLocker locked(&mutex);
        return !started.isEmpty();
    }));
    gate.release();
    ASSERT_TRUE(testing::spinUntil([&] { return done == drawings; }));
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (QList<int> {0, 1, 2, 3, 4, 5, 6}));
    EXPECT_LE(mostRunning, 2);
    if (threads >= 2) {
        EXPECT_LE(mostRunning, threads - 1);
        EXPECT_GE(leastFree, 1) << "the pool's last thread was taken";
    }
    pool->waitForDone();
}

} // namespace
} // namespace nvl
