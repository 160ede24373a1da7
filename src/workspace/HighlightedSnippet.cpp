/*
 * Walks the text once to learn where each UTF-8 offset falls in UTF-16, then looks up both ends of
 * each highlight in that table.
 */
#include "workspace/HighlightedSnippet.h"

#include <QHash>

namespace nvl {

HighlightedSnippet HighlightedSnippet::from(const SearchSnippet &snippet)
{
    HighlightedSnippet result {snippet.text, {}};
    // The UTF-16 position of every character boundary, keyed by its UTF-8 offset.
    QHash<qsizetype, qsizetype> boundaries;
    qsizetype utf8 = 0;
    const QString &text = snippet.text;
    for (qsizetype at = 0; at < text.size();) {
        boundaries.insert(utf8, at);
        const char32_t code = text.at(at).isHighSurrogate() && at + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
            : char32_t(text.at(at).unicode());
        // For "é😀a" the steps are 2, 4 and 1 bytes against 1, 2 and 1 units, giving 0→0, 2→1, 6→3
        // and, after the loop, 7→4.
        utf8 += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        at += code >= 0x10000 ? 2 : 1;
    }
    // The end counts as a boundary, so a highlight may reach the last character.
    boundaries.insert(utf8, text.size());

    for (const Utf8Range &range : snippet.highlights) {
        const auto start = boundaries.constFind(range.start);
        const auto end = boundaries.constFind(range.end);
        if (start == boundaries.cend() || end == boundaries.cend() || *end <= *start)
            continue;
        result.spans.append(Span {*start, *end - *start});
    }
    return result;
}

} // namespace nvl
