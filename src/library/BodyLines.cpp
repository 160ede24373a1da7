#include "library/BodyLines.h"

#include "library/CharacterKeys.h"
#include "library/FoldedText.h"
#include "library/ReaderMatches.h"
#include "library/SearchSnippet.h"

#include <algorithm>
#include <array>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// every character: short enough to be inlined into the loops over every unit of a line.
inline bool isWhiteSpace(char16_t u)
{
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    if (u < 0x2000)
        return u == 0x85 || u == 0xA0 || u == 0x1680;
    if (u <= 0x205F)
        return u <= 0x200A || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F;
    return u == 0x3000;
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
    // Every tag of a body comes here: lengths first, and the names compared inline.
    const std::u16string_view text(reinterpret_cast<const char16_t *>(name.data()), std::size_t(name.size()));
    if (text.empty() || text.size() > 10)
        return false;
    return std::any_of(names.begin(), names.end(), [text](std::u16string_view candidate) {
        return candidate.size() == text.size() && candidate[0] == text[0] && candidate == text;
    });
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
    if (tag.size() > 3 && tag.at(1) == u'b' && tag.at(2) == u'r' && endsTagName(tag.at(3)))
        return TagKind::lineBreak;
    return TagKind::other;
}

// "&lt;", "&gt;" and "&amp;" decoded in one pass from left to right, which gives what the
// three replacements one after the other give (decodeEntities): no entity overlaps
// another, and what one replacement writes never makes an entity that an earlier one
// would have taken ("&amp;lt;" stays "&lt;" both ways). A line with an entity is read
// here, not three times over.
void decodeEntitiesInOnePass(QString &text)
{
    const qsizetype size = text.size();
    qsizetype at = text.indexOf(u'&');
    if (at < 0)
        return;
    char16_t *const units = reinterpret_cast<char16_t *>(text.data());
    qsizetype out = at;
    while (at < size) {
        const char16_t c = units[at];
        if (c == u'&') {
            const std::u16string_view rest(units + at + 1, std::size_t(std::min<qsizetype>(size - at - 1, 4)));
            if (rest.starts_with(u"lt;")) {
                units[out++] = u'<';
                at += 4;
                continue;
            }
            if (rest.starts_with(u"gt;")) {
                units[out++] = u'>';
                at += 4;
                continue;
            }
            if (rest.starts_with(u"amp;")) {
                units[out++] = u'&';
                at += 5;
                continue;
            }
        }
        units[out++] = c;
        ++at;
    }
    text.truncate(out);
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
    while (!m_replaced && m_position < m_html.size()) {
        QString line;
        if (readLine(line) == LineEnd::tagInTag) {
            readByReplacements();
            break;
        }
        if (!line.isEmpty()) {
            m_lines.push_back(std::move(line));
            ++m_linesPassed;
            return true;
        }
    }
    if (m_replaced && m_replacedNext < m_replaced->size()) {
        m_lines.push_back(m_replaced->at(m_replacedNext++));
        ++m_linesPassed;
        return true;
    }
    m_finished = true;
    return false;
}

