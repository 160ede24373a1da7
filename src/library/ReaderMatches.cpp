#include "library/ReaderMatches.h"

#include "library/SearchCancellationScope.h"

#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <string>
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

// Whether ASCII `text`, lower-cased, holds `term` at `start`.
bool holdsAt(std::string_view text, std::string_view term, std::size_t start)
{
    for (std::size_t index = 0; index < term.size(); ++index) {
        if (loweredAscii(static_cast<unsigned char>(text[start + index])) != static_cast<unsigned char>(term[index]))
            return false;
    }
    return true;
}

// Whether ASCII `text`, lower-cased, holds `term`, without copying the text: this runs
// for every row of every search. Places where the term's first and last bytes both fit
// are found sixteen at a time, and only those are compared.
bool loweredContains(std::string_view text, std::string_view term)
{
    if (term.empty())
        return true;
    if (term.size() > text.size())
        return false;
    const std::size_t lastStart = text.size() - term.size();
    std::size_t start = 0;
#if defined(__SSE2__)
    const auto lowered = [](__m128i bytes) {
        // ASCII bytes only, so the signed comparisons order them as characters.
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
            if (holdsAt(text, term, start + std::size_t(__builtin_ctz(mask))))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    for (; start <= lastStart; ++start) {
        if (holdsAt(text, term, start))
            return true;
    }
    return false;
}

// ASCII text composes to itself and lower-cases byte by byte. A term with any other
// byte decodes to something outside ASCII, and a term with a capital is no lower-cased
// text: neither ever occurs in it.
bool asciiContainsAllTerms(std::string_view text, std::span<const std::string_view> terms)
{
    return std::all_of(terms.begin(), terms.end(), [text](std::string_view term) {
        const bool lowerAscii
            = isAscii(term) && std::none_of(term.begin(), term.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        return lowerAscii && loweredContains(text, term);
    });
}

QString decoded(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string_view textArgument(sqlite3_value *value)
{
    // The pointer first: asking for the text may convert the value and change its length.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int bytes = sqlite3_value_bytes(value);
    return utf8 ? std::string_view(utf8, std::size_t(bytes)) : std::string_view();
}

bool matches(int argc, sqlite3_value **argv)
{
    // Checked for every row, so that a search that was replaced rejects the rest of
    // the table quickly instead of finishing its scan.
    if (argc < 2 || isSearchCancelled())
        return false;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return false;

    QVarLengthArray<std::string_view, 9> terms;
    for (int index = 1; index < argc; ++index) {
        if (sqlite3_value_type(argv[index]) == SQLITE_NULL)
            return false;
        terms.append(textArgument(argv[index]));
    }
    return containsAllTerms(textArgument(argv[0]), terms);
}

void readerMatches(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // No exception may unwind through SQLite's C frames: a failed allocation is
    // reported to SQLite, which fails the step.
    try {
        sqlite3_result_int(context, matches(argc, argv) ? 1 : 0);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

bool containsAllTerms(std::string_view text, std::span<const std::string_view> terms)
{
    if (isAscii(text))
        return asciiContainsAllTerms(text, terms);
    return containsAllTermsGenerally(text, terms);
}

bool containsAllTermsGenerally(std::string_view text, std::span<const std::string_view> terms)
{
    const QString converted = decoded(text).normalized(QString::NormalizationForm_C).toLower();
    return std::all_of(
        terms.begin(), terms.end(), [&converted](std::string_view term) { return converted.contains(decoded(term)); });
}

bool registerReaderMatches(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "reader_matches", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, readerMatches,
               nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace nvl::detail
