// The segment pass of the excerpt builder (BodyLines' sketches, SearchExcerpt's quick
// look at them) against the plain path: the lines by the three replacements, every line
// folded and searched.

#include "QtPrinting.h"
#include "library/BodyChunks.h"
#include "library/BodyLines.h"
#include "library/CharacterKeys.h"
#include "library/FoldedText.h"
#include "library/SearchExcerpt.h"
#include "library/SqliteStatement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>

using namespace Qt::StringLiterals;

namespace nvl {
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

std::string describe(const std::optional<SearchSnippet> &snippet)
{
    if (!snippet)
        return "no excerpt";
    QString text = u"text \""_s + escaped(snippet->text) + u"\", term \""_s + escaped(snippet->findTerm) + u"\", at"_s;
    for (const Utf8Range &range : snippet->highlights)
        text += u" "_s + QString::number(range.start) + u"-"_s + QString::number(range.end);
    return text.toStdString();
}

// The excerpt by the plain path: the lines by the replacements, then the four tries in
// order, each folding every line it looks at.
std::optional<SearchSnippet> plainSnippet(const QString &body, const QString &title, const QString &summary,
    const QString &category, const QStringList &words)
{
    const QString phrase = words.join(u' ');
    const QStringList lines = BodyLines::byReplacements(body);
    if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(lines, {phrase}))
        return found;
    if (words.size() >= 2) {
        if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(lines, words))
            return found;
    }
    const QStringList fields {BodyLines::collapsedWhiteSpace(title), BodyLines::collapsedWhiteSpace(summary),
        BodyLines::collapsedWhiteSpace(category)};
    if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(fields, {phrase}))
        return found;
    if (words.size() >= 2)
        return SearchExcerpt::firstMatch(fields, words);
    return std::nullopt;
}

std::optional<SearchSnippet> segmentSnippet(const QString &body, const QString &title, const QString &summary,
    const QString &category, const QStringList &words)
{
    return SearchExcerpt(words.join(u' '), words).snippet(body, title, summary, category);
}

// Bodies made of markup (whole tags, tags cut into pieces, tags inside tags, stray
// brackets), entities, every kind of white space, the line marker, and text that folds
// in every way that matters: capitals, sharp s, dotted I, final sigma, ligatures, the
// Kelvin sign, decomposed letters, CJK, Thai, emoji; now and then a very long line.
class BodyGenerator
{
public:
    explicit BodyGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    QString body(int maximumPieces)
    {
        const int count = number(maximumPieces);
        QString html;
        for (int index = 0; index < count; ++index) {
            if (number(60) == 0)
                html += longLine();
            else
                html += pick(pieces());
        }
        return html;
    }

    QString field() { return body(6); }

    // One to three words; mostly ASCII words, so that the sketch is used, sometimes
    // words that fold into ASCII or that only the plain path can look for.
    QStringList words()
    {
        QStringList result;
        const int count = 1 + number(2);
        const bool asciiOnly = number(3) != 0;
        while (result.size() < count) {
            const QString word = pick(asciiOnly ? asciiWords() : otherWords());
            result.append(number(5) == 0 ? word.toUpper() : word);
        }
        return result;
    }

    int number(int maximum) { return std::uniform_int_distribution<int>(0, maximum)(m_random); }

private:
    QString pick(const QStringList &list) { return list.at(number(int(list.size()) - 1)); }

    QString longLine()
    {
        QString line;
        const int words = 100 + number(200);
        for (int index = 0; index < words; ++index)
            line += pick(asciiWords()) + (number(4) == 0 ? u"<em>"_s : u" "_s);
        return line;
    }

    static const QStringList &asciiWords()
    {
        static const QStringList list {u"they"_s, u"the"_s, u"slow"_s, u"reading"_s, u"notes"_s, u"ss"_s, u"k"_s,
            u"fi"_s, u"fine"_s, u"cafe"_s, u"istanbul"_s, u"a"_s, u"e"_s, u"th"_s, u"re"_s, u"s"_s};
        return list;
    }

