#include "library/ReaderBytes.h"

#include "platform/Patterns.h"
#include "platform/Sha256.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>

namespace nvl::ReaderBytes {

namespace {

// Larger files are refused before any decoder sees them.
constexpr qsizetype maximumImageBytes = 0x500000; // 5 MiB
constexpr int maximumImageSide = 32768;

struct ImageType
{
    QByteArray readerFormat; // the name QImageReader reports for the format
    QString mime;
};

bool startsWith(const QByteArray &bytes, qsizetype offset, QByteArrayView magic)
{
    return bytes.size() >= offset + magic.size() && QByteArrayView(bytes).sliced(offset, magic.size()) == magic;
}

// The container named by the first bytes. Only the three types the reader serves are
// recognised; everything else (GIF, SVG, AVIF, TIFF, ...) is no image here.
std::optional<ImageType> typeByMagic(const QByteArray &bytes)
{
    if (startsWith(bytes, 0, "\xFF\xD8\xFF"))
        return ImageType {"jpeg", QStringLiteral("image/jpeg")};
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1A\n"))
        return ImageType {"png", QStringLiteral("image/png")};
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP"))
        return ImageType {"webp", QStringLiteral("image/webp")};
    return std::nullopt;
}

bool isImageSide(int pixels)
{
    return pixels >= 1 && pixels <= maximumImageSide;
}

} // namespace

QString digest(QByteArrayView bytes)
{
    return Sha256::hex(bytes);
}

bool isDigest(const QString &text)
{
    return patterns::isLowerHex(text, 64);
}

bool isVersion(const QString &text)
{
    // Every allowed character is a single UTF-16 unit, so the size counts characters.
    if (text.isEmpty() || text.size() > 64)
        return false;
    const auto isAsciiAlphanumeric
        = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); };
    if (!isAsciiAlphanumeric(text.front()))
        return false;
    for (const QChar c : QStringView(text).sliced(1)) {
        if (!isAsciiAlphanumeric(c) && c != u'.' && c != u'_' && c != u' ' && c != u'\u00B7' && c != u'-')
            return false;
    }
    return true;
}

std::optional<QString> imageMIME(const QByteArray &bytes, std::optional<qint64> width, std::optional<qint64> height)
{
    if (bytes.size() > maximumImageBytes)
        return std::nullopt;
    const std::optional<ImageType> type = typeByMagic(bytes);
    if (!type)
        return std::nullopt;

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The format is decided from the content, and the decoder must agree with the magic
    // bytes: a PNG signature in front of anything else is no PNG.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // size() reads the header only, never the pixels.
    const QSize size = reader.size();
    if (reader.format() != type->readerFormat)
        return std::nullopt;
    if (!size.isValid() || !isImageSide(size.width()) || !isImageSide(size.height()))
        return std::nullopt;
    if ((width && *width != size.width()) || (height && *height != size.height()))
        return std::nullopt;
    return type->mime;
}

std::optional<CachedImage> cachedImage(const QString &key, const QHash<QString, QByteArray> &previews)
{
    const auto found = previews.constFind(key);
    if (found == previews.constEnd())
        return std::nullopt;
    // The map comes from a cache on disk: its keys are only claims.
    if (digest(*found) != key)
        return std::nullopt;
    const std::optional<QString> mime = imageMIME(*found);
    if (!mime)
        return std::nullopt;
    return CachedImage {*mime, *found};
}

} // namespace nvl::ReaderBytes
