#pragma once

#include <QAtomicInteger>
#include <QList>
#include <QSemaphore>
#include <functional>
#include <memory>

class QThreadPool;

namespace nvl {

// Drawings made on the threads of Qt's global pool rather than on the window's thread.
//
// Qt 6.4's raster engine hands every blend of more than 96 spans (any translucent or
// gradient fill of some size) to the global pool in pieces and waits for them, unless the
// painting thread is one of the pool's own. On a busy machine the handing over costs far
// more than the blending: a thin translucent curve took 1 ms against 0.06 ms in an opaque
// colour, whose blend is done in place, and a tile of 96 translucent curves 32 ms on the
// window's thread against 3 ms on a thread of the pool. Drawn on a pool thread, the same
// spans are blended in one piece, to the same pixels.
class DashboardAside
{
public:
    explicit DashboardAside(QList<std::function<void()>> drawings)
        : m_drawings(std::move(drawings))
    {
    }
    // Takes the drawings in turn until none is left.
    void work();
    // Starts workers on free threads of `pool` until `limit` run, one per drawing, no
    // drawing is left to take, or no thread is free.
    void addWorkers(QThreadPool *pool, int limit);
    int workers() const { return m_workers; }
    // Returns when every worker has stopped, and so every drawing is done.
    void waitForWorkers() { m_stopped.acquire(m_workers); }

    // Starts the drawings on the pool, taken in their order by as many workers as it has
    // threads free less one (left to the blends this thread paints meanwhile), the last
    // one joining at wait(); with no thread free at all, drawn on this thread before
    // returning.
    static std::unique_ptr<DashboardAside> start(QList<std::function<void()>> drawings);
    // Returns when every drawing of `aside` is done.
    static void wait(std::unique_ptr<DashboardAside> aside);
    // Runs the drawings at once and returns when all are done.
    static void draw(QList<std::function<void()>> drawings);

    // Runs `drawing` on a thread of the pool in the background, after the ones asked for
    // before it, at most two at a time and never on the last thread of the pool, which
    // stays free for the blends of the window's thread. Nothing waits for it: the drawing
    // hands its outcome on itself.
    static void later(std::function<void()> drawing);

private:
    QList<std::function<void()>> m_drawings;
    QAtomicInteger<qsizetype> m_next = 0;
    QSemaphore m_stopped;
    // Changed on the thread that started the drawings only.
    int m_workers = 0;
};

} // namespace nvl
