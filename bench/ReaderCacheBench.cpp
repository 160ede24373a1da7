#include "PeerRatio.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <optional>

// The reader's per-article cache file on disk: writing and reading one of the largest size
// allowed (40 MiB, nearly all of it preview images in Base64), and reading the file of a
// typical article (about 200 KB), whose goal is under 5 ms. Each is set against its floor:
// the same file read with QFile::readAll and parsed with QJsonDocument::fromJson, and for
// the write the same value encoded with QJsonDocument and written with QFile (no checks,
// no fsync, no rename).

using namespace Qt::StringLiterals;

namespace {

using nvl::ReaderPilotCache;

const QString articleId = u"blog:bench-article"_s;

nvl::ReaderIdentity identity()
{
    return {articleId, u"/blog/bench-article/"_s, nvl::Language::en,
        nvl::Url(nvl::website().text() + u"/en/blog/bench-article/"_s)};
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / qsizetype(sizeof(quint32)));
    return bytes;
}

// A photograph-like JPEG: noise keeps the encoder from making it small.
QByteArray noisyJpeg(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator generator(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x]
                = qRgb((x + generator.bounded(64)) % 256, (y + generator.bounded(64)) % 256, generator.bounded(256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpeg", 80))
        std::abort();
    return bytes;
}

ReaderPilotCache cacheWithText(int paragraphs)
{
    ReaderPilotCache cache;
    cache.releaseDate = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30), QTimeZone::utc());
    cache.revision = nvl::ReaderBytes::digest("bench body");
    nvl::ReaderPilotEdition &edition = cache.edition;
    edition.id = articleId;
    edition.locale = nvl::Language::en;
    edition.readingLocale = nvl::Language::en;
    edition.url = identity().url;
    edition.publication.version = u"2026.09.26"_s;
    const QString sentence = u"Slow reading keeps the argument in view while the details arrive one by one. "_s;
    for (int i = 0; i < paragraphs; ++i)
        edition.blocks.append({i + 1, i % 12 == 0 ? u"heading"_s : u"paragraph"_s, sentence.repeated(6), std::nullopt});
    return cache;
}

qint64 encodedSize(const ReaderPilotCache &cache)
{
    return nvl::json::write(cache.toJson()).size();
}

// Close to the 40 MiB limit: previews of 3 MiB of image data each, the last one sized so
// that the whole file stays just under it.
ReaderPilotCache largestCache()
{
    ReaderPilotCache cache = cacheWithText(400);
    constexpr qint64 margin = 64 * 1024;
    constexpr qsizetype chunk = 3 * 1024 * 1024;
    quint32 seed = 1;
    for (;;) {
        const qint64 room = ReaderPilotCache::maximumBytes - margin - encodedSize(cache);
        // A preview costs its Base64 text (4 bytes per 3) and about 70 bytes of key and quotes.
        const qsizetype raw = std::min<qsizetype>(chunk, (room - 100) / 4 * 3);
        if (raw < 1024)
            break;
        const QByteArray bytes = randomBytes(raw, seed++);
        cache.previews.insert(nvl::ReaderBytes::digest(bytes), bytes);
    }
    if (encodedSize(cache) > ReaderPilotCache::maximumBytes)
        std::abort();
    return cache;
}

// A typical article: 100 paragraphs and two figure previews, about 200 KB on disk.
ReaderPilotCache articleCache()
{
    ReaderPilotCache cache = cacheWithText(100);
    for (quint32 seed = 1; seed <= 2; ++seed) {
        const QByteArray preview = noisyJpeg(400, 280, seed);
        cache.previews.insert(nvl::ReaderBytes::digest(preview), preview);
    }
    return cache;
}

struct Fixture
{
    ReaderPilotCache cache;
    QString folder;
    QString file;
    qint64 fileBytes = 0;
};

QString cacheFile(const QString &folder)
{
    return folder + u"/en-blog-bench-article.json"_s;
}

// Each fixture is written once by the code under test and kept for the run.
Fixture saved(ReaderPilotCache cache, const QString &name)
{
    static QTemporaryDir root;
    Fixture fixture {std::move(cache), root.filePath(name), {}, 0};
    fixture.file = cacheFile(fixture.folder);
    fixture.cache.save(fixture.folder);
    fixture.fileBytes = QFile(fixture.file).size();
    if (fixture.fileBytes <= 0)
        std::abort();
    return fixture;
}

