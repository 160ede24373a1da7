/*
 * Checks the splitting of text into the characters a reader sees, which may take several code
 * points. Hand-written rows fix the expected boundaries for the rules and for particular scripts,
 * and a random comparison with Qt's own segmentation looks for combinations the rows miss. The
 * last tests cover stepping by characters and the quick test of a single code unit. Positions
 * throughout are offsets in UTF-16 code units, so an emoji outside the basic plane counts as two.
 */
#include "library/GraphemeClusters.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

std::string escaped(const QString &text)
{
    std::string result;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F)
            result += char(c);
        else
            result += "\\u{" + QString::number(uint(c), 16).toStdString() + '}';
    }
    return result;
}

std::vector<qsizetype> qtBoundaries(const QString &text)
{
    // Starts with 0 because the finder reports only the boundaries after its position, while the
    // lists compared with this one begin at 0. At the end the finder returns -1, which stops the
    // loop; an empty text gives just {0}.
    std::vector<qsizetype> result {0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        result.push_back(next);
    return result;
}

TEST(GraphemeClusters, FollowsTheRulesOfUnicode)
{
    // A list runs from 0 to the length of the text. The thumbs-up row counts 2 units for the
    // emoji, 2 for the skin tone and 1 for "!", hence {0, 4, 5}. Five regional indicators form two
    // flags and a single left over, hence {0, 4, 8, 10}.
    const struct
    {
        const char *name;
        QString text;
        std::vector<qsizetype> boundaries;
    } cases[] = {
        {"empty", QString(), {0}},
        {"ASCII", u"ab"_s, {0, 1, 2}},
        {"CR LF is one character", u"a\r\nb"_s, {0, 1, 3, 4}},
        {"a control breaks before a mark", u"\u0007\u0301"_s, {0, 1, 2}},
        {"marks join their letter", u"e\u0301\u0323x"_s, {0, 3, 4}},
        {"Hangul jamo join", u"\u1100\u1161\u11A8\u1100"_s, {0, 3, 4}},
        {"syllables take trailing jamo", u"\uAC00\u11A8\uAC01\u11A8"_s, {0, 2, 4}},
        {"an LVT syllable takes no vowel", u"\uAC01\u1161"_s, {0, 1, 2}},
        {"emoji with modifier", u"👍🏽!"_s, {0, 4, 5}},
        {"emoji joined by ZWJ", u"👩\u200D👩\u200D👧x"_s, {0, 8, 9}},
        {"a ZWJ after a letter joins only the letter", u"a\u200D👩"_s, {0, 2, 4}},
        {"flags pair up", u"🇨🇳🇯🇵🇹"_s, {0, 4, 8, 10}},
        {"flags after an emoji pair up too", u"👩🇨🇳"_s, {0, 2, 6}},
        {"a prepended sign joins what follows", u"\u0600\u0661x"_s, {0, 2, 3}},
        {"Devanagari: a virama does not join the next consonant (Unicode 14)", u"\u0915\u094D\u0937"_s, {0, 2, 3}},
        {"Thai: SARA AM joins as a spacing mark", u"\u0E01\u0E33"_s, {0, 2}},
        {"Thai: a consonant keeps all its marks", u"\u0E01\u0E48\u0E48"_s, {0, 3}},
        {"Thai: SARA AM after a Latin letter joins it too", u"a\u0E33"_s, {0, 2}},
        {"Thai words", u"ที่นี่"_s, {0, 3, 6}},
        {"lone surrogates stand alone", QString(QChar(0xD800)) + u"a"_s, {0, 1, 2}},
    };
    for (const auto &clusterCase : cases) {
        SCOPED_TRACE(clusterCase.name);
        EXPECT_EQ(GraphemeClusters::boundaries(clusterCase.text), clusterCase.boundaries);
    }
}

// Qt's segmentation follows the same rules except in the scripts it tailors (Thai with
// libthai's cells, Indic scripts: it joins a virama to the next consonant and, after an
// emoji, even breaks inside a surrogate pair) and for flags right after an emoji, which
// it splits; a random mix of everything else that the rules distinguish must segment
// alike.
TEST(GraphemeClusters, AgreesWithQtOutsideTheScriptsItTailors)
{
    // Regional indicators, Thai and Indic letters are left out on purpose, since Qt differs there.
    // Adding a piece from those would make the comparison fail without a fault in the
    // segmentation.
    static const QStringList pieces {u"a"_s, u"Z"_s, u" "_s, u"\r"_s, u"\n"_s, u"\u0007"_s, u"\u0301"_s, u"\u0323"_s,
        u"\u200D"_s, u"\u200C"_s, u"\uFE0F"_s, u"👩"_s, u"👍"_s, u"🏽"_s, u"©"_s, u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s,
        u"\uAC00"_s, u"\uAC01"_s, u"\u0600"_s, u"\u4E2D"_s, u"\u304B"_s, u"\u3099"_s, u"\u2026"_s, u"\u00E9"_s};
    // A fixed seed, so a failure comes back on the next run with the same standard library.
    std::mt19937 random(160);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Zero pieces are allowed, which brings the empty text into the comparison.
        const int count = std::uniform_int_distribution<int>(0, 10)(random);
        for (int index = 0; index < count; ++index)
            text += pieces.at(std::uniform_int_distribution<qsizetype>(0, pieces.size() - 1)(random));
        // Stops at the first difference, since one broken rule would otherwise fill the log with
        // thousands of similar texts.
        if (GraphemeClusters::boundaries(text) != qtBoundaries(text)) {
            ADD_FAILURE() << "segmented differently from Qt: \"" << escaped(text) << '"';
            return;
        }
    }
}

