/*
 * Holds the fast term matcher, containsAllTerms, to the answers of the general one,
 * containsAllTermsGenerally. Generator makes random texts and terms from a fixed seed, both
 * matchers judge the same input through decide(), and the first disagreement is reported with its
 * bytes made visible. A table of chosen cases then fixes the right answer for both, since
 * agreement alone would not reveal an error they share.
 */
#include "library/ReaderMatches.h"

#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

std::string visible(const std::string &bytes)
{
    std::string result;
    // The byte must be unsigned: as a negative char, 0xC3 would be widened when passed to snprintf
    // and print as ffffffc3 instead of c3.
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
    // The views borrow from the caller's strings, which outlive the call, so a decision function
    // must not keep them.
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
    // A seed repeats the same inputs with one standard library, but the distributions may draw
    // differently in another. Adding or reordering a draw changes everything generated after it.
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    std::string text(bool asciiOnly, int maximumPieces = 10)
    {
        // The NUL piece needs the count constructor, because a string built from the literal "\0"
        // would be empty.
        static const std::vector<std::string> ascii {"a", "B", "s", "S", "k", "K", "i", "I", "e", "E", " ", "-", "0",
            "7", std::string(1, '\0'), "slow", "READING", "Notes"};
        // Pieces are joined without regard to character borders, so a lone lead byte can end up
        // before any other piece. The pair C1 A1 would decode to 0x61, the letter "a", if overlong
        // forms were accepted.
        static const std::vector<std::string> other {"\xc3\x89", "\xc3\xa9", "e\xcc\x81", "\xe2\x84\xaa", "\xc4\xb0",
            "\xc3\x9f", "\xe4\xb8\xad", "\xff", "\xc3", "\xc1\xa1", "\xe0\xb8\x97"};
        // A count of zero is possible, so empty texts occur as well.
        const int count = std::uniform_int_distribution<int>(0, maximumPieces)(m_random);
        std::string result;
        for (int index = 0; index < count; ++index) {
            // About one piece in five is non-ASCII when mixing is allowed. For ASCII-only text the
            // number is not drawn at all.
            const bool pickOther = !asciiOnly && std::uniform_int_distribution<int>(0, 4)(m_random) == 0;
            const std::vector<std::string> &pieces = pickOther ? other : ascii;
            result += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(m_random)];
        }
        return result;
    }

    // A term as browse would bind it (composed and lower-cased), often cut from the text
    // so that matches are common; sometimes a raw piece that no binding would produce.
    std::string term(const std::string &text)
    {
        // Kind 0 gives a raw piece of up to ten parts, kind 1 a raw piece of at most six bytes,
        // and kinds 2 and 3 a cut from the text.
        const int kind = std::uniform_int_distribution<int>(0, 3)(m_random);
        if (kind == 0)
            return this->text(false);
        const QString lowered
            = QString::fromUtf8(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C).toLower();
        // The empty case must leave here, since the range for the start below would otherwise run
        // from 0 to -1. Cutting at six bytes may split a character, which adds malformed terms.
        if (lowered.isEmpty() || kind == 1)
            return this->text(std::uniform_int_distribution<int>(0, 1)(m_random) == 0).substr(0, 6);
        const qsizetype start = std::uniform_int_distribution<qsizetype>(0, lowered.size() - 1)(m_random);
        // A length of 0 yields an empty term, and mid() shortens a cut that would pass the end.
        // From "slow", start 1 and length 2 give "lo".
        const qsizetype length = std::uniform_int_distribution<qsizetype>(0, 5)(m_random);
        return lowered.mid(start, length).toStdString();
    }

    // The maximum is included: number(1) is a coin toss and number(2) gives 0, 1 or 2.
    int number(int maximum) { return std::uniform_int_distribution<int>(0, maximum)(m_random); }

private:
    std::mt19937 m_random;
};

TEST(ReaderMatchesAsciiPath, DecidesExactlyAsTheGeneralPathOnGeneratedInput)
{
    Generator generator(1314278476);
    int matched = 0;
    for (int round = 0; round < 50000; ++round) {
        const std::string text = generator.text(generator.number(1) == 0);
        std::vector<std::string> terms;
        const int count = 1 + generator.number(2);
        for (int index = 0; index < count; ++index)
            terms.push_back(generator.term(text));

        const bool general = decide(detail::containsAllTermsGenerally, text, terms);
        const bool fast = decide(detail::containsAllTerms, text, terms);
        matched += general ? 1 : 0;
        if (fast != general) {
            std::string shownTerms;
            for (const std::string &term : terms)
                shownTerms += " \"" + visible(term) + '"';
            ADD_FAILURE() << "text \"" << visible(text) << "\", terms" << shownTerms << ": general path " << general
                          << ", fast path " << fast;
            // Stops at the first disagreement, because the match counts below say nothing about an
            // unfinished run.
            return;
        }
    }
    // The comparison means something only when both answers occur often.
    EXPECT_GT(matched, 5000);
    // The bounds are 10% and 90% of the 50,000 rounds.
    EXPECT_LT(matched, 45000);
}

// Long texts (a row's title, summary, category and search text run to hundreds of
// bytes), where the fast path compares sixteen places at a time.
TEST(ReaderMatchesAsciiPath, DecidesExactlyAsTheGeneralPathOnLongGeneratedInput)
{
    Generator generator(20261216);
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        // Three texts in four are pure ASCII. A mixed text of 40 pieces would stay ASCII by chance
        // only about once in 7,500 times, so long ASCII input has to be requested.
        const std::string text = generator.text(generator.number(3) != 0, 80);
        std::vector<std::string> terms;
        const int count = 1 + generator.number(2);
        for (int index = 0; index < count; ++index)
            terms.push_back(generator.term(text));

        const bool general = decide(detail::containsAllTermsGenerally, text, terms);
        const bool fast = decide(detail::containsAllTerms, text, terms);
        matched += general ? 1 : 0;
        if (fast != general) {
            std::string shownTerms;
            for (const std::string &term : terms)
                shownTerms += " \"" + visible(term) + '"';
            ADD_FAILURE() << "text \"" << visible(text) << "\", terms" << shownTerms << ": general path " << general
                          << ", fast path " << fast;
            return;
        }
    }
    EXPECT_GT(matched, 2000);
    EXPECT_LT(matched, 18000);
}

TEST(ReaderMatchesAsciiPath, CoversTheCasesWhereBytesAndCharactersDiffer)
{
    // Terms are taken as already lower-cased, so "READING" finds nothing even in equal text. In
    // the row with the "rxxxg" ending, "r" at index 18 and "g" at index 24 lie as far apart as in
    // "reading", so only comparing the letters between them rejects the place.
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
        // Both matchers are held to the written answer, not just to each other.
        EXPECT_EQ(decide(detail::containsAllTerms, matchCase.text, matchCase.terms), matchCase.expected);
        EXPECT_EQ(decide(detail::containsAllTermsGenerally, matchCase.text, matchCase.terms), matchCase.expected);
    }
}

} // namespace
} // namespace nvl
