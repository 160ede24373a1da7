/*
 * Exercises LibraryStorage against real files in a temporary folder: which package open() picks,
 * what install() accepts or refuses, which leftovers open() sweeps away, and how reading state is
 * saved and loaded. The fixture gives a test a seed package, a downloads folder and the path of a
 * support folder that does not exist yet. Packages are told apart by their release id, which is
 * also copied into the first entry's title, so that both metadata and content show which file
 * answered. Operations mostly run through outcomeOf(), which turns an exception into a
 * StorageOutcome, and the files are then compared byte for byte. Table loops that touch the
 * support folder usually delete it before a case, so that no case depends on the one before.
 * Installations are held midway by a wrapper around SQLite's file system, either in a thread or in
 * a child process that is then killed.
 */
#include "QtPrinting.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/LibraryStorage.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "support/BuildTree.h"
#include "support/ChildProcess.h"
#include "support/FixturePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using nvl::package::PackageContent;

namespace nvl {
namespace {

// What an operation ended with, so that tables name the expected result and a failure
// prints what came instead.
enum class StorageOutcome { succeeded, older, format, corrupt, open, unavailable, fileError, jsonError, systemError };

// GoogleTest finds this function by its name and argument type when it prints a failed comparison.
// The enumerator's number is the index into names, so both lists must keep the same order and
// length: corrupt is 3 and prints "LibraryError::corrupt".
void PrintTo(StorageOutcome outcome, std::ostream *out)
{
    constexpr const char *names[]
        = {"succeeded", "LibraryError::older", "LibraryError::format", "LibraryError::corrupt", "LibraryError::open",
            "LibraryError::unavailable", "FileError", "JsonError", "std::system_error"};
    *out << names[static_cast<int>(outcome)];
}

// Runs the operation and maps what it threw to an enumerator. The handlers are tried from top to
// bottom, so a specific type has to stand above a base class it might share with another. An
// exception of a type not listed here passes through and fails the test that called.
StorageOutcome outcomeOf(const std::function<void()> &operation)
{
    try {
        operation();
        return StorageOutcome::succeeded;
    } catch (const LibraryError &error) {
        // There is no default label, so a compiler that checks switches over enumerations can
        // point at a kind that has no case yet.
        switch (error.kind()) {
        case LibraryError::Kind::older:
            return StorageOutcome::older;
        case LibraryError::Kind::format:
            return StorageOutcome::format;
        case LibraryError::Kind::corrupt:
            return StorageOutcome::corrupt;
        case LibraryError::Kind::open:
            return StorageOutcome::open;
        case LibraryError::Kind::unavailable:
            return StorageOutcome::unavailable;
        }
    } catch (const json::JsonError &) {
        return StorageOutcome::jsonError;
    } catch (const FileError &) {
        return StorageOutcome::fileError;
    } catch (const std::system_error &) {
        return StorageOutcome::systemError;
    }
    return StorageOutcome::succeeded;
}

// The identity a test package announces. Release ids tell the packages apart.
struct PackageIdentity
{
    // contentOf() writes this both to the metadata and to the first entry's title.
    QString releaseId;
    // Kept as text rather than as a date, so that a case can write the same instant in another
    // time zone.
    QString builtAt;
    // When false, contentOf() does not write the key at all, instead of writing a "0".
    bool readerV1 = false;
    // The default equals the commit in the matching release of the expected-release table, so a
    // package passes that check unless a case changes one of the two.
    QString commit = testing::fixtureCommit();
};

// The four build times are exactly one day apart at the same time of day, so their order is plain
// and a tie has to be made on purpose by using the same constant or another zone.
const QString seedBuilt = u"2026-09-26T08:15:30Z"_s;
const QString dayAfterSeed = u"2026-09-27T08:15:30Z"_s;
const QString twoDaysAfterSeed = u"2026-09-28T08:15:30Z"_s;
const QString dayBeforeSeed = u"2026-09-25T08:15:30Z"_s;

// Builds a complete package content from the shared fixture and replaces just the parts that
// identify it, so packages made here differ in nothing else.
PackageContent contentOf(const PackageIdentity &identity)
{
    PackageContent content = testing::fixturePackageContent();
    content.setMeta(u"releaseId"_s, identity.releaseId);
    content.setMeta(u"builtAt"_s, identity.builtAt);
    content.setMeta(u"commit"_s, identity.commit);
    // The key is added for true only; for false the fixture's own metadata stays as it is.
    if (identity.readerV1)
        content.setMeta(u"readerV1"_s, u"1"_s);
    // The first entry's title names the package, so a read shows which file answered.
    content.entries.first().title = identity.releaseId;
    return content;
}

// Key of the entry whose title contentOf() replaces. Looking it up in an open database therefore
// gives the release id of the file that is really being read.
RecordKey firstEntryKey()
{
    // The entry is copied, so it stays valid after the content it came from is gone.
    const package::PackageEntry entry = testing::fixturePackageContent().entries.first();
    return RecordKey {*languageFromRaw(entry.locale), entry.id};
}

// Gives an empty array when the path cannot be opened as a file. A missing file, a folder and an
// empty file therefore look alike, and "before equals after" also holds when nothing was
// installed; tests that care about the difference check existence as well.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. The ASSERT macros return from this function only, so a failure here is
// recorded but the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A support folder that does not exist yet, a seed beside it, and a downloads folder for
// the packages to install.
//
// Members are public so that the lambdas of the case tables can prepare files.
class LibraryStorageTest : public ::testing::Test
{
public:
    // The support folder is deliberately not created here: several tests check that an operation
    // leaves it absent or creates it itself.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(u"downloads"_s));
        seedURL = writeDownload(u"Seed.sqlite"_s, {u"2026.09.26-seed"_s, seedBuilt});
    }

    QString supportPath() const { return root.filePath(u"support/example.norvale.reader"_s); }
    QString installedPath() const { return supportPath() + u"/Library.sqlite"_s; }
    QString statePath() const { return supportPath() + u"/ReadingState.json"_s; }
    // Makes a new value for each call, so what one call leaves for the next has to be on disk. It
    // reads seedURL at that moment, which lets a test change the seed first.
    LibraryStorage storage() const { return LibraryStorage {QUrl::fromLocalFile(supportPath()), seedURL}; }

    QUrl writeDownload(const QString &name, const PackageIdentity &identity)
    {
        return writeDownload(name, contentOf(identity));
    }

    // Returns the URL of the written file. The name is taken relative to the downloads folder
    // inside the temporary root.
    QUrl writeDownload(const QString &name, const PackageContent &content)
    {
        return testing::writeFixturePackage(root, content, u"downloads/"_s + name);
    }

    QString downloadPath(const QString &name) const { return root.filePath(u"downloads/"_s + name); }
    // Writes to the same name that SetUp() used and updates seedURL, so the next storage() sees
    // the new seed.
    void setSeed(const PackageIdentity &identity) { seedURL = writeDownload(u"Seed.sqlite"_s, identity); }