BodyLines::LineEnd BodyLines::readLine(QString &line)
{
    const QStringView html(m_html);
    const qsizetype size = html.size();
    // A line may become as long as the body, never longer.
    if (!m_buffer)
        m_buffer.reset(new char16_t[std::size_t(std::max<qsizetype>(size, 1))]);

    // White space is collapsed while the line is copied: entities hold no white space
    // and decode to none, so decoding afterwards gives the same line.
    char16_t *const start = m_buffer.get();
    char16_t *out = start;
    bool pendingSpace = false;
    bool hasEntity = false;
    LineEnd end = LineEnd::textEnded;
    while (m_position < size) {
        const QChar c = html.at(m_position);
        if (c == blockMarker) {
            ++m_position;
            end = LineEnd::lineEnded;
            break;
        }
        if (c == u'<' && !m_noMoreTags) {
            const qsizetype close = html.indexOf(u'>', m_position + 1);
            if (close < 0) {
                // No tag can start from here on: the rest is text.
                m_noMoreTags = true;
                continue;
            }
            if (html.sliced(m_position + 1, close - m_position - 1).contains(u'<'))
                return LineEnd::tagInTag;
            const TagKind kind = kindOfTag(html.sliced(m_position, close + 1 - m_position));
            m_position = close + 1;
            if (kind == TagKind::block) {
                end = LineEnd::lineEnded;
                break;
            }
            if (kind == TagKind::lineBreak)
                pendingSpace = out != start;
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
    line = QString(reinterpret_cast<const QChar *>(start), out - start);
    if (hasEntity)
        decodeEntitiesInOnePass(line);
    return end;
}

void BodyLines::readByReplacements()
{
    // Up to the first "<" that another "<" follows before its ">", the replacements
    // give what was read so far; the lines already passed are theirs too.
    m_replaced = byReplacements(m_html);
    m_replacedNext = m_linesPassed;
}

bool BodyLines::nextSegment()
{
    if (!m_sketch) {
        // A segment's text is never longer than the body.
        reserveSketch(m_html.size());
    }
    m_sketchLength = 0;
    m_sketchSeen = 0;
    m_segmentReplaced = false;
    m_segmentPlain.reset();
    if (!m_replaced && m_position < m_html.size()) {
        if (sketchSegment() != LineEnd::tagInTag) {
            const char16_t *const sketch = m_sketch.get();
            if (!std::all_of(sketch, sketch + m_sketchLength, isWhiteSpace))
                ++m_linesPassed;
            return true;
        }
        readByReplacements();
        m_sketchLength = 0;
        m_sketchSeen = 0;
    }
    if (!m_replaced || m_replacedNext >= m_replaced->size())
        return false;
    const QString &line = m_replaced->at(m_replacedNext++);
    ++m_linesPassed;
    m_segmentReplaced = true;
    // Lines by the replacements are never longer than the body; kept safe all the same.
    if (line.size() > m_sketchCapacity)
        reserveSketch(line.size());
    appendSketch(reinterpret_cast<const char16_t *>(line.constData()), line.size());
    return true;
}

namespace {

// The part of a segment's text that is its line as it stands, when there is one: the
// text without its leading and trailing white space holds no "&", and no white space but
// single spaces between other units. Most lines of prose are like that, and are then
// copied whole instead of unit by unit. Units that may be white space or "&" are found
// eight at a time, as segmentLine finds them, and only those are looked at.
std::optional<QStringView> ownLineOf(const char16_t *text, qsizetype length)
{
    qsizetype begin = 0;
    while (begin < length && isWhiteSpace(text[begin]))
        ++begin;
    qsizetype end = length;
    while (end > begin && isWhiteSpace(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    // The unit at `index`, inside the part and at neither of its ends, leaves the line as
    // the text.
    const auto stands = [text](qsizetype index) {
        const char16_t c = text[index];
        if (c == u' ')
            return text[index - 1] != u' ' && text[index + 1] != u' ';
        return c != u'&' && !isWhiteSpace(c);
    };
    qsizetype index = begin;
#if defined(__SSE2__)
    // A space stands where the unit before it is no space (the part neither starts nor
    // ends with one): prose has one every few units, compared eight at a time with the
    // units before them. The first unit is not white space, and so looked at alone.
    if (index == 0 && index < end) {
        if (!stands(index))
            return std::nullopt;
        ++index;
    }
    const __m128i spaceUnits = _mm_set1_epi16(u' ');
    for (; index + 8 <= end; index += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + index));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + index - 1));
        const __m128i spaces = _mm_cmpeq_epi16(chunk, spaceUnits);
        if (_mm_movemask_epi8(_mm_and_si128(spaces, _mm_cmpeq_epi16(before, spaceUnits))) != 0)
            return std::nullopt;
        const __m128i zero = _mm_setzero_si128();
        const __m128i lowUnits = _mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x20)), zero);
        const __m128i generalPunctuation
            = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16(0x2000)), _mm_set1_epi16(0x5F)), zero);
        const __m128i singles = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'&')), _mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x85))),
            _mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(0xA0)),
                _mm_or_si128(
                    _mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x1680)), _mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x3000)))));
        // Two bits per unit; the spaces stand.
        unsigned special = unsigned(_mm_movemask_epi8(
            _mm_andnot_si128(spaces, _mm_or_si128(_mm_or_si128(lowUnits, generalPunctuation), singles))));
        while (special != 0) {
            if (!stands(index + qsizetype(__builtin_ctz(special) / 2)))
                return std::nullopt;
            special &= special - 1;
            special &= special - 1;
        }
    }
#endif
    for (; index < end; ++index) {
        const char16_t c = text[index];
        if ((c <= u' ' || c == u'&' || isWhiteSpace(c)) && !stands(index))
            return std::nullopt;
    }
    return QStringView(text + begin, end - begin);
}

} // namespace

