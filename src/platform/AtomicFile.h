#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <stdexcept>

namespace nvl {

// A failed file-system step, with the path and the system's reason.
class FileError : public std::runtime_error
{
public:
    FileError(QString path, QString reason);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Writes files whole or not at all: the bytes go to a private temporary file in the
// target's folder, are flushed to disk, and the temporary file is renamed over the
// target. The rename replaces whatever stands at the target (a symbolic link
// included) and never writes through it. On any failure the temporary file is
// removed and FileError is thrown; the target is left as it was.
//
// The temporary file is ".<name>.XXXXXX" beside the target. A process killed while
// writing leaves it behind. Each write first removes the leftovers of its own target,
// ".<name>." followed by six letters or digits, and nothing else: in a folder of the
// user's, other files of that form need not be ours. The program's own folders are
// swept whole at start-up (removeLeftoversWithin()) and before their first write
// (removeLeftovers()).
namespace AtomicFile {

// `permissions` are the final file's mode bits (0600: readable by the owner only).
void write(const QString &path, const QByteArray &bytes, int permissions = 0644);

// Receives the contents piece by piece, in order.
using Sink = std::function<void(QByteArrayView)>;
// Writes, as above, the bytes that `produce` hands to its sink: for contents far larger
// than what is worth building whole in memory first. Whatever `produce` throws ends
// the write like a failure of the disk (the target is left as it was) and is rethrown.
void write(const QString &path, const std::function<void(const Sink &)> &produce, int permissions = 0644);

// Removes the temporary files of killed writers from `folder`, one of the program's own,
// the first time this process asks: files of the form above that no running writer
// holds (see FolderLock). A folder whose lock someone holds is tried again at the next
// call; after a sweep, further calls return at once.
void removeLeftovers(const QString &folder);
// Sweeps `root` and every folder below it (symbolic links are not followed) as
// removeLeftovers() does, for the start of the program: folders swept before in this
// process are swept again. A missing root is no error.
void removeLeftoversWithin(const QString &root);

// Whether `name` is the name of a temporary file of a write to `target` (a file name).
bool isTemporaryNameOf(QStringView name, QStringView target);

// Creates the folder and its parents when missing; throws FileError on failure.
void ensureDirectory(const QString &path);

} // namespace AtomicFile
} // namespace nvl
