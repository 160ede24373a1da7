#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace nvl::ReaderBytes {

// SHA-256 as 64 lower-case hex digits.
QString digest(QByteArrayView bytes);
// Exactly 64 characters of 0-9 a-f.
bool isDigest(const QString &text);
// 1 to 64 characters: an ASCII letter or digit, then letters, digits, ".", "_", " ", "·" or "-".
bool isVersion(const QString &text);

// "image/jpeg", "image/png" or "image/webp" for image bytes of at most 5 MiB whose
// first image measures 1…32768 pixels each way (and the expected size, when given);
// nothing for anything else. Reads only the header, never the pixels.
std::optional<QString> imageMIME(const QByteArray &bytes, std::optional<qint64> width = std::nullopt,
                                 std::optional<qint64> height = std::nullopt);

struct CachedImage
{
    QString mime;
    QByteArray data;
    bool operator==(const CachedImage &) const = default;
};

// A verified image out of a map of previews keyed by digest.
std::optional<CachedImage> cachedImage(const QString &key, const QHash<QString, QByteArray> &previews);

} // namespace nvl::ReaderBytes