std::optional<QStringView> BodyLines::segmentOwnLine() const
{
    if (m_segmentReplaced)
        return std::nullopt;
    return ownLineOf(m_text.get(), m_sketchLength);
}

QString BodyLines::segmentLine() const
{
    if (m_segmentReplaced)
        return m_replaced->at(m_replacedNext - 1);
    if (const std::optional<QStringView> own = ownLineOf(m_text.get(), m_sketchLength))
        return own->toString();
    // The segment's text with its white space collapsed and its entities decoded is what
    // readLine makes of the segment: tags go, line breaks are white space, an unclosed
    // "<" is text.
    QString line(m_sketchLength, Qt::Uninitialized);
    const char16_t *const text = m_text.get();
    char16_t *const out = reinterpret_cast<char16_t *>(line.data());
    qsizetype length = 0;
    bool pendingSpace = false;
    bool hasEntity = false;
    for (qsizetype index = 0; index < m_sketchLength; ++index) {
#if defined(__SSE2__)
        // Runs without white space or "&" eight units at a time: a line is mostly those.
        // Units up to a space, U+0085, U+00A0, U+1680, U+2000 to U+205F and U+3000 are
        // looked at one by one, all of Unicode's white space among them.
        if (index + 8 <= m_sketchLength) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + index));
            const __m128i zero = _mm_setzero_si128();
            const __m128i lowUnits = _mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x20)), zero);
            const __m128i generalPunctuation = _mm_cmpeq_epi16(
                _mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16(0x2000)), _mm_set1_epi16(0x5F)), zero);
            const __m128i singles = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'&')),
                                                     _mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x85))),
                _mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(0xA0)),
                    _mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x1680)),
                        _mm_cmpeq_epi16(chunk, _mm_set1_epi16(0x3000)))));
            const unsigned special
                = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(lowUnits, generalPunctuation), singles)));
            // Prose has a single space every few units: eight units whose only white space
            // is single spaces, none of them first unless a unit other than white space was
            // just written, stand as they are. A space that ends them waits, as any white
            // space does, for what follows.
            const unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u' '))));
            if (special != 0 && (special & ~spaces) == 0 && (spaces & (spaces >> 2)) == 0
                && ((spaces & 1u) == 0 || (!pendingSpace && length != 0))) {
                if (pendingSpace)
                    out[length++] = u' ';
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length), chunk);
                pendingSpace = (spaces >> 14) != 0;
                length += pendingSpace ? 7 : 8;
                index += 7;
                continue;
            }
            const qsizetype ordinary = special == 0 ? 8 : qsizetype(__builtin_ctz(special) / 2);
            if (ordinary != 0) {
                if (pendingSpace)
                    out[length++] = u' ';
                pendingSpace = false;
                // `length` stays at or before `index`, so the eight units fit.
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length), chunk);
                length += ordinary;
                index += ordinary - 1;
                continue;
            }
        }
#endif
        const char16_t c = text[index];
        if (isWhiteSpace(c)) {
            pendingSpace = length != 0;
            continue;
        }
        if (pendingSpace)
            out[length++] = u' ';
        pendingSpace = false;
        hasEntity = hasEntity || c == u'&';
        out[length++] = c;
    }
    line.truncate(length);
    if (hasEntity)
        decodeEntitiesInOnePass(line);
    return line;
}

