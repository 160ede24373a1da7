/*
 * Keeps simulated time as a monotonic millisecond count plus a wall-clock offset, with pending
 * actions in a map ordered by due time. singleShot() files an action there and returns a handle
 * that cancels it when destroyed. advance() takes due actions from the front of the map and runs
 * them.
 */
#include "platform/ManualClock.h"

#include <cstdint>
#include <map>
#include <utility>

namespace nvl {

using std::chrono::milliseconds;

struct ManualClock::Schedule
{
    // Due time on the monotonic reading, then creation order.
    using Slot = std::pair<qint64, std::uint64_t>;

    // The monotonic reading, and the wall time at reading zero in milliseconds since
    // the epoch.
    qint64 now = 0;
    qint64 wallAtZero = 0;
    std::uint64_t nextSequence = 0;
    std::map<Slot, std::function<void()>> pending;
};

namespace {

class ManualTimer final : public Clock::Timer
{
public:
    using Schedule = std::map<std::pair<qint64, std::uint64_t>, std::function<void()>>;

    ManualTimer(std::weak_ptr<void> owner, Schedule *pending, std::pair<qint64, std::uint64_t> slot)
        : m_owner(std::move(owner))
        , m_pending(pending)
        , m_slot(slot)
    {
    }

    ~ManualTimer() override
    {
        // After a timer has fired its slot is already gone, so erasing does nothing. The owner is
        // checked first because m_pending points into the schedule.
        if (!m_owner.expired())
            m_pending->erase(m_slot);
    }

    bool isActive() const override { return !m_owner.expired() && m_pending->contains(m_slot); }

private:
    std::weak_ptr<void> m_owner;
    Schedule *m_pending;
    std::pair<qint64, std::uint64_t> m_slot;
};

} // namespace

ManualClock::ManualClock(QDateTime start)
    : m_schedule(std::make_shared<Schedule>())
{
    m_schedule->wallAtZero = start.toMSecsSinceEpoch();
}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(m_schedule->wallAtZero + m_schedule->now, Qt::UTC);
}

milliseconds ManualClock::monotonic() const
{
    return milliseconds(m_schedule->now);
}

void ManualClock::setWallTime(const QDateTime &time)
{
    // With the reading at 5000, a time of 12000 stores 7000, and now() adds up to 12000 again.
    m_schedule->wallAtZero = time.toMSecsSinceEpoch() - m_schedule->now;
}

std::unique_ptr<Clock::Timer> ManualClock::singleShot(milliseconds delay, std::function<void()> action)
{
    const Schedule::Slot slot {m_schedule->now + std::max<qint64>(delay.count(), 0), m_schedule->nextSequence++};
    m_schedule->pending.emplace(slot, std::move(action));
    return std::make_unique<ManualTimer>(std::weak_ptr<void>(m_schedule), &m_schedule->pending, slot);
}

void ManualClock::advance(milliseconds span)
{
    const qint64 end = m_schedule->now + std::max<qint64>(span.count(), 0);
    // One timer at a time: an action may make or cancel timers.
    while (!m_schedule->pending.empty() && m_schedule->pending.begin()->first.first <= end) {
        auto due = m_schedule->pending.begin();
        // The reading stands at the due time during the action, so 100 ms asked for at 250 falls
        // due at 350.
        m_schedule->now = due->first.first;
        // Moved out and erased before the call, since the action may change the map or destroy its
        // own handle.
        const std::function<void()> action = std::move(due->second);
        m_schedule->pending.erase(due);
        action();
    }
    m_schedule->now = end;
}

int ManualClock::pendingTimers() const
{
    return int(m_schedule->pending.size());
}

} // namespace nvl
