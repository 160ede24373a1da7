#include "website/AppVersion.h"

#include <QList>
#include <charconv>
#include <optional>

namespace nvl {

namespace {

std::optional<qint64> decimalInteger(QStringView piece)
{
    // from_chars takes a "-" but not a "+"; a "+" followed by another sign is no number.
    if (piece.startsWith(u'+')) {
        piece = piece.sliced(1);
        if (piece.startsWith(u'-'))
            return std::nullopt;
    }
    const qsizetype firstDigit = piece.startsWith(u'-') ? 1 : 0;
    if (piece.size() == firstDigit)
        return std::nullopt;
    for (const QChar c : piece.sliced(firstDigit)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const QByteArray text = piece.toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size())
        return std::nullopt; // out of range
    return value;
}

} // namespace

AppVersion AppVersion::fromText(QStringView text)
{
    AppVersion version;
    for (const QStringView piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = decimalInteger(piece))
            version.numbers.push_back(*number);
    }
    return version;
}

} // namespace nvl