namespace {

// What segmentIsPlain needs to know of each known unit (Latin with its diacritics, Greek,
// Cyrillic, Thai, CJK punctuation and kana), one byte each instead of a key's fields:
// every letter of every segment of such text is looked at here.
enum class PlainKind : unsigned char {
    notPlain,
    plainUnmarked, // plain, of combining class 0
    plainMarked, // plain, of another class: its key has the class
};

const std::array<PlainKind, detail::knownUnits> &plainKinds()
{
    static const std::array<PlainKind, detail::knownUnits> kinds = [] {
        const auto kindOf = [](char16_t unit) {
            // ASCII counts as plain here: a plain segment's key is its line with its
            // ASCII capitals lower-cased.
            if (unit < 0x80)
                return PlainKind::plainUnmarked;
            const detail::CharacterKey &key = detail::characterKey(unit);
            return !key.plain             ? PlainKind::notPlain
                : key.combiningClass == 0 ? PlainKind::plainUnmarked
                                          : PlainKind::plainMarked;
        };
        return detail::knownUnitTable<PlainKind>(kindOf);
    }();
    return kinds;
}

// What segmentDecomposedKey needs to know of a known unit whose decomposed key is one
// unit (most letters of decomposed text: the base letters and the marks, each its own
// key), in four bytes instead of a key's fields.
struct DecomposedUnit
{
    char16_t key = 0; // the one unit of the decomposed key, or noDecomposedUnit
    unsigned char firstClass = 0;
    unsigned char lastClass = 0;
};
// No character of the table has this one unit for its decomposed key: a noncharacter.
inline constexpr char16_t noDecomposedUnit = 0xFFFF;

const std::array<DecomposedUnit, detail::knownUnits> &decomposedUnits()
{
    static const std::array<DecomposedUnit, detail::knownUnits> units = [] {
        const auto unitOf = [](char16_t unit) {
            const detail::CharacterKey &key = detail::characterKey(unit);
            DecomposedUnit known {noDecomposedUnit, key.decompositionFirstClass, key.decompositionLastClass};
            if (key.decomposedKey.empty())
                known.key = unit;
            else if (key.decomposedKey.size() == 1)
                known.key = key.decomposedKey.front();
            return known;
        };
        return detail::knownUnitTable<DecomposedUnit>(unitOf);
    }();
    return units;
}

} // namespace

bool BodyLines::segmentIsPlain() const
{
    if (!m_segmentPlain)
        m_segmentPlain = isPlain();
    return *m_segmentPlain;
}

bool BodyLines::isPlain() const
{
    if (segmentIsAscii())
        return true;
    const std::array<PlainKind, detail::knownUnits> &kinds = plainKinds();
    const char16_t *const text = m_text.get();
    // Text in one script stays in few blocks of the key table: one lookup per block.
    const detail::CharacterKey *keys = nullptr;
    char32_t keysBlock = 0;
    unsigned char lastClass = 0;
    for (qsizetype index = 0; index < m_sketchLength; ++index) {
#if defined(__SSE2__)
        // ASCII is plain and of class 0: passed by eight units at a time, only the units
        // past it looked up.
        if (index + 8 <= m_sketchLength) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + index));
            const unsigned ascii = unsigned(
                _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x7F)), _mm_setzero_si128())));
            const unsigned beyond = ~ascii & 0xFFFFu;
            if (beyond == 0) {
                lastClass = 0;
                index += 7;
                continue;
            }
            if (const qsizetype skipped = qsizetype(__builtin_ctz(beyond) / 2); skipped != 0) {
                lastClass = 0;
                index += skipped;
            }
        }
#endif
        char32_t character = text[index];
        if (const qsizetype known = detail::knownUnitIndex(character); known >= 0) {
            const PlainKind kind = kinds[std::size_t(known)];
            if (kind == PlainKind::notPlain)
                return false;
            if (kind == PlainKind::plainUnmarked) {
                lastClass = 0;
                continue;
            }
        } else if (QChar::isSurrogate(character)) {
            if (!QChar::isHighSurrogate(character) || index + 1 == m_sketchLength
                || !QChar::isLowSurrogate(text[index + 1]))
                return false;
            character = QChar::surrogateToUcs4(char16_t(character), text[index + 1]);
            ++index;
        }
        // Ideographs and Hangul syllables hop between many blocks of the table.
        if (detail::isInPlainRange(character)) {
            lastClass = 0;
            continue;
        }
        const char32_t block = character / detail::characterKeyBlockSize;
        if (!keys || block != keysBlock) {
            keys = detail::characterKeysOfBlock(character);
            keysBlock = block;
        }
        const detail::CharacterKey &key = keys[character % detail::characterKeyBlockSize];
        if (!key.plain)
            return false;
        // Marks out of canonical order would be reordered by NFC.
        if (key.combiningClass != 0 && lastClass > key.combiningClass)
            return false;
        lastClass = key.combiningClass;
    }
    return true;
}

std::optional<QStringView> BodyLines::segmentUnitKeys()
{
    // Most bodies never need it: made on first use, as long as the sketch.
    if (!m_unitKeys)
        m_unitKeys.reset(new char16_t[std::size_t(m_sketchCapacity)]);
    if (!FoldedText::unitByUnitKey(QStringView(m_text.get(), m_sketchLength), m_unitKeys.get()))
        return std::nullopt;
    return QStringView(m_unitKeys.get(), m_sketchLength);
}

