#include "QtPrinting.h"
#include "library/BodyLines.h"
#include "library/CharacterKeys.h"
#include "library/FoldedText.h"
#include "library/GraphemeClusters.h"
#include "library/SearchExcerpt.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {

inline void PrintTo(const TextRange &range, std::ostream *out)
{
    *out << '[' << range.start << ", " << range.end << ')';
}

inline void PrintTo(const Utf8Range &range, std::ostream *out)
{
    *out << '[' << range.start << ", " << range.end << ')';
}

namespace {

QString escaped(const QString &text)
{
    QString result;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F)
            result.append(QChar(c));
        else
            result.append(u"\\u{"_s + QString::number(uint(c), 16) + u'}');
    }
    return result;
}

// The text each highlight covers, read through its UTF-8 offsets; a range that does not
// fall on character boundaries decodes differently from the text around it and fails.
QStringList highlightedTexts(const SearchSnippet &snippet)
{
    const QByteArray utf8 = snippet.text.toUtf8();
    QStringList texts;
    for (const Utf8Range &range : snippet.highlights) {
        EXPECT_LE(0, range.start);
        EXPECT_LE(range.start, range.end);
        EXPECT_LE(range.end, utf8.size());
        const QString before = QString::fromUtf8(utf8.left(range.start));
        const QString inside = QString::fromUtf8(utf8.mid(range.start, range.end - range.start));
        const QString after = QString::fromUtf8(utf8.mid(range.end));
        EXPECT_EQ(before + inside + after, snippet.text) << "a highlight cuts a character";
        texts.append(inside);
    }
    return texts;
}

// The user-perceived characters of a text.
QStringList characters(const QString &text)
{
    const std::vector<qsizetype> starts = GraphemeClusters::boundaries(text);
    QStringList result;
    for (std::size_t index = 0; index + 1 < starts.size(); ++index)
        result.append(text.sliced(starts[index], starts[index + 1] - starts[index]));
    return result;
}

// The key of a text computed the slow, obvious way: per character, NFC of the full case
// folding of its NFD.
QString referenceKey(const QString &character)
{
    return detail::fullCaseFolded(character.normalized(QString::NormalizationForm_D))
        .normalized(QString::NormalizationForm_C);
}

// The first range of whole characters, starting at or after `from`, whose keys joined
// equal the term's keys joined.
std::optional<TextRange> referenceFind(const QString &text, const QString &term, qsizetype from)
{
    QString termKey;
    for (const QString &character : characters(term))
        termKey += referenceKey(character);
    if (termKey.isEmpty())
        return std::nullopt;
    const QStringList textCharacters = characters(text);
    qsizetype start = 0;
    for (qsizetype first = 0; first < textCharacters.size(); start += textCharacters.at(first).size(), ++first) {
        if (start < from)
            continue;
        QString key;
        qsizetype end = start;
        for (qsizetype last = first; last < textCharacters.size() && key.size() < termKey.size(); ++last) {
            key += referenceKey(textCharacters.at(last));
            end += textCharacters.at(last).size();
        }
        if (key == termKey)
            return TextRange {start, end};
    }
    return std::nullopt;
}

TEST(FullCaseFolding, FoldsWhatSimpleFoldingLeaves)
{
    const struct
    {
        QString text;
        QString folded;
    } cases[] = {
        {u"Straße"_s, u"strasse"_s},
        {u"\u1E9E"_s, u"ss"_s}, // capital sharp s
        {u"\uFB03"_s, u"ffi"_s}, // ligature ffi
        {u"\u0130"_s, u"i\u0307"_s}, // capital I with dot above
        {u"\u1FBC"_s, u"\u03B1\u03B9"_s}, // alpha with prosgegrammeni
        {u"\u212A"_s, u"k"_s}, // Kelvin sign (a simple folding)
        {u"\u03A3\u03C2"_s, u"\u03C3\u03C3"_s}, // both sigmas
        {u"\u4E2D\u6587"_s, u"\u4E2D\u6587"_s},
    };
    for (const auto &foldCase : cases) {
        SCOPED_TRACE(escaped(foldCase.text).toStdString());
        EXPECT_EQ(detail::fullCaseFolded(foldCase.text), foldCase.folded);
    }
}

