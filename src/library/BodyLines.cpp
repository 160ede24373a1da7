#include "library/BodyLines.h"

#include "library/SearchSnippet.h"

#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QChar blockMarker = QChar(0x0001);

// \s of the snippet patterns (Unicode properties on): separators, horizontal and
// vertical space.
bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 || u == 0x180E
        || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// White space as QChar::isSpace has it (Unicode's White_Space), without a call for
// every character.
bool isWhiteSpace(char16_t u)
{
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000;
}

bool endsTagName(QChar c)
{
    return c == u'/' || c == u'>' || isPatternSpace(c);
}

bool isBlockTagName(QStringView name)
{
    static constexpr std::array<std::u16string_view, 26> names {u"blockquote", u"caption", u"dd", u"details", u"div",
        u"dl", u"dt", u"figcaption", u"figure", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"hr", u"li", u"ol", u"p",
        u"pre", u"summary", u"table", u"td", u"th", u"tr", u"ul"};
    for (const std::u16string_view candidate : names) {
        if (name == QStringView(candidate.data(), qsizetype(candidate.size())))
            return true;
    }
    return false;
}

enum class TagKind { block, lineBreak, other };

// `tag` runs from "<" to the first ">" after it. A block-level name must be followed by
// white space, "/" or ">"; since no name holds one of those, the name is exactly the
// text up to the first of them.
TagKind kindOfTag(QStringView tag)
{
    QStringView rest = tag.sliced(1);
    if (rest.startsWith(u'/'))
        rest = rest.sliced(1);
    qsizetype nameEnd = 0;
    while (nameEnd < rest.size() && !endsTagName(rest.at(nameEnd)))
        ++nameEnd;
    if (isBlockTagName(rest.first(nameEnd)))
        return TagKind::block;
    if (tag.size() > 3 && tag.sliced(1, 2) == u"br" && endsTagName(tag.at(3)))
        return TagKind::lineBreak;
    return TagKind::other;
}

void decodeEntities(QString &text)
{
    if (!text.contains(u'&'))
        return;
    text.replace(u"&lt;"_s, u"<"_s);
    text.replace(u"&gt;"_s, u">"_s);
    text.replace(u"&amp;"_s, u"&"_s);
}

} // namespace

BodyLines::BodyLines(QString html)
    : m_html(std::move(html))
{
}

const QString *BodyLines::line(qsizetype index)
{
    while (qsizetype(m_lines.size()) <= index) {
        if (m_finished || !readNextLine())
            return nullptr;
    }
    return &m_lines[std::size_t(index)];
}

QStringList BodyLines::all(const QString &html)
{
    BodyLines lines(html);
    QStringList result;
    for (qsizetype index = 0; const QString *line = lines.line(index); ++index)
        result.append(*line);
    return result;
}

bool BodyLines::readNextLine()
{
    const QStringView html(m_html);
    const qsizetype size = html.size();
    // A line may become as long as the rest of the body, never longer.
    if (m_buffer.size() < std::size_t(size - m_position))
        m_buffer.resize(std::size_t(size - m_position));

    while (m_position < size) {
        // White space is collapsed while the line is copied: entities hold no white
        // space and decode to none, so decoding afterwards gives the same line.
        char16_t *const start = m_buffer.data();
        char16_t *out = start;
        bool pendingSpace = false;
        bool hasEntity = false;
        bool lineEnded = false;
        while (!lineEnded && m_position < size) {
            const QChar c = html.at(m_position);
            if (c == blockMarker) {
                ++m_position;
                lineEnded = true;
            } else if (c == u'<' && !m_noMoreTags) {
                const qsizetype close = html.indexOf(u'>', m_position + 1);
                if (close < 0) {
                    // No tag can start from here on: the rest is text.
                    m_noMoreTags = true;
                    continue;
                }
                if (html.sliced(m_position + 1, close - m_position - 1).contains(u'<'))
                    return readByReplacements();
                switch (kindOfTag(html.sliced(m_position, close + 1 - m_position))) {
                case TagKind::block:
                    lineEnded = true;
                    break;
                case TagKind::lineBreak:
                    pendingSpace = out != start;
                    break;
                case TagKind::other:
                    break;
                }
                m_position = close + 1;
            } else if (isWhiteSpace(c.unicode())) {
                pendingSpace = out != start;
                ++m_position;
            } else {
                if (pendingSpace)
                    *out++ = u' ';
                pendingSpace = false;
                // The whole run of ordinary characters at once.
                const char16_t *in = reinterpret_cast<const char16_t *>(html.data()) + m_position;
                const char16_t *const runEnd = reinterpret_cast<const char16_t *>(html.data()) + size;
                do {
                    hasEntity = hasEntity || *in == u'&';
                    *out++ = *in++;
                } while (in != runEnd && *in != u'<' && *in != blockMarker.unicode() && !isWhiteSpace(*in));
                m_position = in - reinterpret_cast<const char16_t *>(html.data());
            }
        }
        if (out != start) {
            QString line(reinterpret_cast<const QChar *>(start), out - start);
            if (hasEntity)
                decodeEntities(line);
            m_lines.push_back(std::move(line));
            return true;
        }
    }
    m_finished = true;
    return false;
}

bool BodyLines::readByReplacements()
{
    // Up to the first "<" that another "<" follows before its ">", the replacements
    // give what was read so far; the lines already read are theirs too.
    const QStringList lines = byReplacements(m_html);
    const qsizetype known = qsizetype(m_lines.size());
    for (qsizetype index = known; index < lines.size(); ++index)
        m_lines.push_back(lines.at(index));
    m_finished = true;
    return lines.size() > known;
}

QStringList BodyLines::byReplacements(const QString &html)
{
    QString text = html;
    text.replace(SearchSnippet::blockTags(), QString(blockMarker));
    text.replace(SearchSnippet::lineBreaks(), u" "_s);
    text.replace(SearchSnippet::tags(), QString());
    decodeEntities(text);

    QStringList lines;
    for (const QStringView piece : QStringView(text).split(blockMarker, Qt::SkipEmptyParts)) {
        QString line = collapsedWhiteSpace(piece);
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    return lines;
}

QString BodyLines::collapsedWhiteSpace(QStringView text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isWhiteSpace(c.unicode())) {
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace)
            collapsed.append(u' ');
        pendingSpace = false;
        collapsed.append(c);
    }
    return collapsed;
}

} // namespace nvl
