#pragma once

#include <QDateTime>
#include <QString>

namespace nvl {

// The identity of a library package.
struct LibraryRevision
{
    QString releaseID;
    QDateTime builtAt;
    QString commit; // 40 lower-case hexadecimal digits

    bool operator==(const LibraryRevision &) const = default;
};

} // namespace nvl