    void writeInstalled(const PackageIdentity &identity) { writeInstalledContent(contentOf(identity)); }
    // Puts the package straight into its final place without install(), so that a test can start
    // from a state that install() would refuse, such as another program's package.
    void writeInstalledContent(const PackageContent &content)
    {
        AtomicFile::ensureDirectory(supportPath());
        package::writePackage(installedPath(), content);
    }
    // For files that are no package at all; the folder has to be made first because writeBytes()
    // does not create it.
    void writeInstalledBytes(const QByteArray &bytes)
    {
        AtomicFile::ensureDirectory(supportPath());
        writeBytes(installedPath(), bytes);
    }

    // Opens the seed on each call, so it follows a changed seedURL. Most installation tests pass
    // the result as the revision in use, which makes a package built a day later acceptable.
    LibraryRevision seedRevision() const { return LibraryDatabase(seedURL, false).revision(); }

    // Everything in the support folder whose name starts with ".library-".
    QStringList temporaryPackages() const
    {
        // Names that start with a dot are hidden, so without QDir::Hidden the list would be empty
        // whatever was left behind. A support folder that does not exist also gives an empty list.
        return QDir(supportPath())
            .entryList({LibraryStorage::temporaryPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // Runs install() and reports its outcome. The opened database is handed over through the last
    // argument only on success; without that argument it is released at once, so no connection
    // stays open while the test looks at the files.
    StorageOutcome install(const QUrl &from, const LibraryRevision &newerThan,
        const std::optional<WebsiteRelease> &expected = std::nullopt,
        std::shared_ptr<const LibraryDatabase> *installed = nullptr) const
    {
        return outcomeOf([&] {
            auto database = storage().install(from, newerThan, expected);
            if (installed)
                *installed = database;
        });
    }

    // Deletes the folder and what is in it when the test object goes away.
    QTemporaryDir root;
    // Set by SetUp() and freely changed by tests; storage() and seedRevision() read it anew.
    QUrl seedURL;
};

// --- Locations ------------------------------------------------------------------------

TEST_F(LibraryStorageTest, LocationsAreInsideTheSupportFolderAndNothingIsTouched)
{
    EXPECT_EQ(storage().installedURL(), QUrl::fromLocalFile(installedPath()));
    EXPECT_EQ(storage().stateURL(), QUrl::fromLocalFile(statePath()));
    // The same folder written with a trailing slash must give the same URLs, without a doubled
    // separator.
    const LibraryStorage withSlash {QUrl::fromLocalFile(supportPath() + u'/'), seedURL};
    EXPECT_EQ(withSlash.installedURL(), QUrl::fromLocalFile(installedPath()));
    EXPECT_FALSE(QFileInfo::exists(supportPath())) << "making a storage or asking for its locations created the folder";
}

// With a web address as support folder there is nowhere to look for an installed package, so
// open() still works from the seed. Saving and installing need a real folder and must end in a
// FileError instead of writing somewhere else.
TEST_F(LibraryStorageTest, NonFileSupportFolderHasNoLocations)
{
    const LibraryStorage remote {QUrl(u"https://norvale.example/support/"_s), seedURL};
    EXPECT_TRUE(remote.installedURL().isEmpty());
    EXPECT_TRUE(remote.stateURL().isEmpty());
    EXPECT_EQ(remote.open()->revision(), seedRevision());
    EXPECT_EQ(outcomeOf([&] { remote.save(ReadingState()); }), StorageOutcome::fileError);
    EXPECT_EQ(outcomeOf([&] {
        remote.install(
            writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed}), seedRevision(), std::nullopt);
    }),
        StorageOutcome::fileError);
}

// --- Choosing the package -------------------------------------------------------------

struct OpenCase
{
    const char *name;
    // Rewritten for each case before the installed package is put in place.
    PackageIdentity seed;
    // Writes the installed package (or whatever stands in its place); nothing when absent.
    std::function<void(LibraryStorageTest &)> install;
    // Names the package that open() has to choose; it is compared with the release id in the
    // revision.
    const char *expectedReleaseId;
};

// The later build wins. On a tie the installed package wins, unless the seed alone has the reader
// feed. Build times are compared as instants: 10:15:30 at +02:00 is 08:15:30Z and so ties with the
// seed. An installed file that cannot be used makes open() fall back to the seed without an error
// and without touching that file.
TEST_F(LibraryStorageTest, PrefersTheLaterBuildAndTheReaderFeedOnlyOnATie)
{
    const auto installed = [](PackageIdentity identity) {
        // The identity is captured by value because the returned function is kept in the table and
        // called after the outer one has returned.
        return [identity](LibraryStorageTest &test) { test.writeInstalled(identity); };
    };
    const char *seedId = "2026.09.26-seed";
    // The id stays the later-looking one even where the package is built before the seed, so a
    // choice made by comparing ids would fail the cases that expect the seed.
    const char *installedId = "2026.09.27-installed";
    const std::vector<OpenCase> cases {
        {"no installed package", {u"2026.09.26-seed"_s, seedBuilt}, nullptr, seedId},
        {"installed newer", {u"2026.09.26-seed"_s, seedBuilt}, installed({u"2026.09.27-installed"_s, dayAfterSeed}),
            installedId},
        {"installed newer, only the seed has the reader feed", {u"2026.09.26-seed"_s, seedBuilt, true},
            installed({u"2026.09.27-installed"_s, dayAfterSeed}), installedId},
        {"installed older than the seed", {u"2026.09.26-seed"_s, seedBuilt},
            installed({u"2026.09.27-installed"_s, dayBeforeSeed, true}), seedId},
        {"same build, no reader feed on either side", {u"2026.09.26-seed"_s, seedBuilt},
            installed({u"2026.09.27-installed"_s, seedBuilt}), installedId},
        {"same build, reader feed on both sides", {u"2026.09.26-seed"_s, seedBuilt, true},
            installed({u"2026.09.27-installed"_s, seedBuilt, true}), installedId},
        {"same build, reader feed only in the installed package", {u"2026.09.26-seed"_s, seedBuilt},
            installed({u"2026.09.27-installed"_s, seedBuilt, true}), installedId},
        {"same build, reader feed only in the seed", {u"2026.09.26-seed"_s, seedBuilt, true},
            installed({u"2026.09.27-installed"_s, seedBuilt}), seedId},
        {"same instant written in another zone, reader feed only in the seed", {u"2026.09.26-seed"_s, seedBuilt, true},
            installed({u"2026.09.27-installed"_s, u"2026-09-26T10:15:30.000+02:00"_s}), seedId},
        {"same instant written in another zone, no reader feed", {u"2026.09.26-seed"_s, seedBuilt},
            installed({u"2026.09.27-installed"_s, u"2026-09-26T10:15:30.000+02:00"_s}), installedId},
        {"installed package is not a database", {u"2026.09.26-seed"_s, seedBuilt},
            [](LibraryStorageTest &test) { test.writeInstalledBytes(QByteArray(8192, 'x')); }, seedId},
        {"installed package shorter than any package", {u"2026.09.26-seed"_s, seedBuilt},
            [](LibraryStorageTest &test) { test.writeInstalledBytes(QByteArray("SQLite format 3")); }, seedId},
        {"installed package of another program", {u"2026.09.26-seed"_s, seedBuilt},
            [](LibraryStorageTest &test) {
                // The build time is later than the seed's, so the package would win by age; the
                // application id is the one reason left for choosing the seed.
                PackageContent content = contentOf({u"2026.09.27-installed"_s, dayAfterSeed});
                content.applicationID = 0;
                test.writeInstalledContent(content);
            },
            seedId},
        {"a folder in place of the installed package", {u"2026.09.26-seed"_s, seedBuilt},
            [](LibraryStorageTest &test) { QDir().mkpath(test.installedPath()); }, seedId},
    };
    for (const OpenCase &openCase : cases) {
        SCOPED_TRACE(openCase.name);
        // Also removes a folder that a case put in place of the package.
        QDir(supportPath()).removeRecursively();
        setSeed(openCase.seed);
        if (openCase.install)
            openCase.install(*this);
        // Empty for a missing package and for a folder, which is why existence is compared
        // separately after open().
        const QByteArray installedBefore = contentsOf(installedPath());

        std::shared_ptr<const LibraryDatabase> database;
        // Fatal on failure, because database would still be null when it is dereferenced next.
        ASSERT_EQ(outcomeOf([&] { database = storage().open(); }), StorageOutcome::succeeded);
        EXPECT_EQ(database->revision().releaseID, QString::fromLatin1(openCase.expectedReleaseId));
        EXPECT_EQ(contentsOf(installedPath()), installedBefore) << "open() changed the installed package";
        EXPECT_EQ(QFileInfo::exists(installedPath()), bool(openCase.install))
            << "open() created or removed the installed package";
    }
}

// An unusable installed package is passed over quietly, but an unusable seed is not: open()
// reports it even though a newer, valid package is installed. So the installed package never
// stands in for the seed here.
TEST_F(LibraryStorageTest, FailsOnlyWithTheSeedsOwnError)
{
    writeInstalled({u"2026.09.27-installed"_s, dayAfterSeed});

    seedURL = QUrl::fromLocalFile(root.filePath(u"missing/Library.sqlite"_s));
    EXPECT_EQ(outcomeOf([&] { storage().open(); }), StorageOutcome::fileError) << "missing seed";

    PackageContent wrongSource = contentOf({u"2026.09.26-seed"_s, seedBuilt});
    // One extra slash is enough to make it another website, so the source has to match exactly.
    wrongSource.setMeta(u"source"_s, website().text() + u'/');
    seedURL = writeDownload(u"BrokenSeed.sqlite"_s, wrongSource);
    EXPECT_EQ(outcomeOf([&] { storage().open(); }), StorageOutcome::format) << "seed of the wrong website";
}

// Uses the seed that belongs to the build instead of a fixture, and compares with the same file
// opened directly. Reading the seed must not create the support folder.
TEST_F(LibraryStorageTest, OpensTheBundledSeedWhenNothingIsInstalled)
{
    seedURL = QUrl::fromLocalFile(nvl::testing::seedLibraryPath());
    const auto database = storage().open();
    EXPECT_EQ(database->revision(), LibraryDatabase(seedURL, true).revision());
    EXPECT_FALSE(QFileInfo::exists(supportPath()));
}

// --- Installing -----------------------------------------------------------------------

TEST_F(LibraryStorageTest, InstallReplacesThePackageAndOpenPicksIt)
{
    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed});
    // Taken before the installation, so that the later comparison shows both that the installed
    // file is an exact copy and that the download kept its bytes.
    const QByteArray sourceBytes = contentsOf(source.toLocalFile());

