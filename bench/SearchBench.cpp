#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/SearchExcerpt.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "package/LibraryPackageWriter.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sqlite3.h>
#include <vector>

// Search with excerpts over one language of a full-size package (7 languages × 5,000
// entries, bodies of about 600 words in Latin, CJK, Hangul and Thai text), against two
// peers on the same rows: SQLite's own byte-exact scan (instr over the same
// concatenation with the same language condition, order and limit, selecting the
// columns of the listing and the body, on a connection configured like the library's)
// and an FTS5 trigram index over the same text, built in a copy. The goal: browse with
// excerpts within 2× the byte-exact scan and 30 ms for one language (English, the
// first); Chinese and Thai are measured alongside. The same search without excerpts
// shows what the excerpts cost, and the excerpts alone, built for the same hits from
// bodies already in memory, show the excerpt builder apart from SQLite.
//
// Besides the mean per iteration, each benchmark reports its median in milliseconds
// and the number of hits. Run it from a Release build.

using namespace Qt::StringLiterals;

namespace {

// --- The package, its FTS5 copy and the queries ------------------------------------------

struct Package
{
    QTemporaryDir directory;
    QString path;
    QString ftsPath;
    std::unique_ptr<nvl::LibraryDatabase> library;
};

void execute(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : "failed");
        sqlite3_free(message);
        std::abort();
    }
}

// A copy of the package with an FTS5 trigram index over the searched concatenation.
void buildFtsCopy(const QString &source, const QString &target)
{
    QFile::copy(source, target);
    sqlite3 *db = nullptr;
    sqlite3_open(target.toUtf8().constData(), &db);
    execute(db,
        "CREATE VIRTUAL TABLE search_index USING fts5(text, tokenize='trigram');"
        "INSERT INTO search_index(rowid, text) SELECT rowid, "
        "title || ' ' || summary || ' ' || category || ' ' || search FROM entries;");
    sqlite3_close(db);
}

// Written once per run, removed with the folder at exit.
Package &package()
{
    static Package package = [] {
        Package made;
        made.path = made.directory.filePath(u"Library.sqlite"_s);
        made.ftsPath = made.directory.filePath(u"LibraryWithIndex.sqlite"_s);
        nvl::package::writePackage(made.path, nvl::bench::generatedPackageContent());
        std::fprintf(stderr, "package: %.1f MiB\n", double(QFile(made.path).size()) / (1024.0 * 1024.0));
        buildFtsCopy(made.path, made.ftsPath);
        made.library = std::make_unique<nvl::LibraryDatabase>(QUrl::fromLocalFile(made.path), false);
        return made;
    }();
    return package;
}

const std::vector<nvl::Language> &measuredLanguages()
{
    static const std::vector<nvl::Language> languages {nvl::Language::en, nvl::Language::zh, nvl::Language::th};
    return languages;
}

// Query words of middling frequency, each at least three characters (the trigram
// index finds nothing shorter), taken from the language's vocabulary.
QStringList queryWords(nvl::Language language, int count)
{
    const QStringList words = nvl::bench::vocabulary(language).words;
    QStringList chosen;
    for (qsizetype rank = 25; chosen.size() < count && rank < words.size(); rank += 17) {
        if (words.at(rank).size() >= 3)
            chosen.append(words.at(rank));
    }
    return chosen;
}

class MedianClock
{
public:
    void start() { m_started = std::chrono::steady_clock::now(); }
    void stop()
    {
        m_times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count());
    }

    void report(benchmark::State &state, qsizetype hits)
    {
        std::sort(m_times.begin(), m_times.end());
        state.counters["median_ms"] = m_times.empty() ? 0 : m_times[m_times.size() / 2];
        state.counters["hits"] = double(hits);
    }

private:
    std::chrono::steady_clock::time_point m_started;
    std::vector<double> m_times;
};

void browse(benchmark::State &state, bool includeSnippets)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QString query = queryWords(language, int(state.range(1))).join(u' ');
    const nvl::LibraryDatabase &library = *package().library;
    MedianClock clock;
    qsizetype hits = 0;
    qsizetype snippets = 0;
    for (auto _ : state) {
        clock.start();
        const QList<nvl::Entry> found = library.browse(language, nvl::Shelf::all, query, std::nullopt, includeSnippets);
        clock.stop();
        hits = found.size();
        snippets = std::count_if(
            found.begin(), found.end(), [](const nvl::Entry &entry) { return entry.searchSnippet.has_value(); });
    }
    clock.report(state, hits);
    state.counters["snippets"] = double(snippets);
}

void BM_BrowseWithSnippets(benchmark::State &state)
{
    browse(state, true);
}

// The same search without excerpts: what the excerpts cost is the difference.
void BM_BrowseWithoutSnippets(benchmark::State &state)
{
    browse(state, false);
}

// Steps a statement to the end, reading every column as text, as the row reader does.
qsizetype readAll(sqlite3_stmt *statement)
{
    qsizetype rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++rows;
    }
    return rows;
}

