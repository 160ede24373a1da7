#include "PeerRatio.h"
#include "platform/UnicodeNormalizer.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

// Unicode normalisation of long runs of combining marks, which text from outside may hold:
// the time must grow with the run's length, not with its square. Three runs, each in the
// form one of the program's places asks for:
//
// - "a" and U+0344 (which decomposes into two marks) again and again, to NFKD, as the
//   world map keys a country's label;
// - "é" again and again, to NFD, as the link directory folds a summary;
// - "e" and marks of four classes out of canonical order, to NFC, as the library matches
//   a row.
//
// Each run of 200,000 and of 400,000 marks is measured against the same run of 100,000,
// the two in turns within one benchmark (so that both see the same load): the goal is
// at most 2.5× and 5× the time for 2× and 4× the marks (a quarter over linear, for caches
// outgrown; by the square it would be 4× and 16×).

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype baseMarks = 100000;

struct MarkRun
{
    const char *name;
    QString start;
    QString repeated; // one mark, or a few
    QString::NormalizationForm form;
};

const MarkRun markRuns[] = {
    {"NFKD of a run of U+0344", u"a"_s, u"\u0344"_s, QString::NormalizationForm_KD},
    {"NFD of a run of \u00E9", QString(), u"\u00E9"_s, QString::NormalizationForm_D},
    {"NFC of a run of marks out of order", u"e"_s, u"\u0301\u0316\u0345\u031B"_s, QString::NormalizationForm_C},
};

QString markRun(const MarkRun &run, qsizetype marks)
{
    return run.start + run.repeated.repeated(marks / run.repeated.size());
}

void BM_NormalizeMarkRunInTurns(benchmark::State &state)
{
    const MarkRun &run = markRuns[state.range(0)];
    // The same results as Qt's own normalisation, on a run short enough for it.
    const QString shortRun = markRun(run, 2000);
    if (nvl::UnicodeNormalizer::normalized(shortRun, run.form) != shortRun.normalized(run.form)) {
        state.SkipWithError("not what QString::normalized gives");
        return;
    }
    const QString longer = markRun(run, state.range(1));
    const QString base = markRun(run, baseMarks);
    const auto timedNormalizing = [&run](const QString &text) {
        return nvl::bench::Turns::timed(
            [&] { benchmark::DoNotOptimize(nvl::UnicodeNormalizer::normalized(text, run.form)); });
    };
    nvl::bench::Turns turns;
    for (auto _ : state)
        state.SetIterationTime(
            turns.run([&] { return timedNormalizing(longer); }, [&] { return timedNormalizing(base); }));
    turns.report(state);
    state.counters["units"] = double(longer.size());
}

bool registerRatios()
{
    for (int run = 0; run < int(std::size(markRuns)); ++run) {
        for (const int marks : {200000, 400000}) {
            const double times = double(marks) / double(baseMarks);
            nvl::bench::registerTurnsRatio("BM_NormalizeMarkRunInTurns/run:" + std::to_string(run)
                    + "/marks:" + std::to_string(marks) + "/iterations:30/manual_time",
                nvl::bench::Goal::timeAtMost(times * 1.25),
                std::string("Normalisation, ") + markRuns[run].name + ": " + std::to_string(marks / 1000)
                    + ",000 marks against 100,000");
        }
    }
    return true;
}

void markRunArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"run", "marks"});
    for (int run = 0; run < int(std::size(markRuns)); ++run) {
        for (const int marks : {200000, 400000})
            benchmark->Args({run, marks});
    }
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
}

} // namespace

BENCHMARK(BM_NormalizeMarkRunInTurns)->Apply(markRunArguments);

[[maybe_unused]] static const bool normalizerRatiosRegistered = registerRatios();