    std::shared_ptr<const LibraryDatabase> installed;
    ASSERT_EQ(install(source, seedRevision(), std::nullopt, &installed), StorageOutcome::succeeded);
    EXPECT_EQ(installed->revision().releaseID, u"2026.09.27-new"_s);
    // Reads an entry through the returned connection, which shows that it serves the new file's
    // content and not just its revision.
    EXPECT_EQ(installed->entry(firstEntryKey())->title, u"2026.09.27-new"_s);

    EXPECT_EQ(contentsOf(installedPath()), sourceBytes) << "the installed file is not a copy of the download";
    EXPECT_EQ(contentsOf(source.toLocalFile()), sourceBytes) << "the download was moved or changed";
    EXPECT_EQ(temporaryPackages(), QStringList());
    EXPECT_EQ(storage().open()->revision().releaseID, u"2026.09.27-new"_s);
}

struct OlderCase
{
    const char *name;
    std::optional<QString> installedBuilt; // the package in the support folder, if any
    QString inUseBuilt; // the revision the caller says it reads
    QString newBuilt;
};

// A package has to be strictly newer than the revision in use and also than the package in the
// support folder. With the 26th in use, the 28th installed and the 27th offered, the offer beats
// the first but not the second and is refused as older. Equal instants count as not newer:
// 09:15:30 at +01:00 is 08:15:30Z.
TEST_F(LibraryStorageTest, InstallRefusesAPackageThatIsNotNewer)
{
    const std::vector<OlderCase> cases {
        {"same build as the package in use", std::nullopt, dayAfterSeed, dayAfterSeed},
        {"older than the package in use", std::nullopt, dayAfterSeed, seedBuilt},
        {"same instant as the package in use, written in another zone", std::nullopt, dayAfterSeed,
            u"2026-09-27T09:15:30+01:00"_s},
        {"installed package newer than the one in use and the new one", twoDaysAfterSeed, seedBuilt, dayAfterSeed},
        {"installed package as new as the new one", dayAfterSeed, seedBuilt, dayAfterSeed},
    };
    for (const OlderCase &olderCase : cases) {
        SCOPED_TRACE(olderCase.name);
        QDir(supportPath()).removeRecursively();
        if (olderCase.installedBuilt)
            writeInstalled({u"2026.09.28-installed"_s, *olderCase.installedBuilt});
        const QByteArray installedBefore = contentsOf(installedPath());
        const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, olderCase.newBuilt});
        // The caller's revision is built by hand, since it need not belong to any file on disk.
        // The dereference relies on each date in the table being readable.
        const LibraryRevision inUse {u"2026.09.20-in-use"_s, *siteDate(olderCase.inUseBuilt), testing::fixtureCommit()};

        EXPECT_EQ(install(source, inUse), StorageOutcome::older);
        EXPECT_EQ(contentsOf(installedPath()), installedBefore) << "the installed package changed";
        EXPECT_EQ(temporaryPackages(), QStringList());
    }
}

struct ExpectedCase
{
    const char *name;
    // Turns a copy of the matching release into the one the case expects; it changes at most one
    // field.
    std::function<void(WebsiteRelease &)> change;
    StorageOutcome expected;
};

