#include "PeerRatio.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderFeed.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

// Reading the largest catalog the feed allows (32 MiB): the client's whole catalog step
// (the release-pinned manifest, then the catalog's size and SHA-256, strict decoding
// and the unique-id check) against Python's json.load of the same file, process start
// included, as the command `python3 -c 'import json;json.load(open(f))'` runs it.

using namespace Qt::StringLiterals;

namespace {

using nvl::ReaderCatalogClient;

struct Feed
{
    QByteArray manifest;
    QByteArray catalog;
    QString catalogFile;
    nvl::WebsiteRelease release;
};

// Items as the website writes them, until the next one would pass the size limit.
QByteArray generatedCatalog()
{
    const QString origin = nvl::website().text();
    const QByteArray digest = nvl::ReaderBytes::digest("bench").toLatin1();
    QByteArray text = R"({"schemaVersion":1,"locale":"en","items":[)";
    text.reserve(nvl::ReaderFeed::maximumFileBytes);
    for (int index = 0;; ++index) {
        const QByteArray slug = "slow-reading-notes-on-method-and-practice-" + QByteArray::number(index);
        const QByteArray shelf = index % 2 ? "journal" : "blog";
        const QByteArray item = QByteArray(index ? "," : "") + R"({"id":")" + shelf + ':' + slug
            + R"(","readingLocale":"en","url":")" + origin.toLatin1() + "/en/" + shelf + '/' + slug
            + R"(/","version":"2026.09.)" + QByteArray::number(index % 28 + 1) + R"(","revision":")" + digest
            + R"(","content":{"path":"/reader/v1/en/body/)" + shelf + '/' + slug + R"(.json","bytes":)"
            + QByteArray::number(4096 + index % 9000) + R"(,"sha256":")" + digest + R"("}})";
        if (text.size() + item.size() + 2 > nvl::ReaderFeed::maximumFileBytes)
            break;
        text += item;
    }
    text += "]}";
    return text;
}

const Feed &feed()
{
    static QTemporaryDir directory;
    static const Feed built = [] {
        Feed feed;
        feed.catalog = generatedCatalog();
        feed.catalogFile = directory.filePath(u"catalog.json"_s);
        QFile file(feed.catalogFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(feed.catalog) != feed.catalog.size())
            std::abort();
        file.close();
        feed.manifest
            = R"({"schemaVersion":1,"defaultLocale":"zh","locales":[{"code":"en","catalogPath":"/reader/v1/en/catalog.json","bytes":)"
            + QByteArray::number(feed.catalog.size()) + R"(,"sha256":")"
            + nvl::ReaderBytes::digest(feed.catalog).toLatin1() + R"("}]})";
        feed.release = {.releaseId = u"20260926-081530"_s,
            .builtAt = u"2026-09-26T08:15:30Z"_s,
            .target = u"international"_s,
            .domain = nvl::website().text(),
            .source = {QString(40, u'a')},
            .verificationFiles
            = QMap<QString, QString> {{nvl::ReaderFeed::manifestPath(), nvl::ReaderBytes::digest(feed.manifest)}}};
        return feed;
    }();
    return built;
}

// Answers from memory without suspending, so the whole call completes inside catalog().
QCoro::Task<QByteArray> readFromMemory(nvl::Url url, QString, qint64)
{
    const Feed &site = feed();
    co_return url.url().path().endsWith(u"manifest.json"_s) ? site.manifest : site.catalog;
}

QCoro::Task<> runCatalog(std::optional<ReaderCatalogClient::Snapshot> &result, std::exception_ptr &error)
{
    try {
        const ReaderCatalogClient client(&readFromMemory);
        QCoro::Task<ReaderCatalogClient::Snapshot> request = client.catalog(nvl::Language::en, feed().release);
        result = co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
}

void BM_ReaderCatalog32MiB(benchmark::State &state)
{
    const Feed &site = feed();
    qsizetype items = 0;
    for (auto _ : state) {
        std::optional<ReaderCatalogClient::Snapshot> snapshot;
        std::exception_ptr error;
        runCatalog(snapshot, error);
        if (!snapshot) {
            state.SkipWithError("the catalog was refused");
            break;
        }
        items = snapshot->items.size();
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * site.catalog.size());
    state.counters["items"] = double(items);
}

void BM_PythonJsonLoadPeer(benchmark::State &state)
{
    const Feed &site = feed();
    const QByteArray command = "python3 -c 'import json;json.load(open(\"" + site.catalogFile.toUtf8() + "\"))'";
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("python3 could not load the catalog");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * site.catalog.size());
}

// The same json.load timed inside Python, without the process start; the time is the
// one Python reports.
void BM_PythonJsonLoadInProcessPeer(benchmark::State &state)
{
    const Feed &site = feed();
    const QByteArray command = "python3 -c 'import json,time;t=time.perf_counter();json.load(open(\""
        + site.catalogFile.toUtf8() + "\"));print(time.perf_counter()-t)'";
    for (auto _ : state) {
        FILE *python = popen(command.constData(), "r");
        char line[64] = {};
        const bool read = python && std::fgets(line, sizeof line, python);
        if (!python || pclose(python) != 0 || !read) {
            state.SkipWithError("python3 could not load the catalog");
            break;
        }
        state.SetIterationTime(std::strtod(line, nullptr));
    }
    state.SetBytesProcessed(state.iterations() * site.catalog.size());
}

// Where the client's time goes: the digest, the strict parse (Qt's parser and the checks
// of every value), and building the records from the parsed value.
void BM_CatalogDigestOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nvl::ReaderBytes::digest(feed().catalog));
}

void BM_CatalogStrictParseOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nvl::json::parse(feed().catalog));
}

void BM_CatalogQtParseOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(feed().catalog));
}

void BM_CatalogRecordsOnly(benchmark::State &state)
{
    const QJsonValue value = nvl::json::parse(feed().catalog);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReaderCatalogClient::Snapshot::fromJson(value));
}

// What the peer spends before it reads a byte: its process start.
void BM_PythonStartup(benchmark::State &state)
{
    for (auto _ : state) {
        if (std::system("python3 -c 'import json'") != 0) {
            state.SkipWithError("python3 did not run");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ReaderCatalog32MiB)->Unit(benchmark::kMillisecond)->MinTime(5.0);
// The peers' time is spent in a child process: iterations are counted on real time.
BENCHMARK(BM_PythonJsonLoadPeer)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_PythonJsonLoadInProcessPeer)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseManualTime();
BENCHMARK(BM_PythonStartup)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_CatalogDigestOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogStrictParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQtParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogRecordsOnly)->Unit(benchmark::kMillisecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio(
          "BM_ReaderCatalog32MiB/min_time:5.000", "BM_PythonJsonLoadPeer/min_time:5.000/real_time")
    && nvl::bench::registerPeerRatio(
        "BM_ReaderCatalog32MiB/min_time:5.000", "BM_PythonJsonLoadInProcessPeer/min_time:5.000/manual_time");
