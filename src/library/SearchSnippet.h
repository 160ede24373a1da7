#pragma once

#include <QHashFunctions>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace nvl {

// A half-open range of UTF-8 code-unit offsets into a snippet's text; it always
// falls on character boundaries.
struct Utf8Range
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const Utf8Range &) const = default;
};

// The excerpt of a record that matched a search, with the places to highlight.
struct SearchSnippet
{
    QString text;
    QList<Utf8Range> highlights; // ascending
    QString findTerm;

    bool operator==(const SearchSnippet &) const = default;

    // Patterns of the excerpt builder, compiled once.
    static const QRegularExpression &blockTags();  // opening or closing block-level tag
    static const QRegularExpression &lineBreaks(); // <br …>
    static const QRegularExpression &tags();       // any other tag
};

size_t qHash(const Utf8Range &range, size_t seed = 0) noexcept;
size_t qHash(const SearchSnippet &snippet, size_t seed = 0) noexcept;

} // namespace nvl