// Release id and commit must be equal, with letter case counting in the id, while the build time
// is compared as an instant. 10:15:30.000 at +02:00 therefore matches 08:15:30Z, but 08:15:31Z is
// refused, and so is a date without a time.
TEST_F(LibraryStorageTest, InstallChecksThePackageAgainstTheExpectedRelease)
{
    const WebsiteRelease matching {u"2026.09.27-new"_s, dayAfterSeed, u"international"_s, website().text(),
        {testing::fixtureCommit()}, std::nullopt};
    const std::vector<ExpectedCase> cases {
        {"matching release", [](WebsiteRelease &) {}, StorageOutcome::succeeded},
        {"same build time written in another zone",
            [](WebsiteRelease &release) { release.builtAt = u"2026-09-27T10:15:30.000+02:00"_s; },
            StorageOutcome::succeeded},
        {"another release id", [](WebsiteRelease &release) { release.releaseId = u"2026.09.27-other"_s; },
            StorageOutcome::format},
        {"release id differing in letter case",
            [](WebsiteRelease &release) { release.releaseId = u"2026.09.27-NEW"_s; }, StorageOutcome::format},
        {"another commit", [](WebsiteRelease &release) { release.source.commit = QString(40, u'f'); },
            StorageOutcome::format},
        {"another build time", [](WebsiteRelease &release) { release.builtAt = u"2026-09-27T08:15:31Z"_s; },
            StorageOutcome::format},
        {"build time that is no date", [](WebsiteRelease &release) { release.builtAt = u"2026-09-27"_s; },
            StorageOutcome::format},
    };
    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed});
    for (const ExpectedCase &expectedCase : cases) {
        SCOPED_TRACE(expectedCase.name);
        QDir(supportPath()).removeRecursively();
        // A fresh copy for each case, so that one change does not carry over into the next.
        WebsiteRelease release = matching;
        expectedCase.change(release);

        EXPECT_EQ(install(source, seedRevision(), release), expectedCase.expected);
        // The folder was emptied above, so the file can exist only if this installation put it
        // there.
        EXPECT_EQ(QFileInfo::exists(installedPath()), expectedCase.expected == StorageOutcome::succeeded);
        EXPECT_EQ(temporaryPackages(), QStringList());
    }
}

// Without an expected release there is nothing to compare id and commit with, so a package with an
// unknown id and another commit goes in. It is still built later than the revision in use, as
// install() requires.
TEST_F(LibraryStorageTest, InstallWithoutAnExpectedReleaseSkipsTheReleaseChecks)
{
    const QUrl source
        = writeDownload(u"New.sqlite"_s, {u"2026.09.27-unannounced"_s, dayAfterSeed, false, QString(40, u'e')});
    EXPECT_EQ(install(source, seedRevision()), StorageOutcome::succeeded);
}

struct BrokenSourceCase
{
    const char *name;
    // Writes the source and returns its URL.
    std::function<QUrl(LibraryStorageTest &)> source;
    StorageOutcome expected;
};

// A good package one day newer than the seed. Tests that break it in one place can be sure that it
// is not refused for its age.
PackageContent newContent()
{
    return contentOf({u"2026.09.27-new"_s, dayAfterSeed});
}

// Each source has one fault, and the outcome names the stage that found it. Whatever the fault,
// the installed package keeps its bytes, no private copy stays behind and the source is left where
// it was.
TEST_F(LibraryStorageTest, InstallRefusesABrokenPackageAndKeepsTheInstalledOne)
{
    using Test = LibraryStorageTest;
    // Makes a source of an exact size to test both ends of the permitted range: one byte below the
    // minimum and one byte above the limit.
    const auto sized = [](qint64 size) {
        return [size](Test &test) {
            QFile file(test.downloadPath(u"Sized.sqlite"_s));
            // EXPECT is used because the ASSERT macros contain a plain return and cannot be used
            // in a function that returns a value.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            EXPECT_TRUE(file.resize(size)); // sparse: no disk space is used
            return QUrl::fromLocalFile(file.fileName());
        };
    };
    // Starts from a good package, applies one change and writes the result, so that the change is
    // the only reason for a refusal.
    const auto changed = [](std::function<void(PackageContent &)> change) {
        return [change](Test &test) {
            PackageContent content = newContent();
            change(content);
            return test.writeDownload(u"Changed.sqlite"_s, content);
        };
    };
    const std::vector<BrokenSourceCase> cases {
        {"4,095 bytes", sized(LibraryDatabase::minimumSize - 1), StorageOutcome::format},
        {"one byte over the size limit", sized(LibraryDatabase::sizeLimit + 1), StorageOutcome::format},
        {"not a database",
            [](Test &test) {
                // 8,192 bytes pass the minimum size, so the refusal has to come from the content;
                // that is why corrupt is expected here and format for the wrong sizes.
                writeBytes(test.downloadPath(u"Noise.sqlite"_s), QByteArray(8192, 'x'));
                return QUrl::fromLocalFile(test.downloadPath(u"Noise.sqlite"_s));
            },
            StorageOutcome::corrupt},
        {"a folder",
            [](Test &test) {
                QDir().mkpath(test.downloadPath(u"Folder.sqlite"_s));
                return QUrl::fromLocalFile(test.downloadPath(u"Folder.sqlite"_s));
            },
            StorageOutcome::format},
        {"a FIFO, which must not block the installation",
            [](Test &test) {
                // An ordinary open of a FIFO for reading waits until a writer appears. None ever
                // does here, so an installation that opened it that way would hang instead of
                // failing.
                const QString path = test.downloadPath(u"Fifo.sqlite"_s);
                EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                return QUrl::fromLocalFile(path);
            },
            StorageOutcome::format},
        {"missing file", [](Test &test) { return QUrl::fromLocalFile(test.downloadPath(u"None"_s)); },
            StorageOutcome::fileError},
        {"not a file address", [](Test &) { return QUrl(u"https://norvale.example/downloads/macos/x.sqlite"_s); },
            StorageOutcome::fileError},
        {"another program's package", changed([](PackageContent &content) { content.applicationID = 7; }),
            StorageOutcome::format},
        {"package of another website",
            changed([](PackageContent &content) { content.setMeta(u"source"_s, u"https://example.com"_s); }),
            StorageOutcome::format},
        {"counts that are no JSON", changed([](PackageContent &content) { content.setMeta(u"counts"_s, u"{"_s); }),
            StorageOutcome::jsonError},
        {"entries that do not add up to the counts",
            changed([](PackageContent &content) { content.entries.removeLast(); }), StorageOutcome::corrupt},
        {"damaged page",
            [](Test &test) {
                // The package is written whole first and damaged afterwards, so its identity and
                // age give no cause for the refusal.
                const QUrl url = test.writeDownload(u"Damaged.sqlite"_s, newContent());
                testing::damageRootPage(url.toLocalFile(), u"entries"_s);
                return url;
            },
            StorageOutcome::corrupt},
    };

    for (const BrokenSourceCase &brokenCase : cases) {
        SCOPED_TRACE(brokenCase.name);
        QDir(supportPath()).removeRecursively();
        // Built at the same time as the seed, so the new package is newer than both and the age
        // check cannot hide the fault under test.
        writeInstalled({u"2026.09.26-installed"_s, seedBuilt});
        const QByteArray installedBefore = contentsOf(installedPath());
        const QUrl source = brokenCase.source(*this);
        // The missing file and the web address never existed locally, so the check that the source
        // is still there is skipped for them.
        const bool sourceExisted = source.isLocalFile() && QFileInfo::exists(source.toLocalFile());

        EXPECT_EQ(install(source, seedRevision()), brokenCase.expected);
        EXPECT_EQ(contentsOf(installedPath()), installedBefore) << "the installed package changed";
        EXPECT_EQ(temporaryPackages(), QStringList());
        // Wider than the check for the private prefix: it also catches side files and anything
        // else left under another name.
        EXPECT_EQ(QDir(supportPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {u"Library.sqlite"_s})
            << "something was left in the support folder";
        if (sourceExisted) {
            EXPECT_TRUE(QFileInfo::exists(source.toLocalFile())) << "the source was removed";
        }
    }
}

// Fixes an order of steps: a source that is too small has to be refused before anything is
// created, so a bad download leaves no empty folder behind.
TEST_F(LibraryStorageTest, SizeIsCheckedBeforeTheSupportFolderIsCreated)
{
    QFile file(downloadPath(u"Short.sqlite"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(LibraryDatabase::minimumSize - 1));
    file.close();

    EXPECT_EQ(install(QUrl::fromLocalFile(file.fileName()), seedRevision()), StorageOutcome::format);
    EXPECT_FALSE(QFileInfo::exists(supportPath())) << "the support folder was created for a refused source";
}

// The download is good, so the only obstacle is the parent folder. The error must come through as
// a FileError and not as a complaint about the package.
TEST_F(LibraryStorageTest, UncreatableSupportFolderIsTheFileSystemsError)
{
    // A file where a parent folder should be.
    writeBytes(root.filePath(u"support"_s), "in the way");
    const QUrl source = writeDownload(u"New.sqlite"_s, newContent());
    EXPECT_EQ(install(source, seedRevision()), StorageOutcome::fileError);
}

TEST_F(LibraryStorageTest, WriteAheadLogPackageLeavesNoTemporaryFiles)
{
    // SQLite keeps side files beside a package in write-ahead-log mode while it is open.
    PackageContent content = newContent();
    // SQLite stores this mode in the database file, so the copy made during the installation has
    // it too and would get its own -wal and -shm files when opened.
    content.extraStatements.append(u"PRAGMA journal_mode=WAL"_s);
    const QUrl source = writeDownload(u"Wal.sqlite"_s, content);

    std::shared_ptr<const LibraryDatabase> installed;
    // The database is kept, so that the first check runs while its connection is open.
    ASSERT_EQ(install(source, seedRevision(), std::nullopt, &installed), StorageOutcome::succeeded);
    EXPECT_EQ(temporaryPackages(), QStringList()) << "with the new package open";
    EXPECT_EQ(installed->entry(firstEntryKey())->title, u"2026.09.27-new"_s);
    // SQLite deals with the side files again when the last connection closes, so the folder is
    // checked a second time.
    installed.reset();
    EXPECT_EQ(temporaryPackages(), QStringList()) << "after the new package was closed";
}

// Shows the last step failing: the private copy is complete, but a file cannot be renamed over a
// folder. The copy has to be removed all the same.
TEST_F(LibraryStorageTest, FailedRenameIsAnErrnoErrorAndLeavesNoTemporaryFile)
{
    // The folder gets a child so that it is not empty, which also rules out a replacement that
    // would first remove an empty folder.
    QDir().mkpath(installedPath() + u"/occupied"_s);
    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed});

    // outcomeOf() keeps only the type of an exception, and here the error code matters, so the
    // exception is caught by hand.
    std::optional<std::error_code> error;
    try {
        storage().install(source, seedRevision(), std::nullopt);
    } catch (const std::system_error &thrown) {
        error = thrown.code();
    }
    ASSERT_TRUE(error.has_value()) << "renaming over a folder that is not empty succeeded";
    EXPECT_EQ(error->category(), std::generic_category());
    // Systems differ in which of the two they report for a file renamed over a folder that is not
    // empty.
    EXPECT_TRUE(error->value() == EISDIR || error->value() == ENOTEMPTY) << error->message();
    EXPECT_TRUE(QFileInfo(installedPath()).isDir());
    EXPECT_EQ(temporaryPackages(), QStringList());
}

