#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/Article.h"
#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/SearchExcerpt.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "model/ListingQuery.h"
#include "package/LibraryPackageWriter.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <utility>
#include <vector>

// Search with excerpts over one language of a full-size package (7 languages × 5,000
// entries, bodies of about 600 words in Latin, CJK, Hangul and Thai text) and of packages
// a quarter and half that size (the first entries of each language, word for word), in
// every language for 1, 2 and 3 words, against two floors that return the same entries
// in the same order (checked before anything is timed; the run aborts when they differ):
//
// - SQLite's own scan: the listing's columns and rowid under the same language
//   condition, order and limit, each word matched ASCII case-insensitively over the same
//   concatenation by LIKE '%word%' (escaped; SQLite's fastest such match, faster here
//   than instr(lower(…), word)), on a connection configured like the library's; then, as
//   browse does after its sort, the bodies of the rows whose excerpts are built read by
//   their rowid. Every column is read as text.
// - An FTS5 trigram index over the same concatenation (built in a copy of the full-size
//   package), with the bodies read alike after the sort.
//
// The reader's listing shows a search in two parts (ListingQuery): every hit with the
// excerpts of the rows in sight, then the same listing with every excerpt. The first
// part is what the reader waits for; it finds every hit, the same entries as the
// floors, and reads the bodies of the rows in sight only, as SQLite's scan does against
// it. The goal, within 2× SQLite's scan in every language, word count and package size,
// is shown for both: the first part, and the whole listing (both parts, which is what
// browse with excerpts lists; checked before anything is timed), against a scan that
// reads every listed body. Each runs in turns with SQLite's scan within one benchmark, so
// that both sides see the same load. On the full-size package, the same search without
// excerpts shows what the excerpts cost, and the excerpts alone, built for the same hits
// from bodies already in memory (decoded, and as stored in UTF-8, the listing's way),
// show the excerpt builder apart from SQLite.
//
// Besides the mean per iteration, each benchmark reports its median in milliseconds
// (those run in turns, each side's median) and the number of hits. Run it from a Release build.

using namespace Qt::StringLiterals;