const Fixture &largest()
{
    static const Fixture fixture = saved(largestCache(), u"largest"_s);
    return fixture;
}

const Fixture &article()
{
    static const Fixture fixture = saved(articleCache(), u"article"_s);
    return fixture;
}

// Saving over the previous file of the same article, as the reader does: the file there is
// read and decoded first (a later release or an offline copy would be kept), then the new
// one is encoded and written atomically.
void BM_ReaderCacheSave40MiB(benchmark::State &state)
{
    const Fixture &fixture = largest();
    for (auto _ : state)
        fixture.cache.save(fixture.folder);
    state.SetBytesProcessed(state.iterations() * fixture.fileBytes);
    state.counters["fileMiB"] = double(fixture.fileBytes) / (1024 * 1024);
}

void BM_QJsonWrite40MiBPeer(benchmark::State &state)
{
    const Fixture &fixture = largest();
    const QString path = fixture.folder + u"/peer.json"_s;
    for (auto _ : state) {
        const QByteArray bytes = QJsonDocument(fixture.cache.toJson()).toJson(QJsonDocument::Compact);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("the peer could not write its file");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileBytes);
}

void loadCache(benchmark::State &state, const Fixture &fixture)
{
    const nvl::ReaderIdentity reader = identity();
    for (auto _ : state) {
        std::optional<ReaderPilotCache> cache = ReaderPilotCache::load(reader, fixture.folder);
        if (!cache) {
            state.SkipWithError("the cache file was refused");
            break;
        }
        benchmark::DoNotOptimize(cache);
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileBytes);
    state.counters["fileKiB"] = double(fixture.fileBytes) / 1024;
}

void readAllAndParse(benchmark::State &state, const Fixture &fixture)
{
    for (auto _ : state) {
        QFile file(fixture.file);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the peer could not open the file");
            break;
        }
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject()) {
            state.SkipWithError("the peer could not parse the file");
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileBytes);
}

void BM_ReaderCacheLoad40MiB(benchmark::State &state)
{
    loadCache(state, largest());
}

void BM_QJsonReadAll40MiBPeer(benchmark::State &state)
{
    readAllAndParse(state, largest());
}

void BM_ReaderCacheLoadArticle(benchmark::State &state)
{
    loadCache(state, article());
}

// What opening the article from the cache costs in all: the file, then every preview
// checked (digest and image header) as the page asks for it.
void BM_ReaderCacheLoadArticleWithImages(benchmark::State &state)
{
    const Fixture &fixture = article();
    const nvl::ReaderIdentity reader = identity();
    for (auto _ : state) {
        std::optional<ReaderPilotCache> cache = ReaderPilotCache::load(reader, fixture.folder);
        if (!cache) {
            state.SkipWithError("the cache file was refused");
            break;
        }
        for (auto it = cache->previews.constBegin(); it != cache->previews.constEnd(); ++it) {
            if (!nvl::ReaderBytes::cachedImage(it.key(), cache->previews)) {
                state.SkipWithError("a preview was refused");
                break;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * fixture.fileBytes);
}

void BM_QJsonReadAllArticlePeer(benchmark::State &state)
{
    readAllAndParse(state, article());
}

} // namespace

BENCHMARK(BM_ReaderCacheSave40MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QJsonWrite40MiBPeer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderCacheLoad40MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QJsonReadAll40MiBPeer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReaderCacheLoadArticle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReaderCacheLoadArticleWithImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QJsonReadAllArticlePeer)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio("BM_ReaderCacheSave40MiB/min_time:2.000", "BM_QJsonWrite40MiBPeer/min_time:2.000")
    && nvl::bench::registerPeerRatio(
        "BM_ReaderCacheLoad40MiB/min_time:2.000", "BM_QJsonReadAll40MiBPeer/min_time:2.000")
    && nvl::bench::registerPeerRatio("BM_ReaderCacheLoadArticle", "BM_QJsonReadAllArticlePeer");
