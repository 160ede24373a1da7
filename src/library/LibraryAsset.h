#pragma once

#include <QByteArray>
#include <QString>

namespace nvl {

// An image of the library package with its media type.
struct LibraryAsset
{
    QString mime;
    QByteArray data;

    bool operator==(const LibraryAsset &) const = default;
};

} // namespace nvl
