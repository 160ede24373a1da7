#include "library/ReaderMatches.h"

#include "library/CharacterKeys.h"
#include "library/SearchCancellationScope.h"
#include "library/SearchExcerpt.h"
#include "library/SqliteStatement.h"
#include "platform/UnicodeNormalizer.h"

#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nvl::detail {

namespace {

bool isAscii(std::string_view text)
{
    // Eight bytes at a time: this runs for every row of every search.
    std::size_t index = 0;
    for (; index + 8 <= text.size(); index += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; index < text.size(); ++index) {
        if (static_cast<unsigned char>(text[index]) >= 0x80)
            return false;
    }
    return true;
}

unsigned char loweredAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Whether `text`, its ASCII capitals lower-cased, holds `term` at `start`.
bool holdsAt(std::string_view text, std::string_view term, std::size_t start)
{
    for (std::size_t index = 0; index < term.size(); ++index) {
        if (loweredAscii(static_cast<unsigned char>(text[start + index])) != static_cast<unsigned char>(term[index]))
            return false;
    }
    return true;
}

// The first place at or after `from` where `text`, its ASCII capitals lower-cased, holds
// `term`, or npos; without copying the text: this runs for every row of every search.
// Places where the term's first and last bytes both fit are found sixteen at a time, and
// only those are compared.
std::size_t loweredFind(std::string_view text, std::string_view term, std::size_t from)
{
    if (from > text.size() || term.size() > text.size() - from)
        return std::string_view::npos;
    if (term.empty())
        return from;
    const std::size_t lastStart = text.size() - term.size();
    std::size_t start = from;
#if defined(__SSE2__)
    const auto lowered = [](__m128i bytes) {
        // Signed comparisons: bytes past ASCII count as negative and are never capitals.
        const __m128i capital = _mm_and_si128(
            _mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
        return _mm_add_epi8(bytes, _mm_and_si128(capital, _mm_set1_epi8('a' - 'A')));
    };
    const __m128i firsts = _mm_set1_epi8(term.front());
    const __m128i lasts = _mm_set1_epi8(term.back());
    for (; start + 15 <= lastStart; start += 16) {
        const __m128i atFirst = lowered(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + start)));
        const __m128i atLast
            = lowered(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + start + term.size() - 1)));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, firsts), _mm_cmpeq_epi8(atLast, lasts))));
        while (mask != 0) {
            const std::size_t at = start + std::size_t(__builtin_ctz(mask));
            if (holdsAt(text, term, at))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; start <= lastStart; ++start) {
        if (holdsAt(text, term, start))
            return start;
    }
    return std::string_view::npos;
}

bool loweredContains(std::string_view text, std::string_view term)
{
    return loweredFind(text, term, 0) != std::string_view::npos;
}

// ASCII text composes to itself and lower-cases byte by byte. A term with any other
// byte decodes to something outside ASCII, and a term with a capital is no lower-cased
// text: neither ever occurs in it.
bool asciiContainsAllTerms(std::string_view text, std::span<const TermFacts *const> terms)
{
    return std::all_of(terms.begin(), terms.end(),
        [text](const TermFacts *term) { return term->lowerAscii && loweredContains(text, term->term); });
}

