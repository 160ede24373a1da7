/*
 * Measures how long the main thread goes without turning its event loop and turns the results into
 * benchmark counters. A Heartbeat runs from start() to stop(), with beat() closing one gap and
 * opening the next; Holds::add() then takes its longest gap, and report() reduces the collected
 * steps to medians and a maximum. The beats need a turning event loop, which turnFor() supplies,
 * while PaintWatch and isWithin() tell when a chosen widget is painted. Processor time and faults
 * are read for the calling thread, so start(), beat() and stop() must run on the same one.
 */
#include "web/MainThreadHolds.h"

#include "PeerRatio.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>

namespace nvl::bench {

namespace {

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Pages the main thread has faulted in so far (minor faults: no disk read).
long threadFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

Heartbeat::Heartbeat()
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
}

void Heartbeat::start()
{
    // m_longestFaults needs no reset: with m_longest at 0, the first beat passes the >= test and
    // overwrites all three results.
    m_longest = 0;
    m_longestCpu = 0;
    m_sinceBeat.start();
    m_cpuAtBeat = threadMilliseconds();
    m_faultsAtBeat = threadFaults();
    m_timer.start();
}

void Heartbeat::stop()
{
    // A step that blocked the loop throughout has had no timer beat yet, so its whole length is
    // recorded here.
    beat();
    m_timer.stop();
}

void Heartbeat::beat()
{
    const double gap = milliseconds(m_sinceBeat);
    const long faults = threadFaults();
    const double cpu = threadMilliseconds();
    // The processor time and faults of the longest gap itself, not the largest of any gap:
    // together they tell work from waiting in the hold the table reports.
    if (gap >= m_longest) {
        m_longest = gap;
        m_longestCpu = cpu - m_cpuAtBeat;
        m_longestFaults = faults - m_faultsAtBeat;
    }
    m_faultsAtBeat = faults;
    m_cpuAtBeat = cpu;
    m_sinceBeat.start();
}

void Holds::add(const Heartbeat &heartbeat)
{
    wall.push_back(heartbeat.longest());
    cpu.push_back(heartbeat.longestCpu());
    faults.push_back(double(heartbeat.longestFaults()));
}

void Holds::report(benchmark::State &state) const
{
    // With no steps, max_element would return end(), which must not be dereferenced, so no counter
    // is set.
    if (wall.empty())
        return;
    state.counters["hold_ms"] = median(wall);
    state.counters["hold_max_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["hold_cpu_ms"] = median(cpu);
    state.counters["hold_faults"] = median(faults);
}

bool registerHoldLimits(
    const std::string &benchmark, double limitSeconds, const std::string &measure, const std::string &steps)
{
    return registerLimit(benchmark, "hold_ms", limitSeconds, measure + ", median of the " + steps)
        && registerLongestLimit(benchmark, "hold_max_ms", limitSeconds, measure + ", longest of all " + steps);
}

void turnFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

PaintWatch::PaintWatch(std::function<bool(const QWidget &)> belongs)
    : m_belongs(std::move(belongs))
{
    QCoreApplication::instance()->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    // isWidgetType() has to come before the cast, and once `painted` is set the predicate is no
    // longer called.
    if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
        && m_belongs(*static_cast<QWidget *>(watched)))
        painted = true;
    // Returning false lets the event travel on to the widget, so `painted` is set just before the
    // paint is handled.
    return false;
}

bool isWithin(const QWidget &widget, const QString &ancestorName)
{
    for (const QWidget *at = &widget; at; at = at->parentWidget()) {
        if (at->objectName() == ancestorName)
            return true;
    }
    return false;
}

} // namespace nvl::bench