TEST(FoldedText, FindsCaselessMatchesOnWholeCharacters)
{
    const struct
    {
        const char *name;
        QString text;
        QString term;
        std::optional<TextRange> expected;
    } cases[] = {
        {"ASCII in other case", u"Slow READING notes"_s, u"reading"_s, TextRange {5, 12}},
        {"term in other case", u"slow reading"_s, u"READING"_s, TextRange {5, 12}},
        {"sharp s against double s", u"Die STRASSE"_s, u"straße"_s, TextRange {4, 11}},
        {"double s against sharp s", u"die Straße"_s, u"STRASSE"_s, TextRange {4, 10}},
        {"one s is not half a sharp s", u"Straße"_s, u"stras"_s, std::nullopt},
        {"diacritics count", u"resume r\u00E9sum\u00E9"_s, u"r\u00E9sum\u00E9"_s, TextRange {7, 13}},
        {"e does not find e-acute", u"caf\u00E9"_s, u"cafe"_s, std::nullopt},
        {"e does not find a decomposed e-acute", u"cafe\u0301"_s, u"cafe"_s, std::nullopt},
        {"composed term, decomposed text", u"Cafe\u0301!"_s, u"caf\u00E9"_s, TextRange {0, 5}},
        {"decomposed term, composed text", u"CAF\u00C9!"_s, u"cafe\u0301"_s, TextRange {0, 4}},
        {"Kelvin sign", u"5 \u212A"_s, u"k"_s, TextRange {2, 3}},
        {"dotted capital I", u"\u0130stanbul"_s, u"i\u0307stanbul"_s, TextRange {0, 8}},
        {"CJK", u"思维与方法"_s, u"方法"_s, TextRange {3, 5}},
        {"CJK compatibility ideograph", u"\uF900"_s, u"\u8C48"_s, TextRange {0, 1}},
        {"Thai needs whole clusters", u"ที่นี่"_s, u"ท"_s, std::nullopt},
        {"Thai cluster", u"ที่นี่"_s, u"นี่"_s, TextRange {3, 6}},
        {"emoji modifier is part of the character", u"a 👍🏽 b"_s, u"👍"_s, std::nullopt},
        {"emoji with modifier", u"a 👍🏽 b"_s, u"👍🏽"_s, TextRange {2, 6}},
        {"flags are pairs", u"🇨🇳🇯🇵"_s, u"🇳🇯"_s, std::nullopt},
        {"second flag", u"🇨🇳🇯🇵"_s, u"🇯🇵"_s, TextRange {4, 8}},
        {"a leading jamo joins the syllable after it", u"\u1100\uAC00"_s, u"\uAC00"_s, std::nullopt},
        {"a trailing jamo joins the syllable before it", u"\uAC00\u11A8"_s, u"\uAC00"_s, std::nullopt},
        {"syllables stand alone", u"\uAC00\uAC01"_s, u"\uAC01"_s, TextRange {1, 2}},
        {"CR LF is one character", u"a\r\nb"_s, u"\r"_s, std::nullopt},
        {"a mark joins the letter before it", u"Ae\u0301"_s, u"E"_s, std::nullopt},
        {"empty term", u"anything"_s, QString(), std::nullopt},
    };
    for (const auto &findCase : cases) {
        SCOPED_TRACE(findCase.name);
        const FoldedText folded(findCase.text);
        EXPECT_EQ(folded.find(FoldedText::key(findCase.term)), findCase.expected);
    }
}

// Random texts from pieces chosen to hit every way a key can differ from its text:
// case, full foldings, composed and decomposed forms, marks, Hangul jamo, ideographs with
// compatibility forms, emoji sequences, flags and CR LF.
class TextGenerator
{
public:
    explicit TextGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    QString text(int maximumPieces)
    {
        const int count = std::uniform_int_distribution<int>(0, maximumPieces)(m_random);
        QString text;
        for (int index = 0; index < count; ++index)
            text += pieces().at(std::uniform_int_distribution<qsizetype>(0, pieces().size() - 1)(m_random));
        return text;
    }