// One character of well-formed UTF-8 at `index`, which is advanced past it; nothing for
// a malformed sequence (a stray continuation byte, an overlong form, an encoded surrogate,
// a code point past U+10FFFF or a cut sequence), which decoding would replace.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t &index)
{
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    std::size_t length;
    char32_t character;
    // The bounds of the second byte rule out overlong forms, surrogates and code points
    // past U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return std::nullopt;
    }
    if (text.size() - index < length)
        return std::nullopt;
    if (byte(index + 1) < secondLow || byte(index + 1) > secondHigh)
        return std::nullopt;
    for (std::size_t offset = 1; offset < length; ++offset) {
        const unsigned char continuation = byte(index + offset);
        if ((continuation & 0xC0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (continuation & 0x3F);
    }
    index += length;
    return character;
}

bool isWellFormed(std::string_view text)
{
    for (std::size_t index = 0; index < text.size();) {
        if (!nextCharacter(text, index))
            return false;
    }
    return true;
}

// What composing and lower-casing a text does to its bytes.
enum class Lowering {
    asciiCapitalsOnly, // only its ASCII capitals are lower-cased
    characterByCharacter, // it is in NFC already; each character lower-cases on its own
    general, // anything else: malformed UTF-8, marks out of order, characters that compose
};

// One character at `index` of text whose byte there is past ASCII, as nextCharacter
// reads it. Two- and three-byte characters, every letter of the languages read here,
// are decoded in place: this runs for every such character of every row.
inline std::optional<char32_t> nextNonAsciiCharacter(std::string_view text, std::size_t &index)
{
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char lead = byte(index);
    const std::size_t left = text.size() - index;
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(byte(index + 1))) {
        const char32_t character = (char32_t(lead & 0x1F) << 6) | (byte(index + 1) & 0x3F);
        index += 2;
        return character;
    }
    if ((lead & 0xF0) == 0xE0 && left >= 3 && continuation(byte(index + 1)) && continuation(byte(index + 2))) {
        const char32_t character
            = (char32_t(lead & 0x0F) << 12) | (char32_t(byte(index + 1) & 0x3F) << 6) | (byte(index + 2) & 0x3F);
        // Overlong forms and encoded surrogates are malformed.
        if (character >= 0x800 && (character < 0xD800 || character > 0xDFFF)) {
            index += 3;
            return character;
        }
        return std::nullopt;
    }
    return nextCharacter(text, index);
}

// The index of the first byte past ASCII at or after `index`, or the end of the text.
// Sixteen bytes at a time: between the letters with diacritics of a Latin script lie
// runs of ASCII letters, spaces and markup.
inline std::size_t afterAscii(std::string_view text, std::size_t index)
{
#if defined(__SSE2__)
    for (; index + 16 <= text.size(); index += 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + index)));
        if (mask != 0)
            return index + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80)
        ++index;
    return index;
}

// Whether the text holds at `index` a well-formed three-byte character that its lead
// byte alone places in a plain range: E5 to E9 lead U+5000 to U+9FFF, all ideographs,
// and EB and EC lead U+B000 to U+CFFF, all Hangul syllables. Most characters of Chinese,
// Japanese and Korean text are passed by here without being decoded.
inline bool isPlainByItsLead(std::string_view text, std::size_t index)
{
    static_assert(plainRanges[0].first <= 0x5000 && plainRanges[0].last >= 0x9FFF);
    static_assert(plainRanges[1].first <= 0xB000 && plainRanges[1].last >= 0xCFFF);
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    const bool plainLead = (lead >= 0xE5 && lead <= 0xE9) || lead == 0xEB || lead == 0xEC;
    return plainLead && text.size() - index >= 3 && (byte(index + 1) & 0xC0) == 0x80
        && (byte(index + 2) & 0xC0) == 0x80;
}

// What the plain path needs to know of a character, for the code points below U+2000
// (Latin with its diacritics, Greek, Cyrillic, Thai; Vietnamese lies in Latin-1, the
// Extended blocks and Latin Extended Additional) and from U+3000 to U+30FF (CJK
// punctuation and kana), in one byte each instead of a key's fields: every such
// character of every row is looked at here.
enum class PlainKind : unsigned char {
    other, // not composed alone: the general way
    lowerCased, // composed alone, lower-cased and of combining class 0
    lowered, // composed alone and of class 0, but lower-cased to something else
    marked, // composed alone, of a combining class other than 0: its key decides
};
inline constexpr char32_t latinKnown = 0x2000;
inline constexpr char32_t kanaFirst = 0x3000;
inline constexpr char32_t kanaEnd = 0x3100;
inline constexpr std::size_t plainKindsKnown = latinKnown + (kanaEnd - kanaFirst);