    static const QStringList &otherWords()
    {
        static const QStringList list {u"stra\u00DFe"_s, u"\u00DF"_s, u"\u1E9E"_s, u"caf\u00E9"_s, u"cafe\u0301"_s,
            u"i\u0307stanbul"_s, u"\u0130"_s, u"\u03C3"_s, u"\u03BF\u03B4\u03BF\u03C2"_s, u"\u03A3"_s, u"\uFB01ne"_s,
            u"\u212A"_s, u"读书"_s, u"方法"_s, u"อ่าน"_s, u"👍"_s, u"👍🏽"_s, u"&"_s, u"<p>"_s, u"a<b"_s, u"x>y"_s,
            u"fish&chips"_s, u"\u0001"_s, u"หนังสือ"_s, u"\u0E01\u0E38"_s, u"\u1E98"_s, u"w\u030A"_s, u"\uAC00"_s,
            u"\u1100\u1161"_s, u"\u03C9"_s, u"\u304C"_s, u"\u304B\u3099"_s};
        return list;
    }

    static const QStringList &pieces()
    {
        static const QStringList list {// markup
            u"<p>"_s, u"</p>"_s, u"<p class=\"x\">"_s, u"<h2 id=\"a\">"_s, u"</h2>"_s, u"<li>"_s, u"<td>"_s, u"<em>"_s,
            u"</em>"_s, u"<a href=\"https://example.org/they\">"_s, u"</a>"_s, u"<span>"_s, u"<br>"_s, u"<br/>"_s,
            u"<br class=\"x\">"_s, u"<brx>"_s, u"<BR>"_s, u"<P>"_s, u"<pre>"_s, u"<param>"_s, u"<p"_s, u"h2 "_s, u"<"_s,
            u">"_s, u"/>"_s, u"<!-- they -->"_s, u"<p\u00A0>"_s,
            // entities
            u"&amp;"_s, u"&lt;"_s, u"&gt;"_s, u"&"_s, u"amp;"_s, u"lt;"_s, u"&amp;lt;"_s,
            // white space and the marker
            u" "_s, u" "_s, u"  "_s, u"\n"_s, u"\t"_s, u"\r\n"_s, u"\u00A0"_s, u"\u3000"_s, u"\u2028"_s, u"\u0085"_s,
            u"\u0001"_s,
            // text
            u"they"_s, u"They"_s, u"THEY"_s, u"the"_s, u"y"_s, u"th"_s, u"slow"_s, u"Slow"_s, u"reading"_s,
            u"READING"_s, u"notes"_s, u"s"_s, u"S"_s, u"ss"_s, u"stra\u00DFe"_s, u"STRASSE"_s, u"\u1E9E"_s, u"k"_s,
            u"K"_s, u"\u212A"_s, u"fine"_s, u"\uFB01ne"_s, u"cafe"_s, u"caf\u00E9"_s, u"cafe\u0301"_s, u"CAF\u00C9"_s,
            u"\u0301"_s, u"\u0130stanbul"_s, u"istanbul"_s, u"i\u0307"_s, u"\u039F\u0394\u039F\u03A3"_s,
            u"\u03BF\u03B4\u03BF\u03C2"_s, u"\u03C3"_s, u"读书"_s, u"的方法"_s, u"\uF900"_s, u"การอ่าน"_s, u"หนังสือ"_s,
            u"👍🏽"_s, u"👍"_s, u"👩\u200D👩\u200D👧"_s, u"🇨🇳"_s, u"\u2026"_s, u"fish"_s, u"chips"_s, u"a"_s, u"b"_s,
            u"e"_s, u"x"_s,
            // composition and canonical order: a letter that composes only in lower case,
            // Thai marks in and out of order, Hangul syllables and jamo, singletons and
            // characters that never stand in NFC
            u"W\u030A"_s, u"w\u030A"_s, u"\u1E98"_s, u"\u0E01\u0E38\u0E48"_s, u"\u0E01\u0E48\u0E38"_s, u"\u0E33"_s,
            u"\uAC00"_s, u"\uAC01"_s, u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s, u"\u2126"_s, u"\u03A9"_s, u"\u03C9"_s,
            u"\u0344"_s, u"\u0F73"_s, u"\u00E9"_s, u"\u0E48"_s, u"\u3099"_s, u"\u304B"_s};
        return list;
    }

