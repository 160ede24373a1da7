#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace nvl {

// Tells a live temporary file from one that a killed process left behind, in a folder of
// the program's own. Whoever keeps temporary files in the folder holds the folder's
// shared lock until they are gone; a sweep removes leftovers only while it holds the
// exclusive lock, which it takes without waiting. The kernel drops the locks of a
// process however it ends, so the temporaries of a killed process can be swept at once,
// and those of a running one never are, whether it runs in this process or another.
//
// The lock is an advisory flock() on the folder itself, so no lock file is added to it.
class FolderLock
{
public:
    // Waits for a running sweep of `folder` to end, then holds the shared lock until
    // destroyed. Throws FileError when the folder cannot be opened. Where the file
    // system has no locks nothing is held, and no sweep runs there either.
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(FolderLock &&other) noexcept;
    FolderLock &operator=(FolderLock &&other) noexcept;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // The open folder, to sync it after a rename.
    int descriptor() const { return m_descriptor; }

    // Removes the regular files directly inside `folder` whose names `isLeftover`
    // accepts, provided nobody holds the folder's lock. Returns whether it ran: false
    // when the folder is missing, its lock is held or locks are not supported there.
    // A file that cannot be removed stays; never throws.
    static bool sweep(const QString &folder, const std::function<bool(QStringView name)> &isLeftover);

private:
    int m_descriptor = -1;
};

} // namespace nvl
