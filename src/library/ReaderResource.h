#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace nvl {

// One remote file of the website: where it is, the MIME type the server must
// announce, its exact size and SHA-256, and for images the pixel size.
struct ReaderResource
{
    static constexpr qint64 maximumBytes = 0x2000000; // 32 MiB

    Url url;
    QString mimeType;
    qint64 bytes = 0;
    QString sha256;
    std::optional<qint64> width;
    std::optional<qint64> height;

    bool operator==(const ReaderResource &) const = default;

    QJsonObject toJson() const;
    static ReaderResource fromJson(const QJsonValue &value); // throws json::JsonError

    // Official URL without query and fragment, 1…32 MiB, a well-formed digest.
    bool valid() const;
    // Valid, and `data` is exactly this file: size, MIME type (as given) and digest.
    bool matches(const QByteArray &data, const QString &mime) const;

    // The verified copy named by the digest in `folder`, or nothing. Never throws.
    std::optional<QByteArray> readCache(const QString &folder) const;
    // A verified download (LibraryError::unavailable for an invalid resource,
    // LibraryError::corrupt for bytes that are not this file). `session` defaults to
    // the shared reader session. The task works on a copy of the resource.
    QCoro::Task<QByteArray> fetch(QNetworkAccessManager *session = nullptr) const;
    // The cached copy, else a verified download stored in `folder` (a failure to
    // store is ignored).
    QCoro::Task<QByteArray> available(const QString &folder) const;
};

} // namespace nvl