    std::mt19937 m_random;
};

QString asciiLowered(const QString &text)
{
    QString lowered = text;
    for (QChar &c : lowered) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 0x20);
    }
    return lowered;
}

// A run of a line that a segment's sketch must hold: no white space, "<", ">" or "&".
QStringList sketchRunsOfLine(const QString &line)
{
    QStringList runs;
    QString run;
    for (const QChar c : line) {
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'&') {
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            run.append(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 0x20) : c);
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

TEST(BodyLinesSegments, GiveTheLinesOfTheReplacementsAndSketchesThatHoldThem)
{
    BodyGenerator generator(20261216);
    for (int round = 0; round < 20000; ++round) {
        const QString html = generator.body(16);
        const QStringList expected = BodyLines::byReplacements(html);
        BodyLines lines(html);
        QStringList found;
        while (lines.nextSegment()) {
            const QString line = lines.segmentLine();
            if (line.isEmpty())
                continue;
            found.append(line);
            const QString sketch = lines.segmentSketch().toString();
            const bool ascii = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
            if (lines.segmentIsAscii() && !ascii) {
                ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the segment of \""
                              << escaped(line).toStdString() << "\" was taken for ASCII";
                return;
            }
            if (lines.segmentIsPlain() && FoldedText::key(line) != asciiLowered(line)) {
                ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the segment of \""
                              << escaped(line).toStdString() << "\" was taken for plain, but its key is \""
                              << escaped(FoldedText::key(line)).toStdString() << '"';
                return;
            }
            for (const QString &run : sketchRunsOfLine(line)) {
                if (!sketch.contains(run)) {
                    ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the sketch \""
                                  << escaped(sketch).toStdString() << "\" lacks \"" << escaped(run).toStdString()
                                  << "\" of the line \"" << escaped(line).toStdString() << '"';
                    return;
                }
            }
        }
        if (found != expected) {
            ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": expected \""
                          << escaped(expected.join(u'|')).toStdString() << "\", got \""
                          << escaped(found.join(u'|')).toStdString() << '"';
            return;
        }
    }
}

TEST(BodyLinesSegments, ReadAfterATagInsideATagFromTheReplacements)
{
    // The segments before the "<" inside a tag are read one by one; the rest, the line
    // being read included, come from the replacements (which remove "<b", the marker
    // of the "<p>" inside it and ">" as one tag).
    BodyLines lines(u"<p>one</p> <p>two</p><p>th<b<p>>ree</p><p>four</p>"_s);
    QStringList found;
    while (lines.nextSegment()) {
        if (const QString line = lines.segmentLine(); !line.isEmpty())
            found.append(line);
    }
    EXPECT_EQ(found, (QStringList {u"one"_s, u"two"_s, u"three"_s, u"four"_s}));
    EXPECT_EQ(found, BodyLines::byReplacements(u"<p>one</p> <p>two</p><p>th<b<p>>ree</p><p>four</p>"_s));
}

TEST(CharacterKeys, KnowEveryCharacterThatEndsACanonicalDecomposition)
{
    std::set<char32_t> ends;
    for (char32_t character = 0; character < 0x110000; ++character) {
        if (QChar::isSurrogate(character))
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const QList<uint> decomposed = text.normalized(QString::NormalizationForm_D).toUcs4();
        if (decomposed.size() >= 2)
            ends.insert(decomposed.last());
    }
    for (char32_t character = 0; character < 0x110000; ++character) {
        if (detail::endsADecomposition(character) != ends.contains(character))
            ADD_FAILURE() << std::hex << unsigned(character)
                          << (ends.contains(character) ? " is missing" : " is extra");
    }
}

TEST(SearchExcerpt, CountsUtf8LengthAsToUtf8WritesIt)
{
    // Every width of UTF-8, pairs, and surrogates alone at either end and in the middle.
    static const char16_t units[] = {u'a', 0x7F, 0x80, 0x7FF, 0x800, 0x2026, 0xFFFF, 0xD83D, 0xDE00, 0xDC00, 0xD800};
    std::mt19937 random(8);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 8)(random);
        for (int index = 0; index < length; ++index)
            text.append(QChar(units[std::uniform_int_distribution<int>(0, std::size(units) - 1)(random)]));
        ASSERT_EQ(SearchExcerpt::utf8Length(text), text.toUtf8().size()) << escaped(text).toStdString();
    }
}

