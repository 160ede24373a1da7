#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "package/LibraryPackageWriter.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sqlite3.h>

// Opening a package at start-up (the cheap checks) and for installation (with SQLite's
// quick check and the entry count), against the quick check alone on a raw connection.
// The installation open should cost little more than its peer.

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

void BM_QuickCheckPeer(benchmark::State &state)
{
    const QByteArray path = packagePath().toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(db);
            state.SkipWithError("the package did not open");
            break;
        }
        sqlite3_stmt *check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        const bool ok = sqlite3_step(check) == SQLITE_ROW
            && std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("the quick check failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_OpenForStartUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenForInstallation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickCheckPeer)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio("BM_OpenForInstallation", "BM_QuickCheckPeer")
    && nvl::bench::registerPeerRatio("BM_OpenForStartUp", "BM_QuickCheckPeer");
