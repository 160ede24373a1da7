#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "package/LibraryPackageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Installing a downloaded package of about 200 MiB (copy, full check, fsync, rename into
// place) against peers measured in the same run on the same file: the floor (the cp
// command and the sqlite3 command's quick check), with a goal of 1.15 times the floor,
// and the same work done by the standard tools (cp, sync, the quick check and the entry
// count of the full package check), which shows what this code adds to the work itself.
//
// The benchmarks of one side each run for seconds on end, so a change in the machine's
// load between them shifts their ratio; BM_InstallAgainstFloorInTurns runs the
// installation and the floor in turns and gives the ratio to go by on a busy machine.
//
// Every side starts from the same state: the package to install is in the page cache and
// already on disk, and the file the previous iteration wrote is removed and that removal
// committed to disk before the next iteration is timed.

using namespace Qt::StringLiterals;

namespace {

// The first 4,500 entries per language of the search benchmarks' package: about 200 MiB.
constexpr nvl::bench::GeneratedPackageShape packageShape {.entriesPerLanguage = 4500};

// One folder for the run, removed at exit: the package to install, and the support
// folder that both sides write into.
const QTemporaryDir &benchFolder()
{
    static const QTemporaryDir directory;
    return directory;
}

QString supportFolder()
{
    return benchFolder().filePath(u"support"_s);
}

// Waits until the file system has the file or folder at `path` on disk, so that no
// iteration pays for writing back or freeing what came before it.
void syncToDisk(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

struct Package
{
    QString path;
    qint64 entries = 0; // rows with a title and a body: what the full check counts
};

// Written once, on first use.
const Package &package()
{
    static const Package written = [] {
        const nvl::package::PackageContent content = nvl::bench::generatedPackageContent(packageShape);
        Package made {benchFolder().filePath(u"Download.sqlite"_s), 0};
        nvl::package::writePackage(made.path, content);
        syncToDisk(made.path);
        for (const nvl::package::PackageEntry &entry : content.entries)
            made.entries += !entry.title.isEmpty() && !entry.body.isEmpty();
        std::fprintf(stderr, "package: %.1f MiB\n", double(QFileInfo(made.path).size()) / (1024.0 * 1024.0));
        return made;
    }();
    return written;
}

// Removes what an iteration wrote and commits the removal, outside the timed part.
void removeTimed(benchmark::State &state, const QString &file)
{
    state.PauseTiming();
    QFile::remove(file);
    syncToDisk(supportFolder());
    state.ResumeTiming();
}

// An installation into the support folder, newer than the package in use every time.
class Installation
{
public:
    // Throws what the installation throws.
    void run() const
    {
        const auto database = m_storage.install(m_source, m_inUse, std::nullopt);
        benchmark::DoNotOptimize(database->counts().size());
    }

    QString installedPath() const { return m_storage.installedURL().toLocalFile(); }

private:
    QUrl m_source = QUrl::fromLocalFile(package().path);
    nvl::LibraryStorage m_storage {
        QUrl::fromLocalFile(supportFolder()), QUrl::fromLocalFile(QStringLiteral(NVL_SEED_LIBRARY))};
    nvl::LibraryRevision m_inUse {u"2001.01.01-in-use"_s, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), {}};
};

void BM_InstallPackage(benchmark::State &state)
{
    const Installation installation;
    for (auto _ : state) {
        try {
            installation.run();
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        removeTimed(state, installation.installedPath());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(package().path).size());
    state.counters["MiB"] = double(QFileInfo(package().path).size()) / (1024 * 1024);
}

bool runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// Copies the package to the installed package's place with cp and checks the copy with
// the sqlite3 command; `sameWork` adds the fsync and the entry count.
class Peer
{
public:
    explicit Peer(bool sameWork)
        : m_sameWork(sameWork)
    {
        QDir().mkpath(supportFolder());
        if (sameWork) {
            m_checks.append(u"SELECT COUNT(*) FROM entries WHERE title <> '' AND body <> ''"_s);
            m_expected += '\n' + QByteArray::number(package().entries);
        }
    }

    // Why the peer cannot run, or nothing.
    const char *missingCommand() const
    {
        return m_cp.isEmpty() || m_sync.isEmpty() || m_sqlite3.isEmpty()
            ? "the cp, sync or sqlite3 command is not installed"
            : nullptr;
    }

    // What went wrong, or nothing.
    const char *run() const
    {
        QByteArray verdict;
        if (!runCommand(m_cp, {package().path, m_target}) || (m_sameWork && !runCommand(m_sync, {m_target}))
            || !runCommand(m_sqlite3, m_checks, &verdict))
            return "cp, sync or sqlite3 failed";
        // A peer that checked nothing would make the ratio meaningless.
        if (verdict.trimmed() != m_expected)
            return "the sqlite3 checks did not pass";
        return nullptr;
    }

    const QString &target() const { return m_target; }

private:
    bool m_sameWork;
    QString m_cp = QStandardPaths::findExecutable(u"cp"_s);
    QString m_sync = QStandardPaths::findExecutable(u"sync"_s);
    QString m_sqlite3 = QStandardPaths::findExecutable(u"sqlite3"_s);
    QString m_target = supportFolder() + u"/Library.sqlite"_s;
    QStringList m_checks {u"-readonly"_s, m_target, u"PRAGMA quick_check(1)"_s};
    QByteArray m_expected = "ok";
};

void runPeer(benchmark::State &state, bool sameWork)
{
    const Peer peer(sameWork);
    if (const char *missing = peer.missingCommand()) {
        state.SkipWithError(missing);
        return;
    }
    for (auto _ : state) {
        if (const char *failure = peer.run()) {
            state.SkipWithError(failure);
            break;
        }
        removeTimed(state, peer.target());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(package().path).size());
}

// The floor: copying the file and SQLite's quick check of the copy.
void BM_CopyAndQuickCheckPeer(benchmark::State &state)
{
    runPeer(state, false);
}

// The same work as an installation done by the standard tools: the copy, its fsync, the
// quick check and the count of entries that the full package check adds.
void BM_SameWorkPeer(benchmark::State &state)
{
    runPeer(state, true);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The installation and the floor in turns, so that other work on the machine weighs on
// both sides alike. Reports both medians and the ratio of the medians.
void BM_InstallAgainstFloorInTurns(benchmark::State &state)
{
    const Installation installation;
    const Peer floor(false);
    if (const char *missing = floor.missingCommand()) {
        state.SkipWithError(missing);
        return;
    }
    std::vector<double> installTimes;
    std::vector<double> floorTimes;
    for (auto _ : state) {
        const auto installStart = std::chrono::steady_clock::now();
        try {
            installation.run();
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        const std::chrono::duration<double> installTime = std::chrono::steady_clock::now() - installStart;
        removeTimed(state, installation.installedPath());

        const auto floorStart = std::chrono::steady_clock::now();
        if (const char *failure = floor.run()) {
            state.SkipWithError(failure);
            break;
        }
        const std::chrono::duration<double> floorTime = std::chrono::steady_clock::now() - floorStart;
        removeTimed(state, floor.target());

        installTimes.push_back(installTime.count());
        floorTimes.push_back(floorTime.count());
        state.SetIterationTime(installTime.count());
    }
    if (installTimes.empty())
        return;
    state.counters["install_ms"] = median(installTimes) * 1000;
    state.counters["floor_ms"] = median(floorTimes) * 1000;
    state.counters["ratio"] = median(installTimes) / median(floorTimes);
}

} // namespace

// Real time decides: the peer's work is done by other processes.
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_CopyAndQuickCheckPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_SameWorkPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_InstallAgainstFloorInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio(
          "BM_InstallPackage/min_time:5.000/real_time", "BM_CopyAndQuickCheckPeer/min_time:5.000/real_time")
    && nvl::bench::registerPeerRatio(
        "BM_InstallPackage/min_time:5.000/real_time", "BM_SameWorkPeer/min_time:5.000/real_time");