TEST(SearchExcerptSegments, FindWhatThePlainPathFinds)
{
    const struct
    {
        const char *name;
        QString body;
        QStringList words;
        QString text;
        QString findTerm;
    } cases[] = {
        {"a word cut by an inline tag", u"<p>no</p><p>Th<em>ey</em> came</p>"_s, {u"they"_s}, u"They came"_s,
            u"they"_s},
        {"a phrase across a line break", u"<p>slow<br>reading</p>"_s, {u"slow"_s, u"reading"_s}, u"slow reading"_s,
            u"slow reading"_s},
        {"a phrase across white space of every kind", u"<p>slow\u00A0\n\u3000 reading</p>"_s, {u"slow"_s, u"reading"_s},
            u"slow reading"_s, u"slow reading"_s},
        {"the words of the phrase apart in an earlier line", u"<p>reading, slow</p><p>Slow Reading</p>"_s,
            {u"slow"_s, u"reading"_s}, u"Slow Reading"_s, u"slow reading"_s},
        {"the first line with a word when the phrase is nowhere", u"<p>x</p><p>reading is</p><p>slow</p>"_s,
            {u"slow"_s, u"reading"_s}, u"reading is"_s, u"reading"_s},
        {"the phrase after the first line with a word", u"<p>reading is</p><p>slow reading</p>"_s,
            {u"slow"_s, u"reading"_s}, u"slow reading"_s, u"slow reading"_s},
        {"a sharp s found by a double s", u"<p>plain</p><p>Die Stra\u00DFe</p>"_s, {u"ss"_s}, u"Die Stra\u00DFe"_s,
            u"ss"_s},
        {"the Kelvin sign found by k", u"<p>5 \u212A</p>"_s, {u"k"_s}, u"5 \u212A"_s, u"k"_s},
        {"a ligature found by its letters", u"<p>\uFB01ne</p>"_s, {u"fi"_s}, u"\uFB01ne"_s, u"fi"_s},
        {"a decomposed letter is not its base letter", u"<p>cafe\u0301</p><p>cafe</p>"_s, {u"cafe"_s}, u"cafe"_s,
            u"cafe"_s},
        {"an entity inside the word", u"<p>a&amp;b</p><p>ab</p>"_s, {u"ab"_s}, u"ab"_s, u"ab"_s},
        {"a term with an ampersand", u"<p>fish &amp; chips, fish&amp;chips</p>"_s, {u"fish&chips"_s},
            u"fish & chips, fish&chips"_s, u"fish&chips"_s},
        {"after an unclosed tag", u"<p>a</p><p>b <they"_s, {u"they"_s}, u"b <they"_s, u"they"_s},
        {"after a tag inside a tag", u"<p>x</p><p<p>they</p>"_s, {u"they"_s}, u"they"_s, u"they"_s},
    };
    for (const auto &segmentCase : cases) {
        SCOPED_TRACE(segmentCase.name);
        const std::optional<SearchSnippet> expected
            = plainSnippet(segmentCase.body, u"Title"_s, u"Summary"_s, u"Category"_s, segmentCase.words);
        const std::optional<SearchSnippet> found
            = segmentSnippet(segmentCase.body, u"Title"_s, u"Summary"_s, u"Category"_s, segmentCase.words);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->text, segmentCase.text);
        EXPECT_EQ(found->findTerm, segmentCase.findTerm);
        EXPECT_EQ(found, expected) << "the plain path";
    }
}

