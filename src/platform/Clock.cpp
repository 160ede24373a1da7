#include "platform/Clock.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace nvl {

namespace {

using std::chrono::milliseconds;

// QTimer counts in int milliseconds (about 24.8 days). A longer wait is done in
// pieces against a deadline on the monotonic clock.
constexpr milliseconds longestPiece {std::numeric_limits<int>::max()};

class SystemTimer final : public Clock::Timer
{
public:
    SystemTimer(milliseconds delay, std::function<void()> action)
        : m_deadline(std::chrono::steady_clock::now() + std::max(delay, milliseconds(0)))
        , m_action(std::move(action))
    {
        m_timer->setSingleShot(true);
        // A coarse timer may fire 5% late: over an hour on a one-day wait.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { pieceEnded(); });
        armNextPiece();
    }

    ~SystemTimer() override
    {
        // The action may destroy this handle from inside the timer's own signal, so
        // the QTimer goes away only once control has left it.
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater();
    }

    bool isActive() const override { return m_pending; }

private:
    void armNextPiece()
    {
        const auto remaining = std::chrono::duration_cast<milliseconds>(m_deadline - std::chrono::steady_clock::now());
        m_timer->start(std::clamp(remaining, milliseconds(0), longestPiece));
    }

    void pieceEnded()
    {
        if (std::chrono::steady_clock::now() < m_deadline) {
            armNextPiece();
            return;
        }
        m_pending = false;
        // Moved out first: the action may destroy this object.
        const std::function<void()> action = std::move(m_action);
        action();
    }

    std::chrono::steady_clock::time_point m_deadline;
    std::function<void()> m_action;
    QTimer *m_timer = new QTimer;
    bool m_pending = true;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    milliseconds monotonic() const override
    {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }

    std::unique_ptr<Timer> singleShot(milliseconds delay, std::function<void()> action) override
    {
        return std::make_unique<SystemTimer>(delay, std::move(action));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace nvl
