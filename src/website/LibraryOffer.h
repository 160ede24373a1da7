#pragma once

#include "website/UpdatePayload.h"

#include <QJsonValue>
#include <QString>

namespace nvl {

// A library package on offer; its release id is that of the website release it was
// built from.
struct LibraryOffer
{
    QString releaseId;
    UpdatePayload download;

    bool operator==(const LibraryOffer &) const = default;

    // A well-formed release id and a "sqlite" download within the package size limit.
    bool valid() const;

    // Fails with json::JsonError on a missing key or a value of the wrong type.
    static LibraryOffer fromJson(const QJsonValue &value, const QString &path = {});
};

} // namespace nvl