namespace {

// --- The package, its FTS5 copy and the queries ------------------------------------------

struct Package
{
    QTemporaryDir directory;
    QString path;
    QString ftsPath; // made on first use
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

// The package sizes measured, in entries per language: a quarter, half and all of the
// full-size package.
constexpr int packageSizes[]
    = {nvl::bench::entriesPerLanguage / 4, nvl::bench::entriesPerLanguage / 2, nvl::bench::entriesPerLanguage};

// The package of `entriesPerLanguage` entries per language, written on first use and
// removed with its folder at exit.
Package &package(int entriesPerLanguage = nvl::bench::entriesPerLanguage)
{
    static std::map<int, std::unique_ptr<Package>> packages;
    std::unique_ptr<Package> &package = packages[entriesPerLanguage];
    if (!package) {
        package = std::make_unique<Package>();
        package->path = package->directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(
            package->path, nvl::bench::generatedPackageContent({.entriesPerLanguage = entriesPerLanguage}));
        std::fprintf(stderr, "package of %d entries per language: %.1f MiB\n", entriesPerLanguage,
            double(QFile(package->path).size()) / (1024.0 * 1024.0));
        package->library = std::make_unique<nvl::LibraryDatabase>(QUrl::fromLocalFile(package->path), false);
    }
    return *package;
}

const QString &ftsPath(Package &package)
{
    if (package.ftsPath.isEmpty()) {
        package.ftsPath = package.directory.filePath(u"LibraryWithIndex.sqlite"_s);
        buildFtsCopy(package.path, package.ftsPath);
    }
    return package.ftsPath;
}

nvl::Language measuredLanguage(benchmark::State &state)
{
    return nvl::allLanguages.at(std::size_t(state.range(0)));
}

// The measured package of a benchmark whose third argument is its entries per language.
Package &measuredPackage(benchmark::State &state)
{
    return package(int(state.range(2)));
}

// Query words of middling frequency, each at least three characters (the trigram
// index finds nothing shorter), taken from the language's vocabulary. Sentences start
// with a capital: a word whose capital only Unicode case mapping brings back (Vietnamese
// "Đ") would be found by browse where an ASCII case-insensitive floor misses it, so
// such words are passed over.
QStringList queryWords(nvl::Language language, int count)
{
    const QStringList words = nvl::bench::vocabulary(language).words;
    const auto asciiFoldable = [](const QString &word) {
        const QChar first = word.at(0);
        return first.unicode() < 0x80 || first.toUpper() == first;
    };
    QStringList chosen;
    for (qsizetype rank = 25; chosen.size() < count && rank < words.size(); rank += 17) {
        if (words.at(rank).size() >= 3 && asciiFoldable(words.at(rank)))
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

// --- The floors ---------------------------------------------------------------------------

const char *const listedColumns = "e.rowid,e.locale,e.id,e.section,e.title,e.summary,e.category,e.date,e.url,"
                                  "e.parent,e.rank";
const char *const listingOrder = " ORDER BY e.date DESC, e.rank ASC, e.title COLLATE NOCASE ASC LIMIT 2000";

void bindText(sqlite3_stmt *statement, int parameter, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A listing statement whose rows start with the rowid, and a body read by rowid after
// it, as browse reads them. Parameter 1 is the language code; `bind` binds the rest.
class Floor
{
public:
    Floor(const QString &path, const QByteArray &listingSql)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
        // Configured as the library's own connection.
        execute(m_db, "PRAGMA mmap_size=241172480; PRAGMA temp_store=MEMORY;");
        prepare(listingSql.constData(), &m_listing);
        prepare("SELECT body FROM entries WHERE rowid=?", &m_body);
    }
    ~Floor()
    {
        sqlite3_finalize(m_listing);
        sqlite3_finalize(m_body);
        sqlite3_close(m_db);
    }
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;

    sqlite3_stmt *listing() const { return m_listing; }

    // Steps the listing to its end, reading every column, and the body of each of the
    // first `bodies` rows, as text; the entries' "locale:id" when `keys` is given.
    qsizetype run(QStringList *keys = nullptr, qsizetype bodies = nvl::LibraryDatabase::rowLimit)
    {
        qsizetype rows = 0;
        while (sqlite3_step(m_listing) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(m_listing);
            for (int column = 1; column < columns; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(m_listing, column));
            if (rows < bodies) {
                sqlite3_reset(m_body);
                sqlite3_bind_int64(m_body, 1, sqlite3_column_int64(m_listing, 0));
                if (sqlite3_step(m_body) != SQLITE_ROW)
                    std::abort();
                benchmark::DoNotOptimize(sqlite3_column_text(m_body, 0));
            }
            if (keys) {
                keys->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_listing, 1))) + u':'
                    + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_listing, 2))));
            }
            ++rows;
        }
        sqlite3_reset(m_listing);
        return rows;
    }

private:
    void prepare(const char *sql, sqlite3_stmt **statement)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(m_db));
            std::abort();
        }
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_listing = nullptr;
    sqlite3_stmt *m_body = nullptr;
};

// SQLite's scan: every word matched ASCII case-insensitively in the concatenation
// browse matches. browse binds the words composed and lower-cased; the vocabulary is
// composed already, and LIKE ignores ASCII case.
std::unique_ptr<Floor> scanFloor(Package &package, nvl::Language language, const QStringList &words)
{
    QByteArray sql = QByteArray("SELECT ") + listedColumns + " FROM entries e WHERE e.locale=?";
    for (qsizetype index = 0; index < words.size(); ++index)
        sql += " AND (e.title || ' ' || e.summary || ' ' || e.category || ' ' || e.search) LIKE ? ESCAPE '\\'";
    sql += listingOrder;
    auto floor = std::make_unique<Floor>(package.path, sql);
    bindText(floor->listing(), 1, nvl::raw(language));
    for (qsizetype index = 0; index < words.size(); ++index) {
        QString pattern = words.at(index).toLower();
        pattern.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
        bindText(floor->listing(), int(index + 2), u'%' + pattern + u'%');
    }
    return floor;
}

