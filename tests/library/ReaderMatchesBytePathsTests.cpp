// The byte paths of reader_matches (ASCII rows; rows of ASCII and plain characters)
// against the general path that decodes, composes and lower-cases every row.

#include "library/CharacterKeys.h"
#include "library/ReaderMatches.h"
#include "library/SearchExcerpt.h"

#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

std::string visible(const std::string &bytes)
{
    std::string result;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            result += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            result += hex;
        }
    }
    return result;
}

bool decide(bool (*decision)(std::string_view, std::span<const std::string_view>), const std::string &text,
    const std::vector<std::string> &terms)
{
    const std::vector<std::string_view> views(terms.begin(), terms.end());
    return decision(text, views);
}

// Texts and terms made of ASCII (both cases, digits, punctuation, NUL) and of what
// would break a byte comparison: non-ASCII letters with case, decomposed marks, the
// Kelvin sign and dotted capital I (which lower-case to ASCII), CJK, and malformed
// UTF-8 including an overlong encoding of an ASCII letter.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    std::string text(bool asciiOnly, int maximumPieces = 10)
    {
        static const std::vector<std::string> other {"\xc3\x89", "\xc3\xa9", "e\xcc\x81", "\xe2\x84\xaa", "\xc4\xb0",
            "\xc3\x9f", "\xe4\xb8\xad", "\xff", "\xc3", "\xc1\xa1", "\xe0\xb8\x97"};
        return pieces(asciiOnly ? std::vector<std::string>() : other, 4, maximumPieces);
    }

    // Text mostly of ASCII and plain characters (Thai with its marks, CJK, Hangul
    // syllables, lower-case letters of other scripts) and capitals that lower-case
    // character by character, so that the plain path decides most rows, with now and then
    // a piece that must send a row the general way or that only looks like a capital:
    // a character that composes with the one before it (a mark, a jamo), Thai marks out
    // of canonical order, one whose lower case is longer or differs from its folding
    // (dotted capital I, a Cherokee capital), one that is no key to itself (ß, final
    // sigma), one that NFC replaces (the Kelvin and Ångström signs) and malformed UTF-8
    // of every kind.
    std::string plainText(int maximumPieces)
    {
        static const std::vector<std::string> plain {
            "\xe0\xb8\x81", // ก
            "\xe0\xb8\x97", // ท
            "\xe0\xb8\xb1", // Thai mai han-akat (a mark)
            "\xe0\xb8\xb4", // Thai sara i (a mark)
            "\xe0\xb8\xb8", // Thai sara u (class 103)
            "\xe0\xb8\xba", // Thai phinthu (class 9)
            "\xe0\xb9\x88", // Thai mai ek (class 107)
            "\xe0\xb8\x81\xe0\xb8\xb8\xe0\xb9\x88", // ก, sara u, mai ek: in canonical order
            "\xe4\xb8\xad",
            "\xe6\x96\x87", // 中文
            "\xf0\xa0\x80\x80", // U+20000, outside the BMP
            "\xed\x95\x9c",
            "\xea\xb0\x80", // 한, 가 (an LV syllable)
            "\xe1\x84\x80", // a leading jamo
            "\xc3\xa9",
            "\xc3\xb1",
            "\xcf\x83",
            "\xcf\x89", // é ñ σ ω
            "\xef\xbf\xbd",
            "\xef\xbb\xbf", // U+FFFD, a byte-order mark
            "\xef\xbf\xbf",
            "\xef\xb7\x90", // noncharacters U+FFFF, U+FDD0
            "\xea\xad\xb0", // Cherokee small a, which folds to the capital
            // A mark below (class 220) that ends no decomposition, after letters whose
            // decompositions end in marks of class 230 that NFD puts after it.
            "\xcc\x96",
            "\xc7\x96",
            "\xe1\xbb\x87", // U+0316, ǖ, ệ
            // Capitals that lower-case character by character: Vietnamese Đ, Ệ, Ơ, Greek Σ.
            "\xc4\x90",
            "\xe1\xbb\x86",
            "\xc6\xa0",
            "\xce\xa3",
        };
        static const std::vector<std::string> hostile {
            "\xcc\x81", // combining acute: composes with a letter before it
            "e\xcc\x81", "\xe1\x85\xa1", "\xe1\x86\xa8", // NFD é, a vowel jamo, a trailing jamo
            "\xe0\xb9\x88\xe0\xb8\xb8", // mai ek before sara u: out of canonical order
            "\xe0\xb8\xb8\xe0\xb8\xba", // class 103 before class 9
            "\xce\xa3", "\xcf\x82", "\xc3\x89", // Σ ς É
            "\xc4\xb0", "\xc3\x9f", "\xe2\x84\xaa", "\xe2\x84\xab", // İ ß, Kelvin and Ångström signs
            "\xe1\x8e\xa0", // Cherokee capital a, which lower-cases to the small one
            "\x80", "\xbf", "\xff", "\xfe", "\xc3", "\xc0\xaf", "\xc1\xa1", "\xe0\x80\xaf", // stray, overlong
            "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", // surrogates, too big
            "\xe0\xb8", "\xf0\x9f\x98", // cut sequences
        };
        std::vector<std::string> others = plain;
        if (number(2) == 0)
            others.insert(others.end(), hostile.begin(), hostile.end());
        return pieces(others, 1, maximumPieces);
    }

    // A term as browse would bind it (composed and lower-cased), often cut from the text
    // so that matches are common; sometimes a raw piece that no binding would produce
    // (of the plain path's pieces with `plainPieces`).
    std::string term(const std::string &text, bool plainPieces = false)
    {
        const int kind = std::uniform_int_distribution<int>(0, 3)(m_random);
        if (kind == 0)
            return plainPieces ? plainText(3) : this->text(false);
        const QString lowered
            = QString::fromUtf8(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C).toLower();
        if (lowered.isEmpty() || kind == 1) {
            if (plainPieces)
                return plainText(2);
            return this->text(std::uniform_int_distribution<int>(0, 1)(m_random) == 0).substr(0, 6);
        }
        const qsizetype start = std::uniform_int_distribution<qsizetype>(0, lowered.size() - 1)(m_random);
        const qsizetype length = std::uniform_int_distribution<qsizetype>(0, 5)(m_random);
        return lowered.mid(start, length).toStdString();
    }

    int number(int maximum) { return std::uniform_int_distribution<int>(0, maximum)(m_random); }

