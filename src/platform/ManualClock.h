#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <chrono>
#include <memory>

namespace nvl {

// A clock for tests: time stands still until advance() moves it, and timers fire
// only inside advance(), each at its own due time, in due order (timers due at
// the same moment fire in the order they were made). A timer that an action makes
// fires in the same advance() when it falls due within it. The monotonic reading
// starts at zero and moves with advance() only; setWallTime() sets the wall clock
// alone, as a user setting the system's time would.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    [[nodiscard]] std::unique_ptr<Timer> singleShot(
        std::chrono::milliseconds delay, std::function<void()> action) override;

    // Moves the time forward by `span`, firing the timers that fall due on the way.
    void advance(std::chrono::milliseconds span);
    // Sets the wall time, forward or back, without moving the monotonic reading or
    // firing timers (they are due on the monotonic reading).
    void setWallTime(const QDateTime &time);
    // Timers made and neither fired nor cancelled.
    int pendingTimers() const;

private:
    // Shared with the timer handles, so a handle may outlive its clock.
    struct Schedule;
    std::shared_ptr<Schedule> m_schedule;
};

} // namespace nvl