// The place of a character in the table, or -1.
inline std::ptrdiff_t plainKindIndex(char32_t character)
{
    if (character < latinKnown)
        return std::ptrdiff_t(character);
    if (character >= kanaFirst && character < kanaEnd)
        return std::ptrdiff_t(latinKnown + (character - kanaFirst));
    return -1;
}

const std::array<PlainKind, plainKindsKnown> &plainKinds()
{
    static const std::array<PlainKind, plainKindsKnown> kinds = [] {
        std::array<PlainKind, plainKindsKnown> table {};
        const auto kindOf = [](char32_t character) {
            const CharacterKey &key = characterKey(character);
            return !key.composedAlone     ? PlainKind::other
                : key.combiningClass != 0 ? PlainKind::marked
                : key.lowerCased          ? PlainKind::lowerCased
                                          : PlainKind::lowered;
        };
        for (char32_t character = 0; character < latinKnown; ++character)
            table[character] = kindOf(character);
        for (char32_t character = kanaFirst; character < kanaEnd; ++character)
            table[std::size_t(plainKindIndex(character))] = kindOf(character);
        return table;
    }();
    return kinds;
}

// The length of the well-formed character at `index` of text whose byte there is past
// ASCII, when it lies below U+2000 and its kind is lowerCased; 0 otherwise (it is then
// read the general way).
inline std::size_t lowerCasedLatinLength(
    std::string_view text, std::size_t index, const std::array<PlainKind, plainKindsKnown> &kinds)
{
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char lead = byte(index);
    const std::size_t left = text.size() - index;
    char32_t character = 0;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(byte(index + 1))) {
        character = (char32_t(lead & 0x1F) << 6) | (byte(index + 1) & 0x3F);
        length = 2;
    } else if ((lead == 0xE0 || lead == 0xE1) && left >= 3 && continuation(byte(index + 1))
        && continuation(byte(index + 2))) {
        character = (char32_t(lead & 0x0F) << 12) | (char32_t(byte(index + 1) & 0x3F) << 6) | (byte(index + 2) & 0x3F);
        if (character < 0x800) // an overlong form
            return 0;
        length = 3;
    } else {
        return 0;
    }
    static_assert(latinKnown == 0x2000);
    return kinds[character] == PlainKind::lowerCased ? length : 0;
}

// Whether every character is ASCII or composed alone (CharacterKey::composedAlone), and
// marks stand in canonical order (NFC would reorder them otherwise): such text is in
// NFC. When every character is also lower-cased, only its ASCII capitals change;
// otherwise `lowered` receives the text with each character lower-cased on its own,
// ASCII capitals aside (loweredContains lowers those as it compares). One pass, for
// every non-ASCII row of every search.
Lowering lowerIfPlain(std::string_view text, std::string &lowered)
{
    // Latin text with diacritics, Vietnamese above all, moves between several blocks of
    // the key table from one letter to the next: the blocks of the first characters are
    // kept at hand, each looked up once per text.
    constexpr char32_t blocksAtHand = 64;
    std::array<const CharacterKey *, blocksAtHand> keysAtHand {};
    const std::array<PlainKind, plainKindsKnown> &kinds = plainKinds();
    const CharacterKey *keys = nullptr;
    char32_t keysBlock = 0;
    unsigned char lastClass = 0;
    // Once a character changes, the text up to `copied` is in `lowered`.
    bool changed = false;
    std::size_t copied = 0;
    for (std::size_t index = 0; index < text.size();) {
        if (static_cast<unsigned char>(text[index]) < 0x80) {
            index = afterAscii(text, index + 1);
            lastClass = 0;
            continue;
        }
        // Most letters with diacritics, Vietnamese above all, and Thai take two bytes or
        // three led by E0 or E1 (below U+2000): those that are lower-cased already are
        // passed by on their kind alone.
        if (const std::size_t length = lowerCasedLatinLength(text, index, kinds); length != 0) {
            index += length;
            lastClass = 0;
            continue;
        }
        if (isPlainByItsLead(text, index)) {
            index += 3;
            lastClass = 0;
            continue;
        }
        const std::size_t start = index;
        const std::optional<char32_t> character = nextNonAsciiCharacter(text, index);
        if (!character)
            return Lowering::general;
        // Chinese and Japanese text jumps between the many blocks of the ideographs and
        // Korean between those of the syllables, every one of which is plain, lower-cased
        // and of class 0 (plainRanges, checked against the table by the tests).
        if (isInPlainRange(*character)) {
            lastClass = 0;
            continue;
        }
        if (const std::ptrdiff_t known = plainKindIndex(*character); known >= 0) {
            const PlainKind kind = kinds[std::size_t(known)];
            if (kind == PlainKind::other)
                return Lowering::general;
            if (kind == PlainKind::lowerCased) {
                lastClass = 0;
                continue;
            }
        }
        const char32_t block = *character / characterKeyBlockSize;
        if (!keys || block != keysBlock) {
            if (block < blocksAtHand) {
                if (!keysAtHand[block])
                    keysAtHand[block] = characterKeysOfBlock(*character);
                keys = keysAtHand[block];
            } else {
                keys = characterKeysOfBlock(*character);
            }
            keysBlock = block;
        }
        const CharacterKey &key = keys[*character % characterKeyBlockSize];
        if (!key.composedAlone)
            return Lowering::general;
        if (key.combiningClass != 0 && lastClass > key.combiningClass)
            return Lowering::general;
        lastClass = key.combiningClass;
        if (!key.lowerCased) {
            if (!changed) {
                lowered.clear();
                lowered.reserve(text.size() + text.size() / 4);
                changed = true;
            }
            lowered.append(text.substr(copied, start - copied));
            lowered.append(key.lowerCaseUtf8);
            copied = index;
        }
    }
    if (!changed)
        return Lowering::asciiCapitalsOnly;
    lowered.append(text.substr(copied));
    return Lowering::characterByCharacter;
}

