#include "library/FoldedText.h"

#include "library/CharacterKeys.h"
#include "library/GraphemeClusters.h"
#include "library/ReaderMatches.h"
#include "platform/UnicodeNormalizer.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nvl {

namespace {

// No character keys to this noncharacter.
inline constexpr char16_t noUnitKey = 0xFFFF;

// The one-unit keys of the known units that stand alone, and `noUnitKey` for the others,
// whose key is longer or which join the characters around them: one read per letter of a
// line.
const std::array<char16_t, detail::knownUnits> &unitKeys()
{
    static const std::array<char16_t, detail::knownUnits> keys = [] {
        const auto keyOf = [](char16_t unit) -> char16_t {
            // CR joins a following LF.
            if (unit == u'\r')
                return noUnitKey;
            if (unit < 0x80)
                return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
            const detail::CharacterKey &known = detail::characterKey(unit);
            if (!known.standsAlone || (!known.identity && known.key.size() != 1))
                return noUnitKey;
            return known.identity ? unit : known.key.front();
        };
        return detail::knownUnitTable<char16_t>(keyOf);
    }();
    return keys;
}

// Whether each unit of the same table stands alone as FoldedText::ofPlain asks it: every
// letter of a plain line with a match is looked up here. Vietnamese moves between four
// blocks of the key table from one letter to the next.
const std::array<bool, detail::knownUnits> &unitsStandingAlone()
{
    static const std::array<bool, detail::knownUnits> alone = [] {
        const auto standsAlone = [](char16_t unit) {
            if (unit < 0x80)
                return unit != u'\r' && unit != u'\n';
            return detail::characterKey(unit).standsAlone;
        };
        return detail::knownUnitTable<bool>(standsAlone);
    }();
    return alone;
}

// The key of a text in which every code unit is a user-perceived character of its own
// whose key is one code unit; nothing when the text is not like that. Covers ASCII
// (without CR), precomposed Latin letters, CJK, kana and Hangul syllables: most text.
// Every line with a match is keyed here, in one pass that writes the key as it checks
// the text: most units are looked up in the table of the known units.
std::optional<QString> unitByUnitKeyOf(const QString &text)
{
    const qsizetype size = text.size();
    QString key(size, Qt::Uninitialized);
    if (!FoldedText::unitByUnitKey(QStringView(text), reinterpret_cast<char16_t *>(key.data())))
        return std::nullopt;
    if (key == text)
        return text;
    return key;
}

// The keys of characters looked up one after the other: text in one script stays in
// one block of the key table or two (Thai in one), looked up once each rather than for
// every character.
class KeysAtHand
{
public:
    const detail::CharacterKey &operator()(char32_t character)
    {
        const char32_t block = character / detail::characterKeyBlockSize;
        if (!m_keys || block != m_block) {
            std::swap(m_keys, m_otherKeys);
            std::swap(m_block, m_otherBlock);
            if (!m_keys || block != m_block) {
                m_keys = detail::characterKeysOfBlock(character);
                m_block = block;
            }
        }
        return m_keys[character % detail::characterKeyBlockSize];
    }

private:
    const detail::CharacterKey *m_keys = nullptr;
    const detail::CharacterKey *m_otherKeys = nullptr;
    char32_t m_block = 0;
    char32_t m_otherBlock = 0;
};

// The key of a composed text whose characters either fold to themselves or stand alone
// (see CharacterKey::standsAlone) with a one-unit key, the next character standing
// alone too; nothing for any other text. Each character of such a text keys to the same
// length, but where its characters begin is left to segmentation.
std::optional<QString> sameLengthKey(const QString &text)
{
    const qsizetype size = text.size();
    QString key;
    KeysAtHand keys;
    for (qsizetype index = 0; index < size;) {
        const QChar unit = text.at(index);
        const bool pair = unit.isHighSurrogate() && index + 1 < size && text.at(index + 1).isLowSurrogate();
        const char32_t character = pair ? QChar::surrogateToUcs4(unit, text.at(index + 1)) : unit.unicode();
        const detail::CharacterKey &known = keys(character);
        const qsizetype next = index + (pair ? 2 : 1);
        if (!known.foldStable) {
            // A letter that changes keys alone only when nothing can join it.
            const bool nextStandsAlone = next == size || keys(text.at(next).unicode()).standsAlone;
            if (!known.standsAlone || known.key.size() != 1 || !nextStandsAlone)
                return std::nullopt;
            if (key.isNull())
                key = text;
            key[index] = QChar(known.key.front());
        }
        index = next;
    }
    return key.isNull() ? text : key;
}

// Whether the text is in NFC. Text of characters that are composed alone
// (CharacterKey::composedAlone) with their marks in canonical order is, which Thai and
// Vietnamese lines are, without normalising them; any other text is compared with its NFC.
bool isComposed(const QString &text)
{
    const qsizetype size = text.size();
    unsigned char lastClass = 0;
    KeysAtHand keys;
    for (qsizetype index = 0; index < size; ++index) {
        const char16_t unit = text.at(index).unicode();
        if (unit < 0x80) {
            lastClass = 0;
            continue;
        }
        if (detail::isInPlainRange(unit)) {
            lastClass = 0;
            continue;
        }
        const detail::CharacterKey &known = keys(unit);
        if (QChar::isSurrogate(unit) || !known.composedAlone
            || (known.combiningClass != 0 && lastClass > known.combiningClass))
            return UnicodeNormalizer::normalized(text, QString::NormalizationForm_C) == text;
        lastClass = known.combiningClass;
    }
    return true;
}

// Whether `position` is a character boundary that needs no segmentation to be known:
// an end of the text, or between two characters that each stand alone.
bool isPlainBoundary(QStringView text, qsizetype position)
{
    return position <= 0 || position >= text.size()
        || (GraphemeClusters::standsAlone(text.at(position - 1).unicode())
            && GraphemeClusters::standsAlone(text.at(position).unicode()));
}

// The nearest such boundaries at or before and at or after `position`. Segmenting the
// text between two of them gives the characters of the whole text there: what decides
// a boundary never reaches back past one (the characters that look back, joiners and
// regional indicators, stand alone nowhere) and never looks ahead past the next character.
qsizetype plainBoundaryBefore(QStringView text, qsizetype position)
{
    while (!isPlainBoundary(text, position))
        --position;
    return position;
}

qsizetype plainBoundaryAfter(QStringView text, qsizetype position)
{
    while (!isPlainBoundary(text, position))
        ++position;
    return position;
}

// The index of `value` in the ascending list, or -1.
qsizetype indexOf(const std::vector<qsizetype> &ascending, qsizetype value)
{
    const auto found = std::lower_bound(ascending.begin(), ascending.end(), value);
    return found != ascending.end() && *found == value ? found - ascending.begin() : -1;
}

} // namespace

