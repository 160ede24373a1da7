/*
 * Checks the helpers that decide whether a whole text fits a pattern or an ASCII character class.
 * The central rule is that nothing may be left over: whole() builds an anchored pattern, and
 * matchesWhole() checks the extent of a match itself, so either one refuses a trailing line feed.
 * The length-taking checks are given texts of the right length with one wrong character, so that
 * the two conditions are tested apart.
 */
#include "platform/Patterns.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;
namespace patterns = nvl::patterns;

TEST(Patterns, WholeRefusesAMatchBeforeAFinalLineFeed)
{
    const QString text = u"abc\n"_s;
    // The trap this helper exists for: a plain "^...$" accepts the line feed.
    ASSERT_TRUE(QRegularExpression(u"^[a-z]+$"_s).match(text).hasMatch());
    // Callers also match whole() patterns directly to read captures, so the pattern itself must refuse.
    EXPECT_FALSE(patterns::whole(u"[a-z]+"_s).match(text).hasMatch());
    // The alternation needs a group inside the anchors. With bare anchors, the start would bind to
    // "a" alone and "ab" would match.
    EXPECT_FALSE(patterns::whole(u"a|b"_s).match(u"ab"_s).hasMatch());
    EXPECT_FALSE(patterns::matchesWhole(patterns::whole(u"[a-z]+"_s), text));
    // The inner "$" accepts the place before the line feed, so the outer anchor has to refuse what
    // remains.
    EXPECT_FALSE(patterns::matchesWhole(patterns::whole(u"^[a-z]+$"_s), text));
}

TEST(Patterns, WholeMatchesTheEntireTextOnly)
{
    struct Case
    {
        QString pattern;
        QString text;
        bool expected;
    };
    const Case cases[] = {
        {u"[a-z]+"_s, u"abc"_s, true},
        {u"[a-z]+"_s, u"abc1"_s, false},
        {u"[a-z]+"_s, u"1abc"_s, false},
        {u"[a-z]+"_s, u""_s, false},
        {u"[a-z]*"_s, u""_s, true},
        {u"a|b"_s, u"ab"_s, false}, // an alternation is anchored as a whole
        {u"a|b"_s, u"b"_s, true},
        {u"\\d{4}"_s, u"2024"_s, true},
        {u"\\d{4}"_s, u"20245"_s, false},
    };
    for (const Case &c : cases) {
        // The same pattern appears with several texts, so the trace names both.
        SCOPED_TRACE(c.pattern.toStdString() + " on \"" + c.text.toStdString() + '"');
        EXPECT_EQ(patterns::matchesWhole(patterns::whole(c.pattern), c.text), c.expected);
    }
}

TEST(Patterns, WholeKeepsTheOptions)
{
    const QRegularExpression pattern = patterns::whole(u"abc"_s, QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(patterns::matchesWhole(pattern, u"ABC"_s));
}

TEST(Patterns, MatchesWholeRefusesAPartialMatchOfAnUnanchoredPattern)
{
    // This pattern did not go through whole(). It matches "abc", three of the four characters, and
    // matchesWhole() must notice the one left over.
    EXPECT_FALSE(patterns::matchesWhole(QRegularExpression(u"[a-z]+"_s), u"abc1"_s));
}

TEST(Patterns, WholeRefusesAnInvalidPattern)
{
    EXPECT_THROW(patterns::whole(u"(unclosed"_s), std::invalid_argument);
}

TEST(Patterns, IsLowerHexChecksLengthAndDigits)
{
    struct Case
    {
        QString text;
        qsizetype length;
        bool expected;
    };
    // "deadbeef" with its line feed is 9 characters long, so the length fits and only the digit
    // check can refuse it. Length 0 accepts the empty text, and a negative length fits no text.
    const Case cases[] = {
        {u"0123456789abcdef"_s, 16, true},
        {u"0123456789abcdef"_s, 15, false},
        {u"0123456789abcdef"_s, 17, false},
        {u"0123456789ABCDEF"_s, 16, false},
        {u"0123456789abcdeg"_s, 16, false},
        {u"deadbeef\n"_s, 9, false},
        {u""_s, 0, true},
        {u"a"_s, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(patterns::isLowerHex(c.text, c.length), c.expected);
    }
}

TEST(Patterns, IsAsciiDigitsAcceptsOnlyOneOrMoreAsciiDigits)
{
    struct Case
    {
        QString text;
        bool expected;
    };
    // The empty text is refused here, unlike in isLowerHex() with length 0.
    const Case cases[] = {
        {u"0"_s, true}, {u"0123456789"_s, true}, {u""_s, false}, {u"12a"_s, false}, {u" 1"_s, false}, {u"1\n"_s, false},
        {u"-1"_s, false}, {u"\u0661\u0662"_s, false}, // Arabic-Indic digits
        {u"\uFF11"_s, false}, // a full-width digit one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(patterns::isAsciiDigits(c.text), c.expected);
    }
}

TEST(Patterns, IsAsciiAlphanumericAcceptsExactlyTheLengthOfAsciiLettersAndDigits)
{
    struct Case
    {
        QString text;
        qsizetype length;
        bool expected;
    };
    // The texts with a letter or digit outside ASCII are six code units long, so the length check
    // passes them and the character check decides.
    const Case cases[] = {
        {u"aZ09Yb"_s, 6, true},
        {u""_s, 0, true},
        {u"aZ09Y"_s, 6, false},
        {u"aZ09Ybc"_s, 6, false},
        {u"aZ-9Yb"_s, 6, false},
        {u"aZ 9Yb"_s, 6, false},
        {u"aZ09Y\u00E9"_s, 6, false}, // a letter outside ASCII
        {u"aZ09Y\uFF11"_s, 6, false}, // a full-width digit one
        {u"x"_s, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(patterns::isAsciiAlphanumeric(c.text, c.length), c.expected);
    }
}
