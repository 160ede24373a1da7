#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

namespace nvl {

// The time and the single-shot timers of code that waits for long spans (minutes
// to days). Taking a Clock instead of QDateTime and QTimer lets a test move time
// forward with ManualClock instead of waiting.
class Clock
{
public:
    // A pending single-shot timer. Destroying the handle cancels the timer, so
    // assigning a new handle over an old one restarts a debounce. The action runs
    // at most once, on the clock's thread, after which the handle is inactive; it
    // may destroy its own handle.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        virtual bool isActive() const = 0;
    };

    virtual ~Clock() = default;

    // The current time, in UTC. It may jump either way when the system's time is set.
    virtual QDateTime now() const = 0;
    // Time elapsed since a fixed, unspecified moment. It never goes back and does not
    // follow changes of the wall clock, so spans measured on it stay true when the
    // system's time is set back.
    virtual std::chrono::milliseconds monotonic() const = 0;
    // Runs `action` once `delay` has passed (a negative delay counts as zero).
    [[nodiscard]] virtual std::unique_ptr<Timer> singleShot(
        std::chrono::milliseconds delay, std::function<void()> action)
        = 0;

    // The system clock with timers of the main event loop; lives as long as the process.
    static Clock &system();
};

} // namespace nvl