FoldedText::FoldedText(QString text)
    : m_text(std::move(text))
{
    if (std::optional<QString> key = unitByUnitKeyOf(m_text)) {
        m_form = Form::unitByUnit;
        m_key = std::move(*key);
        return;
    }
    const bool composed = isComposed(m_text);
    std::optional<QString> key = composed ? sameLengthKey(m_text) : std::nullopt;
    if (key) {
        m_form = Form::sameLength;
        m_key = std::move(*key);
    } else {
        m_form = Form::mapped;
        buildMap(composed);
    }
}

FoldedText FoldedText::ofAscii(QString text)
{
    FoldedText folded;
    folded.m_text = std::move(text);
    folded.m_form = Form::unitByUnit;
    const qsizetype size = folded.m_text.size();
    folded.m_key = QString(size, Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(folded.m_text.constData());
    char16_t *out = reinterpret_cast<char16_t *>(folded.m_key.data());
    // No branch in the loop, so that the compiler can take several units at a time.
    char16_t seen = 0;
    for (qsizetype index = 0; index < size; ++index) {
        const char16_t unit = in[index];
        seen |= unit;
        out[index] = char16_t(unit + (unsigned(unit - u'A') < 26u ? 0x20 : 0));
    }
    Q_ASSERT(seen < 0x80 && !folded.m_text.contains(u'\r'));
    return folded;
}

FoldedText FoldedText::ofPlain(QString text)
{
    const qsizetype size = text.size();
    const char16_t *const units = reinterpret_cast<const char16_t *>(text.constData());
    KeysAtHand keys;
    const std::array<bool, detail::knownUnits> &aloneKnown = unitsStandingAlone();
    const auto standsAlone = [&keys, &aloneKnown](char16_t unit) {
        if (const qsizetype known = detail::knownUnitIndex(unit); known >= 0)
            return aloneKnown[std::size_t(known)];
        return !QChar::isSurrogate(unit) && keys(unit).standsAlone;
    };
    bool everyUnitAlone = true;
    bool hasCapital = false;
    for (qsizetype index = 0; index < size;) {
#if defined(__SSE2__)
        // Eight units at a time where each surely stands alone (unitsAloneForSure): most of a
        // line of Latin text, Vietnamese included.
        if (index + 8 <= size) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + index));
            const __m128i zero = _mm_setzero_si128();
            const auto within = [&](char16_t first, char16_t last) {
                return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16(short(first))),
                                           _mm_set1_epi16(short(last - first))),
                    zero);
            };
            const __m128i alone = _mm_or_si128(within(unitsAloneForSure[0].first, unitsAloneForSure[0].second),
                within(unitsAloneForSure[1].first, unitsAloneForSure[1].second));
            if (_mm_movemask_epi8(alone) == 0xFFFF) {
                hasCapital = hasCapital || _mm_movemask_epi8(within(u'A', u'Z')) != 0;
                index += 8;
                continue;
            }
        }