std::unique_ptr<Floor> ftsFloor(nvl::Language language, const QStringList &words)
{
    const QByteArray sql = QByteArray("SELECT ") + listedColumns
        + " FROM search_index s JOIN entries e ON e.rowid = s.rowid WHERE e.locale=? AND s.text MATCH ?" + listingOrder;
    auto floor = std::make_unique<Floor>(ftsPath(package()), sql);
    // Each word a quoted FTS5 string, all required (the operator only in upper case):
    // trigram matching finds each as a substring, ignoring case.
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(u'"' + word + u'"');
    bindText(floor->listing(), 1, nvl::raw(language));
    bindText(floor->listing(), 2, quoted.join(u" AND "_s));
    return floor;
}

// Aborts the run unless `floor` lists exactly the entries browse lists, in its order.
void checkSameEntries(
    Package &package, Floor &floor, nvl::Language language, const QStringList &words, const char *floorName)
{
    QStringList expected;
    for (const nvl::Entry &entry :
        package.library->browse(language, nvl::Shelf::all, words.join(u' '), std::nullopt, true))
        expected.append(nvl::raw(entry.key.locale) + u':' + entry.key.path);
    QStringList listed;
    floor.run(&listed);
    if (listed != expected) {
        std::fprintf(stderr, "%s lists %lld entries for \"%s\" (%s), browse %lld: the two sides differ\n", floorName,
            qlonglong(listed.size()), qUtf8Printable(words.join(u' ')), qUtf8Printable(nvl::raw(language)),
            qlonglong(expected.size()));
        std::abort();
    }
}

void runFloor(benchmark::State &state, Floor &floor)
{
    MedianClock clock;
    qsizetype hits = 0;
    for (auto _ : state) {
        clock.start();
        hits = floor.run();
        clock.stop();
    }
    clock.report(state, hits);
}

void BM_Fts5TrigramFloor(benchmark::State &state)
{
    const nvl::Language language = measuredLanguage(state);
    const QStringList words = queryWords(language, int(state.range(1)));
    const std::unique_ptr<Floor> floor = ftsFloor(language, words);
    checkSameEntries(package(), *floor, language, words, "The FTS5 index");
    runFloor(state, *floor);
}

// --- The product ------------------------------------------------------------------------

qsizetype snippetCount(const QList<nvl::Entry> &entries)
{
    return std::count_if(
        entries.begin(), entries.end(), [](const nvl::Entry &entry) { return entry.searchSnippet.has_value(); });
}

// The first part of the reader's search listing (see the top of this file).
nvl::SearchListing firstPart(Package &package, nvl::Language language, const QString &query)
{
    return package.library->browseExcerptingFirst(
        language, nvl::Shelf::all, query, std::nullopt, nvl::ListingQuery::firstExcerptedRows);
}

// Aborts the run unless the search in two parts lists every hit of the floor in its first
// part, and, completed, what browse with excerpts lists.
void checkParts(Package &package, nvl::Language language, const QStringList &words)
{
    const QString query = words.join(u' ');
    nvl::SearchListing listing = firstPart(package, language, query);
    std::unique_ptr<Floor> floor = scanFloor(package, language, words);
    QStringList listed;
    floor->run(&listed);
    QStringList firstIds;
    for (const nvl::Entry &entry : listing.entries)
        firstIds.append(nvl::raw(entry.key.locale) + u':' + entry.key.path);
    if (firstIds != listed) {
        std::fprintf(stderr, "the first part lists %lld entries for \"%s\" (%s), SQLite's scan %lld\n",
            qlonglong(firstIds.size()), qUtf8Printable(query), qUtf8Printable(nvl::raw(language)),
            qlonglong(listed.size()));
        std::abort();
    }
    package.library->addRemainingSnippets(listing);
    if (listing.entries != package.library->browse(language, nvl::Shelf::all, query, std::nullopt, true)) {
        std::fprintf(stderr, "the search in two parts differs from browse for \"%s\" (%s)\n", qUtf8Printable(query),
            qUtf8Printable(nvl::raw(language)));
        std::abort();
    }
}