std::optional<QStringView> BodyLines::segmentDecomposedKey()
{
    // Most characters key to as many units as they take; room for the rest is made when
    // one comes.
    if (m_decomposedKeyCapacity < m_sketchLength) {
        m_decomposedKeyCapacity = std::max<qsizetype>(m_sketchLength, 2 * m_decomposedKeyCapacity);
        m_decomposedKey.reset(new char16_t[std::size_t(m_decomposedKeyCapacity)]);
    }
    const char16_t *const text = m_text.get();
    char16_t *out = m_decomposedKey.get();
    // Text in one script stays in few blocks of the key table, often two taken in turns
    // (hiragana and the voiced marks).
    const detail::CharacterKey *keys = nullptr;
    const detail::CharacterKey *otherKeys = nullptr;
    char32_t keysBlock = 0;
    char32_t otherKeysBlock = 0;
    const std::array<DecomposedUnit, detail::knownUnits> &units = decomposedUnits();
    // The combining class that ends the decompositions so far.
    unsigned char lastClass = 0;
    // Whether a decomposition so far starts with a mark of a lower class than the one
    // before it: noted without a branch, as letters and marks take turns unpredictably.
    bool outOfOrder = false;
    for (qsizetype index = 0; index < m_sketchLength; ++index) {
        char32_t character = text[index];
        // ASCII, decomposed Vietnamese and kana: every letter and mark is looked up here.
        if (const qsizetype known = detail::knownUnitIndex(character); known >= 0) {
            const DecomposedUnit unit = units[std::size_t(known)];
            if (unit.key != noDecomposedUnit) {
                outOfOrder |= (unit.firstClass != 0) & (lastClass > unit.firstClass);
                lastClass = unit.lastClass;
                *out++ = unit.key;
                continue;
            }
        }
        qsizetype length = 1;
        if (QChar::isSurrogate(character)) {
            if (!QChar::isHighSurrogate(character) || index + 1 == m_sketchLength
                || !QChar::isLowSurrogate(text[index + 1]))
                return std::nullopt;
            character = QChar::surrogateToUcs4(char16_t(character), text[index + 1]);
            length = 2;
        }
        const char32_t block = character / detail::characterKeyBlockSize;
        if (!keys || block != keysBlock) {
            std::swap(keys, otherKeys);
            std::swap(keysBlock, otherKeysBlock);
            if (!keys || block != keysBlock) {
                keys = detail::characterKeysOfBlock(character);
                keysBlock = block;
            }
        }
        const detail::CharacterKey &key = keys[character % detail::characterKeyBlockSize];
        // Marks out of canonical order would be reordered by normalisation, and the key
        // would no longer be the characters' keys one after the other.
        if (key.decompositionFirstClass != 0 && lastClass > key.decompositionFirstClass)
            return std::nullopt;
        lastClass = key.decompositionLastClass;
        const qsizetype keyLength = key.decomposedKey.empty() ? length : qsizetype(key.decomposedKey.size());
        const char16_t *const keyUnits = key.decomposedKey.empty() ? text + index : key.decomposedKey.data();
        if (keyLength > length) {
            // What is written and what the rest of the text needs at one unit for one.
            const qsizetype written = out - m_decomposedKey.get();
            const qsizetype needed = written + keyLength + (m_sketchLength - index - length);
            if (needed > m_decomposedKeyCapacity) {
                m_decomposedKeyCapacity = std::max(needed, 2 * m_decomposedKeyCapacity);
                std::unique_ptr<char16_t[]> larger(new char16_t[std::size_t(m_decomposedKeyCapacity)]);
                std::copy(m_decomposedKey.get(), out, larger.get());
                m_decomposedKey = std::move(larger);
                out = m_decomposedKey.get() + written;
            }
        }
        for (qsizetype unit = 0; unit < keyLength; ++unit)
            *out++ = keyUnits[unit];
        index += length - 1;
    }
    if (outOfOrder)
        return std::nullopt;
    return QStringView(m_decomposedKey.get(), out - m_decomposedKey.get());
}

void BodyLines::reserveSketch(qsizetype capacity)
{
    m_sketchCapacity = std::max<qsizetype>(capacity, 1);
    m_sketch.reset(new char16_t[std::size_t(m_sketchCapacity)]);
    m_text.reset(new char16_t[std::size_t(m_sketchCapacity)]);
    m_unitKeys.reset();
}