private:
    // ASCII pieces, and one of `others` in about one place in `oneIn` + 1.
    std::string pieces(const std::vector<std::string> &others, int oneIn, int maximumPieces)
    {
        static const std::vector<std::string> ascii {"a", "B", "s", "S", "k", "K", "i", "I", "e", "E", " ", "-", "0",
            "7", std::string(1, '\0'), "slow", "READING", "Notes"};
        const int count = std::uniform_int_distribution<int>(0, maximumPieces)(m_random);
        std::string result;
        for (int index = 0; index < count; ++index) {
            const bool pickOther = !others.empty() && std::uniform_int_distribution<int>(0, oneIn)(m_random) == 0;
            const std::vector<std::string> &from = pickOther ? others : ascii;
            result += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(m_random)];
        }
        return result;
    }

    std::mt19937 m_random;
};

std::string shown(const std::string &text, const std::vector<std::string> &terms)
{
    std::string result = "text \"" + visible(text) + "\", terms";
    for (const std::string &term : terms)
        result += " \"" + visible(term) + '"';
    return result;
}

struct Tally
{
    int matched = 0;
    int decidedPlainly = 0;
};

// Runs `rounds` generated rows through the function's decision, the plain path alone and
// the general path; stops at the first row where they differ.
Tally compareWithTheGeneralPath(
    int rounds, const std::function<std::string()> &text, const std::function<std::string(const std::string &)> &term)
{
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        const std::string row = text();
        std::vector<std::string> terms;
        const int count = 1 + round % 3;
        for (int index = 0; index < count; ++index)
            terms.push_back(term(row));
        const std::vector<std::string_view> views(terms.begin(), terms.end());

        const bool general = detail::containsAllTermsGenerally(row, views);
        const bool decided = detail::containsAllTerms(row, views);
        const std::optional<bool> plainly = detail::containsAllTermsIfPlain(row, views);
        tally.matched += general ? 1 : 0;
        tally.decidedPlainly += plainly ? 1 : 0;
        if (decided != general || (plainly && *plainly != general)) {
            ADD_FAILURE() << shown(row, terms) << ": general path " << general << ", decision " << decided
                          << ", plain path " << (plainly ? (*plainly ? "1" : "0") : "none");
            return tally;
        }
    }
    return tally;
}

TEST(ReaderMatchesAsciiPath, DecidesExactlyAsTheGeneralPathOnGeneratedInput)
{
    Generator generator(1314278476);
    const Tally tally = compareWithTheGeneralPath(
        50000, [&] { return generator.text(generator.number(1) == 0); },
        [&](const std::string &row) { return generator.term(row); });
    // The comparison means something only when both answers occur often.
    EXPECT_GT(tally.matched, 5000);
    EXPECT_LT(tally.matched, 45000);
}

// Long texts (a row's title, summary, category and search text run to hundreds of
// bytes), where the fast path compares sixteen places at a time.
TEST(ReaderMatchesAsciiPath, DecidesExactlyAsTheGeneralPathOnLongGeneratedInput)
{
    Generator generator(20261216);
    const Tally tally = compareWithTheGeneralPath(
        20000, [&] { return generator.text(generator.number(3) != 0, 80); },
        [&](const std::string &row) { return generator.term(row); });
    EXPECT_GT(tally.matched, 2000);
    EXPECT_LT(tally.matched, 18000);
}

TEST(ReaderMatchesPlainPath, DecidesExactlyAsTheGeneralPathOnGeneratedInput)
{
    Generator generator(424242);
    const Tally tally = compareWithTheGeneralPath(
        60000, [&] { return generator.plainText(generator.number(1) == 0 ? 10 : 80); },
        [&](const std::string &row) { return generator.term(row, true); });
    EXPECT_GT(tally.matched, 6000);
    EXPECT_LT(tally.matched, 54000);
    // Both the plain path and the fallback are taken often.
    EXPECT_GT(tally.decidedPlainly, 15000);
    EXPECT_LT(tally.decidedPlainly, 45000);
}