TEST(GraphemeClusters, StepsByCharacters)
{
    // The units are: "e" and its mark 0 to 1, the two emoji with their joiner 2 to 6, "x" at 7, so
    // the length is 8. Stepping from the end stays at 8, and asking for 9 characters when there
    // are 3 stops there too.
    const QString text = u"e\u0301👩\u200D👩x"_s;
    EXPECT_EQ(GraphemeClusters::nextBoundary(text, 0), 2);
    EXPECT_EQ(GraphemeClusters::nextBoundary(text, 2), 7);
    EXPECT_EQ(GraphemeClusters::nextBoundary(text, 7), 8);
    EXPECT_EQ(GraphemeClusters::nextBoundary(text, 8), 8);
    EXPECT_EQ(GraphemeClusters::afterCharacters(text, 2), 7);
    EXPECT_EQ(GraphemeClusters::afterCharacters(text, 9), 8);
    EXPECT_EQ(GraphemeClusters::afterCharacters(u"abc"_s, 2), 2);
}

// A true answer does not rule out that a later unit joins: U+AC00 is in this list, yet the table
// above has it taking a trailing jamo.
TEST(GraphemeClusters, OnlyPlainCharactersStandAlone)
{
    for (const char16_t c : {u'a', u'\u0007', u'\u4E2D', u'\uAC00', u'\u00E9', u'\u0E01', u'\u00A9'})
        EXPECT_TRUE(GraphemeClusters::standsAlone(c)) << std::hex << int(c);
    // These pair with or attach to a neighbour: CR with LF, marks and the joiner with what
    // precedes them, jamo with each other, U+0600 with what follows. A lone high surrogate is half
    // of a code point, so one unit cannot decide it.
    for (const char16_t c : {u'\r', u'\n', u'\u0301', u'\u200D', u'\u0E33', u'\u0E48', u'\u1100', u'\u1161', u'\u11A8',
             u'\u0600', char16_t(0xD83D)})
        EXPECT_FALSE(GraphemeClusters::standsAlone(c)) << std::hex << int(c);
}

} // namespace
} // namespace nvl