// The longest run of a term's bytes that any text holding the term must hold too, its
// ASCII capitals aside, at least two bytes long; empty when there is none. Composing and
// lower-casing make an ASCII letter or digit only of that letter, its capital, or two
// characters past ASCII: İ (U+0130), which lower-cases to "i" and a combining dot above,
// and the Kelvin sign (U+212A), which composes to "K". Between two ASCII letters of the
// result lies nothing of the text, since an ASCII letter is a starter that neither takes
// a mark of its own (it would no longer be ASCII) nor moves. So a run of lower-case
// ASCII letters and digits of the term, cut at each "k" and without an "i" that ends it
// (its dot could follow), stands in the text, its capitals aside. Decoding keeps every
// ASCII byte of malformed text, so this holds of any text.
std::string_view requiredAsciiRun(std::string_view term)
{
    std::string_view longest;
    std::size_t index = 0;
    while (index < term.size()) {
        const auto inRun = [](char c) { return (c >= 'a' && c <= 'z' && c != 'k') || (c >= '0' && c <= '9'); };
        if (!inRun(term[index])) {
            ++index;
            continue;
        }
        const std::size_t start = index;
        while (index < term.size() && inRun(term[index]))
            ++index;
        std::size_t end = index;
        // An "i" that ends the run may be İ's, unless an ASCII character follows it in the
        // term: the dot would stand between them.
        const bool followedByAscii = index < term.size() && static_cast<unsigned char>(term[index]) < 0x80;
        if (!followedByAscii && term[end - 1] == 'i')
            --end;
        if (end - start > longest.size())
            longest = term.substr(start, end - start);
    }
    return longest.size() >= 2 ? longest : std::string_view();
}

// Whether the text cannot hold every term, judged on its ASCII bytes alone: one pass over
// them instead of composing and lower-casing a text that lacks a word.
bool lacksATerm(std::string_view text, std::span<const TermFacts *const> terms)
{
    return std::any_of(terms.begin(), terms.end(),
        [text](const TermFacts *term) { return !term->asciiRun.empty() && !loweredContains(text, term->asciiRun); });
}