// Every character after a letter it might compose with: one the plain path takes must
// be its own composed form there and lower-case as the general path lower-cases it, and
// one that composes or decodes to something else must send the row the general way.
TEST(ReaderMatchesPlainPath, DecidesAsTheGeneralPathForEveryCharacter)
{
    int decidedPlainly = 0;
    int foundAsWritten = 0;
    for (char32_t character = 0x80; character < 0x110000; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const std::string encoded = QString::fromUcs4(&character, 1).toStdString();
        const std::string row = "Qe" + encoded;
        // "qe" ends right before the character, which may join the "e" when composed; the
        // character itself follows a letter and may take the ones after it.
        for (const std::vector<std::string> &terms :
            {std::vector<std::string> {encoded}, std::vector<std::string> {"qe" + encoded, "q"},
                std::vector<std::string> {"qe"}, std::vector<std::string> {encoded + "x"},
                std::vector<std::string> {QString::fromStdString(row).toLower().toStdString()},
                std::vector<std::string> {QString::fromStdString(encoded).toLower().toStdString()}}) {
            for (const std::string &text : {row, encoded + "Qe"}) {
                const std::vector<std::string_view> views(terms.begin(), terms.end());
                const bool general = detail::containsAllTermsGenerally(text, views);
                const std::optional<bool> plainly = detail::containsAllTermsIfPlain(text, views);
                const bool asWritten = detail::holdsEveryTermAsWritten(text, views);
                decidedPlainly += plainly ? 1 : 0;
                foundAsWritten += asWritten ? 1 : 0;
                if (detail::containsAllTerms(text, views) != general || (plainly && *plainly != general)
                    || (asWritten && !general)) {
                    ADD_FAILURE() << shown(text, terms) << ": general path " << general << ", plain path "
                                  << (plainly ? (*plainly ? "1" : "0") : "none") << ", as written " << asWritten;
                    return;
                }
            }
        }
    }
    // Most characters (CJK, Hangul syllables, lower-case letters, symbols) are plain.
    EXPECT_GT(decidedPlainly, 10000000);
    // So are most found terms: the bytes decide them.
    EXPECT_GT(foundAsWritten, 6000000);
}

TEST(ReaderMatchesAsciiPath, CoversTheCasesWhereBytesAndCharactersDiffer)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
    } cases[] = {
        {"ASCII text lower-cased", "Slow READING", {"reading", "slow"}, true},
        {"a term at the very end of a long text", std::string(40, 'x') + "Reading", {"reading"}, true},
        {"a term cut off by the end of a long text", std::string(40, 'x') + "Readin", {"reading"}, false},
        {"first and last letters fit, the middle does not", std::string(20, 'r') + "rxxxg", {"reading"}, false},
        {"an upper-case term never matches", "Slow READING", {"READING"}, false},
        {"a non-ASCII term never occurs in ASCII text", "cafe", {"caf\xc3\xa9"}, false},
        {"an overlong encoding is no ASCII letter", "a", {"\xc1\xa1"}, false},
        {"an empty term occurs everywhere", "", {""}, true},
        {"NUL is a byte like any other", std::string("a\0b", 3), {std::string("\0b", 2)}, true},
        {"the Kelvin sign lower-cases to k", "\xe2\x84\xaa", {"k"}, true},
        {"dotted capital I lower-cases to i and a dot", "\xc4\xb0", {"i\xcc\x87"}, true},
        {"decomposed text is composed", "Cafe\xcc\x81", {"caf\xc3\xa9"}, true},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        EXPECT_EQ(decide(detail::containsAllTerms, matchCase.text, matchCase.terms), matchCase.expected);
        EXPECT_EQ(decide(detail::containsAllTermsGenerally, matchCase.text, matchCase.terms), matchCase.expected);
    }
}

