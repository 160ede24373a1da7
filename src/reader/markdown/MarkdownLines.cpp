#include "reader/markdown/MarkdownLines.h"

#include <algorithm>

namespace nvl {

void MarkdownLines::write(QStringView text)
{
    const qsizetype depth = qsizetype(m_levels.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype lineBreak = text.indexOf(u'\n', from);
        const QStringView piece = text.sliced(from, (lineBreak < 0 ? text.size() : lineBreak) - from);
        if (!piece.isEmpty()) {
            flushPendingBlocks();
            if (!m_lineStarted)
                startLine(false, depth);
            m_text += piece;
            ++m_outputs;
        }
        if (lineBreak < 0)
            return;
        flushPendingBlocks();
        if (!m_lineStarted)
            startLine(true, depth);
        m_text += u'\n';
        m_lineStarted = false;
        ++m_outputs;
        from = lineBreak + 1;
    }
}

void MarkdownLines::openQuote()
{
    const qsizetype index = qsizetype(m_levels.size());
    m_levels.push_back({true, QString(), index, m_outputs});
}

void MarkdownLines::openItem(const QString &marker)
{
    const qsizetype outside = m_levels.empty() ? -1 : m_levels.back().quoteAtOrOutside;
    m_levels.push_back({false, marker, outside, m_outputs});
}

void MarkdownLines::close()
{
    const Level &level = m_levels.back();
    const bool wrote = m_outputs != level.outputsBefore;
    if (level.quote && !wrote) {
        // An empty quotation is one empty line, which the quotation marks.
        flushPendingBlocks();
        startLine(true, qsizetype(m_levels.size()));
        ++m_outputs;
    } else if (wrote && !m_lineStarted) {
        // The content ended with a line break: its last line is empty but still its own.
        startLine(true, qsizetype(m_levels.size()));
        ++m_outputs;
    }
    m_levels.pop_back();
    m_unstartedFrom = std::min(m_unstartedFrom, qsizetype(m_levels.size()));
}

void MarkdownLines::beginBlock(int lineBreaks)
{
    m_pending.push_back({lineBreaks, qsizetype(m_levels.size()), true});
}

bool MarkdownLines::endBlock()
{
    const bool wrote = !m_pending.back().waiting;
    m_pending.pop_back();
    m_firstWaiting = std::min(m_firstWaiting, m_pending.size());
    return wrote;
}

QString MarkdownLines::take()
{
    QString text = std::move(m_text);
    *this = MarkdownLines();
    return text;
}

// Blocks that wait are always the innermost ones: each writes its line breaks, outermost
// first, under the levels that enclosed it when it began.
void MarkdownLines::flushPendingBlocks()
{
    for (; m_firstWaiting < m_pending.size(); ++m_firstWaiting) {
        PendingBlock &block = m_pending[m_firstWaiting];
        block.waiting = false;
        for (int lineBreak = 0; lineBreak < block.lineBreaks; ++lineBreak) {
            if (!m_lineStarted)
                startLine(true, block.depth);
            m_text += u'\n';
            m_lineStarted = false;
        }
        ++m_outputs;
    }
}

// Writes the prefix of a line under the levels [0, depth). A line with text takes every
// level's prefix. An empty line stays empty up to the innermost level that marks it (a
// quotation, or an item on its first line); from there out it is no longer empty.
void MarkdownLines::startLine(bool empty, qsizetype depth)
{
    qsizetype marking = depth;
    if (empty) {
        if (depth == 0)
            marking = -1;
        else if (m_unstartedFrom < depth)
            marking = depth - 1; // the innermost level is an item on its first line, or a quotation
        else
            marking = m_levels[size_t(depth - 1)].quoteAtOrOutside;
    }
    const qsizetype full = std::min(marking, depth);
    for (qsizetype index = 0; index < full; ++index)
        writeLevel(index, false);
    if (empty && marking >= 0)
        writeLevel(marking, true);
    m_unstartedFrom = std::max(m_unstartedFrom, depth);
    m_lineStarted = true;
}

void MarkdownLines::writeLevel(qsizetype index, bool emptyLine)
{
    const Level &level = m_levels[size_t(index)];
    if (level.quote) {
        m_text += emptyLine ? QStringView(u">") : QStringView(u"> ");
    } else if (index >= m_unstartedFrom) {
        m_text += level.marker;
    } else if (!emptyLine) {
        m_text.resize(m_text.size() + level.marker.size(), u' ');
    }
}

} // namespace nvl
