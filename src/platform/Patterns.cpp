#include "platform/Patterns.h"

#include <charconv>
#include <stdexcept>

namespace nvl::patterns {

QRegularExpression whole(const QString &pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern), options);
    // Patterns are fixed in the program, so a broken one is a programming fault.
    if (!expression.isValid())
        throw std::invalid_argument(
            "invalid pattern \"" + pattern.toStdString() + "\": " + expression.errorString().toStdString());
    return expression;
}

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    // The pattern is anchored already; checking the span as well keeps a pattern that
    // did not come from whole() from passing on a partial match.
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() && match.capturedStart(0) == 0 && match.capturedLength(0) == text.size();
}

bool isLowerHex(const QString &text, qsizetype length)
{
    if (length < 0 || text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isAsciiAlphanumeric(QStringView text, qsizetype length)
{
    if (length < 0 || text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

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

} // namespace nvl::patterns
