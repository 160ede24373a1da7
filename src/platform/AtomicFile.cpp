#include "platform/AtomicFile.h"

#include "platform/FolderLock.h"
#include "platform/Patterns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nvl {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void failWithErrno(const QString &path, int error)
{
    throw FileError(path, systemReason(error));
}

// Owns the temporary file until it has been renamed over the target: any failure on
// the way closes and removes it, so no partial file is left beside the target.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &folder, const QString &targetName)
    {
        m_path = QFile::encodeName(folder + QStringLiteral("/.") + targetName + QStringLiteral(".XXXXXX"));
        // mkostemp creates the file with O_EXCL and mode 0600, so nobody else can open it.
        m_descriptor = ::mkostemp(m_path.data(), O_CLOEXEC);
        if (m_descriptor < 0)
            failWithErrno(folder, errno);
    }

    ~TemporaryFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_renamed)
            ::unlink(m_path.constData());
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    QString path() const { return QFile::decodeName(m_path); }

    void writeAll(QByteArrayView bytes)
    {
        const char *data = bytes.data();
        qsizetype remaining = bytes.size();
        while (remaining > 0) {
            const ssize_t written = ::write(m_descriptor, data, size_t(remaining));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                failWithErrno(path(), errno);
            }
            data += written;
            remaining -= written;
            m_written += written;
        }
    }

    // Asks the system to start writing what has been written so far, without waiting:
    // while the producer makes the next pieces, the disk is already busy, and the
    // final fsync() has little left to do.
    void startWriteback()
    {
        // Only a hint: fsync() below is what makes the bytes durable.
        if (m_written > m_writebackStart)
            ::sync_file_range(m_descriptor, m_writebackStart, m_written - m_writebackStart, SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_written;
    }

    void flushAndClose(int permissions)
    {
        if (::fsync(m_descriptor) != 0)
            failWithErrno(path(), errno);
        if (::fchmod(m_descriptor, mode_t(permissions)) != 0)
            failWithErrno(path(), errno);
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        // close() can report a failed write on some file systems; the descriptor is gone either way.
        if (::close(descriptor) != 0)
            failWithErrno(path(), errno);
    }

    void renameTo(const QString &target)
    {
        // rename() replaces the directory entry itself: a symbolic link at the target
        // is replaced, never followed.
        if (::rename(m_path.constData(), QFile::encodeName(target).constData()) != 0)
            failWithErrno(target, errno);
        m_renamed = true;
    }

private:
    QByteArray m_path;
    int m_descriptor = -1;
    off_t m_written = 0;
    off_t m_writebackStart = 0;
    bool m_renamed = false;
};

// Makes the rename itself durable: the new directory entry is on disk once this returns.
void syncFolder(const FolderLock &folder, const QString &path)
{
    // Some file systems cannot sync a directory; the rename has happened all the same.
    if (::fsync(folder.descriptor()) != 0 && errno != EINVAL)
        failWithErrno(path, errno);
}

// ".<name>.XXXXXX": a dot, the target's name, a dot and the six letters or digits
// mkostemp() puts in place of the X's.
bool isTemporaryName(QStringView name)
{
    constexpr qsizetype uniqueLength = 6;
    return name.size() >= 3 + uniqueLength && name.startsWith(u'.') && name[name.size() - uniqueLength - 1] == u'.'
        && patterns::isAsciiAlphanumeric(name.last(uniqueLength), uniqueLength);
}

} // namespace

FileError::FileError(QString path, QString reason)
    : std::runtime_error(QString(path + QStringLiteral(": ") + reason).toStdString())
    , m_path(std::move(path))
{
}

namespace AtomicFile {

void write(const QString &path, const QByteArray &bytes, int permissions)
{
    write(
        path, [&bytes](const Sink &sink) { sink(bytes); }, permissions);
}

void write(const QString &path, const std::function<void(const Sink &)> &produce, int permissions)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (name.isEmpty())
        throw FileError(path, QStringLiteral("not a file name"));
    // absolutePath() does not resolve links, so the temporary file sits beside the
    // target's own directory entry.
    const QString folder = target.absolutePath();

    // An interrupted earlier write of this same file left its temporary file here; one
    // that a running writer holds is left alone (the sweep needs the folder to itself).
    FolderLock::sweep(folder, [&name](QStringView candidate) { return isTemporaryNameOf(candidate, name); });
    // Held until the temporary file is renamed or removed, so that no sweep takes it
    // for a leftover.
    const FolderLock hold(folder);
    TemporaryFile temporary(folder, name);
    // Contents made piece by piece reach the disk while the next pieces are made, a few
    // megabytes at a time. (Contents given whole are one piece, and fsync() does it all.)
    constexpr qsizetype writebackStep = 4 * 1024 * 1024;
    qsizetype unsynced = 0;
    produce([&](QByteArrayView piece) {
        if (unsynced >= writebackStep) {
            temporary.startWriteback();
            unsynced = 0;
        }
        temporary.writeAll(piece);
        unsynced += piece.size();
    });
    temporary.flushAndClose(permissions);
    temporary.renameTo(target.absoluteFilePath());
    syncFolder(hold, folder);
}

namespace {

// Folders swept in this process, so that later writes there need not sweep again.
std::mutex sweptMutex;
std::set<QString> sweptFolders;

void sweepFolder(const QString &absolute, bool again)
{
    const std::lock_guard lock(sweptMutex);
    if (!again && sweptFolders.contains(absolute))
        return;
    if (FolderLock::sweep(absolute, isTemporaryName))
        sweptFolders.insert(absolute);
}

} // namespace

void removeLeftovers(const QString &folder)
{
    sweepFolder(QFileInfo(folder).absoluteFilePath(), false);
}

void removeLeftoversWithin(const QString &root)
{
    // The program's folders are a few levels deep; the bound keeps a loop of bind mounts
    // from running on.
    constexpr int deepest = 8;
    std::vector<std::pair<QString, int>> folders {{QFileInfo(root).absoluteFilePath(), 0}};
    while (!folders.empty()) {
        const auto [folder, depth] = folders.back();
        folders.pop_back();
        sweepFolder(folder, true);
        if (depth == deepest)
            continue;
        const QDir directory(folder);
        for (const QFileInfo &child : directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!child.isSymLink())
                folders.emplace_back(child.absoluteFilePath(), depth + 1);
        }
    }
}

bool isTemporaryNameOf(QStringView name, QStringView target)
{
    return isTemporaryName(name) && name.size() == target.size() + 8 && name.sliced(1, target.size()) == target;
}

void ensureDirectory(const QString &path)
{
    if (path.isEmpty())
        throw FileError(path, QStringLiteral("no folder given"));
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray encoded = QFile::encodeName(absolute);

    // Create each missing level in turn so a failure names the level and the system's reason.
    for (qsizetype end = 1; end <= encoded.size(); ++end) {
        if (end < encoded.size() && encoded.at(end) != '/')
            continue;
        const QByteArray level = encoded.first(end);
        if (::mkdir(level.constData(), 0777) == 0)
            continue;
        const int error = errno;
        if (error != EEXIST)
            failWithErrno(QFile::decodeName(level), error);
        struct stat status
        {
        };
        if (::stat(level.constData(), &status) != 0)
            failWithErrno(QFile::decodeName(level), errno);
        if (!S_ISDIR(status.st_mode))
            failWithErrno(QFile::decodeName(level), ENOTDIR);
    }
}

} // namespace AtomicFile
} // namespace nvl