    int number(int maximum) { return std::uniform_int_distribution<int>(0, maximum)(m_random); }

private:
    static const QStringList &pieces()
    {
        static const QStringList list {u"a"_s, u"B"_s, u"s"_s, u"S"_s, u" "_s, u"\u00DF"_s, u"\u1E9E"_s, u"ss"_s,
            u"e"_s, u"E"_s, u"\u00E9"_s, u"\u00C9"_s, u"\u0301"_s, u"\u0323"_s, u"\u0130"_s, u"i"_s, u"\u0307"_s,
            u"k"_s, u"\u212A"_s, u"\uFB03"_s, u"f"_s, u"\u03A3"_s, u"\u03C3"_s, u"\u03C2"_s, u"\u1FBC"_s, u"\u1FB3"_s,
            u"\u03B1"_s, u"\u03B9"_s, u"\u0345"_s, u"\uAC00"_s, u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s, u"\u4E2D"_s,
            u"\uF900"_s, u"\u8C48"_s, u"\u0E17"_s, u"\u0E35"_s, u"\u0E48"_s, u"👍"_s, u"🏽"_s, u"\u200D"_s, u"👩"_s,
            u"🇨"_s, u"🇳"_s, u"\r"_s, u"\n"_s, u"\u2026"_s, u"\u01C4"_s, u"\u01C5"_s, u"\u01C6"_s, u"\u0149"_s,
            u"\u0E33"_s, u"\u0E40"_s, u"\u0E01"_s, u"\u0600"_s, u"W"_s, u"\u030A"_s, u"Q"_s, u"\u3099"_s, u"\u304B"_s};
        return list;
    }

    std::mt19937 m_random;
};

TEST(FoldedText, AgreesWithTheCharacterByCharacterReferenceOnGeneratedText)
{
    TextGenerator generator(20260926);
    for (int round = 0; round < 20000; ++round) {
        const QString text = generator.text(12);
        // Often a piece of the text itself, cut anywhere, so that matches that would
        // split a character are tried.
        QString term = generator.text(3);
        if (!text.isEmpty() && generator.number(1) == 0) {
            const int start = generator.number(int(text.size()) - 1);
            term = text.sliced(start, std::min(1 + generator.number(3), int(text.size()) - start));
            if (generator.number(1) == 0)
                term = term.toUpper();
        }
        const qsizetype from = generator.number(2) == 0 ? 0 : generator.number(int(text.size()));
        const std::optional<TextRange> expected = referenceFind(text, term, from);
        const std::optional<TextRange> found = FoldedText(text).find(FoldedText::key(term), from);
        if (found != expected) {
            ADD_FAILURE() << "text \"" << escaped(text).toStdString() << "\", term \"" << escaped(term).toStdString()
                          << "\", from " << from << ": expected "
                          << (expected ? std::to_string(expected->start) + "-" + std::to_string(expected->end)
                                       : std::string("nothing"))
                          << ", found "
                          << (found ? std::to_string(found->start) + "-" + std::to_string(found->end)
                                    : std::string("nothing"));
            return;
        }
    }
}

TEST(FoldedText, AsciiTextFindsWhatTheGeneralConstructionFinds)
{
    std::mt19937 random(20261216);
    static const QString units = u"aAzZ@[`{ 0~\t\u0001&"_s;
    const auto piece = [&](int maximum) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, maximum)(random);
        for (int index = 0; index < length; ++index)
            text.append(units.at(std::uniform_int_distribution<qsizetype>(0, units.size() - 1)(random)));
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString text = piece(40);
        const QString term = piece(3);
        const qsizetype from = std::uniform_int_distribution<qsizetype>(0, text.size())(random);
        ASSERT_EQ(FoldedText::ofAscii(text).find(FoldedText::key(term), from),
            FoldedText(text).find(FoldedText::key(term), from))
            << escaped(text).toStdString() << " / " << escaped(term).toStdString() << " from " << from;
    }
}

TEST(FoldedText, PlainTextFindsAndMovesAsTheGeneralConstructionDoes)
{
    std::mt19937 random(20261217);
    // ASCII (capitals among it), Thai letters and marks that join them, Vietnamese letters,
    // kana, an ideograph, the ellipsis and a character outside the basic plane: every one
    // plain, so that any text of them in canonical order is one that ofPlain is for.
    static const QStringList units {u"a"_s, u"A"_s, u"z"_s, u"Z"_s, u" "_s, u"&"_s, u"0"_s, u"\u0E01"_s, u"\u0E32"_s,
        u"\u0E48"_s, u"\u0E38"_s, u"\u0E33"_s, u"\u1EC7"_s, u"\u01B0"_s, u"\u00E1"_s, u"\u304C"_s, u"\u30FC"_s,
        u"\u8BFB"_s, u"\u2026"_s, u"\U00020000"_s};
    const auto piece = [&](int maximum) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, maximum)(random);
        for (int index = 0; index < length; ++index)
            text.append(units.at(std::uniform_int_distribution<qsizetype>(0, units.size() - 1)(random)));
        return text;
    };
    int plainTexts = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString text = piece(30);
        // Thai marks may come out of canonical order, which no plain segment holds.
        if (text.normalized(QString::NormalizationForm_C) != text)
            continue;
        ++plainTexts;
        const QString term = piece(3);
        const FoldedText general(text);
        const FoldedText plain = FoldedText::ofPlain(text);
        for (qsizetype from = 0; from <= text.size(); ++from) {
            ASSERT_EQ(plain.find(FoldedText::key(term), from), general.find(FoldedText::key(term), from))
                << escaped(text).toStdString() << " / " << escaped(term).toStdString() << " from " << from;
        }
        const qsizetype position
            = general.moveByCharacters(std::uniform_int_distribution<qsizetype>(0, text.size())(random), 0);
        const qsizetype count = std::uniform_int_distribution<qsizetype>(-6, 6)(random);
        ASSERT_EQ(plain.moveByCharacters(position, count), general.moveByCharacters(position, count))
            << escaped(text).toStdString() << " from " << position << " by " << count;
    }
    EXPECT_GT(plainTexts, 5000);
}