// The link is followed when the installed package is read, but replaced as a directory entry when
// the new one is put in place. Writing through it would change a file outside the support folder.
TEST_F(LibraryStorageTest, InstallReplacesASymbolicLinkAndLeavesItsTarget)
{
    // Built at the same time as the seed, so the package behind the link does not stop the newer
    // one.
    const QString elsewhere = root.filePath(u"Elsewhere.sqlite"_s);
    package::writePackage(elsewhere, contentOf({u"2026.09.26-elsewhere"_s, seedBuilt}));
    const QByteArray elsewhereBefore = contentsOf(elsewhere);
    AtomicFile::ensureDirectory(supportPath());
    ASSERT_TRUE(QFile::link(elsewhere, installedPath()));

    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed});
    ASSERT_EQ(install(source, seedRevision()), StorageOutcome::succeeded);

    EXPECT_FALSE(QFileInfo(installedPath()).isSymLink()) << "the link is still there";
    EXPECT_EQ(contentsOf(installedPath()), contentsOf(source.toLocalFile()));
    EXPECT_EQ(contentsOf(elsewhere), elsewhereBefore) << "the install wrote through the link";
}

// Replacing a file by renaming leaves the old one readable for those who already have it open.
// Copying new bytes into the existing file would change the pages under these connections.
TEST_F(LibraryStorageTest, DatabasesOpenedBeforeAnInstallKeepReadingTheirFiles)
{
    writeInstalled({u"2026.09.27-first"_s, dayAfterSeed});
    const auto first = storage().open();
    ASSERT_EQ(first->revision().releaseID, u"2026.09.27-first"_s);

    std::shared_ptr<const LibraryDatabase> second;
    // Each installation passes the revision of the one before it, so the build times must rise:
    // the 27th, the 28th, then the 29th.
    ASSERT_EQ(install(writeDownload(u"Second.sqlite"_s, {u"2026.09.28-second"_s, twoDaysAfterSeed}), first->revision(),
                  std::nullopt, &second),
        StorageOutcome::succeeded);
    std::shared_ptr<const LibraryDatabase> third;
    ASSERT_EQ(install(writeDownload(u"Third.sqlite"_s, {u"2026.09.29-third"_s, u"2026-09-29T08:15:30Z"_s}),
                  second->revision(), std::nullopt, &third),
        StorageOutcome::succeeded);

    // The first file was replaced, and the second one (opened under its temporary name)
    // was replaced in turn: both connections still read their own content.
    EXPECT_EQ(first->entry(firstEntryKey())->title, u"2026.09.27-first"_s);
    EXPECT_EQ(second->entry(firstEntryKey())->title, u"2026.09.28-second"_s);
    EXPECT_EQ(third->entry(firstEntryKey())->title, u"2026.09.29-third"_s);
    // A new open() goes by the path and so finds the last package, unlike the older connections.
    EXPECT_EQ(storage().open()->entry(firstEntryKey())->title, u"2026.09.29-third"_s);
    EXPECT_EQ(temporaryPackages(), QStringList());
}

