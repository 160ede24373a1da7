/*
 * Collects, during static initialisation, a list of comparisons between benchmark results, and
 * turns it into a table of ratios and verdicts after the run. The reporter stores each repetition
 * and each library median under the benchmark's name as the runs are reported; its results are
 * then looked up by the names in the list, so registrations and the run meet only through those
 * strings. Times travel as seconds and sizes as bytes until a row is formatted. The table must be
 * printed after the benchmarks have run, since a pair with a side that has no result is dropped
 * silently.
 */
#include "PeerRatio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace nvl::bench {

// Takes its own copy, so sorting leaves the caller's order alone. {4, 1, 3} gives 3; {4, 1, 3, 2}
// has middle 2 and gives (2 + 3) / 2 = 2.5. An empty list would index out of range, so callers
// make sure there is at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

// One side of a pair: a benchmark's real time, or one of its counters.
struct Side
{
    std::string benchmark;
    std::string counter; // empty: the real time
    bool bytes = false; // the counter is a size in bytes, not milliseconds
    bool longest = false; // the counter's largest value over the repetitions, not their median
};

struct Pair
{
    Side product;
    Side floor; // no benchmark: a row against `limit` instead of a floor
    // Left at its default in a limit row, which is judged by `limit` alone.
    Goal goal;
    std::string measure;
    double limit = 0; // seconds
};

// A function-local list, so that registrations from other files' static initialisers
// never find it unconstructed.
std::vector<Pair> &pairs()
{
    // Rows appear in the order of registration, which across source files follows the order of
    // their static initialisers.
    static std::vector<Pair> list;
    return list;
}

// A side's time in seconds (a size in bytes for a memory side); nothing when it did not run. `error` receives a
// failure.
std::optional<double> sideTime(
    const Side &side, const std::map<std::string, RecordingReporter::Result> &results, std::string &error)
{
    const auto result = results.find(side.benchmark);
    if (result == results.end())
        return std::nullopt;
    if (!result->second.error.empty()) {
        // The 0.0 returned with an error is a placeholder: the benchmark did run, so the caller
        // must show a failed row, whereas nullopt would make it skip the pair. Callers therefore
        // check `error` before using the value.
        error = side.benchmark + ": " + result->second.error;
        return 0.0;
    }
    if (side.counter.empty())
        return result->second.realTime;
    const std::map<std::string, double> &counters = side.longest ? result->second.longest : result->second.counters;
    const auto counter = counters.find(side.counter);
    if (counter == counters.end()) {
        error = side.benchmark + ": no " + side.counter;
        return 0.0;
    }
    // Time counters are in milliseconds, so 12 becomes 0.012 s, the same unit as the real time
    // above.
    return side.bytes ? counter->second : counter->second / 1000;
}

