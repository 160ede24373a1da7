/*
 * Checks the two clocks behind the Clock interface. ManualClock moves only when a test calls
 * advance(), which also runs the timers that fall due on the way, so hours pass without waiting.
 * The system clock is tested against real time and needs the Qt event loop to be run. In both, the
 * handle returned by singleShot() owns the timer: destroying or replacing it cancels the action.
 */
#include "platform/ManualClock.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

TEST(ManualClock, TimeStandsStillUntilAdvanced)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    ManualClock clock(start);
    EXPECT_EQ(clock.now(), start);
    clock.advance(86'400s);
    EXPECT_EQ(clock.now(), start.addDays(1));
    EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);
}

TEST(ManualClock, MonotonicReadingMovesOnlyWithAdvance)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    ManualClock clock(start);
    EXPECT_EQ(clock.monotonic(), 0ms);
    int fired = 0;
    // The handle must be kept in a variable; a discarded one would cancel the timer at once.
    const auto timer = clock.singleShot(3'600s, [&fired] { ++fired; });

    clock.advance(600s);
    EXPECT_EQ(clock.monotonic(), 600s);
    // Setting the wall clock back two days must not delay the timer. It is due at 3,600 s on the
    // monotonic reading, reached by 600 + 3,000.
    clock.setWallTime(start.addDays(-2));
    EXPECT_EQ(clock.now(), start.addDays(-2)) << "the wall clock was not set back";
    EXPECT_EQ(clock.monotonic(), 600s) << "setting the wall clock moved the monotonic reading";
    EXPECT_EQ(fired, 0);

    clock.advance(3'000s);
    EXPECT_EQ(fired, 1) << "a timer is due on the monotonic reading";
    EXPECT_EQ(clock.monotonic(), 3'600s);
    EXPECT_EQ(clock.now(), start.addDays(-2).addSecs(3'000));
}

TEST(SystemClock, MonotonicReadingNeverGoesBack)
{
    const std::chrono::milliseconds first = Clock::system().monotonic();
    EXPECT_GE(Clock::system().monotonic(), first);
}

TEST(ManualClock, TimersFireInDueOrderAtTheirOwnTime)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    QStringList fired;
    const auto record = [&](const QString &name) {
        // Notes the clock's time as the action runs, in seconds from the start, so "retry@900"
        // proves it ran at its own moment and not at the end of the advance.
        return [&fired, &clock, start, name] {
            fired.append(name + u'@' + QString::number(start.msecsTo(clock.now()) / 1000));
        };
    };
    // Made out of order; two fall due at the same moment.
    const auto day = clock.singleShot(86'400s, record(u"day"_s));
    const auto retry = clock.singleShot(900s, record(u"retry"_s));
    const auto poll = clock.singleShot(14'400s, record(u"poll"_s));
    const auto retryTwin = clock.singleShot(900s, record(u"twin"_s));
    EXPECT_EQ(clock.pendingTimers(), 4);

    clock.advance(899s);
    EXPECT_TRUE(fired.isEmpty());
    // Brings the total to exactly 14,400 s, so a timer due at the very end of an advance fires
    // within it. The twins keep the order they were made in.
    clock.advance(14'400s - 899s);
    EXPECT_EQ(fired, (QStringList {u"retry@900"_s, u"twin@900"_s, u"poll@14400"_s}));
    EXPECT_FALSE(retry->isActive());
    EXPECT_TRUE(day->isActive());
    clock.advance(100'000s);
    EXPECT_EQ(fired.last(), u"day@86400"_s);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(start.secsTo(clock.now()), 14'400 + 100'000);
}

TEST(ManualClock, DestroyedHandleCancelsItsTimer)
{
    ManualClock clock;
    int fired = 0;
    auto debounce = clock.singleShot(450ms, [&fired] { ++fired; });
    clock.advance(300ms);
    // Made at 300 ms, the new timer is due at 750 ms. The advance to 600 ms passes the first one's
    // 450 ms without firing.
    debounce = clock.singleShot(450ms, [&fired] { ++fired; }); // restarted: the first one is gone
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(300ms);
    EXPECT_EQ(fired, 0);
    clock.advance(150ms);
    EXPECT_EQ(fired, 1);
}

TEST(ManualClock, ActionsMayMakeTimersThatFireInTheSameAdvance)
{
    ManualClock clock;
    std::unique_ptr<Clock::Timer> timer;
    int runs = 0;
    // A std::function can name itself in its own body, which a lambda held in an auto variable
    // cannot.
    std::function<void()> repeat = [&] {
        ++runs;
        timer = clock.singleShot(10s, repeat); // replaces its own handle while running
    };
    timer = clock.singleShot(10s, repeat);
    // Runs at 10, 20 and 30 s; the fourth timer, due at 40 s, is still waiting.
    clock.advance(35s);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(timer->isActive());
}

TEST(ManualClock, HandleMayOutliveItsClock)
{
    std::unique_ptr<Clock::Timer> timer;
    {
        ManualClock clock;
        timer = clock.singleShot(1s, [] {});
    }
    EXPECT_FALSE(timer->isActive());
    timer.reset();
}

TEST(SystemClock, TimerFiresOnceOnTheEventLoop)
{
    Clock &clock = Clock::system();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    EXPECT_GE(clock.now(), before);
    EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);

    int fired = 0;
    // Adds 100 and not 1, so a cancelled timer that fired would show in the count.
    std::unique_ptr<Clock::Timer> cancelled = clock.singleShot(20ms, [&fired] { fired += 100; });
    std::unique_ptr<Clock::Timer> timer = clock.singleShot(30ms, [&] {
        ++fired;
        timer.reset(); // an action may destroy its own handle
    });
    cancelled.reset();
    EXPECT_EQ(fired, 0) << "nothing fires before the event loop runs";
    QElapsedTimer elapsed;
    elapsed.start();
    // The five-second limit turns a timer that never fires into a failure instead of an endless
    // loop.
    while (fired == 0 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fired, 1);
    // The limit is below the timer's 30 ms because measuring began after the timer was made, and
    // Qt's timers may be coarse.
    EXPECT_GE(elapsed.elapsed(), 20) << "fired early";
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace nvl
