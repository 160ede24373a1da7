/*
 * Compares the normalizer with QString::normalized, which serves as the reference for all four
 * Unicode forms. Every test goes through sameAsQt(), which reports the first form that differs,
 * with code units in hex because combining marks are hard to tell apart in print. The inputs go
 * from chosen cases, through each character between a letter and an accent, to generated mixtures.
 * The two large loops stop at the first difference, so that one wrong rule does not flood the log.
 */
#include "platform/UnicodeNormalizer.h"

#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QString::NormalizationForm allForms[] = {QString::NormalizationForm_D, QString::NormalizationForm_C,
    QString::NormalizationForm_KD, QString::NormalizationForm_KC};

const char *nameOf(QString::NormalizationForm form)
{
    switch (form) {
    case QString::NormalizationForm_D:
        return "NFD";
    case QString::NormalizationForm_C:
        return "NFC";
    case QString::NormalizationForm_KD:
        return "NFKD";
    case QString::NormalizationForm_KC:
        return "NFKC";
    }
    // Reached only by a value that is none of the four forms.
    return "?";
}

// The code units, as hex, of the first 40 units where they differ.
std::string unitsOf(const QString &text)
{
    std::string shown;
    // The limit keeps a failure on a run of thousands of marks readable; the full length is added
    // after the units.
    for (qsizetype index = 0; index < std::min<qsizetype>(text.size(), 40); ++index)
        shown += QString::number(text.at(index).unicode(), 16).toStdString() + ' ';
    return shown + "(" + std::to_string(text.size()) + " units)";
}

// Whether every form of `text` is what QString::normalized gives; reports the first that
// is not.
bool sameAsQt(const QString &text, const std::string &name)
{
    // Reports with ADD_FAILURE, which does not end the test, and returns false so that each caller
    // can decide whether to go on.
    for (const QString::NormalizationForm form : allForms) {
        const QString expected = text.normalized(form);
        const QString found = UnicodeNormalizer::normalized(text, form);
        if (found != expected) {
            ADD_FAILURE() << name << ", " << nameOf(form) << ": expected " << unitsOf(expected) << ", found "
                          << unitsOf(found) << ", of " << unitsOf(text);
            return false;
        }
    }
    return true;
}

TEST(UnicodeNormalizer, GivesQtsFormsOfOrdinaryAndTrickyText)
{
    // A string literal cannot spell a surrogate on its own, so the unpaired ones are built from a
    // single code unit.
    const QString highAlone(QChar(char16_t(0xD83D)));
    const QString lowAlone(QChar(char16_t(0xDE00)));
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"ASCII", u"The slow reading of notes, 2024."_s},
        {"Latin letters composed", u"Caf\u00E9 cr\u00E8me br\u00FBl\u00E9e, \u00C5ngstr\u00F6m"_s},
        {"Latin letters decomposed", u"Cafe\u0301 cre\u0300me bru\u0302le\u0301e, A\u030Angstro\u0308m"_s},
        {"Vietnamese marks out of canonical order", u"Vie\u0302\u0323t nu\u0301\u031Bo\u031Bc"_s},
        {"Vietnamese composed and in capitals", u"VI\u1EC6T Nam, n\u01B0\u1EDBc"_s},
        {"CJK and kana with voiced marks apart", u"\u8BFB\u4E66 \u304B\u3099\u30B1\u3099\u30FC\u30E0 \u30CF\u309A"_s},
        {"Thai marks in and out of order", u"\u0E01\u0E38\u0E48 \u0E01\u0E48\u0E38 \u0E33 \u0E2B\u0E19\u0E31\u0E07"_s},
        {"Hangul syllables", u"\uAC00\uAC01\uD7A3 \uD55C\uAE00"_s},
        {"Hangul jamo that compose", u"\u1100\u1161\u11A8 \u1112\u1161\u11AB"_s},
        {"a syllable and a trailing jamo", u"\uAC00\u11A8 \uAC01\u11A8"_s},
        {"jamo that do not compose", u"\u1161\u11A8\u1100 \u1100\u11A8 \u115F\u1160"_s},
        {"compatibility ideographs", u"\uF900\uF901\uFA6D \U0002F800\U0002FA1D"_s},
        {"full-width and compatibility letters", u"\uFF35\uFF33 \uFB01ne \u212A \u2126 \u00BD \u2460 \u3300"_s},
        {"the longest compatibility decomposition", u"\uFDFA \uFDFB"_s},
        {"marks that decompose", u"a\u0344\u0344 \u0F73\u0F75\u0F81 \u0340\u0341\u0343"_s},
        {"marks before any letter", u"\u0301\u0316a \u0345\u0301"_s},
        {"singletons and excluded compositions", u"\u212B \u0958 \uFB1D \u2ADC"_s},
        {"a letter that composes only in lower case", u"W\u030A w\u030A \u1E98"_s},
        {"unpaired surrogates", highAlone + u"a\u0301"_s + lowAlone + u"e"_s + highAlone},
        {"an unpaired surrogate among marks", u"e\u0301"_s + lowAlone + u"\u0316\u0301"_s + highAlone + u"\u0301"_s},
        {"a pair of surrogates with marks", u"\U0001D15E\u0301 \U0001F44D\U0001F3FD \U000110AB\u0316"_s},
        {"characters newer than Qt's tables", u"\U0001E030\u0301 a\U00010EFD\u0316 \U00011F41"_s},
        {"a long run of one mark", u"a"_s + u"\u0301"_s.repeated(2000)},
        {"a long run of marks that decompose", u"a"_s + u"\u0344"_s.repeated(2000)},
        {"a long run of marks in reverse order", u"e"_s + u"\u0301\u0316"_s.repeated(1000)},
        {"a long run of marks of many classes", u"o"_s + u"\u0301\u031B\u0323\u0345\u0308\u0F71\u3099"_s.repeated(600)},
        {"a long run that composes at its start", u"e"_s + u"\u0316"_s.repeated(40) + u"\u0301\u0302"_s},
        {"a long run after a Hangul syllable", u"\uAC00\u11A8"_s + u"\u0301"_s.repeated(100)},
        {"a long run of composing starters", u"\u0B47"_s + u"\u0B3E"_s.repeated(100)},
        {"long runs among ordinary text",
            QString(u"Vie\u0302\u0323t x"_s + u"\u0316\u0301"_s.repeated(30)).repeated(40)},
        {"decomposed text of many letters", u"e\u0301"_s.repeated(5000)},
        {"composed text of many letters", u"\u00E9"_s.repeated(5000)},
    };
    // The result is ignored on purpose of coverage: the cases are independent, and a failure in
    // one still lets the others run.
    for (const auto &textCase : cases)
        sameAsQt(textCase.text, textCase.name);
}

