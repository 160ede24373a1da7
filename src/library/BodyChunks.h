#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace nvl {

// Splits a body's UTF-8 HTML into pieces whose lines (BodyLines) are, one after the
// other, the lines of the whole body, so that a search for the first line with a word
// can decode and read the body piece by piece and stop at the first piece that has it.
//
// A piece ends right after the ">" of a block tag (SearchSnippet::blockTags): a line
// ends there, and no tag, line break or entity that the replacements see can reach
// across. That holds only while every "<" is closed by a ">" before the next "<": tags
// are matched from a "<" to the first ">" after it, and with a "<" inside a tag the
// replacements can join text across the cut. After the first such "<" the rest of the
// body is one piece.
class BodyChunks
{
public:
    // Measured on generated bodies: a paragraph or two per piece. Cutting at every block
    // tag costs more per piece (many are a heading or less); pieces of 2 KiB decode much
    // that a word found early never needs.
    static constexpr std::size_t defaultMinimumSize = 256;

    // Pieces of at least `minimumSize` bytes where the body allows it.
    explicit BodyChunks(std::string_view html, std::size_t minimumSize = defaultMinimumSize);

    // The next piece; nothing after the last.
    std::optional<std::string_view> next();

    // Passes by, without cutting them one by one, the pieces that end at or before
    // `position`, so that next() gives the piece that holds it and then the same pieces
    // as before. A body read for the first piece with a word is mostly passed by: its
    // tags are only checked to be closed, and the block tag that starts the piece is
    // found by looking back from `position`. Only for pieces of any size (a minimum size
    // of 0), which are cut after every block tag; does nothing otherwise, or where the
    // body cannot be cut before `position`.
    void passPiecesBefore(std::size_t position);

private:
    std::size_t cutAfter(std::size_t from);
    std::size_t lastCutAtOrBefore(std::size_t position) const;

    std::string_view m_html;
    std::size_t m_minimumSize;
    std::size_t m_position = 0;
    bool m_splittable = true;
};

} // namespace nvl