// The units a plain line's key passes by eight at a time stand alone, as the key table
// and the segmentation have it; and a line of them keys as the general construction keys
// it, capitals and all.
TEST(FoldedText, UnitsAloneForSureStandAlone)
{
    for (const auto &[first, last] : FoldedText::unitsAloneForSure) {
        for (char32_t unit = first; unit <= last; ++unit) {
            ASSERT_TRUE(GraphemeClusters::standsAlone(char16_t(unit)) && detail::characterKey(unit).standsAlone)
                << "U+" << std::hex << unsigned(unit);
        }
    }
    const QStringList lines {u"S\u00E1ch hay V\u1EC6T NAM \u0110\u1ECCC s\u00E1ch"_s,
        u"Vi\u1EC7t Nam Vi\u1EC7t Nam Vi\u1EC7T\u0301 Nam"_s, u"ABCDEFGH\u0301ijklmnop"_s, u"abcdefgH\u0E38ijklmnop"_s,
        u"abcdefghI\u0E38jklmnop"_s, u"\u0E01\u0E38abcdefghijklmnopQ"_s};
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        const FoldedText plain = FoldedText::ofPlain(line);
        const FoldedText general(line);
        for (const QString &term : {u"s\u00E1ch"_s, u"vi\u1EC7t"_s, u"nam"_s, u"h"_s, u"i"_s, u"q"_s}) {
            EXPECT_EQ(plain.find(FoldedText::key(term)), general.find(FoldedText::key(term)));
        }
        for (qsizetype position = 0; position <= line.size(); ++position) {
            EXPECT_EQ(plain.moveByCharacters(position, 1), general.moveByCharacters(position, 1));
        }
    }
}

TEST(FoldedText, MovesByWholeCharacters)
{
    TextGenerator generator(7);
    for (int round = 0; round < 1000; ++round) {
        const QString text = generator.text(10);
        const QStringList parts = characters(text);
        std::vector<qsizetype> boundaries {0};
        for (const QString &part : parts)
            boundaries.push_back(boundaries.back() + part.size());
        const FoldedText folded(text);
        const qsizetype index = generator.number(int(parts.size()));
        const qsizetype count = generator.number(8) - 4;
        const qsizetype expected
            = boundaries[std::size_t(std::clamp<qsizetype>(index + count, 0, qsizetype(parts.size())))];
        ASSERT_EQ(folded.moveByCharacters(boundaries[std::size_t(index)], count), expected)
            << escaped(text).toStdString() << " from character " << index << " by " << count;
    }
}