// Each character between a letter and a mark it may compose with or be put before, but
// for the planes 4 to 13, which hold no characters.
TEST(UnicodeNormalizer, GivesQtsFormsOfEveryCharacter)
{
    // After U+3FFFF the loop jumps to U+E0000, which leaves 262,144 + 196,608 = 458,752 characters
    // to try, each in four forms.
    for (char32_t character = 0; character < 0x110000; character = character == 0x3FFFF ? 0xE0000 : character + 1) {
        // Surrogate values are not characters of UTF-32, so they go in as one code unit instead of
        // through fromUcs4().
        const QString text = character >= 0xD800 && character <= 0xDFFF ? QString(QChar(char16_t(character)))
                                                                        : QString::fromUcs4(&character, 1);
        const std::string name = "U+" + QString::number(uint(character), 16).toUpper().toStdString();
        // The letter before and the accent after let the character take part in composition and
        // reordering from both sides; alone, it would only show its own decomposition.
        if (!sameAsQt(u"a"_s + text + u"\u0301"_s, "a, " + name + ", an acute accent"))
            return;
    }
}

// Text drawn from characters that compose, decompose, reorder or stand apart, in runs
// short and long (the long ones put in order apart from ICU).
TEST(UnicodeNormalizer, GivesQtsFormsOfGeneratedText)
{
    // The order matters: entries 4 to 14 are the eleven combining marks from U+0301 to U+3099,
    // which the loop for long runs picks by index. A new piece inserted before them, or a mark
    // added among them, needs the 4 and the 11 there changed too.
    static const std::vector<QString> pieces {u"a"_s, u"e"_s, u"o"_s, u"A"_s, u"\u0301"_s, u"\u0300"_s, u"\u0302"_s,
        u"\u0308"_s, u"\u0316"_s, u"\u031B"_s, u"\u0323"_s, u"\u0344"_s, u"\u0345"_s, u"\u0338"_s, u"\u3099"_s,
        u"\u304B"_s, u"\u0F71"_s, u"\u0F72"_s, u"\u0F73"_s, u"\u0F80"_s, u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s,
        u"\uAC00"_s, u"\uAC01"_s, u"\u0B47"_s, u"\u0B3E"_s, u"\u0B57"_s, u"\uF900"_s, u"\uFB01"_s, u"\u00E9"_s,
        u"\u1EC7"_s, u"\u212B"_s, u"\u03B1"_s, u"\u1FB3"_s, u"<"_s, u" "_s, u"\u00A8"_s, u"\u0958"_s, u"\U0001D15E"_s,
        u"\U00010EFD"_s, QString(QChar(char16_t(0xD800))), QString(QChar(char16_t(0xDC00)))};
    // The fixed seed repeats the same texts on each run with the same standard library, so the
    // round number in a failure is enough to find its text again.
    std::mt19937 random(1218);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 90);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Between 0 and 90 pieces, so the text may be empty. The two lone surrogates among the
        // pieces form a valid pair when they happen to meet in order.
        for (int count = length(random); count > 0; --count)
            text += pieces[piece(random)];
        // Now and then a long run of marks only.
        if (round % 7 == 0) {
            // The remainder by 11 gives 0 to 10, so the index stays within 4 to 14 and only marks
            // are appended. They extend whatever marks the text already ended with.
            for (int count = length(random); count > 0; --count)
                text += pieces[4 + piece(random) % 11];
        }
        if (!sameAsQt(text, "round " + std::to_string(round)))
            return;
    }
}

} // namespace
} // namespace nvl
