#include "PeerRatio.h"
#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "library/Shelf.h"
#include "library/Site.h"
#include "package/LibraryPackageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Installing a downloaded package of about 200 MiB (copy, full check, fsync, rename into
// place) against peers measured in the same run on the same file: the floor (the cp
// command and the sqlite3 command's quick check), with a goal of 1.15 times the floor,
// and the same work done by the standard tools (cp, sync, the quick check and the entry
// count of the full package check), which shows what this code adds to the work itself.

using namespace Qt::StringLiterals;

namespace {

constexpr int entriesPerShelf = 300; // 7 languages × 5 shelves × 300 = 10,500 entries
constexpr qsizetype bodyCharacters = 19500; // about 200 MiB of bodies in all
constexpr int entryCount = 7 * 5 * entriesPerShelf;

// Text of common words in a random order, so the pages hold text like real articles
// and nothing in the file is repetitive enough to be special.
QString randomText(QRandomGenerator &generator, qsizetype length)
{
    static const QStringList words {u"reading"_s, u"slow"_s, u"method"_s, u"practice"_s, u"notes"_s, u"the"_s, u"of"_s,
        u"and"_s, u"a"_s, u"craft"_s, u"attention"_s, u"writing"_s, u"page"_s, u"margin"_s, u"chapter"_s, u"question"_s,
        u"answer"_s, u"time"_s, u"light"_s, u"morning"_s, u"evening"_s, u"quiet"_s, u"study"_s, u"letter"_s,
        u"garden"_s, u"river"_s, u"stone"_s, u"paper"_s, u"ink"_s, u"line"_s, u"word"_s, u"measure"_s};
    QString text;
    text.reserve(length + 16);
    text += u"<p>"_s;
    while (text.size() < length) {
        text += words.at(generator.bounded(int(words.size())));
        text += generator.bounded(12) == 0 ? u". "_s : u" "_s;
    }
    text += u"</p>"_s;
    return text;
}

nvl::package::PackageContent benchContent()
{
    QRandomGenerator generator(108);
    nvl::package::PackageContent content;
    for (const nvl::Language language : nvl::allLanguages) {
        for (const nvl::Shelf shelf : nvl::collections()) {
            if (shelf == nvl::Shelf::all)
                continue;
            for (int index = 0; index < entriesPerShelf; ++index) {
                nvl::package::PackageEntry entry;
                entry.locale = nvl::raw(language);
                entry.section = nvl::raw(shelf);
                entry.id = u'/' + entry.section + u"/article-"_s + QString::number(index) + u'/';
                entry.title = u"Article "_s + QString::number(index);
                entry.summary = u"Summary of article "_s + QString::number(index);
                entry.date = u"2026-09-01"_s;
                entry.url = nvl::website().text() + u'/' + entry.locale + entry.id;
                entry.rank = index;
                entry.body = randomText(generator, bodyCharacters);
                content.entries.append(entry);
            }
        }
    }
    content.setMeta(u"source"_s, nvl::website().text());
    content.setMeta(u"releaseId"_s, u"2026.09.26-install-bench"_s);
    content.setMeta(u"builtAt"_s, u"2026-09-26T08:15:30Z"_s);
    content.setMeta(u"commit"_s, u"0123456789abcdef0123456789abcdef01234567"_s);
    content.setMeta(u"counts"_s, nvl::package::countsJson(content.entries));
    return content;
}

// One folder for the run, removed at exit: the package to install, and the support
// folder that both sides write into.
const QTemporaryDir &benchFolder()
{
    static const QTemporaryDir directory;
    return directory;
}

// Written once, on first use.
const QString &packagePath()
{
    static const QString path = [] {
        const QString file = benchFolder().filePath(u"Download.sqlite"_s);
        nvl::package::writePackage(file, benchContent());
        return file;
    }();
    return path;
}

QString supportFolder()
{
    return benchFolder().filePath(u"support"_s);
}

void BM_InstallPackage(benchmark::State &state)
{
    const QUrl source = QUrl::fromLocalFile(packagePath());
    const nvl::LibraryStorage storage {
        QUrl::fromLocalFile(supportFolder()), QUrl::fromLocalFile(QStringLiteral(NVL_SEED_LIBRARY))};
    // A package in use that every installation is newer than.
    const nvl::LibraryRevision inUse {u"2001.01.01-in-use"_s, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), {}};
    for (auto _ : state) {
        try {
            const auto database = storage.install(source, inUse, std::nullopt);
            benchmark::DoNotOptimize(database->counts().size());
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        QFile::remove(storage.installedURL().toLocalFile());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(packagePath()).size());
    state.counters["MiB"] = double(QFileInfo(packagePath()).size()) / (1024 * 1024);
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
void runPeer(benchmark::State &state, bool sameWork)
{
    const QString cp = QStandardPaths::findExecutable(u"cp"_s);
    const QString sync = QStandardPaths::findExecutable(u"sync"_s);
    const QString sqlite3 = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (cp.isEmpty() || sync.isEmpty() || sqlite3.isEmpty()) {
        state.SkipWithError("the cp, sync or sqlite3 command is not installed");
        return;
    }
    const QString source = packagePath();
    QDir().mkpath(supportFolder());
    const QString target = supportFolder() + u"/Library.sqlite"_s;
    QStringList checks {u"-readonly"_s, target, u"PRAGMA quick_check(1)"_s};
    QByteArray expected = "ok";
    if (sameWork) {
        checks.append(u"SELECT COUNT(*) FROM entries WHERE title <> '' AND body <> ''"_s);
        expected += '\n' + QByteArray::number(entryCount);
    }
    for (auto _ : state) {
        QByteArray verdict;
        if (!runCommand(cp, {source, target}) || (sameWork && !runCommand(sync, {target}))
            || !runCommand(sqlite3, checks, &verdict)) {
            state.SkipWithError("cp, sync or sqlite3 failed");
            break;
        }
        // A peer that checked nothing would make the ratio meaningless.
        if (verdict.trimmed() != expected) {
            state.SkipWithError("the sqlite3 checks did not pass");
            break;
        }
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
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

} // namespace

// Real time decides: the peer's work is done by other processes.
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_CopyAndQuickCheckPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_SameWorkPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio(
          "BM_InstallPackage/min_time:5.000/real_time", "BM_CopyAndQuickCheckPeer/min_time:5.000/real_time")
    && nvl::bench::registerPeerRatio(
        "BM_InstallPackage/min_time:5.000/real_time", "BM_SameWorkPeer/min_time:5.000/real_time");
