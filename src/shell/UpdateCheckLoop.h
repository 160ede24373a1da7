#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace nvl {

// The automatic update checks of the window: one at start, then one 900 s after the end
// of the previous one for as long as the loop lives, and one whenever the application
// becomes active. Whether a check fetches anything is the model's decision; the loop only
// offers it the chance. Destroying the loop cancels the next wake-up, and a check still
// running then ends without scheduling another. Main thread only.
class UpdateCheckLoop final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCheckLoop)

public:
    // An automatic check, awaited to its end (the model's checkUpdates(manual: false)).
    using Check = std::function<QCoro::Task<>()>;

    static constexpr std::chrono::seconds period {900};

    // `clock` runs the wait between checks and must outlive the loop.
    UpdateCheckLoop(Clock &clock, Check check, QObject *parent = nullptr);
    ~UpdateCheckLoop() override;

    // Runs the first check now and keeps the loop going; later calls do nothing.
    void start();
    bool started() const { return m_started; }
    // The loop is waiting for its next check.
    bool waiting() const { return m_next && m_next->isActive(); }

    // The application became active: one check, outside the loop's own rhythm.
    void applicationBecameActive();

private:
    void runLoopCheck();
    static QCoro::Task<> awaitCheck(QPointer<UpdateCheckLoop> self, QCoro::Task<> check);

    Clock &m_clock;
    Check m_check;
    bool m_started = false;
    std::unique_ptr<Clock::Timer> m_next;
};

} // namespace nvl
