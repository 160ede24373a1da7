#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "PlainPackageCheck.h"
#include "library/LibraryDatabase.h"
#include "package/LibraryPackageWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

// Opening a package at start-up (the cheap checks) and for installation (with SQLite's
// quick check and the entry count). The installation open is compared with its floor:
// the same quick check and entry count on a raw connection that maps the file as the
// product's connection does. The start-up open has no peer: it does not do the check.

using namespace Qt::StringLiterals;

namespace {

// The first 500 entries per language of the search benchmarks' package: 3,500 entries.
constexpr nvl::bench::GeneratedPackageShape packageShape {.entriesPerLanguage = 500};

// Written once, on first use, and removed with the folder at exit.
const QString &packagePath()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(file, nvl::bench::generatedPackageContent(packageShape));
        return file;
    }();
    return path;
}

void openPackage(benchmark::State &state, bool validate)
{
    const QUrl url = QUrl::fromLocalFile(packagePath());
    for (auto _ : state) {
        const nvl::LibraryDatabase database(url, validate);
        benchmark::DoNotOptimize(database.counts().size());
    }
}

void BM_OpenForStartUp(benchmark::State &state)
{
    openPackage(state, false);
}

void BM_OpenForInstallation(benchmark::State &state)
{
    openPackage(state, true);
}

// The entries the package's counts announce, which the product's full check matched.
qint64 announcedEntries()
{
    const nvl::LibraryDatabase database(QUrl::fromLocalFile(packagePath()), true);
    qint64 total = 0;
    for (const auto &shelves : database.counts()) {
        for (const qint64 count : shelves)
            total += count;
    }
    return total;
}

void BM_CheckFloor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(packagePath());
    try {
        const qint64 entries = announcedEntries();
        for (auto _ : state)
            nvl::bench::checkPackagePlainly(path, entries);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK(BM_OpenForStartUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenForInstallation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckFloor)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] static const bool ratiosRegistered = nvl::bench::registerPeerRatio(
    "BM_OpenForInstallation", "BM_CheckFloor", {}, "Open a 3,500-entry package with the full check");
