#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// How long a step holds the main thread of a shown window: a zero-interval timer beats
// whenever the event loop turns, so the longest gap between two beats is the longest time
// the step kept the loop from turning, wherever it did (the call itself, queued work after
// it, layout, painting).
namespace nvl::bench {

// The longest gap between two turns of the event loop, in wall time and in the main
// thread's processor time, and the pages the main thread faulted in during it.
class Heartbeat
{
public:
    Heartbeat();

    void start();
    // Ends the watch; the time since the last beat counts too.
    void stop();

    double longest() const { return m_longest; }
    double longestCpu() const { return m_longestCpu; }
    long longestFaults() const { return m_longestFaults; }

private:
    void beat();

    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    double m_longest = 0;
    double m_longestCpu = 0;
    double m_cpuAtBeat = 0;
    long m_longestFaults = 0;
    long m_faultsAtBeat = 0;
};

// The longest holds of a series of steps, one per step.
struct Holds
{
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> faults;

    void add(const Heartbeat &heartbeat);
    // hold_ms: the median of the steps' longest holds; hold_max_ms: the longest of them;
    // hold_cpu_ms: the median of the main thread's processor time in each step's longest
    // gap, which a busy machine does not inflate; hold_faults: the median of the pages
    // faulted in during it.
    void report(benchmark::State &state) const;
};

// The two rows of a hold: hold_ms as "<measure>, median of the <steps>" and, as a bound no
// single step may pass, hold_max_ms over every repetition as "<measure>, longest of all
// <steps>".
bool registerHoldLimits(
    const std::string &benchmark, double limitSeconds, const std::string &measure, const std::string &steps);

// Turns the event loop for `ms` milliseconds.
void turnFor(int ms);

// Notes when a widget of which `belongs` holds has painted (a paint event delivered to
// it, after which the paint pass ends with the next turn of the loop).
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(std::function<bool(const QWidget &)> belongs);
    ~PaintWatch() override;

    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(const QWidget &)> m_belongs;
};

// Whether `widget` or one of its ancestors is named `ancestorName`.
bool isWithin(const QWidget &widget, const QString &ancestorName);

} // namespace nvl::bench