std::string formatted(const char *format, double value)
{
    // `format` must consume exactly one double; a longer text is cut at 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three significant digits in a unit that suits the value.
std::string duration(double seconds)
{
    // The unit is chosen first and the decimals second: 0.0123 s is below 1 s, becomes 12.3 and
    // prints as "12.3 ms".
    if (seconds >= 1)
        return formatted(seconds >= 100 ? "%.0f s" : seconds >= 10 ? "%.1f s" : "%.2f s", seconds);
    if (seconds >= 1e-3) {
        const double ms = seconds * 1e3;
        return formatted(ms >= 100 ? "%.0f ms" : ms >= 10 ? "%.1f ms" : "%.2f ms", ms);
    }
    const double us = seconds * 1e6;
    return formatted(us >= 100 ? "%.0f us" : us >= 10 ? "%.1f us" : "%.2f us", us);
}

// Three significant digits in MiB.
std::string size(double bytes)
{
    const double mib = bytes / (1024 * 1024);
    return formatted(mib >= 100 ? "%.0f MiB" : mib >= 10 ? "%.1f MiB" : "%.2f MiB", mib);
}

struct Row
{
    std::string measure;
    std::string product;
    std::string floor;
    std::string ratio;
    std::string goal;
};

// The registered name, or both benchmarks' names when there is none: one benchmark may
// have several peers.
std::string measureOf(const Pair &pair)
{
    if (!pair.measure.empty())
        return pair.measure;
    // A floor name without a slash is kept whole, because substr accepts the npos that find then
    // returns. "BM_A/40000" against "BM_B/4000" reads "BM_A/40000 vs BM_B".
    return pair.product.benchmark + " vs " + pair.floor.benchmark.substr(0, pair.floor.benchmark.find('/'));
}

// Both values must be above zero, which tableRows checks, because either can be the divisor.
Row rowOf(const Pair &pair, double productTime, double floorTime)
{
    const bool memory = pair.goal.kind == Goal::Kind::memoryAtMost;
    Row row {measureOf(pair), memory ? size(productTime) : duration(productTime),
        memory ? size(floorTime) : duration(floorTime), {}, "-"};
    const bool throughput = pair.goal.kind == Goal::Kind::throughputAtLeast;
    // With the same work on both sides, throughput is the inverse of time: a floor of 2 s and a
    // product of 4 s give 0.50x.
    const double ratio = throughput ? floorTime / productTime : productTime / floorTime;
    row.ratio = formatted(throughput ? "%.2fx throughput" : "%.2fx", ratio);
    switch (pair.goal.kind) {
    case Goal::Kind::none:
        break;
    case Goal::Kind::timeAtMost:
    case Goal::Kind::memoryAtMost:
        // The verdict uses the unrounded ratio, so 10.004 against a goal of 10 prints as 10.00x
        // and still reads MISSED.
        row.goal = formatted("<= %.2fx", pair.goal.ratio) + (ratio <= pair.goal.ratio ? " met" : " MISSED");
        break;
    case Goal::Kind::throughputAtLeast:
        row.goal = formatted(">= %.2fx", pair.goal.ratio) + (ratio >= pair.goal.ratio ? " met" : " MISSED");
        break;
    }
    return row;
}

// Both the value and the limit are in seconds, and a value equal to the limit meets it.
Row limitRow(const Pair &pair, double value)
{
    return {pair.measure, duration(value), "-", "-",
        "<= " + duration(pair.limit) + (value <= pair.limit ? " met" : " MISSED")};
}

std::vector<Row> tableRows(const std::map<std::string, RecordingReporter::Result> &results)
{
    std::vector<Row> rows;
    for (const Pair &pair : pairs()) {
        std::string error;
        if (pair.floor.benchmark.empty()) {
            const std::optional<double> value = sideTime(pair.product, results, error);
            if (!value)
                continue; // filtered out of this run
            rows.push_back(
                error.empty() ? limitRow(pair, *value) : Row {pair.measure, "-", "-", "-", "FAILED " + error});
            continue;
        }
        // Both sides share one `error`, so when both fail the row names the floor's failure.
        const std::optional<double> productTime = sideTime(pair.product, results, error);
        const std::optional<double> floorTime = sideTime(pair.floor, results, error);
        if (!productTime || !floorTime)
            continue; // filtered out of this run
        const std::string measure = measureOf(pair);
        // A pair whose sides failed or disagreed shows that instead of a ratio.
        if (!error.empty())
            rows.push_back({measure, "-", "-", "-", "FAILED " + error});
        else if (*productTime <= 0 || *floorTime <= 0)
            rows.push_back({measure, "-", "-", "-", "FAILED nothing measured"});
        else
            rows.push_back(rowOf(pair, *productTime, *floorTime));
    }
    return rows;
}

void printTable(const std::vector<Row> &rows)
{
    const Row header {"measure", "product", "floor", "ratio", "goal"};
    // The goal column needs no width, since it comes last and is printed without padding.
    size_t widths[4] = {header.measure.size(), header.product.size(), header.floor.size(), header.ratio.size()};
    for (const Row &row : rows) {
        widths[0] = std::max(widths[0], row.measure.size());
        widths[1] = std::max(widths[1], row.product.size());
        widths[2] = std::max(widths[2], row.floor.size());
        widths[3] = std::max(widths[3], row.ratio.size());
    }
    const auto print = [&widths](const Row &row) {
        std::printf("%-*s  %*s  %*s  %*s  %s\n", int(widths[0]), row.measure.c_str(), int(widths[1]),
            row.product.c_str(), int(widths[2]), row.floor.c_str(), int(widths[3]), row.ratio.c_str(),
            row.goal.c_str());
    };
    std::printf("\nPeer comparisons (medians of the repetitions)\n");
    print(header);
    for (const Row &row : rows)
        print(row);
}

// For scripts/bench, which joins the tables of both benchmark programs into one.
void appendTable(const std::vector<Row> &rows, const char *path)
{
    std::FILE *file = std::fopen(path, "a");
    if (!file) {
        std::fprintf(stderr, "cannot append the peer table to %s\n", path);
        return;
    }
    for (const Row &row : rows) {
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\n", row.measure.c_str(), row.product.c_str(), row.floor.c_str(),
            row.ratio.c_str(), row.goal.c_str());
    }
    std::fclose(file);
}

} // namespace

bool registerPeerRatio(std::string measured, std::string peer, Goal goal, std::string measure)
{
    // The braces follow the member order of Pair and Side, so reordering those fields changes what
    // is registered here and in the functions below. The constant true lets a call initialise a
    // static variable, which is how registration happens before main.
    pairs().push_back({{std::move(measured), {}}, {std::move(peer), {}}, goal, std::move(measure)});
    return true;
}

