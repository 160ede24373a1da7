#include "PeerRatio.h"
#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/Shelf.h"
#include "library/Site.h"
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

constexpr int entriesPerShelf = 100; // 7 languages × 5 shelves × 100 = 3,500 entries

nvl::package::PackageContent benchContent()
{
    nvl::package::PackageContent content;
    const QString paragraph
        = u"<p>"_s + QString(u"Slow reading notes on method and practice. "_s).repeated(40) + u"</p>"_s;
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
                entry.body = paragraph.repeated(3);
                content.entries.append(entry);
            }
        }
    }
    content.setMeta(u"source"_s, nvl::website().text());
    content.setMeta(u"releaseId"_s, u"2026.09.26-bench"_s);
    content.setMeta(u"builtAt"_s, u"2026-09-26T08:15:30Z"_s);
    content.setMeta(u"commit"_s, u"0123456789abcdef0123456789abcdef01234567"_s);
    content.setMeta(u"counts"_s, nvl::package::countsJson(content.entries));
    return content;
}

// Written once, on first use, and removed with the folder at exit.
const QString &packagePath()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(file, benchContent());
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