// Whether the character at `index` (or the end of the text) is a place that composing
// cannot join to what comes before it nor reorder: ASCII, or a well-formed character that
// is composed alone (CharacterKey::composedAlone) and of combining class 0.
bool startsStably(std::string_view text, std::size_t index, const std::array<PlainKind, plainKindsKnown> &kinds)
{
    if (index == text.size() || static_cast<unsigned char>(text[index]) < 0x80)
        return true;
    const std::optional<char32_t> character = nextNonAsciiCharacter(text, index);
    if (!character)
        return false;
    if (isInPlainRange(*character))
        return true;
    if (const std::ptrdiff_t known = plainKindIndex(*character); known >= 0) {
        const PlainKind kind = kinds[std::size_t(known)];
        return kind == PlainKind::lowerCased || kind == PlainKind::lowered;
    }
    const CharacterKey &key = characterKey(*character);
    return key.composedAlone && key.combiningClass == 0;
}

// Whether the term is well-formed and each of its characters either a lower-case ASCII
// character or a character composed alone, lower-cased and of class 0: such a term is its
// own composed, lower-cased form, and composing never joins one of its characters to the
// one before it.
bool isPlainLowerTerm(std::string_view term, const std::array<PlainKind, plainKindsKnown> &kinds)
{
    if (term.empty())
        return false;
    for (std::size_t index = 0; index < term.size();) {
        const unsigned char lead = static_cast<unsigned char>(term[index]);
        if (lead < 0x80) {
            if (lead >= 'A' && lead <= 'Z')
                return false;
            ++index;
            continue;
        }
        const std::optional<char32_t> character = nextCharacter(term, index);
        if (!character)
            return false;
        if (isInPlainRange(*character))
            continue;
        if (const std::ptrdiff_t known = plainKindIndex(*character); known >= 0) {
            if (kinds[std::size_t(known)] != PlainKind::lowerCased)
                return false;
            continue;
        }
        const CharacterKey &key = characterKey(*character);
        if (!key.composedAlone || key.combiningClass != 0 || !key.lowerCased)
            return false;
    }
    return true;
}

// Whether the text surely holds the term, judged on its bytes: somewhere it holds the
// term's bytes, its ASCII capitals aside, followed by the end of the text or by a place
// that starts stably. The term being a plain lower-case term (isPlainLowerTerm), composing
// the text leaves those characters as they are (its first character joins nothing before
// it, the character after the place joins nothing to it, and none between moves), and
// lower-casing keeps them (each character is lower-cased on its own): the general way
// finds the term there. A well-formed term starts with ASCII or a lead byte, which no
// sequence of the text before it reaches into, well-formed or not.
bool holdsPlainLowerTerm(
    std::string_view text, const TermFacts &term, const std::array<PlainKind, plainKindsKnown> &kinds)
{
    if (!term.plainLower)
        return false;
    for (std::size_t at = loweredFind(text, term.term, 0); at != std::string_view::npos;
         at = loweredFind(text, term.term, at + 1)) {
        if (startsStably(text, at + term.term.size(), kinds))
            return true;
    }
    return false;
}

// Whether the text holds the bytes of a character from U+0300 to U+036F, or of one of
// the characters `lead` followed by a byte from `low` to `high` leads.
bool holdsSequence(std::string_view text, char lead, unsigned char low, unsigned char high)
{
    for (std::size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
        const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (next >= low && next <= high)
            return true;
    }
    return false;
}

} // namespace

std::size_t findBytes(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from > text.size() || needle.size() > text.size() - from)
        return std::string_view::npos;
    if (needle.empty())
        return from;
    const std::size_t length = needle.size();
    const std::size_t lastStart = text.size() - length;
    // The two bytes compared first: the last, and the third, which ends a character of
    // three bytes (CJK, kana, Thai) where the first leads many others. A needle of one
    // such character is probed at its last two bytes (Vietnamese letters with two marks
    // all start with the same byte).
    const std::size_t probe = length > 3 ? 2 : length == 3 ? 1 : 0;
    const auto fitsAt = [&](std::size_t start) {
        for (std::size_t index = 0; index < length; ++index) {
            if (text[start + index] != needle[index])
                return false;
        }
        return true;
    };
    std::size_t start = from;
