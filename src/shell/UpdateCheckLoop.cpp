#include "shell/UpdateCheckLoop.h"

#include <QGuiApplication>
#include <QPointer>

namespace nvl {

UpdateCheckLoop::UpdateCheckLoop(Clock &clock, Check check, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_check(std::move(check))
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

// The timer handle goes with the loop, which cancels the next wake-up.
UpdateCheckLoop::~UpdateCheckLoop() = default;

void UpdateCheckLoop::start()
{
    if (m_started)
        return;
    m_started = true;
    runLoopCheck();
}

void UpdateCheckLoop::applicationBecameActive()
{
    // Overlapping the loop's own check is harmless: the model skips a check while one runs.
    m_check();
}

void UpdateCheckLoop::runLoopCheck()
{
    m_next.reset();
    awaitCheck(this, m_check());
}

// The period counts from the end of the check, however long it took.
QCoro::Task<> UpdateCheckLoop::awaitCheck(QPointer<UpdateCheckLoop> self, QCoro::Task<> check)
{
    co_await std::move(check);
    if (!self)
        co_return;
    self->m_next = self->m_clock.singleShot(period, [loop = self.data()] { loop->runLoopCheck(); });
}

} // namespace nvl
