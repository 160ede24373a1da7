#include "library/LibraryStorage.h"

#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"
#include "platform/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace nvl {

using namespace Qt::StringLiterals;

namespace {

// Installations in one process run one after the other, so the check against the
// installed package and the rename over it are never split by another installation.
std::mutex installationMutex;

[[noreturn]] void failWithErrno(const QString &path, int error)
{
    throw FileError(path, qt_error_string(error));
}

QString localPath(const QUrl &url)
{
    if (!url.isLocalFile())
        throw FileError(url.toString(), u"not a file address"_s);
    return url.toLocalFile();
}

// A file descriptor closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_descriptor = std::exchange(other.m_descriptor, -1);
        }
        return *this;
    }

    int get() const { return m_descriptor; }
    // Closes now; a failure is reported to the caller that asked for it.
    int reset()
    {
        const int descriptor = std::exchange(m_descriptor, -1);
        return descriptor >= 0 ? ::close(descriptor) : 0;
    }

private:
    int m_descriptor;
};

// The downloaded package, open for reading once its size is known to be a package's.
// The size comes from the open file itself, so the file that was measured is the file
// that is copied.
Descriptor openSource(const QUrl &from)
{
    const QString path = localPath(from);
    // O_NONBLOCK keeps a FIFO at the path from blocking the open; it changes nothing
    // for a regular file, and anything else is refused below.
    Descriptor source(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (source.get() < 0)
        failWithErrno(path, errno);
    struct stat status
    {
    };
    if (::fstat(source.get(), &status) != 0)
        failWithErrno(path, errno);
    if (!S_ISREG(status.st_mode) || status.st_size < LibraryDatabase::minimumSize
        || status.st_size > LibraryDatabase::sizeLimit)
        throw LibraryError(LibraryError::Kind::format);
    return source;
}

// The copy stops one byte past the package size limit: a source that grew after it was
// measured is then refused by the package's own size check instead of filling the disk.
constexpr qint64 copyLimit = LibraryDatabase::sizeLimit + 1;
constexpr qint64 copyBlockSize = 8 * 1024 * 1024;

// Starts writing a freshly copied block to disk without waiting for it, so that the
// writing overlaps the copy. Only a hint: the copy's fsync reports any failure.
void startWriteback(int target, qint64 offset, qint64 length)
{
    ::sync_file_range(target, offset, length, SYNC_FILE_RANGE_WRITE);
}

// Copies in the kernel, without passing the bytes through this process. False when the
// kernel cannot copy between these two files; both offsets then stand where it stopped.
bool copyInKernel(int source, int target, qint64 &copied, const QString &targetPath)
{
    while (copied < copyLimit) {
        const ssize_t length = ::copy_file_range(
            source, nullptr, target, nullptr, size_t(std::min(copyLimit - copied, copyBlockSize)), 0);
        if (length == 0)
            return true;
        if (length > 0) {
            startWriteback(target, copied, length);
            copied += length;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)
            return false;
        failWithErrno(targetPath, errno);
    }
    return true;
}

void copyThroughBuffer(int source, int target, qint64 &copied, const QString &targetPath)
{
    QByteArray block(copyBlockSize, Qt::Uninitialized);
    while (copied < copyLimit) {
        const ssize_t length = ::read(source, block.data(), size_t(std::min(copyLimit - copied, copyBlockSize)));
        if (length == 0)
            return;
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            failWithErrno(targetPath, errno);
        for (ssize_t done = 0; done < length;) {
            const ssize_t written = ::write(target, block.constData() + done, size_t(length - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                failWithErrno(targetPath, errno);
            done += written;
        }
        startWriteback(target, copied, length);
        copied += length;
    }
}

// Copies the source from its current offset to its end.
void copyPackage(int source, int target, const QString &targetPath)
{
    qint64 copied = 0;
    if (!copyInKernel(source, target, copied, targetPath))
        copyThroughBuffer(source, target, copied, targetPath);
}

// The private copy of a package being installed, a ".library-<UUID>.sqlite" in the
// support folder. It is removed on every way out unless it became the installed package.
class TemporaryPackage
{
public:
    explicit TemporaryPackage(const QString &folder)
        : m_path(QDir(folder).filePath(LibraryStorage::temporaryPrefix
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".sqlite"_s))
        , m_encodedPath(QFile::encodeName(m_path))
    {
        m_file
            = Descriptor(::open(m_encodedPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (m_file.get() < 0)
            failWithErrno(m_path, errno);
    }

    ~TemporaryPackage()
    {
        // The descriptor is closed only once nothing uses it any more.
        if (m_sync.valid())
            m_sync.wait();
        m_file.reset();
        if (!m_installed)
            ::unlink(m_encodedPath.constData());
        // A package in write-ahead-log mode makes SQLite create these beside the copy it
        // checks; they belong to the copy's name and go with it.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            ::unlink(QByteArray(m_encodedPath + suffix).constData());
    }

    TemporaryPackage(const TemporaryPackage &) = delete;
    TemporaryPackage &operator=(const TemporaryPackage &) = delete;

    const QString &path() const { return m_path; }
    int descriptor() const { return m_file.get(); }

    // Starts the fsync of the complete copy on a thread of its own, so that the wait for
    // the disk (for a large package about as long as the package check) runs alongside
    // the check, which only reads the copy, instead of after it.
    void startSync()
    {
        const int descriptor = m_file.get();
        try {
            m_sync = std::async(std::launch::async, [descriptor] { return ::fsync(descriptor) == 0 ? 0 : errno; });
        } catch (const std::system_error &) {
            // No thread to be had: `replace` syncs on the calling thread instead.
        }
    }

    // The copy reaches the disk before it takes the installed package's name, so that a
    // crash never leaves a partly written file under that name.
    void replace(const QString &target)
    {
        const int syncError = m_sync.valid() ? m_sync.get() : (::fsync(m_file.get()) == 0 ? 0 : errno);
        if (syncError != 0)
            failWithErrno(m_path, syncError);
        if (m_file.reset() != 0)
            failWithErrno(m_path, errno);
        // rename() replaces the directory entry itself: a symbolic link at the target is
        // replaced, never followed, and a connection open on the old file keeps it.
        if (::rename(m_encodedPath.constData(), QFile::encodeName(target).constData()) != 0) {
            const int error = errno;
            throw std::system_error(error, std::generic_category(), target.toStdString());
        }
        m_installed = true;
    }

private:
    QString m_path;
    QByteArray m_encodedPath;
    Descriptor m_file;
    std::future<int> m_sync; // the errno of the copy's fsync, 0 for success
    bool m_installed = false;
};

// Makes the rename durable. The package is installed whatever this reports, so a failure
// here is not the installation's failure.
void syncFolder(const FolderLock &folder)
{
    ::fsync(folder.descriptor());
}

// ".library-<UUID>.sqlite", and the side files SQLite makes beside it.
bool isTemporaryPackageName(QStringView name)
{
    if (!name.startsWith(LibraryStorage::temporaryPrefix))
        return false;
    name = name.sliced(LibraryStorage::temporaryPrefix.size());
    for (QStringView suffix : {u"-journal", u"-wal", u"-shm"}) {
        if (name.endsWith(suffix)) {
            name.chop(suffix.size());
            break;
        }
    }
    constexpr qsizetype uuidLength = 36;
    if (name.size() != uuidLength + 7 || !name.endsWith(u".sqlite"))
        return false;
    const QStringView uuid = name.first(uuidLength);
    const QUuid parsed = QUuid::fromString(uuid);
    return !parsed.isNull() && parsed.toString(QUuid::WithoutBraces).toUpper() == uuid;
}

// Removes what installations killed midway left. An installation holds the support
// folder's lock from before its private copy exists until it is gone, so a running one,
// in this process or another, is never touched.
void sweepTemporaryPackages(const QUrl &directory)
{
    if (directory.isLocalFile())
        FolderLock::sweep(directory.toLocalFile(), isTemporaryPackageName);
}

// The package must be the one the website release announced: same release, same source
// revision and the same build time (compared as instants, whatever zone each is written in).
void checkExpectedRelease(const LibraryRevision &revision, const WebsiteRelease &expected)
{
    const std::optional<QDateTime> releaseDate = expected.date();
    if (revision.releaseID != expected.releaseId || revision.commit != expected.source.commit || !releaseDate
        || revision.builtAt != *releaseDate)
        throw LibraryError(LibraryError::Kind::format);
}

// The installed package, or nothing when it is missing or does not open: an unreadable
// installed package never blocks the seed or a new installation.
std::shared_ptr<const LibraryDatabase> openInstalled(const QUrl &url)
{
    try {
        return std::make_shared<const LibraryDatabase>(url, false);
    } catch (const std::exception &) {
        // Deliberately dropped: which check failed changes nothing for the caller.
        return nullptr;
    }
}

} // namespace

QUrl LibraryStorage::installedURL() const
{
    return directory.isLocalFile() ? QUrl::fromLocalFile(QDir(directory.toLocalFile()).filePath(installedName))
                                   : QUrl();
}

QUrl LibraryStorage::stateURL() const
{
    return directory.isLocalFile() ? QUrl::fromLocalFile(QDir(directory.toLocalFile()).filePath(stateName)) : QUrl();
}

std::shared_ptr<const LibraryDatabase> LibraryStorage::open() const
{
    sweepTemporaryPackages(directory);
    auto seedDatabase = std::make_shared<const LibraryDatabase>(seed, false);
    auto installed = openInstalled(installedURL());
    if (!installed)
        return seedDatabase;

    const QDateTime &seedBuilt = seedDatabase->revision().builtAt;
    const QDateTime &installedBuilt = installed->revision().builtAt;
    if (installedBuilt != seedBuilt)
        return installedBuilt > seedBuilt ? installed : seedDatabase;
    // Equal build times: the reader feed decides, and only in the seed's favour.
    return seedDatabase->hasReaderV1() && !installed->hasReaderV1() ? seedDatabase : installed;
}

ReadingState LibraryStorage::loadState() const
{
    const QUrl url = stateURL();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // Only a regular file is read: opening a FIFO would block the caller.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    try {
        return ReadingState::fromJsonText(text);
    } catch (const json::JsonError &) {
        // A damaged, older or foreign file: the next save replaces it.
        return {};
    }
}

void LibraryStorage::save(const ReadingState &state) const
{
    AtomicFile::ensureDirectory(localPath(directory));
    AtomicFile::removeLeftovers(localPath(directory));
    const QByteArray text = state.toJsonText();
    // The reading history is the user's own: readable by the owner only.
    AtomicFile::write(localPath(stateURL()), text, 0600);
}

std::shared_ptr<const LibraryDatabase> LibraryStorage::install(
    const QUrl &from, const LibraryRevision &newerThan, const std::optional<WebsiteRelease> &expected) const
{
    const Descriptor source = openSource(from);
    const std::lock_guard lock(installationMutex);

    const QString folder = localPath(directory);
    AtomicFile::ensureDirectory(folder);
    // Declared before the private copy, so that it is held until the copy is gone.
    const FolderLock hold(folder);

    TemporaryPackage temporary(folder);
    copyPackage(source.get(), temporary.descriptor(), temporary.path());
    temporary.startSync();

    auto database = std::make_shared<const LibraryDatabase>(QUrl::fromLocalFile(temporary.path()), true);
    const LibraryRevision &revision = database->revision();
    if (!(revision.builtAt > newerThan.builtAt))
        throw LibraryError(LibraryError::Kind::older);
    if (expected)
        checkExpectedRelease(revision, *expected);

    // The package in use may be older than what is installed by now (another
    // installation finished meanwhile): never replace a package with an older one.
    const QString target = QDir(folder).filePath(installedName);
    if (const auto installed = openInstalled(QUrl::fromLocalFile(target));
        installed && installed->revision().builtAt >= revision.builtAt)
        throw LibraryError(LibraryError::Kind::older);

    temporary.replace(target);
    syncFolder(hold);
    // The connection opened on the copy follows it to its new name.
    return database;
}

} // namespace nvl
