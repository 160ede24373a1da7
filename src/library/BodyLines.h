#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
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

    // Whether `tag`, from "<" up to its first ">" (or only up to the character after its
    // name: nothing past that decides), is a block-level tag (SearchSnippet::blockTags).
    static bool isBlockTag(QStringView tag);

    // Runs of white space (Unicode's) become one space; leading and trailing runs go.
    static QString collapsedWhiteSpace(QStringView text);

    // Reading by segments, for a search that looks at most of a body only to pass it by:
    // a segment is the text from one line end to the next and makes one line, or none
    // when it holds only white space. Looking at a segment's sketch costs a fraction of
    // making its line, which is made only on request. Not to be mixed with line().
    //
    // Moves to the next segment; false past the last.
    bool nextSegment();
    // The segment's text with tags removed, line breaks as spaces, entities as written,
    // white space as written and ASCII capitals lower-cased. Every run of its line that
    // holds no white space, "<", ">" or "&" occurs in it, lower-cased. Valid until the
    // next call of nextSegment().
    QStringView segmentSketch() const { return QStringView(m_sketch.get(), m_sketchLength); }
    // Whether the segment holds only ASCII; its line then does too.
    bool segmentIsAscii() const { return m_sketchSeen < 0x80; }
    // Whether the segment holds only ASCII and plain characters (CharacterKey::plain) in
    // canonical order; its line's key (FoldedText) is then the line with its ASCII
    // capitals lower-cased.
    bool segmentIsPlain() const;
    // The segment's text with every character replaced by the canonical decomposition
    // of its key (CharacterKey::decomposedKey), or none when the characters'
    // decompositions one after the other are not in canonical order, or the text holds
    // a lone surrogate. Every run of the canonical decomposition of its line's key
    // (FoldedText) that holds no white space, "<", ">" or "&" occurs in it, so that a
    // segment that is not plain, decomposed text above all, can be passed by without
    // making its line. Valid until the next call of nextSegment().
    std::optional<QStringView> segmentDecomposedKey();
    // The segment's text with every unit replaced by its key, when every unit of it is a
    // user-perceived character of its own with a one-unit key (FoldedText::unitByUnitKey);
    // none otherwise. Its line's key is then its line with each unit keyed, so every run
    // of that key that holds no white space, "<", ">" or "&" occurs in it: a segment
    // that is not plain only because of a capital such as "Đ" is passed by as cheaply as
    // a plain one. Valid until the next call of nextSegment().
    std::optional<QStringView> segmentUnitKeys();
    // The segment's line; empty when the segment holds only white space.
    QString segmentLine() const;
    // The segment's line where it is the segment's text as it stands, without its
    // leading and trailing white space (most lines of prose), without making it; none
    // otherwise. Valid until the next call of nextSegment().
    std::optional<QStringView> segmentOwnLine() const;

private:
    enum class LineEnd { lineEnded, textEnded, tagInTag };

    bool isPlain() const;
    bool readNextLine();
    void readByReplacements();
    LineEnd readLine(QString &line);
    LineEnd sketchSegment();
    void reserveSketch(qsizetype capacity);
    qsizetype appendSketchUpToStop(qsizetype from);
    void appendSketch(const char16_t *text, qsizetype length);

    QString m_html;
    qsizetype m_position = 0;
    std::deque<QString> m_lines; // a deque keeps earlier lines in place
    qsizetype m_linesPassed = 0; // lines read or passed as segments
    bool m_noMoreTags = false; // no ">" follows: every "<" from here on is text
    bool m_finished = false;
    std::unique_ptr<char16_t[]> m_buffer; // the line being read, reused

    // Lines by the replacements after a "<" inside a tag, from the first not yet passed.
    std::optional<QStringList> m_replaced;
    qsizetype m_replacedNext = 0;

    // The current segment.
    bool m_segmentReplaced = false;
    std::unique_ptr<char16_t[]> m_sketch; // as long as the body, made on first use
    std::unique_ptr<char16_t[]> m_text; // the sketch's text as written
    qsizetype m_sketchCapacity = 0;
    qsizetype m_sketchLength = 0;
    char16_t m_sketchSeen = 0; // every unit of the sketch or-ed together
    mutable std::optional<bool> m_segmentPlain; // segmentIsPlain, once asked
    std::unique_ptr<char16_t[]> m_unitKeys; // the current segment's, as long as the sketch; made on first use
    std::unique_ptr<char16_t[]> m_decomposedKey; // the current segment's, reused
    qsizetype m_decomposedKeyCapacity = 0;
};

} // namespace nvl
