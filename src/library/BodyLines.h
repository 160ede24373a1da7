#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <string>

namespace nvl {

// The readable lines of an article's HTML body, for search excerpts: block-level tags
// end a line, line-break tags become a space, other tags go, "&lt;", "&gt;" and "&amp;"
// are decoded, and each line's white space is collapsed; empty lines are dropped.
//
// The rule is three replacements in order over the whole body (SearchSnippet's
// blockTags, lineBreaks, tags), then the entity replacements, then the split. While
// every "<" is closed by a ">" before the next "<" (all real markup), each tag is one
// span from "<" to the next ">" that exactly one of the three replacements takes, so
// the lines are read in one pass, only as far as the search needs them. At the first
// "<" that is not closed so, the rest comes from the three replacements over the whole
// body, whose earlier lines are the ones already read.
class BodyLines
{
public:
    explicit BodyLines(QString html);

    // The line at `index`, reading the body as far as needed; nullptr past the last line.
    // The pointer stays valid for the life of this object.
    const QString *line(qsizetype index);

    // All lines at once.
    static QStringList all(const QString &html);

    // The lines by the literal rule (three replacements over the whole text), which the
    // one-pass reading must always equal.
    static QStringList byReplacements(const QString &html);

    // Runs of white space (Unicode's) become one space; leading and trailing runs go.
    static QString collapsedWhiteSpace(QStringView text);

private:
    bool readNextLine();
    bool readByReplacements();

    QString m_html;
    qsizetype m_position = 0;
    std::deque<QString> m_lines; // a deque keeps earlier lines in place
    bool m_noMoreTags = false; // no ">" follows: every "<" from here on is text
    bool m_finished = false;
    std::u16string m_buffer; // the line being read, reused
};

} // namespace nvl