TEST(SearchExcerptSegments, AgreeWithThePlainPathOnGeneratedBodies)
{
    BodyGenerator generator(1216);
    int excerpts = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString body = generator.body(30);
        const QString title = generator.field();
        const QString summary = generator.number(1) == 0 ? generator.field() : QString();
        const QString category = generator.field();
        const QStringList words = generator.words();
        const std::optional<SearchSnippet> expected = plainSnippet(body, title, summary, category, words);
        const std::optional<SearchSnippet> found = segmentSnippet(body, title, summary, category, words);
        if (found != expected) {
            ADD_FAILURE() << "body \"" << escaped(body).toStdString() << "\", title \"" << escaped(title).toStdString()
                          << "\", summary \"" << escaped(summary).toStdString() << "\", category \""
                          << escaped(category).toStdString() << "\", words \""
                          << escaped(words.join(u'|')).toStdString() << "\": expected " << describe(expected)
                          << ", found " << describe(found);
            return;
        }
        excerpts += expected.has_value();
    }
    // The comparison means something only if most searches find an excerpt.
    EXPECT_GT(excerpts, 10000);
}

// The pieces of a body give the body's lines, one piece after the other, wherever the
// body lets them be cut (every few bytes here, so that bodies are cut often).
TEST(BodyChunks, PiecesGiveTheLinesOfTheWholeBody)
{
    BodyGenerator generator(1217);
    int cut = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString body = (generator.number(9) == 0 ? u"\uFEFF"_s : QString()) + generator.body(30);
        const QByteArray utf8 = body.toUtf8();
        BodyChunks pieces(
            std::string_view(utf8.constData(), std::size_t(utf8.size())), std::size_t(generator.number(8)));
        QStringList lines;
        int count = 0;
        while (const std::optional<std::string_view> piece = pieces.next()) {
            lines += BodyLines::byReplacements(SqliteStatement::decoded(*piece));
            ++count;
        }
        const QStringList expected = BodyLines::byReplacements(SqliteStatement::decoded(utf8.toStdString()));
        if (lines != expected) {
            ADD_FAILURE() << "body \"" << escaped(body).toStdString() << "\": " << count << " pieces";
            return;
        }
        cut += count > 1;
    }
    EXPECT_GT(cut, 5000) << "the comparison means something only if bodies are cut";
}

TEST(SearchExcerptSegments, FromUtf8PiecesAgreeWithThePlainPathOnGeneratedBodies)
{
    BodyGenerator generator(1218);
    int excerpts = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString body = (generator.number(9) == 0 ? u"\uFEFF"_s : QString()) + generator.body(30);
        const QString title = generator.field();
        const QString category = generator.field();
        const QStringList words = generator.words();
        const QByteArray utf8 = body.toUtf8();
        const std::optional<SearchSnippet> expected = plainSnippet(body, title, QString(), category, words);
        const std::optional<SearchSnippet> found
            = SearchExcerpt(words.join(u' '), words)
                  .snippetOfUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), title, QString(),
                      category, std::size_t(generator.number(8)));
        if (found != expected) {
            ADD_FAILURE() << "body \"" << escaped(body).toStdString() << "\", title \"" << escaped(title).toStdString()
                          << "\", category \"" << escaped(category).toStdString() << "\", words \""
                          << escaped(words.join(u'|')).toStdString() << "\": expected " << describe(expected)
                          << ", found " << describe(found);
            return;
        }
        excerpts += expected.has_value();
    }
    EXPECT_GT(excerpts, 10000);
}

} // namespace
} // namespace nvl