// Long lines of composed text, where characters are found around each place instead of
// over the whole line (Thai with its marks and capital Latin letters), with everything
// that joins characters across a distance: marks, emoji with modifiers and joiners,
// flags, CR LF, Hangul jamo, prepended signs.
TEST(FoldedText, MovesAndFindsInLongLinesAsOverTheWholeLine)
{
    static const QStringList pieces {u"\u0E01"_s, u"\u0E17"_s, u"\u0E35"_s, u"\u0E48"_s, u"\u0E33"_s, u"\u0E40"_s,
        u"\u0E31\u0E49"_s, u"A"_s, u"b"_s, u"S"_s, u" "_s, u"\u00C9"_s, u"\u03A3"_s, u"\u0301"_s, u"👍"_s, u"🏽"_s,
        u"\u200D"_s, u"👩"_s, u"\u2764"_s, u"\uFE0F"_s, u"🇨"_s, u"🇳"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u"\uAC00"_s,
        u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s, u"\u0600"_s, u"\u4E2D"_s, QString(QChar(0xD800))};
    std::mt19937 random(1612);
    const auto number = [&](int maximum) { return std::uniform_int_distribution<int>(0, maximum)(random); };
    for (int round = 0; round < 1000; ++round) {
        QString text;
        // Mostly Thai and ASCII, so that plain boundaries are far apart or near.
        const int count = number(300);
        const int hostileOneIn = std::array {1, 2, 4, 30}[std::size_t(number(3))];
        for (int index = 0; index < count; ++index) {
            const qsizetype choice = number(hostileOneIn) == 0 ? number(int(pieces.size()) - 1) : number(7);
            text += pieces.at(choice);
        }
        const std::vector<qsizetype> starts = GraphemeClusters::boundaries(text);
        const FoldedText folded(text);
        for (int move = 0; move < 60; ++move) {
            const qsizetype position = number(int(text.size()) + 2) - 1;
            const qsizetype by = number(120) - 60;
            const auto found = std::lower_bound(starts.begin(), starts.end(), position);
            const qsizetype expected = starts[std::size_t(
                std::clamp<qsizetype>((found - starts.begin()) + by, 0, qsizetype(starts.size()) - 1))];
            ASSERT_EQ(folded.moveByCharacters(position, by), expected)
                << escaped(text).toStdString() << " from " << position << " by " << by;
        }
        for (int search = 0; search < 10; ++search) {
            if (text.isEmpty())
                break;
            const int start = number(int(text.size()) - 1);
            QString term = text.sliced(start, std::min(1 + number(3), int(text.size()) - start));
            if (number(1) == 0)
                term = term.toUpper();
            const qsizetype from = number(int(text.size()));
            ASSERT_EQ(folded.find(FoldedText::key(term), from), referenceFind(text, term, from))
                << escaped(text).toStdString() << ", term " << escaped(term).toStdString() << " from " << from;
        }
    }
}

TEST(BodyLines, TurnsTheBodyIntoReadableLines)
{
    const struct
    {
        const char *name;
        QString html;
        QStringList lines;
    } cases[] = {
        {"block tags end lines", u"<h2 id=\"a\">Title</h2><p>One <em>two</em></p><ul><li>Three</li></ul>"_s,
            {u"Title"_s, u"One two"_s, u"Three"_s}},
        {"line breaks become spaces", u"<p>one<br>two<br/>three<br class=\"x\">four</p>"_s, {u"one two three four"_s}},
        {"names that merely begin like block or break tags", u"<p>a<pre>b</pre><param>c<brx>d<BR>e</p>"_s,
            {u"a"_s, u"b"_s, u"cde"_s}},
        {"entities decoded in order", u"<p>&lt;b&gt; &amp;lt; &amp;amp;</p>"_s, {u"<b> &lt; &amp;"_s}},
        {"an entity across a removed tag", u"<p>&l<b>t;</p>"_s, {u"<"_s}},
        {"white space collapsed, empty lines dropped", u"<p>  one \n\t two\u3000</p><p> </p><div></div>last"_s,
            {u"one two"_s, u"last"_s}},
        {"a literal marker ends a line", u"one\u0001two"_s, {u"one"_s, u"two"_s}},
        {"an unclosed tag is text", u"<p>a < b</p>c <d"_s, {u"a < b"_s, u"c <d"_s}},
        {"a stray closing bracket is text", u"<p>a > b</p>"_s, {u"a > b"_s}},
        {"a tag inside a tag", u"<a <p>x"_s, {u"<a"_s, u"x"_s}},
        {"a line-break tag inside an unclosed tag", u"<p<br>x"_s, {u"<p x"_s}},
        {"a block tag inside a line-break tag", u"<br <p> x>y"_s, {u"y"_s}},
        {"a block tag inside another tag", u"a<br<p>>b"_s, {u"ab"_s}},
    };
    for (const auto &linesCase : cases) {
        SCOPED_TRACE(linesCase.name);
        EXPECT_EQ(BodyLines::all(linesCase.html), linesCase.lines);
        EXPECT_EQ(BodyLines::byReplacements(linesCase.html), linesCase.lines) << "the literal rule";
    }
}

