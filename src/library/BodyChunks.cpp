#include "library/BodyChunks.h"

#include "library/BodyLines.h"

#include <QStringView>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nvl {

namespace {

// Whether the tag `tag` ("<" to its first ">") is a block tag as the replacement sees
// it. The pattern looks at the name and the character after it only, so only that head
// of the tag is decoded and handed to the rule of the line reader.
bool isBlockTag(std::string_view tag)
{
    // Most tags inside a paragraph (em, a, span) are ruled out by the first letter of
    // their name.
    static constexpr std::string_view blockNameStarts = "bcdfhlopstu";
    static constexpr std::size_t longestName = 10;
    const auto byte = [tag](std::size_t at) { return static_cast<unsigned char>(tag[at]); };
    const std::size_t nameStart = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    if (nameStart >= tag.size() || blockNameStarts.find(tag[nameStart]) == std::string_view::npos)
        return false;
    std::size_t nameEnd = nameStart;
    while (nameEnd < tag.size() && nameEnd - nameStart <= longestName
        && ((byte(nameEnd) >= 'a' && byte(nameEnd) <= 'z') || (byte(nameEnd) >= '0' && byte(nameEnd) <= '9')))
        ++nameEnd;
    if (nameEnd >= tag.size() || nameEnd - nameStart > longestName)
        return false;
    std::array<char16_t, longestName + 3> head {};
    std::size_t length = 0;
    for (std::size_t index = 0; index < nameEnd; ++index)
        head[length++] = byte(index);
    // The character after the name: white space, "/" or ">" ends a block name. White space
    // past ASCII takes two or three bytes; anything else, malformed bytes included, decodes
    // to a character that ends no name, which U+FFFD stands for.
    const unsigned char lead = byte(nameEnd);
    const std::size_t left = tag.size() - nameEnd;
    const auto continuation = [&](std::size_t offset) { return (byte(nameEnd + offset) & 0xC0) == 0x80; };
    char16_t next = 0xFFFD;
    if (lead < 0x80)
        next = lead;
    else if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(1))
        next = char16_t(((lead & 0x1F) << 6) | (byte(nameEnd + 1) & 0x3F));
    else if ((lead & 0xF0) == 0xE0 && left >= 3 && continuation(1) && continuation(2))
        next = char16_t(((lead & 0x0F) << 12) | ((byte(nameEnd + 1) & 0x3F) << 6) | (byte(nameEnd + 2) & 0x3F));
    if (next < 0x800 && lead >= 0xE0)
        next = 0xFFFD; // an overlong form
    head[length++] = next;
    return BodyLines::isBlockTag(QStringView(head.data(), qsizetype(length)));
}

// The first "<" or ">" at or after `from`, or npos. Most tags are short: sixteen bytes at
// a time, without a call.
std::size_t nextAngleBracket(std::string_view text, std::size_t from)
{
    std::size_t index = from;
#if defined(__SSE2__)
    const __m128i opening = _mm_set1_epi8('<');
    const __m128i closing = _mm_set1_epi8('>');
    for (; index + 16 <= text.size(); index += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + index));
        const unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, opening), _mm_cmpeq_epi8(bytes, closing))));
        if (mask != 0)
            return index + std::size_t(__builtin_ctz(mask));
    }
#endif
    for (; index < text.size(); ++index) {
        if (text[index] == '<' || text[index] == '>')
            return index;
    }
    return std::string_view::npos;
}

// Whether every "<" from `from` to `to` is closed by a ">" before the next "<", as
// cutAfter reads the tags there (a ">" outside any tag is text). Tags are few in prose:
// sixteen bytes at a time, only the angle brackets looked at.
bool tagsClosedBetween(std::string_view text, std::size_t from, std::size_t to)
{
    bool inTag = false;
    const auto see = [&inTag](char c) {
        if (c == '<') {
            if (inTag)
                return false;
            inTag = true;
        } else {
            inTag = false;
        }
        return true;
    };
    std::size_t index = from;
#if defined(__SSE2__)
    const __m128i opening = _mm_set1_epi8('<');
    const __m128i closing = _mm_set1_epi8('>');
    for (; index + 16 <= to; index += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + index));
        unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, opening), _mm_cmpeq_epi8(bytes, closing))));
        while (mask != 0) {
            if (!see(text[index + std::size_t(__builtin_ctz(mask))]))
                return false;
            mask &= mask - 1;
        }
    }
#endif
    for (; index < to; ++index) {
        if ((text[index] == '<' || text[index] == '>') && !see(text[index]))
            return false;
    }
    return !inTag;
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

void BodyChunks::passPiecesBefore(std::size_t position)
{
    if (m_minimumSize != 0 || !m_splittable || position <= m_position || position >= m_html.size())
        return;
    const std::size_t cut = lastCutAtOrBefore(position);
    // Cut only where cutAfter, reading every tag from here on, would have cut too.
    if (cut != std::string_view::npos && tagsClosedBetween(m_html, m_position, cut))
        m_position = cut;
}

// The end of the last block tag that ends at or before `position` and after the current
// place, read back from `position`: where a piece starts if every tag before it is closed
// (a "<" before it then starts a tag that ends at the first ">" after it); npos for none.
std::size_t BodyChunks::lastCutAtOrBefore(std::size_t position) const
{
    for (std::size_t before = position; before > m_position;) {
        const std::size_t tagStart = m_html.rfind('<', before - 1);
        if (tagStart == std::string_view::npos || tagStart < m_position)
            return std::string_view::npos;
        const std::size_t tagLast = nextAngleBracket(m_html, tagStart + 1);
        if (tagLast != std::string_view::npos && tagLast < position && m_html[tagLast] == '>'
            && isBlockTag(m_html.substr(tagStart, tagLast + 1 - tagStart)))
            return tagLast + 1;
        before = tagStart;
    }
    return std::string_view::npos;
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
        // The tag's ">", unless a "<" comes first: then, as when no ">" follows, the rest is
        // one piece.
        const std::size_t tagLast = nextAngleBracket(m_html, tagStart + 1);
        if (tagLast == std::string_view::npos)
            return size;
        if (m_html[tagLast] == '<') {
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