TEST(ReaderMatchesPlainPath, CoversTheCasesWhereBytesAndCharactersDiffer)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
        bool decidedPlainly;
    } cases[] = {
        {"Thai with marks in canonical order", "\xe0\xb8\x81\xe0\xb8\xb8\xe0\xb9\x88 Notes",
            {"\xe0\xb8\xb8\xe0\xb9\x88", "notes"}, true, true},
        {"Thai marks out of canonical order are reordered", "\xe0\xb8\x81\xe0\xb9\x88\xe0\xb8\xb8",
            {"\xe0\xb8\xb8\xe0\xb9\x88"}, true, false},
        {"ASCII capitals beside CJK are lower-cased", "\xe4\xb8\xad\xe6\x96\x87 READING",
            {"\xe4\xb8\xad\xe6\x96\x87 reading"}, true, true},
        {"an upper-case term never matches", "\xe4\xb8\xad READING", {"READING"}, false, true},
        {"a character outside the BMP", "\xf0\xa0\x80\x80x", {"\xf0\xa0\x80\x80x"}, true, true},
        {"an empty term occurs in any text", "\xe4\xb8\xad", {""}, true, true},
        {"a mark below after a letter with a mark above stays composed", "\xc7\x96\xcc\x96", {"\xc7\x96\xcc\x96"}, true,
            true},
        {"an LV syllable and a trailing jamo compose", "\xea\xb0\x80\xe1\x86\xa8", {"\xea\xb0\x81"}, true, false},
        {"leading and vowel jamo compose", "\xe1\x84\x80\xe1\x85\xa1", {"\xea\xb0\x80"}, true, false},
        {"decomposed Latin is composed", "\xe4\xb8\xad Cafe\xcc\x81", {"caf\xc3\xa9"}, true, false},
        {"capital sigma lower-cases", "\xce\xa3\xe4\xb8\xad", {"\xcf\x83\xe4\xb8\xad"}, true, true},
        {"a Vietnamese capital lower-cases", "\xc4\x90\xe1\xbb\x86 Notes", {"\xc4\x91\xe1\xbb\x87 notes"}, true, true},
        {"a Vietnamese capital is not its own lower case", "\xc4\x90i", {"\xc4\x90i"}, false, true},
        {"a lower-cased Vietnamese capital before a decomposed mark", "\xc6\xa0\xcc\x81", {"\xe1\xbb\x9b"}, true,
            false},
        // Vietnamese capitals with their marks, composed (Đ, Ư, Ờ, Ệ) or decomposed.
        {"a match across a capital far into a long row",
            std::string(300, 'x') + " \xc4\x90\xe1\xbb\x9cI s\xe1\xbb\x91ng " + std::string(300, 'y'),
            {"\xc4\x91\xe1\xbb\x9di s\xe1\xbb\x91ng"}, true, true},
        {"a match that ends in the last capital of the row",
            "ng\xc6\xb0\xe1\xbb\x9di " + std::string(200, 'x') + " NG\xc6\xaf\xe1\xbb\x9cI",
            {"x ng\xc6\xb0\xe1\xbb\x9di"}, true, true},
        {"a match between capitals that touches none",
            "\xc4\x90i " + std::string(100, 'x') + " ng\xc6\xb0\xe1\xbb\x9di " + std::string(100, 'x')
                + " \xe1\xbb\x86",
            {"x ng\xc6\xb0\xe1\xbb\x9di x"}, true, true},
        {"capitals close together, a match over all of them", "\xc4\x90\xc6\xaf\xe1\xbb\x9c\xe1\xbb\x86",
            {"\xc4\x91\xc6\xb0\xe1\xbb\x9d\xe1\xbb\x87"}, true, true},
        {"a word that only lower-casing could give is absent", "\xc4\x90i \xc4\x91\xc3\xa2u " + std::string(50, 'x'),
            {"\xc4\x91i \xc4\x91\xc3\xa2u n\xe1\xbb\xaf"
             "a"},
            false, true},
        {"capitals that lower-case to other letters", "NG\xc6\xaf\xc6\xa0I", {"ng\xc6\xb0\xe1\xbb\x9di"}, false, true},
        {"a decomposed capital with a horn and a grave", "Ng\xc6\xb0O\xcc\x9b\xcc\x80i", {"ng\xc6\xb0\xe1\xbb\x9di"},
            true, false},
        {"a capital with marks out of canonical order",
            "\xc4\x90"
            "E\xcc\x82\xcc\xa3",
            {"\xc4\x91\xe1\xbb\x87"}, true, false},
        {"dotted capital I lower-cases to i and a dot", "\xc4\xb0\xe4\xb8\xad", {"i\xcc\x87\xe4\xb8\xad"}, true, true},
        {"a match may end inside the lower case of one character", "\xc4\xb0\xe4\xb8\xad", {"i"}, true, true},
        {"sharp s stays itself when lower-cased",
            "Stra\xc3\x9f"
            "e",
            {"stra\xc3\x9f"
             "e"},
            true, true},
        {"sharp s is no double s",
            "Stra\xc3\x9f"
            "e",
            {"strasse"}, false, true},
        {"the Kelvin sign lower-cases to k", "\xe2\x84\xaa\xe4\xb8\xad", {"k\xe4\xb8\xad"}, true, false},
        {"a Cherokee capital lower-cases to the small letter", "\xe1\x8e\xa0", {"\xea\xad\xb0"}, true, true},
        {"a Cherokee capital is not its own lower case", "\xe1\x8e\xa0", {"\xe1\x8e\xa0"}, false, true},
        {"a stray byte decodes to a replacement character", "\xe4\xb8\xad\xff", {"\xef\xbf\xbd"}, true, false},
        {"a malformed term decodes to a replacement character", "\xe4\xb8\xad\xef\xbf\xbd", {"\xff"}, true, false},
        {"an encoded surrogate is malformed", "\xed\xa0\x80\xe4\xb8\xad", {"\xef\xbf\xbd"}, true, false},
        {"an overlong form is no ASCII letter", "\xe4\xb8\xad\xc1\xa1", {"a"}, false, false},
        {"a byte-order mark inside the text is a character", "\xe4\xb8\xad\xef\xbb\xbf", {"\xe4\xb8\xad\xef\xbb\xbf"},
            true, true},
        {"a byte-order mark that starts the text is a character", "\xef\xbb\xbf\xe4\xb8\xad",
            {"\xef\xbb\xbf\xe4\xb8\xad"}, true, true},
        {"text after a byte-order mark that starts the text", "\xef\xbb\xbf\xe4\xb8\xad", {"\xe4\xb8\xad"}, true, true},
        {"a byte-order mark alone needs one in the text", "\xe4\xb8\xad", {"\xef\xbb\xbf"}, false, true},
        {"a byte-order mark alone in ASCII text", "abc", {"\xef\xbb\xbf"}, false, true},
        {"a term that starts with a byte-order mark needs it in the text", "abc",
            {"\xef\xbb\xbf"
             "b"},
            false, true},
        {"two byte-order marks that start the text are two characters", "\xef\xbb\xbf\xef\xbb\xbf\xe4\xb8\xad",
            {"\xef\xbb\xbf\xef\xbb\xbf\xe4\xb8\xad"}, true, true},
        {"a byte-order mark before a decomposed letter",
            "\xef\xbb\xbf"
            "Cafe\xcc\x81",
            {"\xef\xbb\xbf"
             "caf\xc3\xa9"},
            true, false},
        {"a cut sequence is malformed", "\xe4\xb8\xad\xe4\xb8", {"\xe4\xb8\xad\xef\xbf\xbd"}, true, false},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        const std::vector<std::string_view> views(matchCase.terms.begin(), matchCase.terms.end());
        EXPECT_EQ(detail::containsAllTerms(matchCase.text, views), matchCase.expected);
        EXPECT_EQ(detail::containsAllTermsGenerally(matchCase.text, views), matchCase.expected);
        const std::optional<bool> plainly = detail::containsAllTermsIfPlain(matchCase.text, views);
        EXPECT_EQ(plainly.has_value(), matchCase.decidedPlainly);
        if (plainly) {
            EXPECT_EQ(*plainly, matchCase.expected);
        }
    }
}

