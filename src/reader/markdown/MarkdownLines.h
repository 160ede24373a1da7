#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace nvl {

// Markdown written once, line by line, under the prefixes of the quotations and list
// items that enclose each line, so that nesting costs nothing beyond the prefixes it
// writes: no level rebuilds the text of the levels inside it.
//
// A quotation writes each of its lines "> " + line, an empty one ">". A list item writes
// its first line marker + line; each later line that is not empty is indented by as many
// spaces as the marker has characters, and an empty one stays empty. Levels apply from the
// innermost out, so a line's prefix is only known once it is known whether the line is
// empty: a prefix is written with the line's first character, or when the line ends empty.
//
// Blocks are separated lazily: a block opened with beginBlock() writes its separating line
// breaks only when it writes something itself, so a block that turns out empty leaves no
// trace, as if it had been dropped after being rendered.
class MarkdownLines
{
public:
    // Appends `text`; every "\n" in it ends a line.
    void write(QStringView text);

    // Opens a quotation or a list item around what follows, up to the matching close().
    void openQuote();
    void openItem(const QString &marker);
    // Closes the innermost level. A quotation that holds nothing writes one empty line
    // (">"); a line left open and empty by a final line break is written as such.
    void close();

    // Starts a block that follows its earlier siblings after `lineBreaks` line breaks
    // (0 for the first); endBlock() tells whether it wrote anything.
    void beginBlock(int lineBreaks);
    bool endBlock();

    // Makes room for `size` characters, so that the text grows without being moved.
    void reserve(qsizetype size) { m_text.reserve(size); }

    // What was written, from the first line on; the writer is left empty.
    QString take();

private:
    struct Level
    {
        bool quote;
        QString marker; // list items only
        // The innermost quotation at or outside this level, or -1.
        qsizetype quoteAtOrOutside;
        // The output count when the level was opened.
        quint64 outputsBefore;
    };

    struct PendingBlock
    {
        int lineBreaks;
        qsizetype depth;
        bool waiting;
    };

    void flushPendingBlocks();
    void startLine(bool empty, qsizetype depth);
    void writeLevel(qsizetype index, bool emptyLine);

    QString m_text;
    std::vector<Level> m_levels;
    std::vector<PendingBlock> m_pending;
    // Blocks at or after this index have written nothing yet.
    size_t m_firstWaiting = 0;
    // Items at or after this index have not started their first line yet.
    qsizetype m_unstartedFrom = 0;
    // Whether the current line's prefix has been written.
    bool m_lineStarted = false;
    // Counts everything written, so that a level or block can tell whether it wrote.
    quint64 m_outputs = 0;
};

} // namespace nvl