// The one-pass reading must give exactly what the three replacements give, on markup
// and on anything else.
TEST(BodyLines, OnePassEqualsTheThreeReplacementsOnGeneratedBodies)
{
    static const QStringList pieces {u"<p>"_s, u"</p>"_s, u"<p class=\"x\">"_s, u"<br>"_s, u"<br/>"_s,
        u"<br class=a>"_s, u"<brx>"_s, u"<pre>"_s, u"<param>"_s, u"<h2 id=\"x\">"_s, u"</h2>"_s, u"<td>"_s,
        u"<thead>"_s, u"<span>"_s, u"</span>"_s, u"<em>"_s, u"<P>"_s, u"<BR>"_s, u"</br>"_s, u"<p\u000B>"_s,
        u"<p\u0085>"_s, u"<p\u180E>"_s, u"<p\u00A0>"_s, u"<p\u3000>"_s, u"<"_s, u">"_s, u"/"_s, u"p"_s, u"br"_s, u"&"_s,
        u"&lt;"_s, u"&gt;"_s, u"&amp;"_s, u"amp;"_s, u"lt;"_s, u" "_s, u"\n"_s, u"\u3000"_s, u"\u0001"_s, u"word"_s,
        u"Wörter"_s, u"中文"_s, u"ที่"_s, u"👍🏽"_s};
    std::mt19937 random(42);
    for (int round = 0; round < 20000; ++round) {
        QString html;
        const int count = std::uniform_int_distribution<int>(0, 14)(random);
        for (int index = 0; index < count; ++index)
            html += pieces.at(std::uniform_int_distribution<qsizetype>(0, pieces.size() - 1)(random));
        const QStringList expected = BodyLines::byReplacements(html);
        const QStringList lines = BodyLines::all(html);
        if (lines != expected) {
            ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": expected \""
                          << escaped(expected.join(u'|')).toStdString() << "\", got \""
                          << escaped(lines.join(u'|')).toStdString() << '"';
            return;
        }
    }
}

TEST(BodyLines, CollapsesExactlyUnicodeWhiteSpace)
{
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        if (QChar::isSurrogate(unit) || unit == 0x0001)
            continue;
        const QString text = u"a"_s + QChar(char16_t(unit)) + u"b"_s;
        const QString expected = QChar::isSpace(unit) ? u"a b"_s : text;
        ASSERT_EQ(BodyLines::collapsedWhiteSpace(text), expected) << std::hex << unsigned(unit);
        ASSERT_EQ(BodyLines::all(text), QStringList {expected}) << std::hex << unsigned(unit);
        BodyLines segments(text);
        ASSERT_TRUE(segments.nextSegment());
        ASSERT_EQ(segments.segmentLine(), expected) << "by segments, " << std::hex << unsigned(unit);
    }
}

TEST(BodyLines, ReadsOnlyAsFarAsAsked)
{
    BodyLines lines(u"<p>one</p><p>two</p>"_s);
    ASSERT_NE(lines.line(0), nullptr);
    EXPECT_EQ(*lines.line(0), u"one"_s);
    ASSERT_NE(lines.line(1), nullptr);
    EXPECT_EQ(*lines.line(1), u"two"_s);
    EXPECT_EQ(lines.line(2), nullptr);
    EXPECT_EQ(*lines.line(0), u"one"_s) << "earlier lines stay";
}

TEST(SearchExcerpt, CutsThirtyTwoCharactersBeforeAndFiftyEightAfter)
{
    const QString before = QString(u'b').repeated(40);
    const QString after = QString(u'a').repeated(70);
    const QString line = before + u"TERM"_s + after;
    const SearchSnippet snippet = SearchExcerpt::excerpt(line, {40, 44}, u"term"_s);
    EXPECT_EQ(snippet.text, u"…"_s + QString(u'b').repeated(32) + u"TERM"_s + QString(u'a').repeated(58) + u"…"_s);
    EXPECT_EQ(snippet.findTerm, u"term"_s);
    EXPECT_EQ(highlightedTexts(snippet), QStringList {u"TERM"_s});
    // "…" is three bytes in UTF-8.
    EXPECT_EQ(snippet.highlights, (QList<Utf8Range> {{35, 39}}));
}

TEST(SearchExcerpt, EllipsesOnlyWhereTheLineWasCut)
{
    const struct
    {
        const char *name;
        QString line;
        TextRange match;
        QString text;
    } cases[] = {
        {"match at the start of the line", u"term and a short rest"_s, {0, 4}, u"term and a short rest"_s},
        {"context reaches both ends", u"a term b"_s, {2, 6}, u"a term b"_s},
        {"exactly 32 before", QString(u'x').repeated(32) + u"term"_s, {32, 36}, QString(u'x').repeated(32) + u"term"_s},
        {"33 before", QString(u'x').repeated(33) + u"term"_s, {33, 37},
            u"…"_s + QString(u'x').repeated(32) + u"term"_s},
        {"exactly 58 after", u"term"_s + QString(u'y').repeated(58), {0, 4}, u"term"_s + QString(u'y').repeated(58)},
        {"59 after", u"term"_s + QString(u'y').repeated(59), {0, 4}, u"term"_s + QString(u'y').repeated(58) + u"…"_s},
    };
    for (const auto &cutCase : cases) {
        SCOPED_TRACE(cutCase.name);
        EXPECT_EQ(SearchExcerpt::excerpt(cutCase.line, cutCase.match, u"term"_s).text, cutCase.text);
    }
}