// Four threads install four different builds at once. Whatever the order, the newest must be the
// one that stays, which holds only if comparing with the installed package and replacing it cannot
// be split by another installation.
TEST_F(LibraryStorageTest, ConcurrentInstallsEndWithTheNewestPackage)
{
    // In rising order, so that the last source is the newest; the checks below rely on that.
    const QStringList builds {
        u"2026-09-27T08:15:30Z"_s, u"2026-09-28T08:15:30Z"_s, u"2026-09-29T08:15:30Z"_s, u"2026-09-30T08:15:30Z"_s};
    QList<QUrl> sources;
    // The id just has to differ between packages: index 0 gives 2026.09.27-new and index 3 gives
    // 2026.09.210-new. The order comes from the build times alone.
    for (qsizetype index = 0; index < builds.size(); ++index)
        sources.append(writeDownload(u"New"_s + QString::number(index) + u".sqlite"_s,
            {u"2026.09.2"_s + QString::number(7 + index) + u"-new"_s, builds.at(index)}));
    // Read once before the threads start, so that they share one constant value.
    const LibraryRevision inUse = seedRevision();

    // The threads interleave differently from run to run, so several rounds give a wrong order
    // more chances to show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QDir(supportPath()).removeRecursively();
        // Sized in advance: each thread writes its own element, which needs no lock, whereas
        // growing the vector from several threads would be a data race.
        std::vector<StorageOutcome> outcomes(size_t(sources.size()));
        // Releases the threads together once all have arrived. The count must equal the number of
        // threads, or they would wait for ever.
        std::latch start(sources.size());
        std::vector<std::thread> threads;
        for (qsizetype index = 0; index < sources.size(); ++index) {
            // The index is captured by value because the loop goes on changing it; the rest is
            // captured by reference and stays alive until the threads are joined.
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                outcomes[size_t(index)] = install(sources.at(index), inUse);
            });
        }
        // Joining makes the outcomes visible here and has to happen before the latch and the
        // vector go out of scope.
        for (std::thread &thread : threads)
            thread.join();

        // The newest package can never be refused, and nothing can replace it afterwards;
        // every other installation either went through before it or found it newer.
        EXPECT_EQ(outcomes.back(), StorageOutcome::succeeded);
        for (const StorageOutcome outcome : outcomes)
            EXPECT_TRUE(outcome == StorageOutcome::succeeded || outcome == StorageOutcome::older)
                << ::testing::PrintToString(outcome);
        EXPECT_EQ(contentsOf(installedPath()), contentsOf(sources.last().toLocalFile()));
        EXPECT_EQ(temporaryPackages(), QStringList());
    }
}

// The first installation to finish makes the others late: they find a package with the same build
// time, which is not newer. With four threads this gives one success and three refusals as older;
// two successes would mean that check and replacement are not one step.
TEST_F(LibraryStorageTest, ConcurrentInstallsOfOnePackageInstallItOnce)
{
    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.27-new"_s, dayAfterSeed});
    const LibraryRevision inUse = seedRevision();
    constexpr int threadCount = 4;
    std::vector<StorageOutcome> outcomes(threadCount);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            outcomes[size_t(index)] = install(source, inUse);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), StorageOutcome::succeeded), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), StorageOutcome::older), threadCount - 1);
    EXPECT_EQ(contentsOf(installedPath()), contentsOf(source.toLocalFile()));
    EXPECT_EQ(temporaryPackages(), QStringList());
}

// --- Reading state --------------------------------------------------------------------

ReadingState someState()
{
    ReadingState state;
    state.language = Language::ko;
    // This and the other fractions, 0.5 and 12.5, are exact in binary, so comparing with == after
    // a trip through text is sound.
    state.size = 21.5;
    state.saved = {{Language::ko, u"/blog/fixture-blog/"_s}};
    // The key joins the language and the path with a colon; the reading anchors use the same form.
    state.progress = {{u"ko:/blog/fixture-blog/"_s, 0.5}};
    state.readingAnchors = QHash<QString, ReadingAnchor> {{u"ko:/blog/fixture-blog/"_s, {u"intro"_s, 12.5}}};
    state.promptedBuild = 57;
    return state;
}

// --- What killed installations leave ------------------------------------------------

constexpr std::chrono::seconds waitLimit(60);

// Holds an installation in its middle: once the private copy is complete, the package
// check opens it with SQLite, whose default file system is replaced here by one that
// first calls the pause given for that moment (once).
class InstallationPause
{
public:
    // The file system is registered on first use and stays for the rest of the process. With no
    // pause set it just passes calls on, so other tests are not affected.
    explicit InstallationPause(std::function<void()> pause)
    {
        registerPausingFileSystem();
        const std::lock_guard lock(mutex);
        current = std::move(pause);
    }
    // Drops a pause that was never used, so that it cannot run later with references to a finished
    // test. One that openFile() has already taken is out of reach here, so its thread has to be
    // joined before the captured objects go away.
    ~InstallationPause()
    {
        const std::lock_guard lock(mutex);
        current = nullptr;
    }
    // The pause is shared by the whole class, so the destructor of a copy would clear it for the
    // original.
    InstallationPause(const InstallationPause &) = delete;
    InstallationPause &operator=(const InstallationPause &) = delete;

private:
    // Stands in for SQLite's own open function. It reacts only to main database files whose name
    // has the private prefix, so seeds, installed packages, journals and nameless temporary files
    // pass straight through.
    static int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (name && (flags & SQLITE_OPEN_MAIN_DB)
            && QFileInfo(QFile::decodeName(name)).fileName().startsWith(LibraryStorage::temporaryPrefix)) {
            std::function<void()> pause;
            {
                const std::lock_guard lock(mutex);
                // Taking the pause out under the lock makes it run once, even if two threads get
                // here together. It is called after the lock is released, since it may wait for
                // long and would otherwise hold up the destructor and other openings of private
                // copies.
                pause = std::exchange(current, nullptr);
            }
            if (pause)
                pause();
        }
        // The original function gets its own structure, not the copy, because it may keep private
        // data there.
        return system->xOpen(system, name, file, flags, outFlags);
    }

    // A separate void function, because the ASSERT macros cannot be used in a constructor.
    static void registerPausingFileSystem()
    {
        // A static local is initialised once, even with several threads, so the wrapper is not
        // registered on top of itself.
        static const bool registered = [] {
            // Must be looked up before the wrapper is registered: afterwards the default would be
            // the wrapper, and openFile() would call itself without end.
            system = sqlite3_vfs_find(nullptr);
            // SQLite keeps the pointer it is given, so the structure must live as long as the
            // process. Copying it keeps the system's other functions; just the name and the open
            // function change.
            static sqlite3_vfs pausing = *system;
            pausing.zName = "nvl-pausing";
            pausing.xOpen = openFile;
            // The 1 makes it the default, which is how databases opened without naming a file
            // system come through openFile().
            return sqlite3_vfs_register(&pausing, 1) == SQLITE_OK;
        }();
        ASSERT_TRUE(registered);
    }

    // Static, because SQLite calls openFile() as a plain function with no object to refer to. It
    // guards current.
    static inline std::mutex mutex;
    // One slot for the process, so two pauses cannot be in force at the same time: a second one
    // would replace the first.
    static inline std::function<void()> current;
    static inline sqlite3_vfs *system = nullptr;
};

