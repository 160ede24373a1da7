#pragma once

#include "library/SearchSnippet.h"

#include <QList>
#include <QString>

namespace nvl {

// A search excerpt ready to draw: its text and the spans to emphasise, as UTF-16
// positions of that text.
struct HighlightedSnippet
{
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Span &) const = default;
    };

    QString text;
    QList<Span> spans; // in the snippet's order

    bool operator==(const HighlightedSnippet &) const = default;

    // Maps the snippet's UTF-8 highlight ranges onto its text. A range that is empty,
    // reversed, past the end or not on character boundaries is skipped; the others
    // still apply.
    static HighlightedSnippet from(const SearchSnippet &snippet);
};

} // namespace nvl
