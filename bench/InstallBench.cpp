#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "PlainPackageCheck.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "package/LibraryPackageWriter.h"
#include "platform/Sha256.h"
#include "BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Installing a downloaded package of about 200 MiB (copy, fsync, full check, rename into
// place) against the floor of the same durable work and the same check done plainly on
// the same file: the copy in the kernel to the installed package's place; its fsync
// running while SQLite's quick check and the entry count of the full check read the
// copy on a connection that maps the file as the product's does; then the folder's
// fsync. The goal is 1.1 times the floor. The product also reads the package's header,
// schema and meta data, and opens the package in use to compare build times; that is
// work of its own and counts against it.
//
// The two run in turns, in a random order, so that the machine's load weighs on both
// alike. Every side starts from the same state: the package to install is in the page
// cache and already on disk, and the file the previous side wrote is removed and that
// removal committed before the next side is timed. Before the timing, both sides'
// copies are checked to be the source byte for byte.

using namespace Qt::StringLiterals;

namespace {

// The first 4,500 entries per language of the search benchmarks' package: about 200 MiB.
constexpr nvl::bench::GeneratedPackageShape packageShape {.entriesPerLanguage = 4500};

void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Waits until the file system has the file or folder at `path` on disk.
void syncToDisk(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        fail("cannot open " + path.toStdString());
    const int synced = ::fsync(descriptor);
    ::close(descriptor);
    if (synced != 0)
        fail("cannot sync " + path.toStdString());
}

QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    nvl::Sha256 digest;
    while (!file.atEnd())
        digest.add(file.read(8 * 1024 * 1024));
    return digest.finishHex();
}

// The package to install and the support folder both sides write into, made once.
class Setup
{
public:
    Setup()
    {
        m_package = m_folder.filePath(u"Download.sqlite"_s);
        const nvl::package::PackageContent content = nvl::bench::generatedPackageContent(packageShape);
        nvl::package::writePackage(m_package, content);
        syncToDisk(m_package);
        m_digest = fileDigest(m_package);
        for (const nvl::package::PackageEntry &entry : content.entries)
            m_entries += !entry.title.isEmpty() && !entry.body.isEmpty();
        QDir().mkpath(supportFolder());
        std::fprintf(stderr, "package: %.1f MiB\n", double(QFileInfo(m_package).size()) / (1024.0 * 1024.0));
    }

    const QString &package() const { return m_package; }
    const QString &digest() const { return m_digest; }
    // Entries with a title and a body: what the full check counts.
    qint64 entries() const { return m_entries; }
    QString supportFolder() const { return m_folder.filePath(u"support"_s); }
    QString target() const { return supportFolder() + u'/' + nvl::LibraryStorage::installedName; }

    // Removes what a side wrote and commits the removal, outside the timed part.
    void removeInstalled() const
    {
        QFile::remove(target());
        syncToDisk(supportFolder());
    }

private:
    QTemporaryDir m_folder;
    QString m_package;
    QString m_digest;
    qint64 m_entries = 0;
};

// An installation into the support folder, newer than the package in use every time.
class Installation
{
public:
    explicit Installation(const Setup &setup)
        : m_source(QUrl::fromLocalFile(setup.package()))
        , m_storage {QUrl::fromLocalFile(setup.supportFolder()), QUrl::fromLocalFile(QStringLiteral(NVL_SEED_LIBRARY))}
    {
    }

    // Throws what the installation throws.
    void run() const
    {
        const auto database = m_storage.install(m_source, m_inUse, std::nullopt);
        benchmark::DoNotOptimize(database->counts().size());
    }

private:
    QUrl m_source;
    nvl::LibraryStorage m_storage;
    nvl::LibraryRevision m_inUse {u"2001.01.01-in-use"_s, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), {}};
};

// The floor: the copy, made durable, and the full check's two queries on the copy.
class Floor
{
public:
    explicit Floor(const Setup &setup)
        : m_source(QFile::encodeName(setup.package()))
        , m_target(QFile::encodeName(setup.target()))
        , m_folder(QFile::encodeName(setup.supportFolder()))
        , m_entries(setup.entries())
    {
    }

    // Throws when a step fails or the check does not pass.
    void run() const
    {
        copy();
        // The check only reads what the copy left in the page cache, so the wait for the
        // disk need not hold it up.
        std::future<void> synced = std::async(std::launch::async, [this] { sync(m_target); });
        nvl::bench::checkPackagePlainly(m_target, m_entries);
        synced.get();
        sync(m_folder);
    }

private:
    void copy() const
    {
        const int source = ::open(m_source.constData(), O_RDONLY | O_CLOEXEC);
        const int target = ::open(m_target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bool copied = source >= 0 && target >= 0;
        while (copied) {
            const ssize_t length = ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0);
            if (length == 0)
                break;
            copied = length > 0 || errno == EINTR;
        }
        if (source >= 0)
            ::close(source);
        if (target >= 0 && ::close(target) != 0)
            copied = false;
        if (!copied)
            fail("the floor's copy failed");
    }

    static void sync(const QByteArray &path)
    {
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        if (!synced)
            fail("the floor's fsync failed");
    }

    QByteArray m_source;
    QByteArray m_target;
    QByteArray m_folder;
    qint64 m_entries;
};

// Both sides once, each leaving the source's exact bytes at the installed package's place.
void checkSameResult(const Setup &setup, const Installation &installation, const Floor &floor)
{
    installation.run();
    const QString installed = fileDigest(setup.target());
    setup.removeInstalled();
    floor.run();
    const QString floored = fileDigest(setup.target());
    setup.removeInstalled();
    if (installed != setup.digest() || floored != setup.digest())
        throw std::runtime_error("the installed package or the floor's copy differs from the source");
}

void BM_InstallAgainstFloor(benchmark::State &state)
{
    static const Setup setup;
    const Installation installation(setup);
    const Floor floor(setup);
    try {
        checkSameResult(setup, installation, floor);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    nvl::bench::Turns turns;
    for (auto _ : state) {
        try {
            const auto timedSide = [](const auto &side) {
                const double time = nvl::bench::Turns::timed([&side] { side.run(); });
                setup.removeInstalled();
                return time;
            };
            state.SetIterationTime(
                turns.run([&] { return timedSide(installation); }, [&] { return timedSide(floor); }));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    turns.report(state);
    state.counters["MiB"] = double(QFileInfo(setup.package()).size()) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_InstallAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

[[maybe_unused]] static const bool ratiosRegistered = nvl::bench::registerTurnsRatio(
    "BM_InstallAgainstFloor/iterations:15/manual_time", nvl::bench::Goal::timeAtMost(1.1), "Install a 200 MiB package");
