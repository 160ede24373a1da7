#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Peer comparisons: a measure of the product against its floor, the best a plain tool
// does with the same work on the same data, printed after the run as one table
// (measure, product, floor, ratio, goal). With repetitions every time in the table is
// the median of the repetitions, never the last one.
//
// A pair is either two benchmarks (registerPeerRatio) or one benchmark that runs both
// sides in turns and reports their medians as counters (registerTurnsRatio and Turns);
// the second is steadier on a busy machine, where the load can change between two
// benchmarks that each run for seconds.

namespace nvl::bench {

// What a peer comparison has to show.
struct Goal
{
    enum class Kind { none, timeAtMost, throughputAtLeast, memoryAtMost };
    Kind kind = Kind::none;
    double ratio = 0;

    // The product takes at most `ratio` times the floor's time.
    static Goal timeAtMost(double ratio) { return {Kind::timeAtMost, ratio}; }
    // The product gets through at least `ratio` times the floor's bytes per second; the
    // ratio shown is then the floor's time over the product's.
    static Goal throughputAtLeast(double ratio) { return {Kind::throughputAtLeast, ratio}; }
    // The product's memory is at most `ratio` times the floor's.
    static Goal memoryAtMost(double ratio) { return {Kind::memoryAtMost, ratio}; }

    bool operator==(const Goal &) const = default;
};

// The middle value of `values` (the mean of the two middle ones for an even count);
// `values` must not be empty.
double median(std::vector<double> values);

// Asks for a row that gives the real time of the benchmark `measured` as a multiple of
// the benchmark `peer` measured in the same run. `measure` names the row (when empty,
// the measured benchmark's name and the peer's function name). Call it from a static
// initialiser next to the two BENCHMARK registrations; the names are the full names the
// console shows.
bool registerPeerRatio(std::string measured, std::string peer, Goal goal = {}, std::string measure = {});

// Asks for a row for a measure that has no peer: the real time of the benchmark
// `benchmark` against a fixed limit of `seconds` (the floor column shows the limit).
bool registerTimeLimit(std::string benchmark, double seconds, std::string measure);

// The counters, in milliseconds, in which a benchmark run in turns reports its sides.
inline constexpr const char *productCounter = "product_ms";
inline constexpr const char *floorCounter = "floor_ms";

// Asks for a row from the benchmark `benchmark`, which runs the product and the floor
// in turns and reports them with Turns::report.
bool registerTurnsRatio(std::string benchmark, Goal goal, std::string measure);

// Asks for a row without a floor: the counter `counter` (in milliseconds) of the
// benchmark `benchmark` against a fixed limit, for goals that are a bound rather than a
// ratio (the longest stall of the main thread, say). The row shows the value as the
// product and the limit as the goal.
bool registerLimit(std::string benchmark, std::string counter, double limitSeconds, std::string measure);

// Like registerLimit, but the row shows the largest value of the counter over all the
// repetitions rather than their median: for a bound that no single run may pass (the
// longest hold of any export, say), where a median would hide the worst run.
bool registerLongestLimit(std::string benchmark, std::string counter, double limitSeconds, std::string measure);

// Asks for a row of memory rather than time: the counter `productCounter` of the benchmark
// `benchmark` against its counter `floorCounter`, both in bytes, measured in the same run
// (the resident memory after many operations against that after a few, say).
bool registerMemoryRatio(
    std::string benchmark, std::string productCounter, std::string floorCounter, Goal goal, std::string measure);

// Runs the product and its floor in turns within one benchmark, each turn in an order
// drawn at random (the same sequence every run), and keeps each side's times.
class Turns
{
public:
    // The time of `work` in seconds.
    template<typename Work> static double timed(Work &&work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Runs both sides once; each returns its own time in seconds (so that it can leave
    // its clean-up out) and throws when it fails, and then the turn is not counted.
    // Returns the product's time.
    template<typename Product, typename Floor> double run(Product &&product, Floor &&floor)
    {
        double productTime = 0;
        double floorTime = 0;
        if (m_productFirst(m_random)) {
            productTime = product();
            floorTime = floor();
        } else {
            floorTime = floor();
            productTime = product();
        }
        m_times.emplace_back(productTime, floorTime);
        return productTime;
    }

    // Sets each side's median as its counter.
    void report(benchmark::State &state) const;

private:
    std::mt19937 m_random {20261216};
    std::bernoulli_distribution m_productFirst;
    std::vector<std::pair<double, double>> m_times;
};

// The console output, plus what the peer table needs from every run.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // A benchmark's real time in seconds and its counters: the median of its
    // repetitions, or its only run; `longest` holds each counter's largest value over
    // the repetitions.
    struct Result
    {
        double realTime = 0;
        std::map<std::string, double> counters;
        std::map<std::string, double> longest;
        std::string error;
    };
    std::map<std::string, Result> results() const;

private:
    std::map<std::string, std::vector<Result>> m_runs;
    std::map<std::string, Result> m_medians;
};

// Prints the table of every registered pair whose sides ran, and when the environment
// names a file in NVL_BENCH_TABLE, appends the same rows to it as tab-separated lines.
void printPeerRatios(const RecordingReporter &reporter);

} // namespace nvl::bench
