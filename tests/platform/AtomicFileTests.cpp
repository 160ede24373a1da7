/*
 * Checks AtomicFile against real files in a temporary folder of each test's own. A test sets the
 * folder up, calls a write or a sweep, and compares the complete listing with the names it
 * expects, so a surplus temporary file fails as surely as a lost one. Killed writers are imitated
 * by files from mkostemp(), and running writers by holding an nvl::FolderLock on the folder. The
 * later tests set these against each other: leftovers go when nobody holds the folder and stay
 * while somebody does. The last test replaces the imitation with a real writer thread racing real
 * sweeps.
 */
#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using nvl::FileError;
namespace AtomicFile = nvl::AtomicFile;

namespace {

// GoogleTest builds a new fixture for each test, so m_folder starts empty and no test sees the
// files of another.
class AtomicFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so nothing is written when the
    // folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Every entry of the folder, hidden ones included, so a stray temporary file shows.
    QStringList entries(const QString &folder = {}) const
    {
        // QDir::System also lists broken links and special files. Sorting by name lets the result
        // be compared with a sorted list.
        return QDir(folder.isEmpty() ? m_folder.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray contents(const QString &file)
    {
        QFile input(file);
        // The marker keeps a file that cannot be opened from passing for an empty one.
        if (!input.open(QIODevice::ReadOnly))
            return "<unreadable>";
        return input.readAll();
    }

    // The ASSERT macros need a function returning void. A failure leaves only this helper: the
    // calling test goes on, already marked as failed.
    static void create(const QString &file, const QByteArray &bytes)
    {
        QFile output(file);
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        ASSERT_EQ(output.write(bytes), bytes.size());
    }

    // Uses lstat() because stat() would follow a symbolic link and report on its target, hiding
    // whether the link itself was replaced.
    static struct stat linkStatus(const QString &file)
    {
        // The empty braces zero the structure, so after a failed lstat() the mode is neither a
        // link nor a regular file.
        struct stat status
        {
        };
        EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
        return status;
    }

    // What a writer killed before its rename leaves: a file from mkostemp() on the
    // writer's own template, partly written. Returns its name.
    QString leaveTemporary(const QString &targetName) const
    {
        // mkostemp() replaces the six X characters in place, so the name must sit in a writable
        // buffer. For state.json the result is ".state.json." followed by six characters.
        QByteArray file = QFile::encodeName(m_folder.path() + u"/."_s + targetName + u".XXXXXX"_s);
        const int descriptor = ::mkostemp(file.data(), O_CLOEXEC);
        EXPECT_GE(descriptor, 0) << file.constData();
        // EXPECT_GE does not stop the function, so the descriptor is tested again before it is
        // used.
        if (descriptor >= 0) {
            EXPECT_EQ(::write(descriptor, "{\"partial", 9), 9);
            ::close(descriptor);
        }
        return QFileInfo(QFile::decodeName(file)).fileName();
    }

    // Deletes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(AtomicFileTest, WritesANewFile)
{
    AtomicFile::write(path(u"new.json"_s), "{\"a\":1}");
    EXPECT_EQ(contents(path(u"new.json"_s)), "{\"a\":1}");
    EXPECT_EQ(entries(), QStringList {u"new.json"_s}) << "no temporary file may be left";
}

TEST_F(AtomicFileTest, WritesAnEmptyFile)
{
    AtomicFile::write(path(u"empty"_s), QByteArray());
    // The size alone would prove nothing, since QFileInfo::size() is 0 for a missing file too.
    EXPECT_TRUE(QFileInfo(path(u"empty"_s)).isFile());
    EXPECT_EQ(QFileInfo(path(u"empty"_s)).size(), 0);
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWhole)
{
    // The old contents are longer than the new ones, so bytes written over them without cutting
    // the file would leave a tail of x.
    create(path(u"state"_s), QByteArray(4096, 'x'));
    AtomicFile::write(path(u"state"_s), "short");
    EXPECT_EQ(contents(path(u"state"_s)), "short");
    EXPECT_EQ(entries(), QStringList {u"state"_s});
}

TEST_F(AtomicFileTest, ReplacesASymbolicLinkWithoutWritingThroughIt)
{
    create(path(u"elsewhere"_s), "original");
    // The first argument is the file pointed to, the second the name of the link.
    ASSERT_TRUE(QFile::link(path(u"elsewhere"_s), path(u"target"_s)));
    ASSERT_TRUE(S_ISLNK(linkStatus(path(u"target"_s)).st_mode));

    AtomicFile::write(path(u"target"_s), "new");

    EXPECT_EQ(contents(path(u"elsewhere"_s)), "original") << "the link's target must not be touched";
    // contents() follows links and would read "new" either way; only the link status tells a
    // replaced link from one written through.
    EXPECT_TRUE(S_ISREG(linkStatus(path(u"target"_s)).st_mode)) << "the link itself must be replaced";
    EXPECT_EQ(contents(path(u"target"_s)), "new");
    EXPECT_EQ(entries(), (QStringList {u"elsewhere"_s, u"target"_s}));
}

TEST_F(AtomicFileTest, GivesTheRequestedPermissionsWhateverTheUmask)
{
    // A strict umask shows the mode comes from the request, not from the process.
    struct UmaskScope
    {
        // The destructor puts the old mask back however the test ends. The mask belongs to the
        // whole process and would otherwise reach later tests.
        mode_t previous = ::umask(0077);
        ~UmaskScope() { ::umask(previous); }
    } umaskScope;
    // Under mask 0077 a plain creation with 0640 or 0644 would end as 0600, so these two cases
    // show that the mask was overcome.
    for (const int permissions : {0600, 0640, 0644}) {
        SCOPED_TRACE(permissions);
        const QString file = path(u"mode-"_s + QString::number(permissions, 8));
        AtomicFile::write(file, "x", permissions);
        // The mask 07777 drops the file type bits but keeps set-user-ID, set-group-ID and sticky,
        // so none of those may appear either.
        EXPECT_EQ(linkStatus(file).st_mode & 07777, mode_t(permissions));
    }
}

TEST_F(AtomicFileTest, FailureLeavesTheTargetAndNoTemporaryFile)
{
    // A folder at the target makes the final rename fail after the bytes were written.
    ASSERT_TRUE(QDir().mkpath(path(u"taken/inside"_s)));
    // EXPECT_THROW would discard the exception, and the path and the message are checked here.
    try {
        AtomicFile::write(path(u"taken"_s), "bytes");
        ADD_FAILURE() << "expected a FileError";
    } catch (const FileError &error) {
        // The error carries the path the caller asked for, not the name of the temporary file.
        EXPECT_EQ(error.path(), path(u"taken"_s));
        EXPECT_NE(std::string(error.what()).find(path(u"taken"_s).toStdString()), std::string::npos);
    }
    EXPECT_EQ(entries(), QStringList {u"taken"_s}) << "the temporary file must be removed";
    EXPECT_EQ(entries(path(u"taken"_s)), QStringList {u"inside"_s});
}

TEST_F(AtomicFileTest, WritesWhatAProducerHandsOverPieceByPiece)
{
    create(path(u"state"_s), QByteArray(4096, 'x'));
    // 3,145,735 bytes: the odd 7 leaves a remainder for any copying done in blocks of a power of
    // two.
    const QByteArray large(3 * 1024 * 1024 + 7, 'L');
    AtomicFile::write(path(u"state"_s), [&large](const AtomicFile::Sink &sink) {
        sink("{");
        // An empty piece adds nothing and does not end the output: the pieces after it must still
        // arrive.
        sink(QByteArrayView());
        sink(large);
        sink("}");
    });
    EXPECT_EQ(contents(path(u"state"_s)), '{' + large + '}');
    EXPECT_EQ(entries(), QStringList {u"state"_s});
}

TEST_F(AtomicFileTest, AProducerThatThrowsLeavesTheTargetAndNoTemporaryFile)
{
    create(path(u"state"_s), "kept");
    // The producer's own exception type must reach the caller, not a FileError wrapped around it.
    EXPECT_THROW(AtomicFile::write(path(u"state"_s),
                     [](const AtomicFile::Sink &sink) {
                         // One mebibyte is handed over first, so the producer fails midway through
                         // its output and not before it.
                         sink(QByteArray(1024 * 1024, 'p'));
                         throw std::invalid_argument("no value to encode");
                     }),
        std::invalid_argument);
    EXPECT_EQ(contents(path(u"state"_s)), "kept");
    EXPECT_EQ(entries(), QStringList {u"state"_s}) << "the temporary file must be removed";
}

TEST_F(AtomicFileTest, FailsWhenTheFolderIsMissing)
{
    // write() does not make missing parent folders; that is left to ensureDirectory(). The empty
    // listing below confirms it.
    EXPECT_THROW(AtomicFile::write(path(u"missing/file"_s), "bytes"), FileError);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AtomicFileTest, EnsureDirectoryCreatesParentsAndAcceptsAnExistingFolder)
{
    const QString nested = path(u"a/b/c"_s);
    AtomicFile::ensureDirectory(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    AtomicFile::ensureDirectory(nested);
    // A trailing slash must not be taken for one more, nameless, folder.
    AtomicFile::ensureDirectory(nested + u'/');
    EXPECT_TRUE(QFileInfo(nested).isDir());
}

TEST_F(AtomicFileTest, EnsureDirectoryFailsWhenAFileStandsInTheWay)
{
    create(path(u"file"_s), "x");
    // The obstacle is the last, the second last and the third last part of the path. The error
    // names the same file each time, not the folder asked for.
    for (const QString &folder : {path(u"file"_s), path(u"file/sub"_s), path(u"file/sub/deeper"_s)}) {
        SCOPED_TRACE(folder.toStdString());
        try {
            AtomicFile::ensureDirectory(folder);
            ADD_FAILURE() << "expected a FileError";
        } catch (const FileError &error) {
            EXPECT_EQ(error.path(), path(u"file"_s)) << "the error names the file in the way";
        }
    }
    EXPECT_EQ(contents(path(u"file"_s)), "x");
}

TEST_F(AtomicFileTest, RemovingLeftoversTakesWhatKilledWritersLeftAndNothingElse)
{
    const QStringList leftovers {
        leaveTemporary(u"state.json"_s), leaveTemporary(u"ReadingState.json"_s), leaveTemporary(u"0123abcd.json"_s)};
    // Each name breaks one part of the form: a dot, the target's name, a dot, then exactly six
    // letters or digits.
    const QStringList lookalikes {
        u".state.json.bak"_s, // too short for the unique part
        u".state.json.Ab12Cde"_s, // too long
        u".state.json.Ab-2Cd"_s, // not only letters and digits
        u"state.json.Ab12Cd"_s, // not hidden
        u"..Ab12Cd"_s, // no target name
        u".state.jsonxAb12Cd"_s, // no dot before the unique part
    };
    for (const QString &name : lookalikes)
        create(path(name), "not ours");
    // The folder and the link below have names of exactly the right form, so only their type can
    // save them from the sweep.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(u".folder.Ab12Cd"_s));
    QTemporaryDir elsewhere;
    create(elsewhere.filePath(u"kept"_s), "kept");
    ASSERT_TRUE(QFile::link(elsewhere.filePath(u"kept"_s), path(u".link.Ab12Cd"_s)));
    // 3 leftovers, 6 lookalikes, the folder and the link make 11 entries. A smaller count would
    // mean the setup failed and the test proved nothing.
    ASSERT_EQ(entries().size(), leftovers.size() + lookalikes.size() + 2);

    AtomicFile::removeLeftovers(m_folder.path());
    AtomicFile::write(path(u"state.json"_s), "new");

    QStringList expected = lookalikes + QStringList {u".folder.Ab12Cd"_s, u".link.Ab12Cd"_s, u"state.json"_s};
    // entries() lists by name, so the expected names must be put in the same order.
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(contents(path(u"state.json"_s)), "new");
    EXPECT_EQ(contents(elsewhere.filePath(u"kept"_s)), "kept");
}

TEST_F(AtomicFileTest, AWriteAloneRemovesNothingBesideItsTarget)
{
    // A folder of the user's may hold files of the temporaries' form that are not ours.
    const QString foreign = leaveTemporary(u"notes.txt"_s);
    // "backup" happens to be six letters, so this name has the very form of a temporary file for a
    // target called "notes".
    create(path(u".notes.backup"_s), "the user's");

    AtomicFile::write(path(u"export.pdf"_s), "new");

    QStringList expected {foreign, u".notes.backup"_s, u"export.pdf"_s};
    expected.sort();
    EXPECT_EQ(entries(), expected);
}

TEST_F(AtomicFileTest, AWriteRemovesTheLeftoversOfItsOwnTargetOnly)
{
    // Two saves of notes.md that were killed midway, in a folder of the user's.
    const QStringList own {leaveTemporary(u"notes.md"_s), leaveTemporary(u"notes.md"_s)};
    const QStringList kept {
        leaveTemporary(u"other.md"_s), // another file's
        leaveTemporary(u"notes.md.txt"_s), // a longer name that begins with the target's
        leaveTemporary(u"notes"_s), // a shorter one
        u".notes.md.bak"_s, // not the temporaries' form
        u".notes.md.Ab12Cde"_s,
        u".notes.md.Ab-2Cd"_s,
        u"notes.md.Ab12Cd"_s,
    };
    // The first three names already exist, made by leaveTemporary(); only the four after them have
    // to be created.
    for (const QString &name : kept.sliced(3))
        create(path(name), "not ours");
    ASSERT_EQ(entries().size(), own.size() + kept.size());

    AtomicFile::write(path(u"notes.md"_s), "saved");

    QStringList expected = kept + QStringList {u"notes.md"_s};
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(contents(path(u"notes.md"_s)), "saved");
}

TEST_F(AtomicFileTest, AWriteLeavesItsTargetsTemporaryThatARunningWriterHolds)
{
    const QString running = leaveTemporary(u"notes.md"_s);
    {
        // Another save of the same file, still writing, holds the folder.
        const nvl::FolderLock otherSave(m_folder.path());
        // This write must finish while the lock is held: two saves in one folder do not wait for
        // each other, and only the clearing of leftovers is put off.
        AtomicFile::write(path(u"notes.md"_s), "first");
        EXPECT_EQ(entries(), (QStringList {running, u"notes.md"_s}));
    }
    // With the lock released, the next write of the same target takes the leftover that the first
    // one had to pass over.
    AtomicFile::write(path(u"notes.md"_s), "second");
    EXPECT_EQ(entries(), QStringList {u"notes.md"_s});
}

TEST_F(AtomicFileTest, RemovingLeftoversWithinSweepsEveryFolderBelowWithoutFollowingLinks)
{
    const QDir root(m_folder.path());
    ASSERT_TRUE(root.mkpath(u"ReaderFiles"_s));
    ASSERT_TRUE(root.mkpath(u"Skills/0123abcd"_s));
    const QString top = leaveTemporary(u"ReadingState.json"_s);
    // leaveTemporary() writes only to the top folder, so its files are moved below it, under fixed
    // names of the same form.
    ASSERT_TRUE(QFile::rename(path(leaveTemporary(u"cached"_s)), path(u"ReaderFiles/.cached.Ab12Cd"_s)));
    ASSERT_TRUE(QFile::rename(path(leaveTemporary(u"page.html"_s)), path(u"Skills/0123abcd/.page.html.Xy34Zw"_s)));
    create(path(u"Skills/0123abcd/page.html"_s), "kept");
    // A folder reached through a link is not the program's.
    QTemporaryDir elsewhere;
    create(elsewhere.filePath(u".foreign.Ab12Cd"_s), "not ours");
    ASSERT_TRUE(QFile::link(elsewhere.path(), path(u"linked"_s)));

    AtomicFile::removeLeftoversWithin(m_folder.path());

    EXPECT_FALSE(QFile::exists(path(top)));
    EXPECT_EQ(entries(path(u"ReaderFiles"_s)), QStringList());
    EXPECT_EQ(entries(path(u"Skills/0123abcd"_s)), QStringList {u"page.html"_s});
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(u".foreign.Ab12Cd"_s)));
    AtomicFile::removeLeftoversWithin(path(u"missing"_s)); // no error
}

TEST_F(AtomicFileTest, TemporariesOfARunningWriterAreNotLeftovers)
{
    const QString temporary = leaveTemporary(u"state.json"_s);
    {
        // What a write in progress holds, in this process or another, until its rename.
        const nvl::FolderLock runningWrite(m_folder.path());
        // The sweep has to give up instead of waiting, as this very thread holds the lock and
        // would never get to release it.
        AtomicFile::removeLeftovers(m_folder.path());
        AtomicFile::write(path(u"other.json"_s), "first");
        EXPECT_TRUE(entries().contains(temporary)) << "the temporary file of a write still running was removed";
    }
    // A folder that could not be swept is tried again at the next call.
    AtomicFile::removeLeftovers(m_folder.path());
    // This target has another name, so the leftover of state.json must have gone in the sweep just
    // before, not in this write.
    AtomicFile::write(path(u"other.json"_s), "second");
    EXPECT_EQ(entries(), QStringList {u"other.json"_s});
    EXPECT_EQ(contents(path(u"other.json"_s)), "second");
}

TEST_F(AtomicFileTest, SweepsNeverTakeTheTemporaryOfAWriteInProgress)
{
    // Sweeps run while writes come one after the other: a write that did not hold its
    // folder would lose its temporary file to one of them and fail at the rename.
    std::atomic<bool> writing = true;
    // A plain int is enough: only the writer thread changes it, and it is read after join().
    int failures = 0;
    std::thread writer([&] {
        for (int index = 0; index < 200; ++index) {
            try {
                AtomicFile::write(path(u"file-"_s + QString::number(index)), QByteArray(64 * 1024, 'x'));
            } catch (const FileError &) {
                // Caught inside the loop, so one failure neither ends the run nor skips the store
                // to `writing` that lets the main thread stop.
                ++failures;
            }
        }
        writing = false;
    });
    // Matches the temporary files of every write in the loop, but not the finished files, which
    // have no leading dot.
    const auto isTemporary = [](QStringView name) { return name.startsWith(u".file-"); };
    while (writing)
        nvl::FolderLock::sweep(m_folder.path(), isTemporary);
    writer.join();
    EXPECT_EQ(failures, 0);
    // One file for each of the 200 names, and no temporary file beside them.
    EXPECT_EQ(entries().size(), 200);
}