// Terms found on the row's bytes: only where nothing composes with the found bytes, and
// only for terms that are their own composed, lower-cased form.
TEST(ReaderMatchesAsWritten, FindsOnlyWhatTheGeneralPathFinds)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
        bool asWritten;
    } cases[] = {
        {"a Vietnamese word at the start of a sentence",
            "S\xc3\xa1"
            "ch hay",
            {"s\xc3\xa1"
             "ch"},
            true, true},
        {"two Vietnamese words after a capital with a bar",
            "\xc4\x90\xe1\xbb\x8c"
            "C s\xc3\xa1"
            "ch ph\xe1\xba\xa3n",
            {"s\xc3\xa1"
             "ch",
                "ph\xe1\xba\xa3n"},
            true, true},
        {"a word at the very end of the row",
            "ng\xc3\xa2n s\xc3\xa1"
            "ch",
            {"s\xc3\xa1"
             "ch"},
            true, true},
        {"a word before a capital with stacked marks",
            "s\xc3\xa1"
            "ch\xe1\xbb\x86",
            {"s\xc3\xa1"
             "ch"},
            true, true},
        {"a dot below that composes with the last letter", "sach\xcc\xa3", {"sach"}, false, false},
        {"an acute that composes with the last letter", "Cafe\xcc\x81", {"cafe"}, false, false},
        {"a mark that composes with nothing stays after the word",
            "s\xc3\xa1"
            "ch\xcc\x81",
            {"s\xc3\xa1"
             "ch"},
            true, false},
        {"a later place where nothing joins", "cafe\xcc\x81 cafe", {"cafe"}, true, true},
        {"a stacked tone mark written apart after the word's last vowel",
            "vi\xe1\xbb\x87"
            "t nam vie\xcc\xa3\xcc\x82",
            {"vi\xe1\xbb\x87"
             "t"},
            true, true},
        {"the word written decomposed is for the general way", "vie\xcc\xa3\xcc\x82t",
            {"vi\xe1\xbb\x87"
             "t"},
            true, false},
        {"marks out of canonical order are for the general way", "vie\xcc\x82\xcc\xa3t",
            {"vi\xe1\xbb\x87"
             "t"},
            true, false},
        {"a capital with a tone mark is no lower-case letter", "VI\xe1\xbb\x86T", {"vi\xe1\xbb\x87t"}, true, false},
        {"an upper-case term is never found as written", "VI\xe1\xbb\x86T", {"VI\xe1\xbb\x86T"}, false, false},
        {"a term of a lower-case letter with a capital of its own", "\xc4\x91i", {"\xc4\x91i"}, true, true},
        {"a term with a capital past ASCII", "\xc4\x90i", {"\xc4\x90i"}, false, false},
        {"a malformed sequence before the word",
            "\xe1\xba"
            "s\xc3\xa1"
            "ch",
            {"s\xc3\xa1"
             "ch"},
            true, true},
        {"a cut sequence right after the word",
            "s\xc3\xa1"
            "ch\xcc",
            {"s\xc3\xa1"
             "ch"},
            true, false},
        {"a malformed term", "\xff", {"\xff"}, true, false},
        {"an LV syllable before a trailing jamo", "\xea\xb0\x80\xe1\x86\xa8", {"\xea\xb0\x80"}, false, false},
        {"an LV syllable before another", "\xea\xb0\x80\xea\xb0\x80", {"\xea\xb0\x80"}, true, true},
        {"a character outside the BMP before a mark", "\xf0\xa0\x80\x80\xcc\x81", {"\xf0\xa0\x80\x80"}, true, false},
        {"a surrogate pair's character found", "x\xf0\x9f\x91\x8dy", {"\xf0\x9f\x91\x8d"}, true, true},
        {"an empty term is left to the other paths", "abc\xc3\xa9", {""}, true, false},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        const std::vector<std::string_view> views(matchCase.terms.begin(), matchCase.terms.end());
        EXPECT_EQ(detail::containsAllTerms(matchCase.text, views), matchCase.expected);
        EXPECT_EQ(detail::containsAllTermsGenerally(matchCase.text, views), matchCase.expected);
        EXPECT_EQ(detail::holdsEveryTermAsWritten(matchCase.text, views), matchCase.asWritten);
    }
}