// The product and SQLite's scan in turns (nvl::bench::Turns): each iteration runs both,
// in an order drawn at random, so that the ratio compares times taken together on a
// machine whose load changes. `product` runs one search and returns its listing; the
// floor reads the bodies of the first `floorBodies` rows, those whose excerpts the product
// builds.
template<typename Product> void runInTurns(benchmark::State &state, qsizetype floorBodies, Product &&product)
{
    Package &package = measuredPackage(state);
    const nvl::Language language = measuredLanguage(state);
    const QStringList words = queryWords(language, int(state.range(1)));
    const std::unique_ptr<Floor> floor = scanFloor(package, language, words);
    checkSameEntries(package, *floor, language, words, "SQLite's scan");
    checkParts(package, language, words);
    const QString query = words.join(u' ');
    nvl::bench::Turns turns;
    qsizetype hits = 0;
    qsizetype snippets = 0;
    for (auto _ : state) {
        state.SetIterationTime(turns.run(
            [&] {
                return nvl::bench::Turns::timed([&] {
                    const nvl::SearchListing found = product(package, language, query);
                    hits = found.entries.size();
                    snippets = snippetCount(found.entries);
                });
            },
            [&] {
                return nvl::bench::Turns::timed([&] { benchmark::DoNotOptimize(floor->run(nullptr, floorBodies)); });
            }));
    }
    turns.report(state);
    state.counters["hits"] = double(hits);
    state.counters["snippets"] = double(snippets);
}

// What the reader waits for: every hit, with the excerpts of the first rows.
void BM_SearchFirstPartInTurns(benchmark::State &state)
{
    runInTurns(state, nvl::ListingQuery::firstExcerptedRows, firstPart);
}

// The whole listing: both parts, one after the other.
void BM_SearchWholeListingInTurns(benchmark::State &state)
{
    runInTurns(
        state, nvl::LibraryDatabase::rowLimit, [](Package &package, nvl::Language language, const QString &query) {
            nvl::SearchListing found = firstPart(package, language, query);
            package.library->addRemainingSnippets(found);
            return found;
        });
}