bool registerTurnsRatio(std::string benchmark, Goal goal, std::string measure)
{
    // Both sides name the same benchmark, so the string is copied rather than moved.
    pairs().push_back({{benchmark, productCounter}, {benchmark, floorCounter}, goal, std::move(measure)});
    return true;
}

bool registerMemoryRatio(
    std::string benchmark, std::string productCounter, std::string floorCounter, Goal goal, std::string measure)
{
    // The parameters hide the header's constants of the same names here; the trailing true marks
    // each counter as bytes, so it is not divided by 1000.
    pairs().push_back({{benchmark, std::move(productCounter), true}, {benchmark, std::move(floorCounter), true}, goal,
        std::move(measure)});
    return true;
}

bool registerTimeLimit(std::string benchmark, double seconds, std::string measure)
{
    // The empty counter selects the real time.
    return registerLimit(std::move(benchmark), {}, seconds, std::move(measure));
}

bool registerLimit(std::string benchmark, std::string counter, double limitSeconds, std::string measure)
{
    // The empty second side is what makes tableRows treat this as a limit row.
    pairs().push_back({{std::move(benchmark), std::move(counter)}, {}, {}, std::move(measure), limitSeconds});
    return true;
}

bool registerLongestLimit(std::string benchmark, std::string counter, double limitSeconds, std::string measure)
{
    pairs().push_back(
        {{std::move(benchmark), std::move(counter), false, true}, {}, {}, std::move(measure), limitSeconds});
    return true;
}

void Turns::report(benchmark::State &state) const
{
    // Without a completed turn no counters are set, and a row that asks for them shows the missing
    // counter as its failure.
    if (m_times.empty())
        return;
    std::vector<double> product;
    std::vector<double> floor;
    for (const auto &[productTime, floorTime] : m_times) {
        product.push_back(productTime);
        floor.push_back(floorTime);
    }
    // Turns are kept in seconds and counters in milliseconds. Each side's median is taken
    // separately, so the two may come from different turns.
    state.counters[productCounter] = median(product) * 1000;
    state.counters[floorCounter] = median(floor) * 1000;
}

void RecordingReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        Result result;
        // The adjusted time is in the run's own unit; dividing by the units per second gives
        // seconds, so 250 ms becomes 250 / 1000 = 0.25.
        result.realTime = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto &[name, counter] : run.counters)
            result.counters[name] = counter.value;
        if (run.error_occurred)
            result.error = run.error_message.empty() ? "failed" : run.error_message;
        // The run name carries no aggregate suffix, so a median lands under the same key as its
        // repetitions. Other aggregates, such as the mean, are not kept.
        const std::string name = run.run_name.str();
        if (run.run_type == Run::RT_Iteration)
            m_runs[name].push_back(result);
        else if (run.aggregate_name == "median")
            m_medians[name] = result;
    }
    // The base class still prints the usual console output.
    ConsoleReporter::ReportRuns(runs);
}

std::map<std::string, RecordingReporter::Result> RecordingReporter::results() const
{
    std::map<std::string, Result> results = m_medians;
    for (const auto &[name, runs] : m_runs) {
        std::map<std::string, double> longest;
        for (const Result &run : runs) {
            for (const auto &[counter, value] : run.counters) {
                // Starting from the first value rather than zero keeps the maximum right for
                // negative counters too. Repetitions of 4, 9 and 5 give a longest of 9, beside a
                // median of 5.
                const auto [known, added] = longest.try_emplace(counter, value);
                if (!added)
                    known->second = std::max(known->second, value);
            }
        }
        // The library's median is preferred when there is one; only the largest values have to be
        // added to it.
        if (results.count(name)) {
            results[name].longest = std::move(longest);
            continue;
        }
        // Repetitions without aggregates, or a run that failed: the medians here, and
        // any failure wins.
        Result result;
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
        for (const Result &run : runs) {
            if (!run.error.empty())
                result.error = run.error;
            times.push_back(run.realTime);
            for (const auto &[counter, value] : run.counters)
                counters[counter].push_back(value);
        }
        result.realTime = median(times);
        for (const auto &[counter, values] : counters)
            result.counters[counter] = median(values);
        result.longest = std::move(longest);
        results[name] = result;
    }
    // A failed repetition makes the whole benchmark's result suspect.
    for (const auto &[name, runs] : m_runs) {
        // This also covers entries taken from the library's medians, which the loop above leaves
        // before looking at errors. With several failures the last one is kept.
        for (const Result &run : runs) {
            if (!run.error.empty())
                results[name].error = run.error;
        }
    }
    return results;
}

void printPeerRatios(const RecordingReporter &reporter)
{
    const std::vector<Row> rows = tableRows(reporter.results());
    if (rows.empty())
        return;
    printTable(rows);
    // An unset variable and an empty one both mean that no file is written.
    if (const char *path = std::getenv("NVL_BENCH_TABLE"); path && *path)
        appendTable(rows, path);
}

} // namespace nvl::bench
