#include "reader/markdown/MarkdownInlineText.h"

#include <algorithm>

namespace nvl {

namespace {

// Space and tab in the sense of "white space other than line breaks": what emphasis moves
// outside its marks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

MarkdownInlineText::MarkdownInlineText(QString &text)
    : m_text(text)
{
}

void MarkdownInlineText::write(QStringView markdown)
{
    qsizetype index = 0;
    while (index < markdown.size() && m_firstWaiting < m_frames.size()) {
        const QChar c = markdown.at(index);
        Frame &innermost = m_frames.back();
        if (innermost.emphasis && isBlank(c)) {
            innermost.held += c;
            ++index;
            continue;
        }
        openWaiting(c);
    }
    m_text += markdown.sliced(index);
}

void MarkdownInlineText::openEmphasis(QStringView mark)
{
    m_frames.push_back({true, mark, QString()});
}

void MarkdownInlineText::openLink()
{
    m_frames.push_back({false, QStringView(), QString()});
}

void MarkdownInlineText::closeEmphasis()
{
    Frame frame;
    if (!popFrame(frame)) {
        // Nothing but spaces, or nothing: the content stays as it was, without marks.
        write(frame.held);
        return;
    }
    const bool spaceAfter = m_text.back().isSpace();
    // The content holds a character other than a space after the opening mark, so the
    // trailing spaces end before it.
    qsizetype end = m_text.size();
    while (isBlank(m_text.at(end - 1)))
        --end;
    m_text.truncate(end);
    m_text += frame.mark;
    if (spaceAfter)
        m_text += u' ';
}

void MarkdownInlineText::closeLink(QStringView target)
{
    Frame frame;
    if (!popFrame(frame))
        return; // an empty label: no link
    m_text += QStringView(u"](<");
    m_text += target;
    m_text += QStringView(u">)");
}

// Writes the openings of every waiting frame, outermost first, now that `first` is to be
// written inside the innermost. Each frame's content begins with the opening of the frame
// inside it (or with its held spaces, or `first`), which decides whether an emphasis puts
// a space before its mark. Such a space is itself a leading space of the emphasis around
// it, and so goes where that emphasis's held spaces go: nowhere.
void MarkdownInlineText::openWaiting(QChar first)
{
    std::vector<bool> spaceBefore(m_frames.size() - m_firstWaiting);
    QChar next = first;
    for (size_t index = m_frames.size(); index-- > m_firstWaiting;) {
        const Frame &frame = m_frames[index];
        const QChar contentFirst = frame.held.isEmpty() ? next : frame.held.front();
        if (frame.emphasis) {
            spaceBefore[index - m_firstWaiting] = contentFirst.isSpace();
            next = contentFirst.isSpace() ? QChar(u' ') : frame.mark.front();
        } else {
            next = u'[';
        }
    }
    for (size_t index = m_firstWaiting; index < m_frames.size(); ++index) {
        Frame &frame = m_frames[index];
        const bool insideWaitingEmphasis = index > m_firstWaiting && m_frames[index - 1].emphasis;
        if (frame.emphasis) {
            if (spaceBefore[index - m_firstWaiting] && !insideWaitingEmphasis)
                m_text += u' ';
            m_text += frame.mark;
        } else {
            m_text += u'[';
        }
        frame.held.clear();
    }
    m_firstWaiting = m_frames.size();
}

bool MarkdownInlineText::popFrame(Frame &frame)
{
    const bool opened = m_frames.size() - 1 < m_firstWaiting;
    frame = std::move(m_frames.back());
    m_frames.pop_back();
    m_firstWaiting = std::min(m_firstWaiting, m_frames.size());
    return opened;
}

} // namespace nvl