// Walks the segment's tags as readLine does, but copies the text between them without
// looking at white space or entities.
BodyLines::LineEnd BodyLines::sketchSegment()
{
    const QStringView html(m_html);
    const char16_t *const units = reinterpret_cast<const char16_t *>(html.data());
    const qsizetype size = html.size();
    while (m_position < size) {
        // The text up to the next line marker, or the next "<" while tags may follow.
        const qsizetype stop = appendSketchUpToStop(m_position);
        m_position = stop;
        if (stop == size)
            break;
        if (units[stop] == blockMarker.unicode()) {
            ++m_position;
            return LineEnd::lineEnded;
        }
        // The end of the tag, and whether another "<" comes first.
        qsizetype close = stop + 1;
        bool tagInTag = false;
        while (close < size && units[close] != u'>') {
            tagInTag = tagInTag || units[close] == u'<';
            ++close;
        }
        if (close == size) {
            // No tag can start from here on: this "<" and every later one are text.
            m_noMoreTags = true;
            appendSketch(units + stop, 1);
            m_position = stop + 1;
            continue;
        }
        if (tagInTag)
            return LineEnd::tagInTag;
        const TagKind kind = kindOfTag(html.sliced(stop, close + 1 - stop));
        m_position = close + 1;
        if (kind == TagKind::block)
            return LineEnd::lineEnded;
        if (kind == TagKind::lineBreak) {
            const char16_t space = u' ';
            appendSketch(&space, 1);
        }
    }
    return LineEnd::textEnded;
}

// Copies the text from `from` to the next line marker, or the next "<" while tags may
// follow, into the sketch; returns where it stopped (the length of the body at its end).
qsizetype BodyLines::appendSketchUpToStop(qsizetype from)
{
    const char16_t *const units = reinterpret_cast<const char16_t *>(m_html.constData());
    const qsizetype size = m_html.size();
    const char16_t tagStart = m_noMoreTags ? blockMarker.unicode() : u'<';
    // The sketch is no longer than the text of the segment read so far, so eight units
    // written from here on stay inside the buffers while they stay inside the body.
    char16_t *const sketch = m_sketch.get() + m_sketchLength;
    char16_t *const text = m_text.get() + m_sketchLength;
    qsizetype index = from;
#if defined(__SSE2__)
    // Most of a body is passed by here: eight units at a time.
    const __m128i stops = _mm_set1_epi16(short(tagStart));
    const __m128i markers = _mm_set1_epi16(short(blockMarker.unicode()));
    const __m128i beforeA = _mm_set1_epi16(short(u'A' - 1));
    const __m128i afterZ = _mm_set1_epi16(short(u'Z' + 1));
    const __m128i toLower = _mm_set1_epi16(0x20);
    __m128i seen = _mm_setzero_si128();
    for (; index + 8 <= size; index += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + index));
        const __m128i stopped = _mm_or_si128(_mm_cmpeq_epi16(chunk, stops), _mm_cmpeq_epi16(chunk, markers));
        if (_mm_movemask_epi8(stopped) != 0)
            break;
        // Units from 0x8000 on compare as negative: never capitals.
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(chunk, beforeA), _mm_cmplt_epi16(chunk, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(text + (index - from)), chunk);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sketch + (index - from)),
            _mm_add_epi16(chunk, _mm_and_si128(capital, toLower)));
        seen = _mm_or_si128(seen, chunk);
    }
    alignas(16) char16_t seenUnits[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(seenUnits), seen);
    for (const char16_t unit : seenUnits)
        m_sketchSeen |= unit;
#endif
    qsizetype end = index;
    while (end < size && units[end] != tagStart && units[end] != blockMarker.unicode())
        ++end;
    m_sketchLength += index - from;
    appendSketch(units + index, end - index);
    return end;
}

void BodyLines::appendSketch(const char16_t *text, qsizetype length)
{
    char16_t *const sketch = m_sketch.get() + m_sketchLength;
    char16_t *const copy = m_text.get() + m_sketchLength;
    char16_t seen = 0;
    // No branch in the loop, so that the compiler can take several units at a time.
    for (qsizetype index = 0; index < length; ++index) {
        const char16_t c = text[index];
        seen |= c;
        copy[index] = c;
        sketch[index] = char16_t(c + (unsigned(c - u'A') < 26u ? 0x20 : 0));
    }
    m_sketchLength += length;
    m_sketchSeen |= seen;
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

bool BodyLines::isBlockTag(QStringView tag)
{
    return kindOfTag(tag) == TagKind::block;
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