// The same search without excerpts: what the excerpts cost is the difference.
void BM_BrowseWithoutSnippets(benchmark::State &state)
{
    const nvl::Language language = measuredLanguage(state);
    const QStringList words = queryWords(language, int(state.range(1)));
    checkSameEntries(package(), *scanFloor(package(), language, words), language, words, "SQLite's scan");
    const QString query = words.join(u' ');
    MedianClock clock;
    qsizetype hits = 0;
    for (auto _ : state) {
        clock.start();
        hits = package().library->browse(language, nvl::Shelf::all, query, std::nullopt, false).size();
        clock.stop();
    }
    clock.report(state, hits);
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
    const nvl::Language language = measuredLanguage(state);
    const QString query = queryWords(language, int(state.range(1))).join(u' ');
    const QList<nvl::Entry> found = package().library->browse(language, nvl::Shelf::all, query, std::nullopt, false);
    std::vector<Hit> hits;
    for (const nvl::Entry &entry : found)
        hits.push_back({entry, package().library->article(entry.key).body});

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

// The same excerpts from the bodies' UTF-8 as stored, as the listing builds them: most of
// a body is passed by undecoded.
void BM_ExcerptsOfUtf8Only(benchmark::State &state)
{
    struct Hit
    {
        nvl::Entry entry;
        QByteArray body;
    };
    const nvl::Language language = measuredLanguage(state);
    const QString query = queryWords(language, int(state.range(1))).join(u' ');
    const QList<nvl::Entry> found = package().library->browse(language, nvl::Shelf::all, query, std::nullopt, true);
    std::vector<Hit> hits;
    for (const nvl::Entry &entry : found)
        hits.push_back({entry, package().library->article(entry.key).body.toUtf8()});

    const QStringList words = nvl::LibraryDatabase::searchWords(query);
    // The same excerpts as browse lists.
    {
        const nvl::SearchExcerpt excerpts(words.join(u' '), words);
        for (const Hit &hit : hits) {
            if (excerpts.snippetOfUtf8(std::string_view(hit.body.constData(), std::size_t(hit.body.size())),
                    hit.entry.title, hit.entry.summary, hit.entry.category)
                != hit.entry.searchSnippet) {
                std::fprintf(
                    stderr, "the excerpts from UTF-8 differ from browse's for \"%s\"\n", qUtf8Printable(query));
                std::abort();
            }
        }
    }
    MedianClock clock;
    for (auto _ : state) {
        clock.start();
        const nvl::SearchExcerpt excerpts(words.join(u' '), words);
        for (const Hit &hit : hits) {
            benchmark::DoNotOptimize(
                excerpts.snippetOfUtf8(std::string_view(hit.body.constData(), std::size_t(hit.body.size())),
                    hit.entry.title, hit.entry.summary, hit.entry.category));
        }
        clock.stop();
    }
    clock.report(state, qsizetype(hits.size()));
}

// Each query's benchmarks one after the other. The goals compare the product with
// SQLite's scan run in turns within one benchmark; the FTS5 index, shown without a goal,
// is a benchmark of its own next to them.
bool registerSearchBenchmarks()
{
    const std::pair<const char *, void (*)(benchmark::State &)> inTurns[] {
        {"BM_SearchFirstPartInTurns", BM_SearchFirstPartInTurns},
        {"BM_SearchWholeListingInTurns", BM_SearchWholeListingInTurns},
    };
    const std::pair<const char *, void (*)(benchmark::State &)> alone[] {
        {"BM_Fts5TrigramFloor", BM_Fts5TrigramFloor},
        {"BM_BrowseWithoutSnippets", BM_BrowseWithoutSnippets},
        {"BM_ExcerptsOnly", BM_ExcerptsOnly},
        {"BM_ExcerptsOfUtf8Only", BM_ExcerptsOfUtf8Only},
    };
    for (int language = 0; language < int(nvl::allLanguages.size()); ++language) {
        for (int words = 1; words <= 3; ++words) {
            const std::string search = "search " + nvl::raw(nvl::allLanguages.at(std::size_t(language))).toStdString()
                + ", " + std::to_string(words) + (words == 1 ? " word" : " words");
            const nvl::bench::Goal goal = nvl::bench::Goal::timeAtMost(2);
            for (const int entries : packageSizes) {
                for (const auto &[name, function] : inTurns) {
                    benchmark::RegisterBenchmark(name, function)
                        ->ArgNames({"language", "words", "entries"})
                        ->Args({language, words, entries})
                        ->Unit(benchmark::kMillisecond)
                        ->UseManualTime();
                }
                const std::string arguments = "/language:" + std::to_string(language)
                    + "/words:" + std::to_string(words) + "/entries:" + std::to_string(entries) + "/manual_time";
                const std::string size = entries == nvl::bench::entriesPerLanguage ? std::string()
                    : entries * 4 == nvl::bench::entriesPerLanguage                ? " (1/4 package)"
                                                                                   : " (1/2 package)";
                nvl::bench::registerTurnsRatio("BM_SearchFirstPartInTurns" + arguments, goal,
                    search + size + ", first part (hits + first excerpts) vs SQLite scan");
                nvl::bench::registerTurnsRatio("BM_SearchWholeListingInTurns" + arguments, goal,
                    search + size + ", whole listing (every excerpt) vs SQLite scan");
            }
            for (const auto &[name, function] : alone) {
                benchmark::RegisterBenchmark(name, function)
                    ->ArgNames({"language", "words"})
                    ->Args({language, words})
                    ->Unit(benchmark::kMillisecond);
            }
            const std::string arguments = "/language:" + std::to_string(language) + "/words:" + std::to_string(words);
            const std::string fullSize = "/entries:" + std::to_string(nvl::bench::entriesPerLanguage);
            // The whole listing's time here is the mean of its turns.
            nvl::bench::registerPeerRatio("BM_SearchWholeListingInTurns" + arguments + fullSize + "/manual_time",
                "BM_Fts5TrigramFloor" + arguments, {}, search + ", whole listing vs FTS5 trigram index");
        }
    }
    return true;
}

} // namespace

[[maybe_unused]] static const bool searchBenchmarksRegistered = registerSearchBenchmarks();