#endif
        const char16_t unit = units[index];
        if (!standsAlone(unit)) {
            everyUnitAlone = false;
            // A capital keys alone only when nothing joins it; the general way decides.
            if (index > 0 && units[index - 1] >= u'A' && units[index - 1] <= u'Z')
                return FoldedText(std::move(text));
        }
        hasCapital = hasCapital || (unit >= u'A' && unit <= u'Z');
        ++index;
    }
    FoldedText folded;
    folded.m_form = everyUnitAlone ? Form::unitByUnit : Form::sameLength;
    if (hasCapital) {
        folded.m_key = QString(size, Qt::Uninitialized);
        char16_t *const out = reinterpret_cast<char16_t *>(folded.m_key.data());
        for (qsizetype index = 0; index < size; ++index) {
            const char16_t unit = units[index];
            out[index] = char16_t(unit + (unsigned(unit - u'A') < 26u ? 0x20 : 0));
        }
    } else {
        folded.m_key = text;
    }
    folded.m_text = std::move(text);
    return folded;
}

FoldedText::FoldedText(FoldedText &&) noexcept = default;
FoldedText &FoldedText::operator=(FoldedText &&) noexcept = default;
FoldedText::~FoldedText() = default;

QString FoldedText::key(QStringView term)
{
    FoldedText folded(term.toString());
    return folded.m_key;
}

bool FoldedText::unitByUnitKey(QStringView text, char16_t *key)
{
    const std::array<char16_t, detail::knownUnits> &knownUnitKeys = unitKeys();
    // The blocks of the key table past the table are looked up once each (text in one
    // script stays in a few).
    const detail::CharacterKey *keys = nullptr;
    const detail::CharacterKey *otherKeys = nullptr;
    char32_t keysBlock = 0;
    char32_t otherKeysBlock = 0;
    const auto keyPastTable = [&](char16_t unit) -> std::optional<char16_t> {
        // Ideographs and Hangul syllables, which hop between many blocks, key to
        // themselves and stand alone (checked against the table by the tests).
        if (detail::isInPlainRange(unit))
            return unit;
        const char32_t block = unit / detail::characterKeyBlockSize;
        if (!keys || block != keysBlock) {
            std::swap(keys, otherKeys);
            std::swap(keysBlock, otherKeysBlock);
            if (!keys || block != keysBlock) {
                keys = detail::characterKeysOfBlock(unit);
                keysBlock = block;
            }
        }
        const detail::CharacterKey &known = keys[unit % detail::characterKeyBlockSize];
        if (!known.standsAlone)
            return std::nullopt;
        if (known.identity)
            return unit;
        if (known.key.size() != 1)
            return std::nullopt;
        return known.key.front();
    };

    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    for (qsizetype index = 0; index < size; ++index) {
        const char16_t unit = units[index];
        char16_t unitKey = 0;
        if (const qsizetype known = detail::knownUnitIndex(unit); known >= 0) {
            unitKey = knownUnitKeys[std::size_t(known)];
            if (unitKey == noUnitKey)
                return false;
        } else if (const std::optional<char16_t> pastTable = keyPastTable(unit)) {
            unitKey = *pastTable;
        } else {
            return false;
        }
        key[index] = unitKey;
    }
    return true;
}

void FoldedText::buildMap(bool composed)
{
    m_textStarts = GraphemeClusters::boundaries(m_text);
    m_keyStarts.reserve(m_textStarts.size());
    m_key.reserve(m_text.size());
    for (std::size_t index = 0; index + 1 < m_textStarts.size(); ++index) {
        m_keyStarts.push_back(m_key.size());
        const qsizetype start = m_textStarts[index];
        detail::appendClusterKey(QStringView(m_text).sliced(start, m_textStarts[index + 1] - start), composed, m_key);
    }
    m_keyStarts.push_back(m_key.size());
}