const char *const selectedColumns
    = "e.locale,e.id,e.section,e.title,e.summary,e.category,e.date,e.url,e.parent,e.rank,e.body";
const char *const listingOrder = " ORDER BY e.date DESC, e.rank ASC, e.title COLLATE NOCASE ASC LIMIT 2000";

void bindWords(sqlite3_stmt *statement, int first, const QStringList &words)
{
    for (qsizetype index = 0; index < words.size(); ++index) {
        const QByteArray utf8 = words.at(index).toUtf8();
        sqlite3_bind_text(statement, first + int(index), utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

// The excerpts alone: the same hits' excerpts built from bodies already in memory, so that
// the excerpt builder can be measured apart from SQLite.
void BM_ExcerptsOnly(benchmark::State &state)
{
    struct Hit
    {
        nvl::Entry entry;
        QString body;
    };
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QString query = queryWords(language, int(state.range(1))).join(u' ');
    const QList<nvl::Entry> found = package().library->browse(language, nvl::Shelf::all, query, std::nullopt, false);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(package().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT body FROM entries WHERE locale=? AND id=?", -1, &statement, nullptr);
    std::vector<Hit> hits;
    for (const nvl::Entry &entry : found) {
        sqlite3_reset(statement);
        bindWords(statement, 1, {nvl::raw(entry.key.locale), entry.key.path});
        if (sqlite3_step(statement) == SQLITE_ROW)
            hits.push_back(
                {entry, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))});
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);

    const QStringList words = nvl::LibraryDatabase::searchWords(query);
    MedianClock clock;
    for (auto _ : state) {
        clock.start();
        const nvl::SearchExcerpt excerpts(words.join(u' '), words);
        for (const Hit &hit : hits) {
            benchmark::DoNotOptimize(
                excerpts.snippet(hit.body, hit.entry.title, hit.entry.summary, hit.entry.category));
        }
        clock.stop();
    }
    clock.report(state, qsizetype(hits.size()));
}

void runPeer(benchmark::State &state, const QString &path, const QByteArray &sql, const QStringList &words,
    nvl::Language language)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Configured as the library's own connection.
    sqlite3_exec(db, "PRAGMA mmap_size=241172480; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const QByteArray code = nvl::raw(language).toUtf8();
    MedianClock clock;
    qsizetype hits = 0;
    for (auto _ : state) {
        clock.start();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        bindWords(statement, 2, words);
        hits = readAll(statement);
        clock.stop();
    }
    clock.report(state, hits);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_ByteExactScanPeer(benchmark::State &state)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QStringList words = queryWords(language, int(state.range(1)));
    QByteArray sql = QByteArray("SELECT ") + selectedColumns + " FROM entries e WHERE e.locale=?";
    for (qsizetype index = 0; index < words.size(); ++index)
        sql += " AND instr(e.title || ' ' || e.summary || ' ' || e.category || ' ' || e.search, ?) > 0";
    sql += listingOrder;
    // Bound as browse binds them: lower-cased (the words here are composed already).
    QStringList lowered;
    for (const QString &word : words)
        lowered.append(word.toLower());
    runPeer(state, package().path, sql, lowered, language);
}

void BM_Fts5TrigramPeer(benchmark::State &state)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QStringList words = queryWords(language, int(state.range(1)));
    const QByteArray sql = QByteArray("SELECT ") + selectedColumns
        + " FROM search_index s JOIN entries e ON e.rowid = s.rowid WHERE e.locale=? AND s.text MATCH ?" + listingOrder;
    // Each word a quoted FTS5 string, all required (the operator only in upper case):
    // trigram matching finds each as a substring, ignoring case.
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(u'"' + word + u'"');
    runPeer(state, package().ftsPath, sql, {quoted.join(u" AND "_s)}, language);
}

void queryArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"language", "words"});
    for (int language = 0; language < int(measuredLanguages().size()); ++language) {
        for (int words = 1; words <= 3; ++words)
            benchmark->Args({language, words});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

bool registerRatios()
{
    for (int language = 0; language < int(measuredLanguages().size()); ++language) {
        for (int words = 1; words <= 3; ++words) {
            const std::string arguments = "/language:" + std::to_string(language) + "/words:" + std::to_string(words);
            nvl::bench::registerPeerRatio("BM_BrowseWithSnippets" + arguments, "BM_ByteExactScanPeer" + arguments);
            nvl::bench::registerPeerRatio("BM_BrowseWithSnippets" + arguments, "BM_Fts5TrigramPeer" + arguments);
        }
    }
    return true;
}

} // namespace

BENCHMARK(BM_BrowseWithSnippets)->Apply(queryArguments);
BENCHMARK(BM_BrowseWithoutSnippets)->Apply(queryArguments);
BENCHMARK(BM_ExcerptsOnly)->Apply(queryArguments);
BENCHMARK(BM_ByteExactScanPeer)->Apply(queryArguments);
BENCHMARK(BM_Fts5TrigramPeer)->Apply(queryArguments);

[[maybe_unused]] static const bool searchRatiosRegistered = registerRatios();