TEST(SearchExcerpt, CountsUserPerceivedCharactersAndNeverCutsOne)
{
    // 40 family emoji (7 code points, 11 UTF-16 units each) and decomposed letters.
    const QString family = u"👩\u200D👩\u200D👧\u200D👦"_s;
    const QString line = family.repeated(40) + u"term"_s + u"e\u0301"_s.repeated(70);
    const SearchSnippet snippet = SearchExcerpt::excerpt(line, {family.size() * 40, family.size() * 40 + 4}, u"term"_s);
    EXPECT_EQ(snippet.text, u"…"_s + family.repeated(32) + u"term"_s + u"e\u0301"_s.repeated(58) + u"…"_s);
    EXPECT_EQ(highlightedTexts(snippet), QStringList {u"term"_s});
}

TEST(SearchExcerpt, HighlightsEveryOccurrenceAsUtf8Offsets)
{
    const struct
    {
        const char *name;
        QString line;
        QString term;
        QStringList highlighted;
    } cases[] = {
        {"ASCII, every case", u"Slow reading, READING and Reading"_s, u"reading"_s,
            {u"reading"_s, u"READING"_s, u"Reading"_s}},
        {"Chinese", u"慢读：读书的方法与读书的乐趣"_s, u"读书"_s, {u"读书"_s, u"读书"_s}},
        {"Thai", u"การอ่านหนังสือ อ่านช้าๆ"_s, u"อ่าน"_s, {u"อ่าน"_s, u"อ่าน"_s}},
        {"emoji", u"📚 reading 📚📚"_s, u"📚"_s, {u"📚"_s, u"📚"_s, u"📚"_s}},
        {"sharp s", u"Straße, STRASSE"_s, u"strasse"_s, {u"Straße"_s, u"STRASSE"_s}},
        {"non-overlapping", u"aaaa"_s, u"aa"_s, {u"aa"_s, u"aa"_s}},
    };
    for (const auto &highlightCase : cases) {
        SCOPED_TRACE(highlightCase.name);
        const std::optional<SearchSnippet> snippet
            = SearchExcerpt::firstMatch({highlightCase.line}, {highlightCase.term});
        ASSERT_TRUE(snippet);
        EXPECT_EQ(snippet->text, highlightCase.line);
        EXPECT_EQ(highlightedTexts(*snippet), highlightCase.highlighted);
    }
}

// Excerpts cut from long lines: only whole occurrences inside the excerpt are highlighted,
// and an ellipsis the excerpt adds is text like any other.
TEST(SearchExcerpt, HighlightsOnlyWholeOccurrencesInsideTheExcerpt)
{
    const struct
    {
        const char *name;
        QString line;
        QString term;
        QStringList highlighted;
    } cases[] = {
        {"Vietnamese, every case", QString(40, u'x') + u" S\u00E1ch s\u00E1ch S\u00C1CH "_s + QString(70, u'y'),
            u"s\u00E1ch"_s, {u"S\u00E1ch"_s, u"s\u00E1ch"_s, u"S\u00C1CH"_s}},
        {"a capital with a bar and a dot below",
            QString(40, u'x') + u" \u0110\u1ECDc \u0111\u1ECDc \u0110\u1ECCC "_s + QString(70, u'y'),
            u"\u0111\u1ECDc"_s, {u"\u0110\u1ECDc"_s, u"\u0111\u1ECDc"_s, u"\u0110\u1ECCC"_s}},
        {"an occurrence cut by the excerpt's end",
            QString(40, u'q') + u"reading"_s + QString(52, u'z') + u"reading"_s + QString(30, u'w'), u"reading"_s,
            {u"reading"_s}},
        {"ellipses of the excerpt and of the line", QString(50, u'x') + u"\u2026wait\u2026"_s + QString(80, u'y'),
            u"\u2026"_s, {u"\u2026"_s, u"\u2026"_s, u"\u2026"_s, u"\u2026"_s}},
        {"a term that ends in an ellipsis", QString(50, u'x') + u"wait\u2026 wait"_s + QString(80, u'y'),
            u"wait\u2026"_s, {u"wait\u2026"_s}},
        {"a decomposed letter in a long line", QString(40, u'x') + u" cafe\u0301 caf\u00E9 "_s + QString(70, u'y'),
            u"caf\u00E9"_s, {u"cafe\u0301"_s, u"caf\u00E9"_s}},
    };
    for (const auto &highlightCase : cases) {
        SCOPED_TRACE(highlightCase.name);
        const std::optional<SearchSnippet> snippet
            = SearchExcerpt::firstMatch({highlightCase.line}, {highlightCase.term});
        ASSERT_TRUE(snippet);
        EXPECT_TRUE(snippet->text.startsWith(SearchExcerpt::ellipsis));
        EXPECT_TRUE(snippet->text.endsWith(SearchExcerpt::ellipsis));
        EXPECT_EQ(highlightedTexts(*snippet), highlightCase.highlighted);
    }
}

