#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/data/SnapshotValidation.h"
#include "library/Site.h"
#include "platform/Json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <exception>

// Decoding the analytics snapshot (strict reading of every record and the whole
// validity test) against Qt's JSON parse alone of the same bytes, for the typical
// document and for the largest the rules allow (every list at 10,000 rows, 1,200 months
// per website).

namespace {

using nvl::DesktopDashboardSnapshot;

nvl::snapshots::SiteHosts hosts()
{
    return {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
}

// The document, once, after checking that decode accepts it and Qt parses it: both sides
// then read the same bytes to the same end.
QByteArray checked(QByteArray bytes, const char *name)
{
    try {
        DesktopDashboardSnapshot::decode(bytes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The %s snapshot was refused: %s\n", name, error.what());
        std::abort();
    }
    QJsonParseError error;
    if (QJsonDocument::fromJson(bytes, &error).isNull() || error.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "Qt could not parse the %s snapshot\n", name);
        std::abort();
    }
    return bytes;
}

const QByteArray &typical()
{
    static const QByteArray bytes = checked(nvl::snapshots::typical(hosts()), "typical");
    return bytes;
}

const QByteArray &worst()
{
    static const QByteArray bytes = checked(nvl::snapshots::worst(hosts()), "worst");
    return bytes;
}

void decodeLoop(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        DesktopDashboardSnapshot snapshot = DesktopDashboardSnapshot::decode(bytes);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}

void parseLoop(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DashboardDecodeTypical(benchmark::State &state)
{
    decodeLoop(state, typical());
}

void BM_QJsonParseTypicalPeer(benchmark::State &state)
{
    parseLoop(state, typical());
}

void BM_DashboardDecodeWorst(benchmark::State &state)
{
    decodeLoop(state, worst());
}

void BM_QJsonParseWorstPeer(benchmark::State &state)
{
    parseLoop(state, worst());
}

// Where the time of the largest goes: the strict parse alone (Qt's parse, and the
// reader's check that every number is finite), and the records without the rules.
void BM_DashboardStrictParseWorst(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonValue value = nvl::json::parse(worst());
        benchmark::DoNotOptimize(value);
    }
}

void BM_DashboardLayoutWorst(benchmark::State &state)
{
    for (auto _ : state) {
        DesktopDashboardSnapshot snapshot = nvl::decodeLayout(worst());
        benchmark::DoNotOptimize(snapshot);
    }
}

} // namespace

BENCHMARK(BM_DashboardDecodeTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonParseTypicalPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardDecodeWorst)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QJsonParseWorstPeer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DashboardStrictParseWorst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardLayoutWorst)->Unit(benchmark::kMillisecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio(
          "BM_DashboardDecodeTypical", "BM_QJsonParseTypicalPeer", {}, "Decode the typical analytics snapshot")
    && nvl::bench::registerPeerRatio("BM_DashboardDecodeWorst/min_time:2.000", "BM_QJsonParseWorstPeer/min_time:2.000",
        nvl::bench::Goal::timeAtMost(2.0), "Decode the largest analytics snapshot");
