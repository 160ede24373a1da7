#pragma once

#include "platform/Url.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace nvl {

// One downloadable file of the update manifest.
struct UpdatePayload
{
    Url url;
    QString sha256;
    qint64 bytes = 0;

    bool operator==(const UpdatePayload &) const = default;

    // An official address without query or fragment whose decoded path is a file
    // directly in /downloads/macos/ ("dmg" images also directly in
    // /downloads/apps/macos/) with exactly this extension; 1 to `limit` bytes; a
    // lower-case 64-digit SHA-256.
    bool valid(QStringView extension, qint64 limit) const;

    // Fails with json::JsonError on a missing key, a wrong type or a url that is no URL.
    static UpdatePayload fromJson(const QJsonValue &value, const QString &path = {});
};

} // namespace nvl