#if defined(__SSE2__)
    const __m128i probes = _mm_set1_epi8(needle[probe]);
    const __m128i lasts = _mm_set1_epi8(needle.back());
    for (; start + 15 <= lastStart; start += 16) {
        const __m128i atProbe = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + start + probe));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + start + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atProbe, probes), _mm_cmpeq_epi8(atLast, lasts))));
        while (mask != 0) {
            const std::size_t at = start + std::size_t(__builtin_ctz(mask));
            if (fitsAt(at))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; start <= lastStart; ++start) {
        if (fitsAt(start))
            return start;
    }
    return std::string_view::npos;
}

std::optional<RowNeedle> rowNeedleOf(std::string_view term)
{
    RowNeedle longest;
    RowNeedle current;
    std::size_t runStart = 0;
    for (std::size_t index = 0; index <= term.size();) {
        const std::size_t start = index;
        unsigned others = RowNeedle::notOfAKind;
        if (index < term.size()) {
            const std::optional<char32_t> character = nextCharacter(term, index);
            if (!character)
                return std::nullopt;
            others = rowNeedleOthers(*character);
        } else {
            ++index;
        }
        if (others != RowNeedle::notOfAKind) {
            current.others |= others;
            continue;
        }
        current.run = term.substr(runStart, start - runStart);
        if (current.run.size() > longest.run.size())
            longest = current;
        current = RowNeedle();
        runStart = index;
    }
    if (longest.run.empty())
        return std::nullopt;
    return longest;
}

unsigned rowNeedleOthers(char32_t character)
{
    if (character >= 0x4E00 && character <= 0x9FFF)
        return RowNeedle::compatibilityIdeographs;
    if (character >= 0xAC00 && character <= 0xD7A3)
        return RowNeedle::conjoiningJamo;
    if ((character >= 0x3041 && character <= 0x3096) || (character >= 0x30A1 && character <= 0x30FA))
        return RowNeedle::voicedSoundMarks;
    // Thai marks of a combining class other than 0 are put in canonical order by composing.
    if (character >= 0x0E01 && character <= 0x0E7F && QChar::combiningClass(character) == 0)
        return RowNeedle::none;
    return RowNeedle::notOfAKind;
}

bool holdsRowNeedleOthers(std::string_view text, unsigned others)
{
    // U+F900 to U+FAFF (EF A4 80 to EF AB BF) and U+2F800 to U+2FA1F (F0 AF A0 80 to
    // F0 AF A8 9F); U+1100 to U+11FF (E1 84 80 to E1 87 BF); U+3099 and U+309A (E3 82 99
    // and E3 82 9A).
    if ((others & RowNeedle::compatibilityIdeographs)
        && (holdsSequence(text, '\xef', 0xA4, 0xAB) || findBytes(text, "\xf0\xaf", 0) != std::string_view::npos))
        return true;
    if ((others & RowNeedle::conjoiningJamo) && holdsSequence(text, '\xe1', 0x84, 0x87))
        return true;
    if ((others & RowNeedle::voicedSoundMarks)
        && (findBytes(text, "\xe3\x82\x99", 0) != std::string_view::npos
            || findBytes(text, "\xe3\x82\x9a", 0) != std::string_view::npos))
        return true;
    return false;
}