// The child process of the test below: installs the package at arguments[2] into the
// support folder arguments[0] over the seed arguments[1]. Once the installation holds its
// private copy, it says so on its standard output and stops there until it is killed.
int installUntilKilled(const QStringList &arguments)
{
    // Each way of ending has its own exit code: 2 for wrong arguments, 3 for a failed
    // installation, 4 when the pause never came. The parent prints the code if it does not get the
    // expected line.
    if (arguments.size() != 3)
        return 2;
    // Standard output is buffered in blocks when it goes to a pipe, so without the flush the
    // parent would not see the line. pause() returns after a handled signal, hence the endless
    // loop.
    const InstallationPause pause([] {
        std::fputs("installing\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    const LibraryStorage storage {QUrl::fromLocalFile(arguments.at(0)), QUrl::fromLocalFile(arguments.at(1))};
    try {
        // The seed's revision serves as the one in use, so the parent has to offer a package newer
        // than both the seed and the installed one.
        storage.install(
            QUrl::fromLocalFile(arguments.at(2)), LibraryDatabase(storage.seed, false).revision(), std::nullopt);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the installation failed: %s\n", error.what());
        return 3;
    }
    return 4; // the pause never came
}

// Registration happens while this constant is initialised, so it needs no call from a test. The
// name has to be the same as the one passed to startChild().
const bool installChildRegistered = testing::registerChild(u"install-until-killed"_s, installUntilKilled);

// A leftover is recognised by its exact name: the prefix, an upper-case UUID without braces, then
// .sqlite with nothing more or one of SQLite's side file endings. Deleting on a looser match could
// remove a file that belongs to someone else.
TEST_F(LibraryStorageTest, OpenRemovesOnlyThePrivateCopiesThatKilledInstallationsLeft)
{
    const QString uuid = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
    const QString otherUuid = u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s;
    // The first copy stands alone and the second has all three side files, so both forms are
    // covered.
    const QStringList leftovers {
        u".library-"_s + uuid + u".sqlite"_s,
        u".library-"_s + otherUuid + u".sqlite"_s,
        u".library-"_s + otherUuid + u".sqlite-journal"_s,
        u".library-"_s + otherUuid + u".sqlite-wal"_s,
        u".library-"_s + otherUuid + u".sqlite-shm"_s,
    };
    // Near misses of the pattern, such as braces, a longer ending or a UUID of 35 characters
    // instead of 36. The last two are the real package and the reading state.
    const QStringList lookalikes {
        u".library-"_s + uuid.toLower() + u".sqlite"_s,
        u".library-{"_s + uuid + u"}.sqlite"_s,
        u".library-"_s + uuid + u".sqlite.bak"_s,
        u".library-"_s + uuid + u".sqlite-wal2"_s,
        u".library-"_s + uuid + u".db"_s,
        u".library-"_s + uuid.left(35) + u".sqlite"_s,
        u".library-notes.sqlite"_s,
        u"library-"_s + uuid + u".sqlite"_s,
        u"Library.sqlite"_s,
        u"ReadingState.json"_s,
    };
    writeInstalled({u"2026.09.27-installed"_s, dayAfterSeed});
    const QByteArray package = contentsOf(installedPath());
    // Half a package is what an interrupted copy could look like, so the sweep must not depend on
    // the file being readable. No process is using these files.
    for (const QString &name : leftovers)
        writeBytes(QDir(supportPath()).filePath(name), package.first(package.size() / 2));
    // The last two names are real files written separately, so 8 of the 10 are filled here;
    // overwriting them would destroy the installed package that the test opens.
    for (const QString &name : lookalikes.mid(0, lookalikes.size() - 2))
        writeBytes(QDir(supportPath()).filePath(name), "not ours");
    writeBytes(statePath(), someState().toJsonText());
    // A folder is never taken for a file.
    const QString folderName = u".library-9B2B6C5E-2F4B-4C3E-8E5D-1A2B3C4D5E6F.sqlite"_s;
    // The name fits the pattern completely, so being a folder is the one thing that keeps it.
    ASSERT_TRUE(QDir(supportPath()).mkdir(folderName));

    EXPECT_EQ(storage().open()->revision().releaseID, u"2026.09.27-installed"_s);

    QStringList expected = lookalikes + QStringList {folderName};
    // The listing comes sorted by name, so the expected names have to be in the same order.
    expected.sort();
    EXPECT_EQ(QDir(supportPath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    EXPECT_EQ(contentsOf(installedPath()), package);
}

// open() has to tell a copy in use from a leftover, although both have the same kind of name. Here
// both sides run in one process, so the sign of use must also work between threads; the test with
// a child process covers the other case.
TEST_F(LibraryStorageTest, OpenLeavesThePrivateCopyOfARunningInstallation)
{
    const QUrl source = writeDownload(u"New.sqlite"_s, newContent());
    const LibraryRevision inUse = seedRevision();
    std::promise<void> paused;
    std::promise<void> resume;
    // A shared future is used because std::function needs a callable that can be copied, and a
    // plain future can only be moved.
    const InstallationPause pause([&paused, resumed = resume.get_future().share()] {
        paused.set_value();
        resumed.wait();
    });

    // Starts as a value that the test does not expect, so a missing result cannot pass for
    // success.
    StorageOutcome outcome = StorageOutcome::unavailable;
    std::thread installation([&] { outcome = install(source, inUse); });
    // The result is kept and asserted only after the join. Leaving the test here would destroy a
    // thread that can still be joined, and that ends the whole program.
    const bool reached = paused.get_future().wait_for(waitLimit) == std::future_status::ready;
    QStringList copies;
    QStringList afterOpen;
    if (reached) {
        copies = temporaryPackages();
        storage().open();
        afterOpen = temporaryPackages();
    }
    // Done even if the pause was not reached: an installation that gets there late would otherwise
    // wait for ever and join() would not return.
    resume.set_value();
    installation.join();

    ASSERT_TRUE(reached) << "the installation never opened its private copy";
    EXPECT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
    EXPECT_EQ(afterOpen, copies) << "open removed the copy of an installation still running";
    // The installation finishes after the pause, so its copy was still there to be renamed into
    // place.
    EXPECT_EQ(outcome, StorageOutcome::succeeded);
    EXPECT_EQ(temporaryPackages(), QStringList());
    EXPECT_EQ(storage().open()->revision().releaseID, u"2026.09.27-new"_s);
}

// Follows one copy through three moments: while the other process runs it is kept, right after the
// kill it is still there, and the next open() removes it.
TEST_F(LibraryStorageTest, AnInstallationKilledMidwayIsSweptByTheNextOpenOnly)
{
    writeInstalled({u"2026.09.27-installed"_s, dayAfterSeed});
    const QByteArray installedBefore = contentsOf(installedPath());
    const QUrl source = writeDownload(u"New.sqlite"_s, {u"2026.09.28-new"_s, twoDaysAfterSeed});

    QProcess child;
    testing::startChild(child, u"install-until-killed"_s, {supportPath(), seedURL.toLocalFile(), source.toLocalFile()});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    const int waitMilliseconds = int(std::chrono::milliseconds(waitLimit).count());
    // Output may arrive in pieces, so the loop waits for a whole line. It also stops when the
    // child ends or when nothing comes within the limit of 60,000 ms.
    while (!child.canReadLine() && child.state() == QProcess::Running && child.waitForReadyRead(waitMilliseconds)) { }
    ASSERT_EQ(child.readLine(), "installing\n") << "the child ended with " << child.exitCode();

    // The other process is still installing: its copy is not a leftover.
    const QStringList copies = temporaryPackages();
    ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
    // The copy is complete but not yet renamed, so the package chosen is still the earlier one.
    EXPECT_EQ(storage().open()->revision().releaseID, u"2026.09.27-installed"_s);
    EXPECT_EQ(temporaryPackages(), copies) << "open removed the copy of another process's running installation";

    // SIGKILL cannot be caught, so no clean-up code of the child runs and its copy stays on disk.
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    // The process has to be gone before the next open(), or its copy would still count as being in
    // use.
    ASSERT_TRUE(child.waitForFinished(waitMilliseconds));
    // QProcess reports an end by a signal as a crash, which confirms that the child did not exit
    // by itself.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(temporaryPackages(), copies) << "the killed installation should have left its copy";

    EXPECT_EQ(storage().open()->revision().releaseID, u"2026.09.27-installed"_s);
    EXPECT_EQ(temporaryPackages(), QStringList());
    EXPECT_EQ(contentsOf(installedPath()), installedBefore);
}

struct StateFileCase
{
    const char *name;
    std::function<void(const QString &path)> write; // nothing: no file
};

// Loading is all or nothing and never throws: one missing key, an unknown language or a missing
// last byte gives the complete default, and values that could have been read are not kept. Older
// shapes are not converted either.
TEST_F(LibraryStorageTest, LoadStateGivesTheDefaultForAnythingButAWholeState)
{
    const QByteArray whole = someState().toJsonText();
    // The text is copied into the returned function, because that one runs after this call has
    // ended.
    const auto bytes = [](QByteArray text) { return [text](const QString &path) { writeBytes(path, text); }; };
    const std::vector<StateFileCase> cases {
        {"no file", nullptr},
        {"empty file", bytes({})},
        {"truncated file", bytes(whole.first(whole.size() / 2))},
        {"whole file but its last byte", bytes(whole.chopped(1))},
        {"empty object", bytes("{}")},
        {"array", bytes("[]")},
        {"older shape without promptedBuild",
            bytes(R"({"language":"en","size":18,"automaticallyCheck":true,"saved":[],"recent":[],"progress":{}})")},
        {"older shape with other key names",
            bytes(R"({"lang":"en","fontSize":18,"autoCheck":true,"bookmarks":[],"history":[]})")},
        {"unknown language",
            bytes(R"({"language":"fr","size":18,"automaticallyCheck":true,"saved":[],"recent":[],"progress":{},)"
                  R"("promptedBuild":0})")},
        {"not UTF-8 JSON", bytes("\xff\xfe{")},
        {"a folder", [](const QString &path) { QDir().mkpath(path); }},
    };
    for (const StateFileCase &stateCase : cases) {
        SCOPED_TRACE(stateCase.name);
        QDir(supportPath()).removeRecursively();
        AtomicFile::ensureDirectory(supportPath());
        if (stateCase.write)
            stateCase.write(statePath());

        // Starts from a state that is not the default, so a load that left it alone would be
        // noticed.
        ReadingState state = someState();
        ASSERT_EQ(outcomeOf([&] { state = storage().loadState(); }), StorageOutcome::succeeded);
        EXPECT_TRUE(state == ReadingState()) << "a damaged file gave a state other than the default";
    }
}

// Loading is a pure read: the absent folder is no error and is not created.
TEST_F(LibraryStorageTest, LoadStateWithoutASupportFolderGivesTheDefault)
{
    EXPECT_TRUE(storage().loadState() == ReadingState());
    EXPECT_FALSE(QFileInfo::exists(supportPath()));
}

TEST_F(LibraryStorageTest, SaveCreatesTheFolderAndLoadStateReadsItBack)
{
    // The parent folder is missing too, so save() has to create two levels.
    ASSERT_FALSE(QFileInfo::exists(root.filePath(u"support"_s)));
    storage().save(someState());

    // The file holds exactly the text that toJsonText() gives, with nothing added.
    EXPECT_EQ(contentsOf(statePath()), someState().toJsonText());
    EXPECT_TRUE(storage().loadState() == someState());
    // The mask keeps the read bits for group and others; an empty result means that neither is
    // set.
    EXPECT_EQ(QFileInfo(statePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the reading history is readable by others";
}

// Like a package, the state replaces the directory entry, so a link goes away and the file it
// pointed to keeps its content.
TEST_F(LibraryStorageTest, SaveReplacesASymbolicLinkWithoutWritingThroughIt)
{
    const QString elsewhere = root.filePath(u"elsewhere.json"_s);
    writeBytes(elsewhere, "kept");
    AtomicFile::ensureDirectory(supportPath());
    ASSERT_TRUE(QFile::link(elsewhere, statePath()));

    storage().save(someState());

    EXPECT_FALSE(QFileInfo(statePath()).isSymLink());
    EXPECT_EQ(contentsOf(elsewhere), "kept");
    EXPECT_EQ(QDir(supportPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {u"ReadingState.json"_s})
        << "a temporary file was left beside the state";
}

struct NonFiniteCase
{
    const char *name;
    std::function<void(ReadingState &)> change;
};

// JSON has no way to write NaN or infinity. The state must be turned into text before the old file
// is touched, so that a refusal costs the user nothing already saved.
TEST_F(LibraryStorageTest, SaveRefusesNumbersJsonCannotHoldAndKeepsThePreviousFile)
{
    // Being constexpr, the two values can be used inside the lambdas below without being captured.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<NonFiniteCase> cases {
        {"size NaN", [](ReadingState &state) { state.size = nan; }},
        {"progress infinite", [](ReadingState &state) { state.progress[u"ko:/x/"_s] = infinity; }},
        {"anchor offset NaN",
            [](ReadingState &state) {
                (*state.readingAnchors)[u"ko:/x/"_s] = ReadingAnchor {u"a"_s, nan};
            }},
    };
    storage().save(someState());
    const QByteArray before = contentsOf(statePath());
    for (const NonFiniteCase &nonFinite : cases) {
        SCOPED_TRACE(nonFinite.name);
        // someState() sets the reading anchors, which the anchor case dereferences.
        ReadingState state = someState();
        // A valid change beside the bad number: 58 instead of the saved 57. If anything were
        // written, even with the bad value dropped, the bytes would differ from before.
        state.promptedBuild = 58;
        nonFinite.change(state);

        EXPECT_EQ(outcomeOf([&] { storage().save(state); }), StorageOutcome::jsonError);
        EXPECT_EQ(contentsOf(statePath()), before);
        EXPECT_EQ(QDir(supportPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {u"ReadingState.json"_s});
    }
}

// The same obstacle as for an installation, a file where the parent folder should be, and the same
// kind of error.
TEST_F(LibraryStorageTest, SaveIntoAnUncreatableFolderIsTheFileSystemsError)
{
    writeBytes(root.filePath(u"support"_s), "in the way");
    EXPECT_EQ(outcomeOf([&] { storage().save(someState()); }), StorageOutcome::fileError);
}

} // namespace
} // namespace nvl