TEST(ReaderMatchesPlainPath, TakesAsPlainOnlyCharactersThatThePlainKeysSayAre)
{
    for (const detail::CharacterRange &range : detail::plainRanges) {
        for (char32_t character = range.first; character <= range.last; ++character) {
            const detail::CharacterKey &key = detail::characterKey(character);
            // Excerpts key such characters unit by unit without looking them up too.
            ASSERT_TRUE(key.plain && key.lowerCased && key.combiningClass == 0 && key.standsAlone && key.identity
                && key.composedAlone)
                << "U+" << std::hex << unsigned(character);
        }
    }
}

// Rows that lack a word's run of ASCII letters are turned down on their ASCII bytes
// alone. That rests on this: composing and lower-casing a character past ASCII makes an
// ASCII letter or digit only of İ (an "i" with a dot after it) and the Kelvin sign.
TEST(ReaderMatchesQuickReject, OnlyDottedCapitalIAndTheKelvinSignBecomeAsciiLettersOrDigits)
{
    std::vector<char32_t> becomingAscii;
    for (char32_t character = 0x80; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const QString converted = QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_C).toLower();
        const bool asciiLetterOrDigit = std::any_of(converted.begin(), converted.end(), [](QChar unit) {
            return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
        });
        if (asciiLetterOrDigit)
            becomingAscii.push_back(character);
    }
    EXPECT_EQ(becomingAscii, (std::vector<char32_t> {0x130, 0x212A}));
    EXPECT_EQ(QString(QChar(0x130)).toLower(), u"i\u0307"_s);
    EXPECT_EQ(QString(QChar(0x212A)).normalized(QString::NormalizationForm_C).toLower(), u"k"_s);
}