namespace {

// Whether the text cannot hold every term, judged by the bytes of each term's run of
// ideographs, syllables, kana or Thai (rowNeedleOf): one search of the bytes instead of
// reading every character of a row that lacks the word.
bool lacksATermsRun(std::string_view text, std::span<const TermFacts *const> terms)
{
    return std::any_of(terms.begin(), terms.end(), [text](const TermFacts *term) {
        if (!term->rowNeedle)
            return false;
        return findBytes(text, term->rowNeedle->run, 0) == std::string_view::npos
            && !holdsRowNeedleOthers(text, term->rowNeedle->others);
    });
}

// The needle of a term whose first Latin letter with diacritics (SearchExcerpt::bodyNeedleOf)
// is looked for with its capitals and the letters after it; none for any other term.
// Composing and lower-casing make such a letter only of itself, a capital, or a letter
// followed by marks from U+0300 to U+036F, and an ASCII letter only of itself, its
// capital, dotted capital I and the Kelvin sign.
std::optional<SearchExcerpt::BodyNeedle> latinNeedleOf(std::string_view term)
{
    if (!isWellFormed(term))
        return std::nullopt;
    std::optional<SearchExcerpt::BodyNeedle> needle
        = SearchExcerpt::bodyNeedleOf(QString::fromUtf8(term.data(), qsizetype(term.size())));
    if (needle && needle->others != SearchExcerpt::BodyNeedle::Others::combiningMarks)
        needle.reset();
    return needle;
}

// Whether the text cannot hold every term, judged by each term's Latin needle: the
// needle's character or a capital followed by the letters after it, unless the text holds
// a combining mark, dotted capital I or the Kelvin sign.
bool lacksALatinRun(std::string_view text, std::span<const TermFacts *const> terms)
{
    return std::any_of(terms.begin(), terms.end(), [text](const TermFacts *term) {
        const std::optional<SearchExcerpt::BodyNeedle> &needle = term->latinNeedle;
        if (!needle)
            return false;
        if (SearchExcerpt::nextFollowedNeedle(text, *needle, 0) != std::string_view::npos)
            return false;
        return !SearchExcerpt::holdsOthers(text, needle->others)
            && findBytes(text, "\xc4\xb0", 0) == std::string_view::npos
            && findBytes(text, "\xe2\x84\xaa", 0) == std::string_view::npos;
    });
}

std::string_view textArgument(sqlite3_value *value)
{
    // The pointer first: asking for the text may convert the value and change its length.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int bytes = sqlite3_value_bytes(value);
    return utf8 ? std::string_view(utf8, std::size_t(bytes)) : std::string_view();
}

// A term's facts together with the term they read, kept by SQLite beside a term that
// stays the same from row to row (a bound parameter): worked out at the first row only.
struct KeptTerm
{
    explicit KeptTerm(std::string_view text)
        : term(text)
        , facts(termFacts(term))
    {
    }
    KeptTerm(const KeptTerm &) = delete;
    KeptTerm &operator=(const KeptTerm &) = delete;

