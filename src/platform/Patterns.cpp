#include "platform/Patterns.h"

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

} // namespace nvl::patterns