TEST(ReaderMatchesQuickReject, TurnsDownNoRowThatHoldsEveryTerm)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
    } cases[] = {
        {"composed Vietnamese", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", {"vi\xe1\xbb\x87t", "ti\xe1\xba\xbfng"}, true},
        {"decomposed Vietnamese", "Tie\xcc\x82\xcc\x81ng Vie\xcc\xa3\xcc\x82t", {"ti\xe1\xba\xbfng", "vi\xe1\xbb\x87t"},
            true},
        {"capitals of a Vietnamese word", "NGHI\xc3\x8aN C\xe1\xbb\xa8U", {"nghi\xc3\xaan", "c\xe1\xbb\xa9u"}, true},
        {"a word missing from Vietnamese text", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", {"nghi\xc3\xaan"}, false},
        {"one of two words missing", "nghi\xc3\xaan c\xe1\xbb\xa9u", {"nghi\xc3\xaan", "trong"}, false},
        {"the Kelvin sign in a word",
            "\xe2\x84\xaa"
            "ey \xc3\xa9t\xc3\xa9",
            {"key"}, true},
        {"the Kelvin sign inside a word",
            "ma\xe2\x84\xaa"
            "er \xc3\xa9t\xc3\xa9",
            {"maker"}, true},
        {"dotted capital I ending a run", "\xc3\xa9 SAB\xc4\xb0H", {"sabi\xcc\x87h"}, true},
        {"dotted capital I starting a word", "\xc3\xa9 \xc4\xb0stanbul", {"i\xcc\x87stanbul"}, true},
        {"the Angstrom sign", "\xe2\x84\xabngstr\xc3\xb6m", {"\xc3\xa5ngstr\xc3\xb6m"}, true},
        {"fullwidth letters stay fullwidth", "\xef\xbd\x8e\xef\xbd\x87\xef\xbd\x88 \xc3\xa9", {"ngh"}, false},
        {"markup splitting a word", "ng<b>h</b>i\xc3\xaan", {"nghi\xc3\xaan"}, false},
        {"a stray byte before a word", "\xc3nghi\xc3\xaan", {"nghi\xc3\xaan"}, true},
        {"a cut sequence before a word", "\xe0\xb8nghi\xc3\xaan", {"nghi\xc3\xaan"}, true},
        {"digits of a word", "\xc3\xa9 2026", {"2026"}, true},
        {"digits missing", "\xc3\xa9 2025", {"2026"}, false},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        EXPECT_EQ(decide(detail::containsAllTerms, matchCase.text, matchCase.terms), matchCase.expected);
        EXPECT_EQ(decide(detail::containsAllTermsGenerally, matchCase.text, matchCase.terms), matchCase.expected);
    }
}

// Rows that lack the bytes of a word's run of ideographs, syllables, kana or Thai are
// turned down before anything is decoded. That rests on this: composing and lower-casing
// a character makes a character of those kinds other than itself only of the kind's
// others.
TEST(ReaderMatchesQuickReject, MakesACharacterOfANeedleKindOnlyOfItselfOrItsOthers)
{
    int fromOthers = 0;
    for (char32_t character = 1; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const std::string utf8 = text.toStdString();
        for (const char32_t made : text.normalized(QString::NormalizationForm_C).toLower().toUcs4()) {
            const unsigned others = detail::rowNeedleOthers(made);
            if (others == detail::RowNeedle::notOfAKind || made == character)
                continue;
            ++fromOthers;
            ASSERT_TRUE(detail::holdsRowNeedleOthers(utf8, others))
                << "U+" << std::hex << unsigned(character) << " makes U+" << unsigned(made);
        }
    }
    // The compatibility ideographs.
    EXPECT_GT(fromOthers, 800);
    // Composing makes syllables of jamo and voiced kana of marks, which are the others.
    EXPECT_EQ(QString(u"\u1100\u1161\u11A8"_s).normalized(QString::NormalizationForm_C), u"\uAC01"_s);
    EXPECT_EQ(QString(u"\uAC00\u11A8"_s).normalized(QString::NormalizationForm_C), u"\uAC01"_s);
    EXPECT_EQ(QString(u"\u304B\u3099"_s).normalized(QString::NormalizationForm_C), u"\u304C"_s);
}

TEST(ReaderMatchesQuickReject, TakesTheLongestRunOfANeedleKindWithItsOthers)
{
    using Needle = detail::RowNeedle;
    const struct
    {
        std::string term;
        std::optional<std::string> run;
        unsigned others;
    } cases[] = {
        {"\xe8\xaf\xbb\xe4\xb9\xa6", "\xe8\xaf\xbb\xe4\xb9\xa6", Needle::compatibilityIdeographs},
        {"ab\xea\xb0\x81", "\xea\xb0\x81", Needle::conjoiningJamo},
        {"\xe3\x81\x8c\xe4\xb8\xad", "\xe3\x81\x8c\xe4\xb8\xad",
            Needle::voicedSoundMarks | Needle::compatibilityIdeographs},
        {"\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\xb1", "\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\xb1", Needle::none},
        // A tone mark (class 107) ends a run.
        {"\xe0\xb8\x97\xe0\xb8\xb5\xe0\xb9\x88\xe0\xb8\x99", "\xe0\xb8\x97\xe0\xb8\xb5", Needle::none},
        // The longer run after an ASCII letter; a long sound mark is of no kind.
        {"\xe4\xb8\xad"
         "x\xe8\xaf\xbb\xe4\xb9\xa6",
            "\xe8\xaf\xbb\xe4\xb9\xa6", Needle::compatibilityIdeographs},
        {"\xe3\x82\x99\xe4\xb8\xad", "\xe4\xb8\xad", Needle::compatibilityIdeographs},
        {"vi\xe1\xbb\x87t", std::nullopt, Needle::none},
        {"\xe4\xb8", std::nullopt, Needle::none}, // cut
        {"", std::nullopt, Needle::none},
    };
    for (const auto &needleCase : cases) {
        SCOPED_TRACE(visible(needleCase.term));
        const std::optional<Needle> needle = detail::rowNeedleOf(needleCase.term);
        ASSERT_EQ(needle.has_value(), needleCase.run.has_value());
        if (needle) {
            EXPECT_EQ(std::string(needle->run), *needleCase.run);
            EXPECT_EQ(needle->others, needleCase.others);
        }
    }
}

TEST(ReaderMatchesQuickReject, TurnsDownNoRowWhoseRunComesFromOthers)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
    } cases[] = {
        {"an ideograph word", "x \xe8\xaf\xbb\xe4\xb9\xa6 y", {"\xe8\xaf\xbb\xe4\xb9\xa6"}, true},
        {"an ideograph word missing", "x \xe8\xaf\xbb \xe4\xb9\xa6 y", {"\xe8\xaf\xbb\xe4\xb9\xa6"}, false},
        {"a compatibility ideograph", "x\xef\xa4\x80y", {"\xe8\xb1\x88"}, true},
        {"a supplementary compatibility ideograph", "x\xf0\xaf\xa0\x80y", {"\xe4\xb8\xbd"}, true},
        {"jamo making a syllable", "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", {"\xea\xb0\x81"}, true},
        {"a syllable and a final jamo", "\xea\xb0\x80\xe1\x86\xa8", {"\xea\xb0\x81"}, true},
        {"a syllable missing", "\xea\xb0\x80\xea\xb0\x82", {"\xea\xb0\x81"}, false},
        {"a decomposed voiced kana", "\xe3\x81\x8b\xe3\x82\x99\xe3\x81\x84", {"\xe3\x81\x8c\xe3\x81\x84"}, true},
        {"an unvoiced kana voiced by a mark", "\xe3\x81\x8b\xe3\x82\x99", {"\xe3\x81\x8b"}, false},
        {"a Thai word with its marks", "\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\xb1\xe0\xb8\x87",
            {"\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\xb1\xe0\xb8\x87"}, true},
        {"Thai marks out of canonical order", "\xe0\xb8\xab\xe0\xb8\xb8\xe0\xb8\xba",
            {"\xe0\xb8\xab\xe0\xb8\xba\xe0\xb8\xb8"}, true},
        {"a Thai word missing", "\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\x87",
            {"\xe0\xb8\xab\xe0\xb8\x99\xe0\xb8\xb1\xe0\xb8\x87"}, false},
        {"ideographs around an ASCII capital",
            "\xe4\xb8\xad"
            "AI\xe6\x96\x87",
            {"\xe4\xb8\xad"
             "ai\xe6\x96\x87"},
            true},
        {"one of two words missing", "\xe8\xaf\xbb\xe4\xb9\xa6", {"\xe8\xaf\xbb", "\xe4\xb8\xad"}, false},
        {"a stray byte inside a run", "\xe8\xaf\xbb\xff\xe4\xb9\xa6", {"\xe8\xaf\xbb\xe4\xb9\xa6"}, false},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        EXPECT_EQ(decide(detail::containsAllTerms, matchCase.text, matchCase.terms), matchCase.expected);
        EXPECT_EQ(decide(detail::containsAllTermsGenerally, matchCase.text, matchCase.terms), matchCase.expected);
    }
}