    const std::string term;
    const TermFacts facts; // reads `term`
};

void deleteKeptTerm(void *kept)
{
    delete static_cast<KeptTerm *>(kept);
}

bool matches(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Checked for every row, so that a search that was replaced rejects the rest of
    // the table quickly instead of finishing its scan.
    if (argc < 2 || isSearchCancelled())
        return false;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return false;

    QVarLengthArray<const TermFacts *, 9> terms;
    // Terms worked out here, handed to SQLite to keep once the row is decided: SQLite
    // may delete what it is handed at once.
    QVarLengthArray<std::pair<int, std::unique_ptr<KeptTerm>>, 9> made;
    for (int index = 1; index < argc; ++index) {
        if (sqlite3_value_type(argv[index]) == SQLITE_NULL)
            return false;
        const std::string_view text = textArgument(argv[index]);
        const auto *kept = static_cast<const KeptTerm *>(sqlite3_get_auxdata(context, index));
        if (!kept || kept->term != text) {
            made.append({index, std::make_unique<KeptTerm>(text)});
            kept = made.back().second.get();
        }
        terms.append(&kept->facts);
    }
    const bool found = containsAllTerms(textArgument(argv[0]), terms);
    for (auto &[index, kept] : made)
        sqlite3_set_auxdata(context, index, kept.release(), deleteKeptTerm);
    return found;
}

void readerMatches(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // No exception may unwind through SQLite's C frames: a failed allocation is
    // reported to SQLite, which fails the step.
    try {
        sqlite3_result_int(context, matches(context, argc, argv) ? 1 : 0);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

TermFacts termFacts(std::string_view term)
{
    TermFacts facts;
    facts.term = term;
    facts.wellFormed = isWellFormed(term);
    facts.lowerAscii
        = isAscii(term) && std::none_of(term.begin(), term.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    facts.plainLower = isPlainLowerTerm(term, plainKinds());
    facts.asciiRun = requiredAsciiRun(term);
    facts.rowNeedle = rowNeedleOf(term);
    facts.latinNeedle = latinNeedleOf(term);
    return facts;
}

namespace {

// The facts of `terms`, and where each stands.
struct FactsOf
{
    explicit FactsOf(std::span<const std::string_view> terms)
    {
        for (const std::string_view term : terms)
            facts.push_back(termFacts(term));
        for (const TermFacts &each : facts)
            pointers.push_back(&each);
    }

    std::vector<TermFacts> facts;
    std::vector<const TermFacts *> pointers;
};

} // namespace

bool containsAllTerms(std::string_view text, std::span<const std::string_view> terms)
{
    return containsAllTerms(text, FactsOf(terms).pointers);
}

bool holdsEveryTermAsWritten(std::string_view text, std::span<const std::string_view> terms)
{
    return holdsEveryTermAsWritten(text, FactsOf(terms).pointers);
}

std::optional<bool> containsAllTermsIfPlain(std::string_view text, std::span<const std::string_view> terms)
{
    return containsAllTermsIfPlain(text, FactsOf(terms).pointers);
}

bool containsAllTerms(std::string_view text, std::span<const TermFacts *const> terms)
{
    if (isAscii(text))
        return asciiContainsAllTerms(text, terms);
    if (lacksATerm(text, terms) || lacksATermsRun(text, terms) || lacksALatinRun(text, terms))
        return false;
    // Most rows that pass the quick rejects hold every term as written: found on their
    // bytes, without reading every character of the row.
    if (holdsEveryTermAsWritten(text, terms))
        return true;
    if (const std::optional<bool> plainly = containsAllTermsIfPlain(text, terms))
        return *plainly;
    QVarLengthArray<std::string_view, 9> views;
    for (const TermFacts *term : terms)
        views.append(term->term);
    return containsAllTermsGenerally(text, views);
}

bool holdsEveryTermAsWritten(std::string_view text, std::span<const TermFacts *const> terms)
{
    const std::array<PlainKind, plainKindsKnown> &kinds = plainKinds();
    return std::all_of(terms.begin(), terms.end(),
        [text, &kinds](const TermFacts *term) { return holdsPlainLowerTerm(text, *term, kinds); });
}

std::optional<bool> containsAllTermsIfPlain(std::string_view text, std::span<const TermFacts *const> terms)
{
    // A well-formed term's bytes are the UTF-8 of what the general way compares, and a
    // match of well-formed UTF-8 in well-formed UTF-8 starts and ends on characters.
    if (!std::all_of(terms.begin(), terms.end(), [](const TermFacts *term) { return term->wellFormed; }))
        return std::nullopt;
    std::string_view compared = text;
    // Vietnamese sentences start with capitals such as "Đ": one lower-cased copy of the
    // row instead of decoding, composing and lower-casing it as a QString.
    thread_local std::string loweredText;
    switch (lowerIfPlain(text, loweredText)) {
    case Lowering::general:
        return std::nullopt;
    case Lowering::characterByCharacter:
        compared = loweredText;
        break;
    case Lowering::asciiCapitalsOnly:
        break;
    }
    return std::all_of(terms.begin(), terms.end(),
        [compared](const TermFacts *term) { return loweredContains(compared, term->term); });
}

bool containsAllTermsGenerally(std::string_view text, std::span<const std::string_view> terms)
{
    const QString converted
        = UnicodeNormalizer::normalized(SqliteStatement::decoded(text), QString::NormalizationForm_C).toLower();
    return std::all_of(terms.begin(), terms.end(),
        [&converted](std::string_view term) { return converted.contains(SqliteStatement::decoded(term)); });
}

bool registerReaderMatches(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "reader_matches", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, readerMatches,
               nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace nvl::detail
