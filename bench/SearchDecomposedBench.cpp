#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/SearchExcerpt.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Excerpts of text written decomposed (NFD) against the same text composed (NFC): 50
// hits whose bodies of 40,000 characters (counted composed) do not hold the query, so
// that every body is read to its end before the excerpt comes from the title. Vietnamese
// (a letter with up to two marks) and Japanese kana (voiced marks) are the two kinds of
// decomposed text readers meet. The goal: decomposed text within 3× of the same text
// composed. Both sides must give the same excerpts up to normalisation (checked before
// timing; the run stops when they differ).
//
// Besides the mean per iteration, each benchmark reports its median in milliseconds.
// Run it from a Release build, with repetitions on a busy machine:
//   build-rel/bench/nvl_bench --benchmark_filter=Excerpts.*Composed --benchmark_repetitions=5

using namespace Qt::StringLiterals;

namespace {

constexpr int hitCount = 50;
constexpr qsizetype bodyLength = 40000;

struct Script
{
    const char *name;
    QStringList vocabulary; // composed; never holds a query word
    QStringList queryWords; // composed, as typed
};

const std::vector<Script> &scripts()
{
    static const std::vector<Script> list {
        {"vietnamese",
            QStringList {u"người"_s, u"Việt"_s, u"những"_s, u"được"_s, u"trong"_s, u"một"_s, u"của"_s, u"không"_s,
                u"thường"_s, u"đọc"_s, u"sách"_s, u"viết"_s, u"chậm"_s, u"rãi"_s, u"ngày"_s, u"tháng"_s, u"năm"_s,
                u"Hà"_s, u"Nội"_s, u"quyển"_s, u"chữ"_s, u"nghĩ"_s, u"suy"_s, u"đường"_s, u"phố"_s, u"mưa"_s, u"gió"_s,
                u"biển"_s, u"cây"_s, u"lá"_s, u"hỏi"_s, u"trả"_s, u"lời"_s, u"tiếng"_s, u"ấy"_s, u"Ở"_s, u"đây"_s,
                u"và"_s, u"với"_s, u"để"_s, u"cũng"_s, u"nhiều"_s, u"lắm"_s, u"thầy"_s, u"học"_s},
            QStringList {u"nước"_s, u"quê"_s}},
        {"kana",
            QStringList {u"がっこう"_s, u"ぶんしょう"_s, u"でんしゃ"_s, u"ごはん"_s, u"じかん"_s, u"ざっし"_s,
                u"ばしょ"_s, u"ぱん"_s, u"ガラス"_s, u"ゲーム"_s, u"デザイン"_s, u"ブログ"_s, u"パズル"_s, u"ボタン"_s,
                u"ゼロ"_s, u"ビデオ"_s, u"よみもの"_s, u"ひと"_s, u"ことば"_s, u"かぜ"_s, u"まど"_s, u"どうぐ"_s,
                u"きぶん"_s, u"だいどころ"_s, u"ゆっくり"_s, u"と"_s, u"が"_s, u"で"_s, u"を"_s, u"は"_s},
            QStringList {u"ぎんこう"_s, u"ドア"_s}},
    };
    return list;
}

struct Hit
{
    QString body;
    QString title;
    QString summary;
    QString category;
};

// Paragraphs of 20 to 80 words of the vocabulary, up to the body's length (counted
// composed), in the given form. Normalised paragraph by paragraph: Qt takes time
// quadratic in the length of the text to decompose it.
QString bodyOf(const Script &script, std::mt19937 &random, QString::NormalizationForm form)
{
    const bool spaced = script.vocabulary.first().at(0).unicode() < 0x3000;
    std::uniform_int_distribution<qsizetype> word(0, script.vocabulary.size() - 1);
    std::uniform_int_distribution<int> paragraphWords(20, 80);
    QString text;
    qsizetype length = 0;
    while (length < bodyLength) {
        QString paragraph;
        const int count = paragraphWords(random);
        for (int index = 0; index < count; ++index) {
            if (index > 0 && spaced)
                paragraph += u' ';
            paragraph += script.vocabulary.at(word(random));
        }
        paragraph += spaced ? u"."_s : u"。"_s;
        paragraph.truncate(std::min(paragraph.size(), bodyLength - length));
        length += paragraph.size();
        text += u"<p>"_s + paragraph.normalized(form) + u"</p>\n"_s;
    }
    return text;
}

std::vector<Hit> hitsOf(const Script &script, QString::NormalizationForm form)
{
    std::mt19937 random(20261216);
    std::vector<Hit> hits;
    const QString query = script.queryWords.join(u' ');
    for (int index = 0; index < hitCount; ++index) {
        Hit hit {bodyOf(script, random, form), script.vocabulary.at(index % script.vocabulary.size()) + u' ' + query,
            script.vocabulary.at((index + 1) % script.vocabulary.size()), script.vocabulary.at(2)};
        hit.title = hit.title.normalized(form);
        hit.summary = hit.summary.normalized(form);
        hit.category = hit.category.normalized(form);
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::vector<std::optional<nvl::SearchSnippet>> excerptsOf(const std::vector<Hit> &hits, const QStringList &words)
{
    const nvl::SearchExcerpt excerpts(words.join(u' '), words);
    std::vector<std::optional<nvl::SearchSnippet>> result;
    for (const Hit &hit : hits)
        result.push_back(excerpts.snippet(hit.body, hit.title, hit.summary, hit.category));
    return result;
}

// The two sides agree when every hit has an excerpt on both or on neither, with the same
// text once composed, the same term and as many highlights.
void checkSameExcerpts(
    const char *name, const std::vector<Hit> &composed, const std::vector<Hit> &decomposed, const QStringList &words)
{
    const auto fromComposed = excerptsOf(composed, words);
    const auto fromDecomposed = excerptsOf(decomposed, words);
    int excerpts = 0;
    for (std::size_t index = 0; index < fromComposed.size(); ++index) {
        const auto &a = fromComposed[index];
        const auto &b = fromDecomposed[index];
        const bool same = a.has_value() == b.has_value()
            && (!a
                || (a->text == b->text.normalized(QString::NormalizationForm_C) && a->findTerm == b->findTerm
                    && a->highlights.size() == b->highlights.size()));
        if (!same) {
            std::fprintf(stderr, "%s: hit %zu has different excerpts composed and decomposed\n", name, index);
            std::abort();
        }
        excerpts += a.has_value();
    }
    if (excerpts != hitCount) {
        std::fprintf(stderr, "%s: %d of %d hits have an excerpt\n", name, excerpts, hitCount);
        std::abort();
    }
}

struct Workload
{
    std::vector<Hit> composed;
    std::vector<Hit> decomposed;
    QStringList words;
};

const Workload &workload(int script, int wordCount)
{
    static std::vector<Workload> made = [] {
        std::vector<Workload> list;
        for (const Script &each : scripts()) {
            const std::vector<Hit> composed = hitsOf(each, QString::NormalizationForm_C);
            const std::vector<Hit> decomposed = hitsOf(each, QString::NormalizationForm_D);
            if (decomposed.front().body.size() <= composed.front().body.size()) {
                std::fprintf(stderr, "%s: the decomposed text is not decomposed\n", each.name);
                std::abort();
            }
            for (int count = 1; count <= 2; ++count) {
                const QStringList words = nvl::LibraryDatabase::searchWords(each.queryWords.mid(0, count).join(u' '));
                checkSameExcerpts(each.name, composed, decomposed, words);
                list.push_back({composed, decomposed, words});
            }
        }
        return list;
    }();
    return made.at(std::size_t(script * 2 + wordCount - 1));
}

void runExcerpts(benchmark::State &state, bool decomposed)
{
    const Workload &work = workload(int(state.range(0)), int(state.range(1)));
    const std::vector<Hit> &hits = decomposed ? work.decomposed : work.composed;
    std::vector<double> times;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const nvl::SearchExcerpt excerpts(work.words.join(u' '), work.words);
        for (const Hit &hit : hits)
            benchmark::DoNotOptimize(excerpts.snippet(hit.body, hit.title, hit.summary, hit.category));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
}

void BM_ExcerptsDecomposed(benchmark::State &state)
{
    runExcerpts(state, true);
}

// The peer: the same hits with the same text composed.
void BM_ExcerptsComposedPeer(benchmark::State &state)
{
    runExcerpts(state, false);
}

void scriptArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"script", "words"});
    for (int script = 0; script < int(scripts().size()); ++script) {
        for (int words = 1; words <= 2; ++words)
            benchmark->Args({script, words});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

bool registerRatios()
{
    for (int script = 0; script < int(scripts().size()); ++script) {
        for (int words = 1; words <= 2; ++words) {
            const std::string arguments = "/script:" + std::to_string(script) + "/words:" + std::to_string(words);
            nvl::bench::registerPeerRatio("BM_ExcerptsDecomposed" + arguments, "BM_ExcerptsComposedPeer" + arguments,
                nvl::bench::Goal::timeAtMost(3));
        }
    }
    return true;
}

} // namespace

BENCHMARK(BM_ExcerptsDecomposed)->Apply(scriptArguments);
BENCHMARK(BM_ExcerptsComposedPeer)->Apply(scriptArguments);

[[maybe_unused]] static const bool decomposedRatiosRegistered = registerRatios();