TEST(SearchExcerpt, FirstMatchTakesTheFirstLineThenTheEarliestCandidate)
{
    const std::optional<SearchSnippet> laterLine = SearchExcerpt::firstMatch(
        {u"nothing here"_s, u"late beta then alpha"_s, u"alpha"_s}, {u"alpha"_s, u"beta"_s});
    ASSERT_TRUE(laterLine);
    EXPECT_EQ(laterLine->text, u"late beta then alpha"_s) << "the first line with any candidate";
    EXPECT_EQ(laterLine->findTerm, u"beta"_s) << "the candidate that starts earliest";
    EXPECT_EQ(highlightedTexts(*laterLine), QStringList {u"beta"_s});

    const std::optional<SearchSnippet> sameStart
        = SearchExcerpt::firstMatch({u"slow reading"_s}, {u"slow reading"_s, u"slow"_s});
    ASSERT_TRUE(sameStart);
    EXPECT_EQ(sameStart->findTerm, u"slow reading"_s) << "on equal starts, the first candidate";

    EXPECT_FALSE(SearchExcerpt::firstMatch({u"a"_s, u"b"_s}, {u"c"_s}));
}

TEST(SearchExcerpt, SnippetTriesThePhraseInTheBodyFirst)
{
    const QString body = u"<p>The method of slow work.</p><p>Slow reading, reading slowly.</p>"_s;
    const struct
    {
        const char *name;
        QStringList words;
        QString title;
        std::optional<QString> text;
        QString findTerm;
    } cases[] = {
        {"phrase in a later body line before a word in an earlier one", {u"slow"_s, u"reading"_s}, u"Title"_s,
            u"Slow reading, reading slowly."_s, u"slow reading"_s},
        {"words in the body when the phrase is not there", {u"method"_s, u"reading"_s}, u"Title"_s,
            u"The method of slow work."_s, u"method"_s},
        {"the phrase in the fields when the body has no word", {u"quiet"_s, u"hours"_s}, u"Quiet hours"_s,
            u"Quiet hours"_s, u"quiet hours"_s},
        {"a word in the fields", {u"hours"_s, u"quiet"_s}, u"Quiet hours"_s, u"Quiet hours"_s, u"quiet"_s},
        {"one word tries only itself", {u"slowly"_s}, u"Title"_s, u"Slow reading, reading slowly."_s, u"slowly"_s},
        {"nothing visible matched", {u"hidden"_s}, u"Title"_s, std::nullopt, QString()},
    };
    for (const auto &snippetCase : cases) {
        SCOPED_TRACE(snippetCase.name);
        const SearchExcerpt excerpts(snippetCase.words.join(u' '), snippetCase.words);
        const std::optional<SearchSnippet> snippet
            = excerpts.snippet(body, snippetCase.title, u"Summary"_s, u"Category"_s);
        ASSERT_EQ(snippet.has_value(), snippetCase.text.has_value());
        if (snippet) {
            EXPECT_EQ(snippet->text, *snippetCase.text);
            EXPECT_EQ(snippet->findTerm, snippetCase.findTerm);
        }
    }
}

TEST(SearchExcerpt, FieldsAreCollapsedAndAnEmptyFieldIsAnEmptyLine)
{
    const SearchExcerpt excerpts(u"notes"_s, {u"notes"_s});
    const std::optional<SearchSnippet> snippet = excerpts.snippet(QString(), QString(), u"  Field\n notes "_s, {});
    ASSERT_TRUE(snippet);
    EXPECT_EQ(snippet->text, u"Field notes"_s);
    EXPECT_EQ(highlightedTexts(*snippet), QStringList {u"notes"_s});
}

} // namespace
} // namespace nvl
