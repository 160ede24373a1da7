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

// Whether every "<" that some ">" follows is closed by a ">" before the next "<".
// A "<" that no ">" follows never starts a tag, and neither does any "<" after it.
bool tagsCloseInOrder(QStringView html)
{
    qsizetype open = html.indexOf(u'<');
    while (open >= 0) {
        const qsizetype close = html.indexOf(u'>', open + 1);
        if (close < 0)
            return true;
        const qsizetype next = html.indexOf(u'<', open + 1);
        if (next >= 0 && next < close)
            return false;
        open = next;
    }
    return true;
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
    m_singlePass = tagsCloseInOrder(m_html);
    if (!m_singlePass) {
        for (const QString &line : byReplacements(m_html))
            m_lines.push_back(line);
        m_finished = true;
    }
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
    while (m_position < html.size()) {
        QString text;
        bool lineEnded = false;
        while (!lineEnded && m_position < html.size()) {
            // Copy the run up to the next tag or marker as it is.
            qsizetype runEnd = m_position;
            while (runEnd < html.size() && html.at(runEnd) != u'<' && html.at(runEnd) != blockMarker)
                ++runEnd;
            text.append(html.sliced(m_position, runEnd - m_position));
            m_position = runEnd;
            if (m_position == html.size())
                break;
            if (html.at(m_position) == blockMarker) {
                ++m_position;
                lineEnded = true;
                continue;
            }
            const qsizetype close = html.indexOf(u'>', m_position + 1);
            if (close < 0) {
                // No tag can start from here on: the rest is text.
                text.append(u'<');
                ++m_position;
                continue;
            }
            switch (kindOfTag(html.sliced(m_position, close + 1 - m_position))) {
            case TagKind::block:
                lineEnded = true;
                break;
            case TagKind::lineBreak:
                text.append(u' ');
                break;
            case TagKind::other:
                break;
            }
            m_position = close + 1;
        }
        decodeEntities(text);
        QString line = collapsedWhiteSpace(text);
        if (!line.isEmpty()) {
            m_lines.push_back(std::move(line));
            return true;
        }
    }
    m_finished = true;
    return false;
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
        if (c.isSpace()) {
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