// The byte search finds the first place at or after `from`, near the ends of the text
// and of the sixteen-byte steps alike, and never a place that only its first and last
// bytes fit.
TEST(ReaderMatchesFindBytes, FindsTheFirstPlaceAsStringViewFindDoes)
{
    std::mt19937 random(5701);
    const std::string alphabet = "ab\xe0\xb8\xab";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 70)(random);
        for (int index = 0; index < length; ++index)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        std::string needle;
        const int needleLength = std::uniform_int_distribution<int>(1, 4)(random);
        for (int index = 0; index < needleLength; ++index)
            needle += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size() + 1)(random);
        const std::size_t expected
            = from > text.size() ? std::string_view::npos : std::string_view(text).find(needle, from);
        ASSERT_EQ(detail::findBytes(text, needle, from), expected)
            << visible(text) << " / " << visible(needle) << " from " << from;
    }
    EXPECT_EQ(detail::findBytes("abc", "", 1), 1u);
    EXPECT_EQ(detail::findBytes("abc", "abcd", 0), std::string_view::npos);
}

// Rows without a word's Latin letter with diacritics followed by the letters after it are
// turned down on their bytes. That rests on this: composing and lower-casing a character
// makes such a letter other than itself only of a capital of it or with a combining mark.
TEST(ReaderMatchesQuickReject, MakesALatinLetterWithDiacriticsOnlyOfItselfItsCapitalsOrMarks)
{
    int fromCapitals = 0;
    for (char32_t character = 1; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const std::string utf8 = text.toStdString();
        for (const char32_t made : text.normalized(QString::NormalizationForm_C).toLower().toUcs4()) {
            const std::optional<SearchExcerpt::BodyNeedle> needle
                = SearchExcerpt::bodyNeedleOf(QString::fromUcs4(&made, 1));
            if (!needle || needle->others != SearchExcerpt::BodyNeedle::Others::combiningMarks || made == character)
                continue;
            const bool capital
                = std::find(needle->capitals.begin(), needle->capitals.end(), utf8) != needle->capitals.end();
            fromCapitals += capital;
            ASSERT_TRUE(capital || SearchExcerpt::holdsOthers(utf8, needle->others))
                << "U+" << std::hex << unsigned(character) << " makes U+" << unsigned(made);
        }
    }
    EXPECT_GT(fromCapitals, 200);
}

TEST(ReaderMatchesQuickReject, TurnsDownNoRowWhoseLatinWordComesAnotherWay)
{
    const struct
    {
        const char *name;
        std::string text;
        std::vector<std::string> terms;
        bool expected;
    } cases[] = {
        {"a Vietnamese word",
            "Nh\xe1\xbb\xafng cu\xe1\xbb\x91n s\xc3\xa1"
            "ch hay",
            {"s\xc3\xa1"
             "ch"},
            true},
        {"in capitals",
            "NH\xe1\xbb\xaeNG S\xc3\x81"
            "CH",
            {"s\xc3\xa1"
             "ch"},
            true},
        {"decomposed",
            "sa\xcc\x81"
            "ch",
            {"s\xc3\xa1"
             "ch"},
            true},
        {"a capital decomposed",
            "SA\xcc\x81"
            "CH",
            {"s\xc3\xa1"
             "ch"},
            true},
        {"the letter without the letters after it",
            "s\xc3\xa1 ch s\xc3\xa1"
            "c",
            {"s\xc3\xa1"
             "ch"},
            false},
        {"another letter",
            "s\xc3\xa0"
            "ch",
            {"s\xc3\xa1"
             "ch"},
            false},
        {"markup between the letters", "s\xc3\xa1<b>ch",
            {"s\xc3\xa1"
             "ch"},
            false},
        {"the Kelvin sign after the letter", "\xc3\xa9\xe2\x84\xaa", {"\xc3\xa9k"}, true},
        {"dotted capital I after the letter", "\xc3\xa9\xc4\xb0", {"\xc3\xa9i\xcc\x87"}, true},
        {"a long s after the letter, which lower-casing keeps", "\xc3\xa9\xc5\xbf", {"\xc3\xa9s"}, false},
        {"a word with two marks in capitals", "VI\xe1\xbb\x86T", {"vi\xe1\xbb\x87t"}, true},
        {"marks in the other order", "vie\xcc\x82\xcc\xa3t", {"vi\xe1\xbb\x87t"}, true},
        {"one of two words missing",
            "s\xc3\xa1"
            "ch",
            {"s\xc3\xa1"
             "ch",
                "ph\xe1\xba\xa3n"},
            false},
    };
    for (const auto &matchCase : cases) {
        SCOPED_TRACE(matchCase.name);
        EXPECT_EQ(decide(detail::containsAllTerms, matchCase.text, matchCase.terms), matchCase.expected);
        EXPECT_EQ(decide(detail::containsAllTermsGenerally, matchCase.text, matchCase.terms), matchCase.expected);
    }
}

} // namespace
} // namespace nvl
