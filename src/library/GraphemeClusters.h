#pragma once

#include <QStringView>
#include <vector>

namespace nvl {

// User-perceived characters: Unicode's extended grapheme clusters (UAX #29, Unicode 14,
// the version of Qt 6.4's own tables). A query is cut after 160 of them and an excerpt
// counts its context in them.
//
// QTextBoundaryFinder gives the same clusters except in Thai, where Qt uses the cells of
// libthai (a consonant with two tone marks is two cells, a SARA AM after a Latin letter
// stands alone) and runs libthai's dictionary word breaker on every call, which made
// excerpts of Thai text a hundred times slower than of any other.
class GraphemeClusters
{
public:
    // The positions (UTF-16 offsets) where the characters of `text` begin, followed by
    // its length; {0} for an empty text.
    static std::vector<qsizetype> boundaries(QStringView text);

    // The end of the character that begins at `position` (a boundary), or the length of
    // the text at its end.
    static qsizetype nextBoundary(QStringView text, qsizetype position);

    // The position after the first `count` characters of `text` (its length when it has fewer).
    static qsizetype afterCharacters(QStringView text, qsizetype count);

    // A BMP character that is a character of its own next to any other such character:
    // no mark, joiner, prepended sign, conjoining jamo, CR or LF.
    static bool standsAlone(char16_t character);
};

} // namespace nvl
