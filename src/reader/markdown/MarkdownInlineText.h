#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace nvl {

// Inline Markdown written once, straight into one string, however deeply its emphasis and
// links nest: no element copies the text of the elements inside it.
//
// Emphasis writes its content between two marks, with spaces at the ends of the content
// moved outside the marks; content of nothing but spaces stays as it is, without marks. A
// link writes "[" + label + "](<" + target + ">)", or nothing when its label is empty. So
// an opening mark depends on what its content turns out to be: it waits until the first
// character that settles it (for emphasis, the first that is not a space or tab; for a
// link, any), and leading spaces of emphasis wait with it.
class MarkdownInlineText
{
public:
    // Writes into `text`, which must outlive the writer.
    explicit MarkdownInlineText(QString &text);

    // Appends inline Markdown, escaped already.
    void write(QStringView markdown);

    // Emphasis with `mark` (a literal that outlives the call) around what is written up to
    // closeEmphasis().
    void openEmphasis(QStringView mark);
    void closeEmphasis();

    // A link around what is written up to closeLink(), which names its target as written
    // between the angle brackets.
    void openLink();
    void closeLink(QStringView target);

private:
    struct Frame
    {
        bool emphasis;
        QStringView mark;
        // Leading spaces of an emphasis whose opening mark still waits.
        QString held;
    };

    void openWaiting(QChar first);
    // Pops the innermost frame; true when its opening was written.
    bool popFrame(Frame &frame);

    QString &m_text;
    std::vector<Frame> m_frames;
    // Frames from this index on are still waiting to write their opening.
    size_t m_firstWaiting = 0;
};

} // namespace nvl
