#pragma once

#include "library/SearchExcerpt.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

struct sqlite3;

namespace nvl::detail {

// Registers the SQL function reader_matches(text, term1, term2, …) on a connection:
// 1 when every term occurs in the text after the text is composed (NFC) and
// lower-cased, else 0. The terms are compared as given (the caller binds them
// already composed and lower-cased). A NULL text or term, fewer than two arguments,
// or a cancelled search on the calling thread (SearchCancellationScope) give 0.
//
// Registered direct-only, so the package's own schema (views, triggers) cannot call it.
// Returns whether SQLite accepted the registration.
bool registerReaderMatches(sqlite3 *db);

// The function's decision for UTF-8 `text` and `terms`. Pure ASCII text is compared on
// its bytes (lower-cased ASCII needs no composition or Unicode case mapping), and so is
// text that containsAllTermsIfPlain decides; other text goes the general way.
bool containsAllTerms(std::string_view text, std::span<const std::string_view> terms);

// The decision for well-formed UTF-8 text of ASCII and characters composed alone
// (CharacterKey::composedAlone) in canonical order, which is its own NFC form: the terms
// are compared on its bytes, or, when a character is not lowerCased, on a copy lower-cased
// character by character. Nothing for any other text, or when a term is malformed UTF-8
// (decoding would replace its bytes).
std::optional<bool> containsAllTermsIfPlain(std::string_view text, std::span<const std::string_view> terms);

// Whether every term surely occurs, judged on the text's bytes: each term is well-formed,
// of lower-case ASCII and characters composed alone, lower-cased and of combining class 0,
// and the text holds its bytes (ASCII capitals aside) where nothing after them can join
// them when composed. True only where the general way finds every term; false says
// nothing.
bool holdsEveryTermAsWritten(std::string_view text, std::span<const std::string_view> terms);

// The general way alone: the text decoded (every character kept, SqliteStatement::decoded),
// composed and lower-cased, each term decoded alike and looked for as a substring. The
// reference the byte paths must always agree with.
bool containsAllTermsGenerally(std::string_view text, std::span<const std::string_view> terms);

// The first place of `needle` in `text` at or after `from`, or npos. Places where two of
// the needle's bytes both fit (the last and the third, not the first: in CJK, kana and
// Thai text the first byte of a character recurs every few bytes) are found sixteen at a
// time; most of a body or row is looked at here only to be passed by.
std::size_t findBytes(std::string_view text, std::string_view needle, std::size_t from);

// What a row must hold for a term to occur in it, judged on its bytes before anything is
// decoded: the term's longest run of CJK unified ideographs (U+4E00 to U+9FFF), Hangul
// syllables, kana (U+3041 to U+3096, U+30A1 to U+30FA) and Thai characters (U+0E01 to
// U+0E7F) of combining class 0, which composing never moves. Composing and lower-casing a text makes such a character
// only of itself or of its kind's others (a compatibility ideograph, conjoining jamo, a combining voiced sound mark;
// Thai has none), and takes nothing away between two characters that stay, so a row without the others holds the term
// only if it holds the run's bytes.
struct RowNeedle
{
    enum Others : unsigned {
        none = 0,
        compatibilityIdeographs = 1,
        conjoiningJamo = 2,
        voicedSoundMarks = 4,
        notOfAKind = 0x100, // rowNeedleOthers of a character of no needle kind
    };
    std::string_view run; // a part of the term
    unsigned others = none; // the others of every kind in the run
};
// The needle of a term in UTF-8; none when the term holds no character of those kinds or
// is malformed.
std::optional<RowNeedle> rowNeedleOf(std::string_view term);
// The others of the character's kind, or notOfAKind.
unsigned rowNeedleOthers(char32_t character);
// Whether `text` holds any of the `others`.
bool holdsRowNeedleOthers(std::string_view text, unsigned others);

// What the decision for a row needs to know of a term, worked out once for a search
// instead of at every row. Reads the term it is made from, which must outlive it.
struct TermFacts
{
    std::string_view term;
    bool wellFormed = false; // well-formed UTF-8
    bool lowerAscii = false; // ASCII without a capital
    bool plainLower = false; // its own composed, lower-cased form, character by character
    std::string_view asciiRun; // the run of ASCII every text holding it holds too, or empty
    std::optional<RowNeedle> rowNeedle; // rowNeedleOf
    std::optional<SearchExcerpt::BodyNeedle> latinNeedle; // its first Latin letter with diacritics
};
TermFacts termFacts(std::string_view term);
// containsAllTerms, containsAllTermsIfPlain and holdsEveryTermAsWritten on terms' facts.
bool containsAllTerms(std::string_view text, std::span<const TermFacts *const> terms);
std::optional<bool> containsAllTermsIfPlain(std::string_view text, std::span<const TermFacts *const> terms);
bool holdsEveryTermAsWritten(std::string_view text, std::span<const TermFacts *const> terms);

// Ranges of characters that the plain path takes as plain, lower-cased and of combining
// class 0 without looking them up, and excerpts as standing alone, composed alone and
// their own keys: the CJK unified ideographs and the Hangul syllables.
struct CharacterRange
{
    char32_t first;
    char32_t last;
};
inline constexpr std::array<CharacterRange, 2> plainRanges {{{0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}}};

inline bool isInPlainRange(char32_t character)
{
    return (character >= plainRanges[0].first && character <= plainRanges[0].last)
        || (character >= plainRanges[1].first && character <= plainRanges[1].last);
}

} // namespace nvl::detail
