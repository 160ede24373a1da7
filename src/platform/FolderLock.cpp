#include "platform/FolderLock.h"

#include "platform/AtomicFile.h"

#include <QByteArrayList>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nvl {

namespace {

int openFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool lock(int descriptor, int operation)
{
    for (;;) {
        if (::flock(descriptor, operation) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool isRegularFile(int folder, const dirent &entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat status
    {
    };
    return ::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// The names are gathered first and removed afterwards: a folder read while its entries
// are removed may skip some.
QByteArrayList leftoversIn(DIR *directory, const std::function<bool(QStringView name)> &isLeftover)
{
    QByteArrayList names;
    while (const dirent *entry = ::readdir(directory)) {
        if (isRegularFile(::dirfd(directory), *entry) && isLeftover(QFile::decodeName(entry->d_name)))
            names.append(QByteArray(entry->d_name));
    }
    return names;
}

} // namespace

FolderLock::FolderLock(const QString &folder)
    : m_descriptor(openFolder(folder))
{
    if (m_descriptor < 0)
        throw FileError(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // Without locks on this file system the hold is empty; a sweep cannot lock either.
    lock(m_descriptor, LOCK_SH);
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FolderLock::FolderLock(FolderLock &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FolderLock &FolderLock::operator=(FolderLock &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

bool FolderLock::sweep(const QString &folder, const std::function<bool(QStringView name)> &isLeftover)
{
    const int descriptor = openFolder(folder);
    if (descriptor < 0)
        return false;
    if (!lock(descriptor, LOCK_EX | LOCK_NB)) {
        ::close(descriptor);
        return false;
    }
    // The folder stream owns the descriptor from here; closing it releases the lock.
    DIR *directory = ::fdopendir(descriptor);
    if (!directory) {
        ::close(descriptor);
        return false;
    }
    for (const QByteArray &name : leftoversIn(directory, isLeftover))
        ::unlinkat(::dirfd(directory), name.constData(), 0);
    ::closedir(directory);
    return true;
}

} // namespace nvl