std::optional<TextRange> FoldedText::find(const QString &key, qsizetype from) const
{
    if (key.isEmpty() || from < 0 || from > m_text.size())
        return std::nullopt;

    switch (m_form) {
    case Form::unitByUnit: {
        const qsizetype at = m_key.indexOf(key, from);
        if (at < 0)
            return std::nullopt;
        return TextRange {at, at + key.size()};
    }
    case Form::sameLength:
        for (qsizetype at = m_key.indexOf(key, from); at >= 0; at = m_key.indexOf(key, at + 1)) {
            if (isBoundary(at) && isBoundary(at + key.size()))
                return TextRange {at, at + key.size()};
        }
        return std::nullopt;
    case Form::mapped: {
        // The first character that starts at or after `from`.
        const auto first = std::lower_bound(m_textStarts.begin(), m_textStarts.end(), from);
        const qsizetype keyFrom = m_keyStarts[std::size_t(first - m_textStarts.begin())];
        for (qsizetype at = m_key.indexOf(key, keyFrom); at >= 0; at = m_key.indexOf(key, at + 1)) {
            const qsizetype startIndex = indexOf(m_keyStarts, at);
            const qsizetype endIndex = startIndex < 0 ? -1 : indexOf(m_keyStarts, at + key.size());
            if (endIndex >= 0)
                return TextRange {m_textStarts[std::size_t(startIndex)], m_textStarts[std::size_t(endIndex)]};
        }
        return std::nullopt;
    }
    }
    Q_UNREACHABLE();
}

qsizetype FoldedText::moveByCharacters(qsizetype position, qsizetype count) const
{
    if (m_form == Form::unitByUnit)
        return std::clamp<qsizetype>(position + count, 0, m_text.size());
    if (m_form == Form::sameLength && position >= 0 && position <= m_text.size())
        return moveByCharactersNearby(position, count);
    const std::vector<qsizetype> &starts = textStarts();
    const auto found = std::lower_bound(starts.begin(), starts.end(), position);
    const qsizetype index = std::clamp<qsizetype>((found - starts.begin()) + count, 0, qsizetype(starts.size()) - 1);
    return starts[std::size_t(index)];
}

bool FoldedText::isBoundary(qsizetype position) const
{
    if (m_form != Form::sameLength)
        return indexOf(textStarts(), position) >= 0;
    // Long lines of Thai are searched here: only the text around the place is segmented.
    const QStringView text(m_text);
    const qsizetype from = plainBoundaryBefore(text, std::clamp<qsizetype>(position, 0, text.size()));
    if (from == position)
        return true;
    if (position < 0 || position > text.size())
        return false;
    const qsizetype to = plainBoundaryAfter(text, position);
    return indexOf(GraphemeClusters::boundaries(text.sliced(from, to - from)), position - from) >= 0;
}

// As moveByCharacters over the whole text's characters, from a segmentation of the text
// around `position` that is widened until it holds the place `count` characters away.
qsizetype FoldedText::moveByCharactersNearby(qsizetype position, qsizetype count) const
{
    const QStringView text(m_text);
    const qsizetype size = text.size();
    for (qsizetype reach = 2 * (count < 0 ? -count : count) + 8;; reach *= 2) {
        const qsizetype from = plainBoundaryBefore(text, std::max<qsizetype>(0, position - (count < 0 ? reach : 0)));
        const qsizetype to = plainBoundaryAfter(text, std::min(size, position + (count > 0 ? reach : 0)));
        const std::vector<qsizetype> starts = GraphemeClusters::boundaries(text.sliced(from, to - from));
        const qsizetype found = std::lower_bound(starts.begin(), starts.end(), position - from) - starts.begin();
        const qsizetype index = found + count;
        if (index >= 0 && index < qsizetype(starts.size()))
            return from + starts[std::size_t(index)];
        if (index < 0 && from == 0)
            return 0;
        if (index >= qsizetype(starts.size()) && to == size)
            return size;
    }
}

const std::vector<qsizetype> &FoldedText::textStarts() const
{
    if (m_textStarts.empty())
        m_textStarts = GraphemeClusters::boundaries(m_text);
    return m_textStarts;
}

} // namespace nvl
