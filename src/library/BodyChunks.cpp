#include "library/BodyChunks.h"

#include "library/SearchSnippet.h"

#include <QRegularExpression>
#include <QString>

namespace nvl {

namespace {

// Whether the tag `tag` ("<" to its first ">") is a block tag as the replacement sees
// it: the same pattern, which looks at nothing past the tag's ">".
bool isBlockTag(std::string_view tag)
{
    // Most tags inside a paragraph (em, a, span) are ruled out by the first letter of
    // their name before the pattern is asked.
    static constexpr std::string_view blockNameStarts = "bcdfhlopstu";
    const std::size_t nameStart = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    if (nameStart >= tag.size() || blockNameStarts.find(tag[nameStart]) == std::string_view::npos)
        return false;
    const QString text = QString::fromUtf8(tag.data(), qsizetype(tag.size()));
    const QRegularExpressionMatch match = SearchSnippet::blockTags().match(
        text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() && match.capturedLength() == text.size();
}

} // namespace

BodyChunks::BodyChunks(std::string_view html, std::size_t minimumSize)
    : m_html(html)
    , m_minimumSize(minimumSize)
{
}

std::optional<std::string_view> BodyChunks::next()
{
    if (m_position >= m_html.size())
        return std::nullopt;
    const std::size_t start = m_position;
    m_position = m_splittable ? cutAfter(start) : m_html.size();
    return m_html.substr(start, m_position - start);
}

// The end of the piece that starts at `from`: after the first block tag that ends at
// least m_minimumSize bytes on, or the end of the body. Clears m_splittable at a "<"
// inside a tag. A ">" outside any tag is text.
std::size_t BodyChunks::cutAfter(std::size_t from)
{
    const std::size_t size = m_html.size();
    for (std::size_t index = from; index < size;) {
        const std::size_t tagStart = m_html.find('<', index);
        if (tagStart == std::string_view::npos)
            return size;
        const std::size_t tagLast = m_html.find('>', tagStart + 1);
        if (tagLast == std::string_view::npos)
            return size;
        if (m_html.substr(tagStart + 1, tagLast - tagStart - 1).find('<') != std::string_view::npos) {
            m_splittable = false;
            return size;
        }
        const std::size_t end = tagLast + 1;
        if (end - from >= m_minimumSize && isBlockTag(m_html.substr(tagStart, end - tagStart)))
            return end;
        index = end;
    }
    return size;
}

} // namespace nvl
