#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>

namespace nvl::patterns {

// A pattern that must match the whole text: `$` alone also matches before a final
// line feed, so whole-text checks always go through here.
QRegularExpression whole(const QString &pattern,
                         QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

// True when `pattern` (made by whole()) matches all of `text`.
bool matchesWhole(const QRegularExpression &pattern, const QString &text);

// Small fixed forms, checked by hand.
bool isLowerHex(const QString &text, qsizetype length); // exactly `length` digits 0-9a-f
bool isAsciiDigits(const QString &text);                // one or more 0-9
bool isAsciiAlphanumeric(QStringView text, qsizetype length); // exactly `length` of a-z, A-Z, 0-9
// An optional "+" or "-" and one or more digits 0-9, nothing else, within the range of
// qint64; nothing otherwise.
std::optional<qint64> decimalInteger(QStringView text);

} // namespace nvl::patterns
