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
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Makes any text readable in a failure message. Printable ASCII stays as it is and every other
// code point becomes an escape with its number in hexadecimal, so that a space and U+00A0, or a
// composed and a decomposed letter, can be told apart. It goes by code points and not by units:
// U+1F44D prints as one escape with 1f44d, not as two surrogates. A backslash in the text is
// passed through, so the result is for reading and not for turning back.
QString escaped(const QString &text)
{
    QString result;
    for (const char32_t c : text.toUcs4()) {
        // 0x7F is a control character, so the upper bound leaves it out and it is escaped like the
        // controls below 0x20.
        if (c >= 0x20 && c < 0x7F)
            result.append(QChar(c));
        else
            result.append(u"\\u{"_s + QString::number(uint(c), 16) + u'}');
    }
    return result;
}

// Renders an excerpt for a failure message: its text, the term and every highlighted range as
// start and end. All three are shown because two excerpts can have the same text and differ only
// in the term or the ranges.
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
    // The phrase is the words with single spaces between them. That fits lines and fields alike,
    // since both have their white space collapsed before they are searched.
    const QString phrase = words.join(u' ');
    const QStringList lines = BodyLines::byReplacements(body);
    // The phrase is tried on every line before any single word is. A phrase in a late line
    // therefore wins over a word in an early one: for "slow reading", the line "slow reading" is
    // taken even when "reading is" stands before it.
    if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(lines, {phrase}))
        return found;
    // With one word the phrase is that word, and a second pass over the same lines would find
    // nothing new.
    if (words.size() >= 2) {
        if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(lines, words))
            return found;
    }
    // The fields are searched only when no body line has the phrase or a word. Their order
    // matters, as the first match is taken: title, then summary, then category. Their white space
    // is collapsed so that the single spaces of the phrase can match, but they do not go through
    // byReplacements as the body does.
    const QStringList fields {BodyLines::collapsedWhiteSpace(title), BodyLines::collapsedWhiteSpace(summary),
        BodyLines::collapsedWhiteSpace(category)};
    if (std::optional<SearchSnippet> found = SearchExcerpt::firstMatch(fields, {phrase}))
        return found;
    // The single words come last, so a word in the body wins over the whole phrase in a title.
    if (words.size() >= 2)
        return SearchExcerpt::firstMatch(fields, words);
    return std::nullopt;
}

// The path under test, with the same parameters as plainSnippet so that the two can be called side
// by side. The constructor gets the phrase joined just as plainSnippet joins it; with another
// separator the two would search for different things.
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
    // `decomposedScripts`: half of the text and most words from Vietnamese and kana,
    // composed, decomposed, in and out of canonical order.
    explicit BodyGenerator(unsigned seed, bool decomposedScripts = false)
        : m_random(seed)
        , m_decomposedScripts(decomposedScripts)
    {
    }

    // Joins up to maximumPieces random pieces without anything between them, so that neighbours
    // merge: "<p" before ">" becomes a tag, and "&" before "amp;" becomes an entity. The count may
    // be zero, which makes an empty body one of the cases.
    QString body(int maximumPieces)
    {
        const int count = number(maximumPieces);
        QString html;
        for (int index = 0; index < count; ++index) {
            // One piece in 61 is a long line. The order of these tests is part of what a seed
            // means: with m_decomposedScripts off, the second draw is not made at all, and an
            // added or removed draw would change everything the seed generates after it.
            if (number(60) == 0)
                html += longLine();
            else if (m_decomposedScripts && number(1) == 0)
                html += pick(decomposedPieces());
            else
                html += pick(pieces());
        }
        return html;
    }

    // Titles, summaries and categories are made of the same pieces as bodies, markup and entities
    // included, and can be empty. The two paths must agree on such fields too.
    QString field() { return body(6); }

    // One to three words; mostly ASCII words, so that the sketch is used, sometimes
    // words that fold into ASCII or that only the plain path can look for.
    QStringList words()
    {
        QStringList result;
        const int count = 1 + number(2);
        // Three lists of words in four are from the easy kind, and the choice is made once for the
        // whole list, so the words of one search are all of the same kind. With
        // m_decomposedScripts on, the easy kind is decomposedWords and asciiWords is not used for
        // searches.
        const bool asciiOnly = number(3) != 0;
        while (result.size() < count) {
            const QString word = m_decomposedScripts && asciiOnly ? pick(decomposedWords())
                                                                  : pick(asciiOnly ? asciiWords() : otherWords());
            // One word in six is given in capitals, though lines are compared by folded keys.
            // Upper-casing can also change the length of a word: a sharp s becomes "SS".
            result.append(number(5) == 0 ? word.toUpper() : word);
        }
        return result;
    }

    // A random number from 0 to maximum, both ends included, so number(1) is a coin toss and
    // number(9) == 0 happens once in ten. The standard leaves the algorithm of the distribution to
    // the library, so a seed gives the same bodies again with one standard library but perhaps
    // others with another.
    int number(int maximum) { return std::uniform_int_distribution<int>(0, maximum)(m_random); }

private:
    // The list must not be empty: its last index would be -1, and a distribution from 0 to -1 is
    // undefined.
    QString pick(const QStringList &list) { return list.at(number(int(list.size()) - 1)); }

    // From 100 to 300 words in one line, far longer than the other pieces make. About one word in
    // five is followed by an opening inline tag in place of a space; the tag leaves no space
    // behind, so the words on either side of it run together, as "they" and "the" into "theythe".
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
        // Many of these are chosen for what folds into them: "ss" is found in a sharp s, "k" in
        // the Kelvin sign and "fi" in a ligature, all of which stand in pieces(). Fragments such
        // as "th" and "re" are found inside longer words and across pieces that have been joined.
        static const QStringList list {u"they"_s, u"the"_s, u"slow"_s, u"reading"_s, u"notes"_s, u"ss"_s, u"k"_s,
            u"fi"_s, u"fine"_s, u"cafe"_s, u"istanbul"_s, u"a"_s, u"e"_s, u"th"_s, u"re"_s, u"s"_s};
        return list;
    }

    static const QStringList &otherWords()
    {
        // The same word often stands here in two spellings, such as U+00E9 and "e" with U+0301, so
        // that each spelling is searched for in bodies that hold the other. The words with
        // brackets and ampersands look like markup, but a word is searched for as it is; only
        // bodies have their tags and entities replaced.
        static const QStringList list {u"stra\u00DFe"_s, u"\u00DF"_s, u"\u1E9E"_s, u"caf\u00E9"_s, u"cafe\u0301"_s,
            u"i\u0307stanbul"_s, u"\u0130"_s, u"\u03C3"_s, u"\u03BF\u03B4\u03BF\u03C2"_s, u"\u03A3"_s, u"\uFB01ne"_s,
            u"\u212A"_s, u"读书"_s, u"方法"_s, u"อ่าน"_s, u"👍"_s, u"👍🏽"_s, u"&"_s, u"<p>"_s, u"a<b"_s, u"x>y"_s,
            u"fish&chips"_s, u"\u0001"_s, u"หนังสือ"_s, u"\u0E01\u0E38"_s, u"\u1E98"_s, u"w\u030A"_s, u"\uAC00"_s,
            u"\u1100\u1161"_s, u"\u03C9"_s, u"\u304C"_s, u"\u304B\u3099"_s,
            // what a compatibility ideograph decomposes to and jamo compose to
            u"\u8C48"_s, u"\uAC01"_s, u"\u0E33"_s};
        return list;
    }

    static const QStringList &pieces()
    {
        // Several pieces mean something only beside others, such as "<p", "h2 ", "amp;" and "lt;",
        // so tags and entities also arise from pieces that are neither. "&amp;lt;" is here because
        // it must be decoded once, to "&lt;", and not on to "<".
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

    // Words of the text below as a reader types them, or as it stands.
    static const QStringList &decomposedWords()
    {
        // Most words stand here both composed and decomposed. Bare words such as "que" and "vi"
        // stand beside them, because a base letter must not be found where a mark belongs to it.
        static const QStringList list {u"vi\u1EC7t"_s, u"vie\u0323\u0302t"_s, u"VI\u1EC6T"_s, u"n\u01B0\u1EDBc"_s,
            u"nu\u031Bo\u031B\u0301c"_s, u"qu\u00EA"_s, u"que"_s, u"vi"_s, u"e\u0323"_s, u"\u1EB9"_s, u"\u0111"_s,
            u"\u30B2\u30FC\u30E0"_s, u"\u30B1\u3099\u30FC\u30E0"_s, u"\u304C"_s, u"\u304B"_s,
            u"\u304E\u3093\u3053\u3046"_s, u"\u30C9\u30A2"_s, u"\u30D1"_s, u"\u30CF"_s, u"\u03B1\u03B9"_s, u"\u1FB3"_s,
            u"\u1FB4"_s, u"\u226E"_s, u"x\u0338"_s};
        return list;
    }

    static const QStringList &decomposedPieces()
    {
        static const QStringList list {
            // Vietnamese, decomposed, composed and in between
            u"Vie\u0323\u0302t"_s,
            u"vi\u1EC7t"_s,
            u"VIE\u0323\u0302T"_s,
            u"Vi\u00EA\u0323t"_s,
            u"ngu\u031Bo\u031B\u0300i"_s,
            u"nu\u031Bo\u031Bc\u0301"_s,
            u"n\u01B0\u1EDBc"_s,
            u"nu\u031Bo\u031B\u0301c"_s,
            u"NU\u031BO\u031B\u0301C"_s,
            u"que\u0302"_s,
            u"qu\u00EA"_s,
            u"\u0111u\u031Bo\u031B\u0300ng"_s,
            u"\u0110"_s,
            u"e\u0323"_s,
            u"e\u0302"_s,
            u"\u0323"_s,
            u"\u0302"_s,
            u"\u031B"_s,
            u"nuoc"_s,
            u"viet"_s,
            // marks out of canonical order
            u"e\u0302\u0323"_s,
            u"o\u0301\u031B"_s,
            u"Vie\u0302\u0323t"_s,
            // kana with voiced marks written apart, composed, alone and as spacing marks
            u"\u304B\u3099"_s,
            u"\u304C"_s,
            u"\u30B1\u3099\u30FC\u30E0"_s,
            u"\u30B2\u30FC\u30E0"_s,
            u"\u304D\u3099\u3093\u3053\u3046"_s,
            u"\u304E\u3093\u3053\u3046"_s,
            u"\u30C8\u3099\u30A2"_s,
            u"\u30CF\u309A"_s,
            u"\u30D1"_s,
            u"\u30CF"_s,
            u"\u3099"_s,
            u"\u309A"_s,
            u"\u309B"_s,
            u"\uFF76\uFF9E"_s,
            u"\u3099\u309A"_s,
            // a mark that folds to a letter, and the letters it makes
            u"\u03B1\u0345"_s,
            u"\u0391\u0345"_s,
            u"\u03B1\u0345\u0301"_s,
            u"\u03B1\u0301\u0345"_s,
            u"\u1FB3"_s,
            u"\u1FBC"_s,
            u"\u03B1\u03B9"_s,
            u"\u0345"_s,
            // a decomposition that starts with "<", a mark after white space, Hangul jamo
            u"\u226E"_s,
            u"<\u0338"_s,
            u"&lt;\u0338"_s,
            u"x\u0338"_s,
            u" \u0301"_s,
            u"\u1100\u1161\u11A8"_s,
        };
        return list;
    }

    // The only state that changes. Bodies, fields and words all draw from this one sequence, so
    // what a round gets depends on all the calls before it; a failing round cannot be repeated
    // alone from the seed, which is why failures print the whole input.
    std::mt19937 m_random;
    bool m_decomposedScripts = false;
};

// Lowers A to Z and leaves everything else, unlike a full case folding. That makes it the expected
// key of a line taken for plain: a line with a letter outside ASCII that folds, such as U+00C9,
// keeps it here but not in its key, and the comparison shows that it was not plain.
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
    // Separators are left out because a sketch may hold them in another form than the line does:
    // white space that the line has collapsed, or an entity the line has decoded. From the line
    // "Fish & Chips" only "fish" and "chips" are asked for, which holds whether the sketch has "&"
    // or "&amp;" between them.
    QStringList runs;
    QString run;
    for (const QChar c : line) {
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'&') {
            // Separators in a row would otherwise give empty runs, which every sketch contains and
            // which would therefore test nothing.
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            // Only ASCII capitals are lowered, as the sketch is expected to hold them in lower
            // case; other letters must stand in the sketch as they do in the line.
            run.append(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 0x20) : c);
        }
    }
    // The last run has no separator after it to close it.
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

// Reads each generated body segment by segment and checks four things: the lines are those of the
// replacements, a segment taken for ASCII or for plain is really so, and the sketch holds every
// run of its line. The test stops at its first failure, since later rounds would mostly repeat it.
TEST(BodyLinesSegments, GiveTheLinesOfTheReplacementsAndSketchesThatHoldThem)
{
    BodyGenerator generator(20261216);
    for (int round = 0; round < 20000; ++round) {
        const QString html = generator.body(16);
        const QStringList expected = BodyLines::byReplacements(html);
        BodyLines lines(html);
        QStringList found;
        // nextSegment moves on and the segment calls then speak of the segment it stopped at, so
        // it has to come first, even before the first segment is read.
        while (lines.nextSegment()) {
            const QString line = lines.segmentLine();
            // A segment without text, such as the one between two tags that follow each other, has
            // an empty line. The replacements do not list such lines, so they must not be counted
            // here.
            if (line.isEmpty())
                continue;
            found.append(line);
            const QString sketch = lines.segmentSketch().toString();
            const bool ascii = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
            // This is checked in one direction only. An ASCII line whose segment is not taken for
            // ASCII costs time at most, but the opposite mistake would give a line with other
            // characters the treatment meant for ASCII.
            if (lines.segmentIsAscii() && !ascii) {
                ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the segment of \""
                              << escaped(line).toStdString() << "\" was taken for ASCII";
                return;
            }
            // Plain means that the key is the line with its ASCII capitals lowered. It too is
            // checked in one direction only: a segment may be called not plain although its line
            // would pass.
            if (lines.segmentIsPlain() && FoldedText::key(line) != asciiLowered(line)) {
                ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the segment of \""
                              << escaped(line).toStdString() << "\" was taken for plain, but its key is \""
                              << escaped(FoldedText::key(line)).toStdString() << '"';
                return;
            }
            for (const QString &run : sketchRunsOfLine(line)) {
                // The sketch may hold more than the line but not less. If a run were missing, a
                // search that asks the sketch first would pass by a line that holds the word.
                if (!sketch.contains(run)) {
                    ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the sketch \""
                                  << escaped(sketch).toStdString() << "\" lacks \"" << escaped(run).toStdString()
                                  << "\" of the line \"" << escaped(line).toStdString() << '"';
                    return;
                }
            }
        }
        // Both the lines and their order are compared, as the first line that matches is the one
        // an excerpt is made from.
        if (found != expected) {
            ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": expected \""
                          << escaped(expected.join(u'|')).toStdString() << "\", got \""
                          << escaped(found.join(u'|')).toStdString() << '"';
            return;
        }
    }
}

// The runs of the canonical decomposition of a line's key that a segment's decomposed
// key must hold: no white space, "<", ">" or "&".
QStringList decomposedRunsOfLine(const QString &line)
{
    QStringList runs;
    QString run;
    // The line is folded first and the key decomposed afterwards. A capital U+1EC6 becomes U+1EC7
    // by folding and then "e", U+0323, U+0302, which is the form a segment's decomposed key is
    // expected to hold.
    for (const QChar c : FoldedText::key(line).normalized(QString::NormalizationForm_D)) {
        // The split is made after the decomposition because a decomposition can itself hold a
        // separator: U+226E becomes "<" and U+0338. A line with "a", U+226E and "b" therefore
        // gives the runs "a" and U+0338 with "b".
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'&') {
            if (!run.isEmpty())
                runs.append(run);
            run.clear();
        } else {
            run.append(c);
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

// The counterpart of the sketch test for decomposed keys. A segment may have no such key, but
// where it has one, every run of the line's own decomposed key must be in it. The counters make
// sure that both outcomes really occur.
TEST(BodyLinesSegments, GiveDecomposedKeysThatHoldTheirLinesKeysDecomposed)
{
    BodyGenerator generator(20261217, true);
    int decomposedKeys = 0;
    int withoutKey = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString html = generator.body(16);
        const QStringList expected = BodyLines::byReplacements(html);
        BodyLines lines(html);
        QStringList found;
        while (lines.nextSegment()) {
            const QString line = lines.segmentLine();
            const std::optional<QStringView> decomposed = lines.segmentDecomposedKey();
            if (line.isEmpty())
                continue;
            found.append(line);
            // No key is a valid answer: it means that the segment cannot be judged this way and
            // its line has to be looked at itself. Only how often this happens is checked.
            if (!decomposed) {
                ++withoutKey;
                continue;
            }
            ++decomposedKeys;
            for (const QString &run : decomposedRunsOfLine(line)) {
                if (!decomposed->contains(run)) {
                    ADD_FAILURE() << "body \"" << escaped(html).toStdString() << "\": the decomposed key \""
                                  << escaped(decomposed->toString()).toStdString() << "\" lacks \""
                                  << escaped(run).toStdString() << "\" of the line \"" << escaped(line).toStdString()
                                  << '"';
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
    // Both ways are taken often: lines passed by their decomposed keys, and lines out
    // of canonical order, which have none.
    EXPECT_GT(decomposedKeys, 10000);
    // Without this floor, a change to the pieces could leave no text out of canonical order and
    // the test would still pass.
    EXPECT_GT(withoutKey, 5000);
}

// Pins down by hand what a decomposed key looks like and when there is none. Marks must not fall
// in combining class: "e", U+0302, U+0323 goes from class 230 to 220 and has no key, while U+0323
// before U+0302 rises from 220 to 230 and has one. An entity stays as written, so "&amp;" is
// expected in the key.
TEST(BodyLinesSegments, GiveDecomposedKeysOnlyInCanonicalOrder)
{
    const struct
    {
        const char *name;
        QString body;
        // No value means that the segment must not have a decomposed key, which is not the same as
        // an empty one.
        std::optional<QString> decomposedKey;
    } cases[] = {
        {"ASCII capitals lower-cased", u"Slow &amp; Sure"_s, u"slow &amp; sure"_s},
        {"composed letters decomposed", u"Vi\u1EC6t"_s, u"vie\u0323\u0302t"_s},
        {"decomposed letters as they are", u"vie\u0323\u0302t"_s, u"vie\u0323\u0302t"_s},
        {"marks out of canonical order", u"vie\u0302\u0323t"_s, std::nullopt},
        {"a mark after a composed letter, in order", u"\u1EB9\u0302"_s, u"e\u0323\u0302"_s},
        {"a mark after a composed letter, out of order", u"\u00EA\u0323"_s, std::nullopt},
        {"a mark that folds to a letter, before a mark of a lower class", u"\u03B1\u0345\u0301"_s, std::nullopt},
        {"a mark that folds to a letter, after it", u"\u03B1\u0301\u0345"_s, u"\u03B1\u0301\u03B9"_s},
        {"kana with a voiced mark", u"\u30B2\u30CF\u309A"_s, u"\u30B1\u3099\u30CF\u309A"_s},
        {"a character outside the basic plane", u"\U00010400x"_s, u"\U00010428x"_s},
        {"a lone high surrogate", u"a"_s + QChar(0xD83D) + u"b"_s, std::nullopt},
        {"a lone low surrogate", u"a"_s + QChar(0xDE00), std::nullopt},
    };
    for (const auto &keyCase : cases) {
        SCOPED_TRACE(keyCase.name);
        BodyLines lines(keyCase.body);
        // None of the bodies holds a tag, so the first segment is the whole body. The assertion
        // stops the test, because without a segment there would be nothing to ask a key of.
        ASSERT_TRUE(lines.nextSegment());
        const std::optional<QStringView> found = lines.segmentDecomposedKey();
        // Must be an assertion: below, the expected key is read once found has a value, and that
        // is right only if the two have been shown to agree on having one.
        ASSERT_EQ(found.has_value(), keyCase.decomposedKey.has_value());
        if (found) {
            EXPECT_EQ(found->toString(), *keyCase.decomposedKey);
        }
    }
}

// The decomposed key character by character from the key table, as a segment's must be:
// each character's decomposed key, none when a decomposition starts with a mark of a
// lower class than the one that ends the decomposition before it, or at a lone surrogate.
std::optional<QString> decomposedKeyByCharacter(const QString &text)
{
    // The key is built one character at a time from the table's entries, without any call to
    // BodyLines, so that it can serve as a second opinion on segmentDecomposedKey.
    QString key;
    unsigned char lastClass = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        char32_t character = text.at(index).unicode();
        qsizetype length = 1;
        if (QChar::isSurrogate(character)) {
            // A high surrogate counts only together with a low one right after it. A low one met
            // here has no partner, since the low half of a pair is stepped over at the end of the
            // loop.
            if (!QChar::isHighSurrogate(character) || index + 1 == text.size() || !text.at(index + 1).isLowSurrogate())
                return std::nullopt;
            character = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
            length = 2;
        }
        const detail::CharacterKey &known = detail::characterKey(character);
        // A first class of zero is a letter or the like and fits after anything. Equal classes fit
        // too, as the order of such marks is kept by normalization; only a fall, as from 230 to
        // 220, ends the key.
        if (known.decompositionFirstClass != 0 && lastClass > known.decompositionFirstClass)
            return std::nullopt;
        // It is the class that ends the decomposition, not the key, that is kept. U+0345 has the
        // key U+03B9, a letter of class 0, but as a mark it has class 240, so U+0301 with 230
        // after it must still give no key.
        lastClass = known.decompositionLastClass;
        // An entry without a decomposed key stands for a character that is its own. It is copied
        // from the text with the length found above, so a pair is copied whole.
        if (known.decomposedKey.empty())
            key.append(QStringView(text).sliced(index, length));
        else
            key.append(QStringView(known.decomposedKey));
        // The loop itself steps over one unit, so only the second unit of a pair is added here.
        index += length - 1;
    }
    return key;
}

// Every unit of the basic plane (tags and the line marker aside) before and after marks
// of two classes, and after a decomposed letter: the decomposed key as the key table
// gives it, character by character.
TEST(BodyLinesSegments, GiveDecomposedKeysAsTheKeyTableDoesForEveryUnit)
{
    int withKey = 0;
    int withoutKey = 0;
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        // decomposedKeyByCharacter knows nothing of tags, line breaks or collapsed white space, so
        // the units that BodyLines may treat in a way of its own are left out.
        if (unit == u'<' || unit == 0x0001 || QChar::isSpace(unit))
            continue;
        const QChar c(unit);
        // One unit shows different things in the three bodies. With U+0323 the first gives no key,
        // because class 220 follows the 230 of U+0301. With U+0301 the first does have a key, but
        // the second has none: U+3099 at its end has class 8. Alone, either mark has a key, since
        // nothing stands before it.
        const QStringList bodies {
            u"a"_s + c + u"\u0301"_s + c + u"b\u0323"_s + c, u"e\u0323\u0302"_s + c + c + u"\u3099"_s, QString(c)};
        for (const QString &body : bodies) {
            BodyLines lines(body);
            ASSERT_TRUE(lines.nextSegment());
            const std::optional<QStringView> found = lines.segmentDecomposedKey();
            const std::optional<QString> expected = decomposedKeyByCharacter(body);
            // Either one has a key and the other has none, or both have one and the keys differ.
            // The order of the two halves makes reading expected in the second one valid.
            if (found.has_value() != expected.has_value() || (found && found->toString() != *expected)) {
                ADD_FAILURE() << "U+" << std::hex << unsigned(unit) << " in \"" << escaped(body).toStdString()
                              << "\": expected "
                              << (expected ? '"' + escaped(*expected).toStdString() + '"' : std::string("none"))
                              << ", got "
                              << (found ? '"' + escaped(found->toString()).toStdString() + '"' : std::string("none"));
                return;
            }
            (found ? withKey : withoutKey) += 1;
        }
    }
    // Both answers are common: marks of every class come before and after the unit.
    EXPECT_GT(withKey, 100000);
    // The surrogates alone give 2048 times 3, or 6144 bodies without a key: in none of the three
    // bodies does a single surrogate value meet a partner to make a pair with.
    EXPECT_GT(withoutKey, 1000);
}

// Unit keys stand for the text unit by unit, so they exist only where each unit is a whole
// character with a key of one unit. A sharp s has the key "ss" and would shift everything after
// it; a mark may join the letter before it; a surrogate is only half a character. In all these
// cases the segment must give no unit keys.
TEST(BodyLinesSegments, GiveUnitKeysOnlyWhereEveryUnitIsACharacterWithAOneUnitKey)
{
    const struct
    {
        const char *name;
        QString body;
        // Has as many units as the text without its tags, where a line break counts as one space:
        // the fourth case has "A", "B", the break and "C", and so four units, "ab c".
        std::optional<QString> unitKeys;
    } cases[] = {
        {"ASCII capitals lower-cased, entities as written", u"Slow &amp; Sure"_s, u"slow &amp; sure"_s},
        {"Vietnamese capitals", u"\u0110\u1ECDc S\u00C1CH"_s, u"\u0111\u1ECDc s\u00E1ch"_s},
        {"kana, ideographs and Hangul as they are", u"\u30B2\u30FC\u30E0\u8BFB\uAC00"_s,
            u"\u30B2\u30FC\u30E0\u8BFB\uAC00"_s},
        {"a tag left out, a line break as a space", u"A<em>B</em><br>C"_s, u"ab c"_s},
        {"a sharp s, whose key is two letters", u"Stra\u00DFe"_s, std::nullopt},
        {"a decomposed letter", u"Vie\u0323\u0302t"_s, std::nullopt},
        {"Thai with a mark that joins its letter", u"\u0E01\u0E38"_s, std::nullopt},
        {"a character outside the basic plane", u"\U00010400x"_s, std::nullopt},
        {"a CR before a LF", u"a\r\nb"_s, std::nullopt},
    };
    for (const auto &keyCase : cases) {
        SCOPED_TRACE(keyCase.name);
        BodyLines lines(keyCase.body);
        ASSERT_TRUE(lines.nextSegment());
        const std::optional<QStringView> found = lines.segmentUnitKeys();
        // Stops the test on a mismatch, so that the expected keys below are not read where a case
        // has none.
        ASSERT_EQ(found.has_value(), keyCase.unitKeys.has_value());
        if (found) {
            EXPECT_EQ(found->toString(), *keyCase.unitKeys);
        }
    }
}

// Lines that are their segment's text as it stands are copied whole; any white space
// but a single space between other characters, or an entity, sends a line the long way.
TEST(BodyLinesSegments, GiveTheLinesOfTheReplacementsWhereTheTextIsNearlyItsOwnLine)
{
    const QString eight = u"abcdefgh"_s;
    // With eight letters to a block, left(7) and two spaces put the spaces at units 7 and 8, the
    // last of one step of eight and the first of the next; a full block and two spaces put them at
    // 8 and 9, both in the second step. The body that ends in U+200A has its last two white space
    // characters at 15 and 16, again on both sides of an edge.
    const QStringList bodies {u"S\u00E1ch hay"_s, u" s\u00E1ch"_s, u"s\u00E1ch "_s, u"a  b"_s, u"a\u00A0b"_s,
        u"a&amp;b"_s, u"a&b"_s, u"a\u2026b \u201Cc\u201D"_s, u"a\u2028b"_s, u"a\u3000b"_s, u"a\tb"_s, u"a\nb"_s,
        u"a\u0002b"_s, u"a<br>b"_s, u"a <br> b"_s, u"a<em> </em>b"_s, u"\u0110\u1ECDc s\u00E1ch"_s,
        // white space at and across the edges of eight units
        eight.left(7) + u"  "_s + eight, eight.left(7) + u" "_s + eight, eight + u"  "_s + eight,
        eight + u" "_s + eight + u" "_s, eight + eight + u"\u00A0"_s, eight + u" "_s + eight.left(6) + u" \u200A"_s,
        u"x"_s + eight + u"&lt;"_s + eight, u"\U0001F44D "_s + eight + u" \U0001F44D"_s,
        // entities decoded once each, left to right, up to the very end of the line
        u"a&amp;lt;b"_s, u"&&lt;"_s, u"&&amp;gt;"_s, u"&am"_s, u"x &amp"_s, u"x&gt"_s, u"&lt;&gt;&amp;"_s,
        u"&amp;amp; &lt;lt; &gt;&gt;"_s, u"s\u00E1ch &amp; ph\u1EA3n"_s, u"&l&lt;t;"_s};
    for (const QString &body : bodies) {
        SCOPED_TRACE(escaped(body).toStdString());
        // The paragraph tags around the body let the segment start after a tag and end before one,
        // so its text does not begin at the start of the string. A line break tag within the body
        // leaves it one line.
        const QStringList expected = BodyLines::byReplacements(u"<p>"_s + body + u"</p>"_s);
        BodyLines lines(u"<p>"_s + body + u"</p>"_s);
        QStringList found;
        while (lines.nextSegment()) {
            const QString line = lines.segmentLine();
            if (!line.isEmpty())
                found.append(line);
        }
        EXPECT_EQ(found, expected);
    }
}

// Lines that are not their text as it stands (an entity, a double space) and hold runs
// of single spaces: every place of the spaces against the eight-unit steps, spaces at
// either end, white space that follows a step ending in a space.
TEST(BodyLinesSegments, GiveTheLinesOfTheReplacementsWithSingleSpacesAcrossTheSteps)
{
    std::mt19937 random(20261217);
    // The weights below belong to these pieces by position. The two lists must keep the same
    // length and order, as the distribution's result is used as an index.
    const std::array<QString, 8> pieces {
        u"a"_s, u"B"_s, u"\u1EC7"_s, u" "_s, u"  "_s, u"&amp;"_s, u"\u00A0"_s, u"\n"_s};
    // The weights add up to 21, and a single space has 6 of them, as many as "a". Runs of short
    // words with single spaces are therefore common, while the pieces that make a line differ from
    // its text are rare but turn up in long bodies.
    std::discrete_distribution<std::size_t> pick {6, 2, 3, 6, 1, 1, 1, 1};
    for (int round = 0; round < 20000; ++round) {
        QString body;
        // Up to 40 pieces, which is several steps of eight. Zero is allowed as well, so that the
        // first paragraph can be empty.
        const int length = std::uniform_int_distribution<int>(0, 40)(random);
        for (int index = 0; index < length; ++index)
            body += pieces[pick(random)];
        SCOPED_TRACE(escaped(body).toStdString());
        // The body is used twice. After "x &amp; " its line holds an entity whatever the body is,
        // so it cannot be copied whole. That prefix has eight units as written but four once
        // decoded, so reading and writing stand at different places against the steps of eight.
        const QString html = u"<p>"_s + body + u"</p><p>x &amp; "_s + body + u"</p>"_s;
        const QStringList expected = BodyLines::byReplacements(html);
        BodyLines lines(html);
        QStringList found;
        while (lines.nextSegment()) {
            const QString line = lines.segmentLine();
            if (!line.isEmpty())
                found.append(line);
        }
        // An assertion, so the test ends at the first body that differs; the trace above names
        // that body.
        ASSERT_EQ(found, expected);
    }
}

// Whether a segment is plain, character by character from the key table: every character
// ASCII or plain, marks in canonical order, no lone surrogate.
bool plainByCharacter(const QString &text)
{
    // The class of the mark before, or zero after a letter and at the start of the text, where any
    // mark may follow.
    unsigned char lastClass = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        char32_t character = text.at(index).unicode();
        if (QChar::isSurrogate(character)) {
            if (!QChar::isHighSurrogate(character) || index + 1 == text.size() || !text.at(index + 1).isLowSurrogate())
                return false;
            character = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
            ++index;
        }
        // ASCII capitals pass too, although their key is the small letter: plain allows that one
        // difference. ASCII holds no marks, so the order of marks starts afresh after it.
        if (character < 0x80) {
            lastClass = 0;
            continue;
        }
        const detail::CharacterKey &known = detail::characterKey(character);
        // One character that is not plain decides for the whole text, as does one mark after
        // another of a higher class: U+0301 and then U+0323 falls from 230 to 220. A class of zero
        // is no mark and fits anywhere.
        if (!known.plain || (known.combiningClass != 0 && lastClass > known.combiningClass))
            return false;
        lastClass = known.combiningClass;
    }
    return true;
}

// Runs of ASCII of every length before and between letters, marks in and out of order, a
// capital that is not plain and surrogates, at every place against the eight-unit steps.
TEST(BodyLinesSegments, KnowPlainSegmentsAsTheKeyTableDoes)
{
    std::mt19937 random(1217);
    // The nine-letter piece moves what follows by one place against steps of eight. The lone high
    // surrogate at the end of the list stays alone wherever it lands, because no piece starts with
    // a low surrogate.
    const std::array<QString, 9> pieces {u"a"_s, u"bcdefghij"_s, u"\u1EC7"_s, u"\u0301"_s, u"\u0323"_s, u"\u0110"_s,
        u"\u30AB"_s, u"\U0001F44D"_s, QString(QChar(0xD83D))};
    std::discrete_distribution<std::size_t> pick {8, 2, 3, 1, 1, 1, 1, 1, 1};
    int plainSeen = 0;
    for (int round = 0; round < 20000; ++round) {
        QString body;
        // At least one piece, so that the body is not empty and the assertion that there is a
        // segment can hold.
        const int length = std::uniform_int_distribution<int>(1, 30)(random);
        for (int index = 0; index < length; ++index)
            body += pieces[pick(random)];
        SCOPED_TRACE(escaped(body).toStdString());
        BodyLines lines(body);
        ASSERT_TRUE(lines.nextSegment());
        // The body has no tags, so its one segment must cover all of it. Otherwise the answer for
        // the segment would be compared with the answer for a longer text.
        ASSERT_EQ(lines.segmentSketch().size(), body.size());
        const bool expected = plainByCharacter(body);
        plainSeen += expected ? 1 : 0;
        ASSERT_EQ(lines.segmentIsPlain(), expected);
    }
    // With this and the next check, each answer must come up in more than 1000 of the 20000
    // rounds. A function that gave the same answer every time would otherwise need only a
    // one-sided mix of bodies to pass.
    EXPECT_GT(plainSeen, 1000);
    EXPECT_LT(plainSeen, 19000);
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
    // The list above fixes by hand what the lines are; this comparison makes sure that the
    // replacements read the body in the same way, as the other tests take them for the truth.
    EXPECT_EQ(found, BodyLines::byReplacements(u"<p>one</p> <p>two</p><p>th<b<p>>ree</p><p>four</p>"_s));
}

// Works out from Qt's normalization, over all of Unicode, which characters stand last in a
// canonical decomposition, and compares that set with endsADecomposition. The letter U+00E9 adds
// U+0301, and the syllable U+AC00 adds the jamo U+1161.
TEST(CharacterKeys, KnowEveryCharacterThatEndsACanonicalDecomposition)
{
    std::set<char32_t> ends;
    for (char32_t character = 0; character < 0x110000; ++character) {
        if (QChar::isSurrogate(character))
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const QList<uint> decomposed = text.normalized(QString::NormalizationForm_D).toUcs4();
        // A decomposition into one other character, such as that of the Kelvin sign into "K", is
        // left out, as is a character that stays as it is. Only a character that joins something
        // before it counts as an end.
        if (decomposed.size() >= 2)
            ends.insert(decomposed.last());
    }
    for (char32_t character = 0; character < 0x110000; ++character) {
        // Both mistakes are reported, a character the function does not know and one it wrongly
        // names, and the loop goes on, so that one run lists them all.
        if (detail::endsADecomposition(character) != ends.contains(character))
            ADD_FAILURE() << std::hex << unsigned(character)
                          << (ends.contains(character) ? " is missing" : " is extra");
    }
}

// The decomposed key of a text is its characters' decomposed keys one after the other
// when their decompositions are in canonical order: folding must keep the class of every
// mark, or make it a letter, and the decomposed key must be the character's key
// decomposed.
TEST(CharacterKeys, DecomposeKeysWithoutChangingTheClassesOfMarks)
{
    // Gives the combining class of each code point, with 0 for everything that is not a mark. The
    // tests below look at the first and the last entry.
    const auto classes = [](const QString &text) {
        // Read by hand: toUcs4 would drop a byte-order mark.
        std::vector<int> result;
        for (qsizetype index = 0; index < text.size(); ++index) {
            char32_t c = text.at(index).unicode();
            if (QChar::isHighSurrogate(c) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
                ++index;
            }
            result.push_back(QChar::combiningClass(c));
        }
        return result;
    };
    for (char32_t character = 0; character < 0x110000; ++character) {
        if (QChar::isSurrogate(character))
            continue;
        // Not fromUcs4, which drops a byte-order mark.
        const QString text = QChar::requiresSurrogates(character)
            ? QString(
                std::array {QChar(QChar::highSurrogate(character)), QChar(QChar::lowSurrogate(character))}.data(), 2)
            : QString(QChar(char16_t(character)));
        const detail::CharacterKey &key = detail::characterKey(character);
        // An empty entry in the table means that the character is its own decomposed key, just as
        // decomposedKeyByCharacter reads it.
        const QString decomposedKey = key.decomposedKey.empty()
            ? text
            : QString::fromUtf16(key.decomposedKey.data(), qsizetype(key.decomposedKey.size()));
        // The table must agree with the long way: fold the character, then decompose its key.
        if (decomposedKey != FoldedText::key(text).normalized(QString::NormalizationForm_D)) {
            ADD_FAILURE() << std::hex << unsigned(character) << ": decomposed key \""
                          << escaped(decomposedKey).toStdString() << '"';
            // With a wrong key the classes below would only report the same mistake again.
            continue;
        }
        const std::vector<int> decomposition = classes(text.normalized(QString::NormalizationForm_D));
        const std::vector<int> decomposed = classes(decomposedKey);
        // front() and back() of an empty list are undefined, so an empty result must be reported
        // and left before they are used.
        if (decomposition.empty() || decomposed.empty()) {
            ADD_FAILURE() << std::hex << unsigned(character) << ": nothing decomposed";
            continue;
        }
        EXPECT_EQ(key.decompositionFirstClass, decomposition.front()) << std::hex << unsigned(character);
        EXPECT_EQ(key.decompositionLastClass, decomposition.back()) << std::hex << unsigned(character);
        // A mark that stays a mark keeps its class.
        if (decomposed.front() != 0 && decomposed.front() != decomposition.front())
            ADD_FAILURE() << std::hex << unsigned(character) << ": a key that starts with a mark of another class";
        // The last class may fall, as when U+0345 of class 240 becomes a letter of class 0, but it
        // must not rise. The check of the order uses the decomposition's last class; if the key
        // ended in a higher one, the next character's mark could pass that check and still stand
        // out of order in the key.
        if (decomposed.back() > decomposition.back())
            ADD_FAILURE() << std::hex << unsigned(character) << ": a key that ends with a mark of a higher class";
    }
}

// Compares the count with the size of what toUtf8 really writes. Whatever it writes for a
// surrogate without a partner is thereby the expected answer, and no rule of its own is needed
// here.
TEST(SearchExcerpt, CountsUtf8LengthAsToUtf8WritesIt)
{
    // Every width of UTF-8, pairs, and surrogates alone at either end and in the middle.
    static const char16_t units[] = {u'a', 0x7F, 0x80, 0x7FF, 0x800, 0x2026, 0xFFFF, 0xD83D, 0xDE00, 0xDC00, 0xD800};
    std::mt19937 random(8);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Texts of no more than eight units from a list of eleven, so that surrogates often stand
        // next to each other, in pairs and in the wrong order, and at both ends. A length of zero
        // covers the empty text.
        const int length = std::uniform_int_distribution<int>(0, 8)(random);
        for (int index = 0; index < length; ++index)
            text.append(QChar(units[std::uniform_int_distribution<int>(0, std::size(units) - 1)(random)]));
        ASSERT_EQ(SearchExcerpt::utf8Length(text), text.toUtf8().size()) << escaped(text).toStdString();
    }
}

// Each case is checked twice: against a text and term written out by hand, and against the plain
// path. The first shows that the answer is right and the second that the two paths agree.
TEST(SearchExcerptSegments, FindWhatThePlainPathFinds)
{
    const struct
    {
        const char *name;
        QString body;
        QStringList words;
        // The line as it reads without its markup, in its own capitals and its own composition;
        // folding is used only to find the place.
        QString text;
        // The phrase or word as it was searched for, not as the line spells it: a line with "They
        // came" is found by "they".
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
        {"a composed word in decomposed text", u"<p>Vie\u0302t</p><p>Vie\u0323\u0302t Nam</p>"_s, {u"vi\u1EC7t"_s},
            u"Vie\u0323\u0302t Nam"_s, u"vi\u1EC7t"_s},
        {"a decomposed word in composed text", u"<p>Vi\u1EC5n</p><p>VI\u1EC6T</p>"_s, {u"vie\u0323\u0302t"_s},
            u"VI\u1EC6T"_s, u"vie\u0323\u0302t"_s},
        {"a word across an inline tag in decomposed text", u"<p>nu\u031B<em>o\u031B\u0301c</em></p>"_s,
            {u"n\u01B0\u1EDBc"_s}, u"nu\u031Bo\u031B\u0301c"_s, u"n\u01B0\u1EDBc"_s},
        {"marks out of canonical order", u"<p>vie\u0302t</p><p>vie\u0302\u0323t</p>"_s, {u"vi\u1EC7t"_s},
            u"vie\u0302\u0323t"_s, u"vi\u1EC7t"_s},
        {"kana with the voiced mark written apart", u"<p>\u30B1\u30FC\u30E0</p><p>\u30B1\u3099\u30FC\u30E0</p>"_s,
            {u"\u30B2\u30FC\u30E0"_s}, u"\u30B1\u3099\u30FC\u30E0"_s, u"\u30B2\u30FC\u30E0"_s},
        {"a word after a line passed by through its capitals' keys",
            u"<p>\u0110i nhanh</p><p>\u0110\u1ECCC s\u00E1ch</p>"_s, {u"\u0111\u1ECDc"_s}, u"\u0110\u1ECCC s\u00E1ch"_s,
            u"\u0111\u1ECDc"_s},
        {"a Vietnamese word far into a line keyed unit by unit",
            u"<p>\u0110\u1ECDc "_s + u"m\u1ED9t c\u00E2u h\u1ECFi "_s.repeated(6) + u"S\u00C1CH v\u00E0 s\u00E1ch "_s
                + u"c\u1EE7a ng\u01B0\u1EDDi "_s.repeated(8) + u"</p>"_s,
            {u"s\u00E1ch"_s},
            u"\u2026c\u00E2u h\u1ECFi m\u1ED9t c\u00E2u h\u1ECFi m\u1ED9t c\u00E2u h\u1ECFi S\u00C1CH v\u00E0 "
            u"s\u00E1ch c\u1EE7a ng\u01B0\u1EDDi c\u1EE7a ng\u01B0\u1EDDi c\u1EE7a ng\u01B0\u1EDDi c\u1EE7a "
            u"ng\u01B0\u1EDDi c\u1EE7a ng\u01B0\u1EDDi\u2026"_s,
            u"s\u00E1ch"_s},
        {"a subscript iota written apart", u"<p>\u03B1</p><p>\u0391\u0345</p>"_s, {u"\u1FB3"_s}, u"\u0391\u0345"_s,
            u"\u1FB3"_s},
    };
    for (const auto &segmentCase : cases) {
        SCOPED_TRACE(segmentCase.name);
        // None of the words occurs in these three fields, so an excerpt can only have come from
        // the body.
        const std::optional<SearchSnippet> expected
            = plainSnippet(segmentCase.body, u"Title"_s, u"Summary"_s, u"Category"_s, segmentCase.words);
        const std::optional<SearchSnippet> found
            = segmentSnippet(segmentCase.body, u"Title"_s, u"Summary"_s, u"Category"_s, segmentCase.words);
        // Stops the test before the excerpt is read where there is none.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->text, segmentCase.text);
        EXPECT_EQ(found->findTerm, segmentCase.findTerm);
        EXPECT_EQ(found, expected) << "the plain path";
    }
}

// Runs both paths on the same random input 20000 times and stops at the first difference.
// leastExcerpts is how many of the rounds must find something, since two paths that both find
// nothing agree without showing much.
void expectSameExcerptsAsThePlainPath(BodyGenerator &generator, int leastExcerpts)
{
    int excerpts = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString body = generator.body(30);
        const QString title = generator.field();
        // Half of the summaries are null strings, so a missing summary is covered as well as an
        // empty or a filled one.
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
        // The expected excerpts are counted, but the check above has shown that the found ones are
        // the same. A bool adds 1 or 0.
        excerpts += expected.has_value();
    }
    // The comparison means something only if most searches find an excerpt.
    EXPECT_GT(excerpts, leastExcerpts);
}

// Half of the 20000 searches or more must find an excerpt here; the words are short and mostly
// occur in the pieces.
TEST(SearchExcerptSegments, AgreeWithThePlainPathOnGeneratedBodies)
{
    BodyGenerator generator(1216);
    expectSameExcerptsAsThePlainPath(generator, 10000);
}

// The floor is lower than for the mixed bodies, 8000 of 20000, as half of the pieces and three
// quarters of the searches come from the Vietnamese, kana and Greek lists.
TEST(SearchExcerptSegments, AgreeWithThePlainPathOnDecomposedVietnameseAndKana)
{
    BodyGenerator generator(1217, true);
    expectSameExcerptsAsThePlainPath(generator, 8000);
}

// The pieces of a body give the body's lines, one piece after the other, wherever the
// body lets them be cut (every few bytes here, so that bodies are cut often).
TEST(BodyChunks, PiecesGiveTheLinesOfTheWholeBody)
{
    BodyGenerator generator(1217);
    int cut = 0;
    for (int round = 0; round < 20000; ++round) {
        // One body in ten starts with a byte-order mark, so that a first piece with the mark and a
        // whole body with it are compared too.
        const QString body = (generator.number(9) == 0 ? u"\uFEFF"_s : QString()) + generator.body(30);
        // Has to live as long as the pieces are read, as BodyChunks gets a view of these bytes and
        // its pieces are views as well.
        const QByteArray utf8 = body.toUtf8();
        BodyChunks pieces(
            std::string_view(utf8.constData(), std::size_t(utf8.size())), std::size_t(generator.number(8)));
        QStringList lines;
        int count = 0;
        while (const std::optional<std::string_view> piece = pieces.next()) {
            // Each piece is decoded on its own. A cut inside a UTF-8 sequence, a tag or a line
            // would therefore change the lines and show up in the comparison.
            lines += BodyLines::byReplacements(SqliteStatement::decoded(*piece));
            ++count;
        }
        // The whole body goes through the same decoder as the pieces, so the cutting is all that
        // differs between the two lists.
        const QStringList expected = BodyLines::byReplacements(SqliteStatement::decoded(utf8.toStdString()));
        if (lines != expected) {
            ADD_FAILURE() << "body \"" << escaped(body).toStdString() << "\": " << count << " pieces";
            return;
        }
        // Counts the bodies that gave more than one piece; a body left whole agrees with itself
        // and proves nothing.
        cut += count > 1;
    }
    EXPECT_GT(cut, 5000) << "the comparison means something only if bodies are cut";
}

// Pieces of any size passed by up to a place give the same pieces from the one that holds
// the place on, or, where the body cannot be cut before it, all of them.
TEST(BodyChunks, PassedByUpToAPlaceGiveTheSamePiecesFromThePieceThatHoldsIt)
{
    BodyGenerator generator(1220);
    // Records each piece by its offset in the body and its size. Comparing the texts would not do,
    // as a body can hold the same text twice and a wrong piece could pass for the right one.
    const auto piecesOf = [](BodyChunks &chunks, std::string_view body) {
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        while (const std::optional<std::string_view> piece = chunks.next())
            pieces.emplace_back(std::size_t(piece->data() - body.data()), piece->size());
        return pieces;
    };
    int passed = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray utf8 = generator.body(30).toUtf8();
        const std::string_view body(utf8.constData(), std::size_t(utf8.size()));
        BodyChunks all(body, 0);
        const std::vector<std::pair<std::size_t, std::size_t>> expected = piecesOf(all, body);
        // Any byte of the body can be the place, also one within a character or a tag. An empty
        // body has no last byte to draw, so its place is 0.
        const std::size_t place = body.empty() ? 0 : std::size_t(generator.number(int(body.size()) - 1));
        BodyChunks chunks(body, 0);
        // The pieces are passed by before the first call of next(), which must then start with one
        // that is not past the place.
        chunks.passPiecesBefore(place);
        const std::vector<std::pair<std::size_t, std::size_t>> pieces = piecesOf(chunks, body);
        // The pieces left must be the last ones of the full list, with the same offsets and sizes.
        // The sizes are compared first because stepping back from the end by more than the list
        // holds would be undefined.
        const bool suffix = pieces.size() <= expected.size()
            && std::equal(pieces.begin(), pieces.end(), expected.end() - std::ptrdiff_t(pieces.size()));
        // Passing by too much is the mistake looked for. With pieces at 0, 11 and 30 and the place
        // 20, a start at 11 is right and one at 0 is allowed, as nothing was passed; a start at 30
        // would lose the place.
        const bool fromPlace = pieces.size() == expected.size() || pieces.front().first <= place;
        if (!suffix || !fromPlace) {
            ADD_FAILURE() << "body \"" << utf8.toStdString() << "\", place " << place << ": " << pieces.size() << " of "
                          << expected.size() << " pieces";
            return;
        }
        passed += pieces.size() < expected.size();
    }
    EXPECT_GT(passed, 5000) << "the comparison means something only if pieces are passed by";
}

// Gives the exact offset at which reading resumes. In the first case the first paragraph takes 8
// bytes and the next opening tag 3, so the piece starts at 11, just behind that tag. In the last
// case the place lies inside a tag that is not yet closed, so the piece starts at 8, behind the
// tag before it.
TEST(BodyChunks, PassNoPiecesWhereATagBeforeThePlaceIsNotClosed)
{
    const struct
    {
        const char *name;
        std::string body;
        std::size_t firstPiece; // where next() starts after passing up to the body's "W"
    } cases[] = {
        {"closed tags", "<p>a</p><p>b <em>c</em> W</p>", 11},
        {"a tag inside a tag before", "<p>a <b <i>x</i></p><p>W</p>", 0},
        {"an unclosed tag before", "<p>a</p> x < y <p>W</p>", 0},
        {"a \">\" outside any tag before", "<p>a > b</p><p>W</p>", 15},
        {"no block tag before", "a <em>b</em> W", 0},
        {"the place inside a block tag", "<p>a</p><p title=\"W\">b</p>", 8},
    };
    for (const auto &bodyCase : cases) {
        SCOPED_TRACE(bodyCase.name);
        BodyChunks chunks(bodyCase.body, 0);
        // Each body holds one capital W, so the search for it gives the place meant by the case.
        chunks.passPiecesBefore(bodyCase.body.find('W'));
        const std::optional<std::string_view> piece = chunks.next();
        ASSERT_TRUE(piece);
        // The piece is a view into the body, so the difference of the two pointers is its offset.
        EXPECT_EQ(std::size_t(piece->data() - bodyCase.body.data()), bodyCase.firstPiece);
    }
}

// The same comparison as expectSameExcerptsAsThePlainPath, but with the body given as UTF-8 bytes
// that are read piece by piece. The summary is left null for both paths.
void expectSameExcerptsFromUtf8Pieces(BodyGenerator &generator, int leastExcerpts)
{
    int excerpts = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString body = (generator.number(9) == 0 ? u"\uFEFF"_s : QString()) + generator.body(30);
        const QString title = generator.field();
        const QString category = generator.field();
        const QStringList words = generator.words();
        const QByteArray utf8 = body.toUtf8();
        const std::optional<SearchSnippet> expected = plainSnippet(body, title, QString(), category, words);
        // The last argument, 0 to 8 bytes, keeps the pieces very small, so that words, tags and
        // entities often lie near a cut.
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
    EXPECT_GT(excerpts, leastExcerpts);
}

// Uses a seed of its own, so these bodies are not the ones the path from a QString has already
// been tried on.
TEST(SearchExcerptSegments, FromUtf8PiecesAgreeWithThePlainPathOnGeneratedBodies)
{
    BodyGenerator generator(1218);
    expectSameExcerptsFromUtf8Pieces(generator, 10000);
}

// Vietnamese and kana composed, decomposed and in capitals: the pieces passed by for a
// Latin letter with diacritics.
TEST(SearchExcerptSegments, FromUtf8PiecesAgreeWithThePlainPathOnDecomposedVietnameseAndKana)
{
    BodyGenerator generator(1219, true);
    expectSameExcerptsFromUtf8Pieces(generator, 8000);
}

// What the pieces passed by undecoded rest on: a CJK unified ideograph, a Hangul syllable
// or a Thai character in the key of a character other than itself comes only from the
// needle's others, and none but a Hangul syllable is made by composing (none has a
// canonical decomposition; that of U+0E33 is a compatibility one).
TEST(SearchExcerptBodyNeedle, ComesIntoAKeyOnlyFromItselfOrItsOthers)
{
    // Two counters, one for characters that reach a key by the needle's others and one for those
    // that are listed as its capitals. The floors below show that both ways were really taken.
    int fromOthers = 0;
    int fromCapitals = 0;
    for (char32_t character = 1; character < 0x110000; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const std::string utf8 = text.toStdString();
        // A character can have a key of several characters, and each of them is taken for the
        // needle in turn.
        for (const char32_t keyed : FoldedText::key(text).toUcs4()) {
            const std::optional<SearchExcerpt::BodyNeedle> needle
                = SearchExcerpt::bodyNeedleOf(QString::fromUcs4(&keyed, 1));
            // Nothing is to be shown for a character that cannot be a needle, nor for one that is
            // in its own key, since a search for its bytes finds it there.
            if (!needle || keyed == character)
                continue;
            // A capital is found by its own bytes, as the needle lists it. It needs no help from
            // the others and is only counted.
            const bool capital
                = std::find(needle->capitals.begin(), needle->capitals.end(), utf8) != needle->capitals.end();
            fromCapitals += capital;
            fromOthers += !capital;
            // This is the failure that would lose excerpts: a character keys to the needle but is
            // neither its capital nor one of its others, so a piece with it could be passed by
            // undecoded although its line matches.
            if (!capital && !SearchExcerpt::holdsOthers(utf8, needle->others)) {
                ADD_FAILURE() << "U+" << std::hex << unsigned(character) << " keys to U+" << unsigned(keyed);
                return;
            }
        }
    }
    // The compatibility ideographs; the capitals of Latin letters with diacritics.
    EXPECT_GT(fromOthers, 800);
    EXPECT_GT(fromCapitals, 200);
    // A Latin letter with diacritics is composed only with marks from U+0300 to U+036F,
    // the others of its needle.
    int latinNeedles = 0;
    // The range up to U+1FFF takes in the Latin letters with diacritics, up to the block that
    // holds the Vietnamese ones. Letters whose needle has other others, or that have no needle,
    // are stepped over below.
    for (char32_t character = 0x80; character < 0x2000; ++character) {
        const QString text = QString::fromUcs4(&character, 1);
        const std::optional<SearchExcerpt::BodyNeedle> needle = SearchExcerpt::bodyNeedleOf(text);
        if (!needle || needle->others != SearchExcerpt::BodyNeedle::Others::combiningMarks)
            continue;
        ++latinNeedles;
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        // The first unit is the base letter and the rest are its marks: U+1EC7 gives "e" and then
        // U+0323 and U+0302, both inside the range. A mark outside it could compose to the letter
        // in text where holdsOthers sees no mark.
        for (const QChar mark : QStringView(decomposed).sliced(1))
            ASSERT_TRUE(mark.unicode() >= 0x0300 && mark.unicode() <= 0x036F) << std::hex << unsigned(character);
    }
    EXPECT_GT(latinNeedles, 300);
    // If one of these characters had a canonical decomposition, a text could spell it in pieces
    // that its needle does not look for. Both ends of each range are included.
    for (const auto &[first, last] : {std::pair {U'\u4E00', U'\u9FFF'}, std::pair {U'\u0E01', U'\u0E7F'}}) {
        for (char32_t character = first; character <= last; ++character)
            ASSERT_NE(QChar::decompositionTag(character), QChar::Canonical) << std::hex << unsigned(character);
    }
}

// Fixes which character of a key is chosen to stand for it. ASCII letters are passed over, so
// U+1EC7 is chosen from a word that starts with "vi". An ideograph, a syllable or a Thai character
// is preferred even when a Latin letter with a diacritic comes before it, and some keys have no
// needle at all.
TEST(SearchExcerptBodyNeedle, IsTheFirstCharacterOfAKnownKindAndItsOthers)
{
    using Others = SearchExcerpt::BodyNeedle::Others;
    const struct
    {
        QString key;
        // The needle's bytes in UTF-8, or no value where the key has no character that can serve.
        // In that case the expected others are not looked at.
        std::optional<std::string> character;
        Others others;
    } cases[] = {
        {u"读书"_s, "\xe8\xaf\xbb", Others::compatibilityIdeographs},
        {u"ab\uAC01"_s, "\xea\xb0\x81", Others::conjoiningJamo},
        {u"\u0E2B\u0E19\u0E31\u0E07"_s, "\xe0\xb8\xab", Others::none},
        {u"\u304C\u4E2D"_s, "\xe4\xb8\xad", Others::compatibilityIdeographs}, // kana passed by
        {u"vi\u1EC7t"_s, "\xe1\xbb\x87", Others::combiningMarks}, // Vietnamese ệ
        {u"s\u00E1ch"_s, "\xc3\xa1", Others::combiningMarks},
        {u"\u0111\u1ECDc"_s, "\xe1\xbb\x8d", Others::combiningMarks}, // đ has no decomposition
        {u"\u00E5s"_s, std::nullopt, Others::none}, // the Angstrom sign keys to å
        {u"stra\u00DFe"_s, std::nullopt, Others::none},
        {u"caf\u00E9 \u8BFB"_s, "\xe8\xaf\xbb", Others::compatibilityIdeographs}, // CJK first
        {u"reading"_s, std::nullopt, Others::none},
        {QString(), std::nullopt, Others::none},
    };
    for (const auto &needleCase : cases) {
        SCOPED_TRACE(needleCase.key.toStdString());
        const std::optional<SearchExcerpt::BodyNeedle> needle = SearchExcerpt::bodyNeedleOf(needleCase.key);
        ASSERT_EQ(needle.has_value(), needleCase.character.has_value());
        if (needle) {
            EXPECT_EQ(needle->character, *needleCase.character);
            EXPECT_EQ(needle->others, needleCase.others);
        }
    }
    const std::optional<SearchExcerpt::BodyNeedle> vietnamese = SearchExcerpt::bodyNeedleOf(u"\u1EC7"_s);
    ASSERT_TRUE(vietnamese);
    EXPECT_EQ(vietnamese->capitals, std::vector<std::string> {"\xe1\xbb\x86"}); // Ệ
    // An ideograph has no case, so only its own bytes and its others need to be looked for.
    const std::optional<SearchExcerpt::BodyNeedle> ideograph = SearchExcerpt::bodyNeedleOf(u"\u8BFB"_s);
    ASSERT_TRUE(ideograph);
    EXPECT_TRUE(ideograph->capitals.empty());
    const struct
    {
        std::string utf8;
        Others others;
        // The cases stand at the edges of each range, the last character inside and one outside:
        // U+11FF is a jamo and U+1200 is not, U+036F is a mark of the block and U+0370 is not.
        // Some end in a lead byte without the rest, which must not count as a character or be read
        // past.
        bool holds;
    } holdCases[] = {
        {"\xef\xa4\x80", Others::compatibilityIdeographs, true}, // U+F900
        {"a\xef\xab\xbf", Others::compatibilityIdeographs, true}, // U+FAFF
        {"\xef\xbc\x8c\xef\xbf\xbd", Others::compatibilityIdeographs, false}, // a fullwidth comma, U+FFFD
        {"\xf0\xaf\xa0\x80", Others::compatibilityIdeographs, true}, // U+2F800
        {"\xf0\xaf\xa8\x9d", Others::compatibilityIdeographs, true}, // U+2FA1D
        {"\xf0\xaf\xa9\x80\xef", Others::compatibilityIdeographs, false}, // past them; a cut sequence
        {"\xe1\x84\x80", Others::conjoiningJamo, true}, // U+1100
        {"\xe1\x87\xbf", Others::conjoiningJamo, true}, // U+11FF
        {"\xe1\x88\x80\xe1", Others::conjoiningJamo, false}, // U+1200; a cut sequence
        {"\xe1\x84\x80\xef\xa4\x80", Others::none, false}, {"e\xcc\x81", Others::combiningMarks, true}, // U+0301
        {"\xcd\xaf", Others::combiningMarks, true}, // U+036F
        {"\xcd\xb0\xc3\xa9", Others::combiningMarks, false}, // U+0370, é
        {"\xe1\xb7\x80\xcd", Others::combiningMarks, false}, // U+1DC0; a cut sequence
    };
    for (const auto &holdCase : holdCases) {
        EXPECT_EQ(SearchExcerpt::holdsOthers(holdCase.utf8, holdCase.others), holdCase.holds) << holdCase.utf8;
    }
}

// A Latin letter's following letters come into a line's key only from themselves, their
// capitals (ASCII letters: their capitals) and the characters holdsFoldingIntoAscii knows.
TEST(SearchExcerptBodyNeedle, OnlyKnownCharactersKeyToAsciiLettersOrDigits)
{
    // Collected in ascending order by the loop, so that it can be compared with the written list
    // below. A new character that folds into ASCII would then fail the test even if
    // holdsFoldingIntoAscii knew it.
    std::vector<char32_t> intoAscii;
    for (char32_t character = 0x80; character < 0x110000; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&character, 1);
        const QString key = FoldedText::key(text);
        // Digits are looked for as well as letters, although the characters listed below reach
        // only letters.
        const bool ascii = std::any_of(key.begin(), key.end(), [](QChar unit) {
            return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
        });
        if (!ascii)
            continue;
        intoAscii.push_back(character);
        ASSERT_TRUE(SearchExcerpt::holdsFoldingIntoAscii(text.toStdString())) << std::hex << unsigned(character);
        // Past "s", "f", "i", "l", "t" and "k", only an "a" before "ʾ" (U+02BE) and an "n"
        // after "ʼ" (U+02BC), characters a needle's following letters never hold.
        for (qsizetype index = 0; index < key.size(); ++index) {
            const QChar unit = key.at(index);
            // Units outside ASCII and the six known letters need no further proof; what is left
            // must be one of the two exceptions.
            if (unit.unicode() >= 0x80 || QStringView(u"sfiltk").contains(unit))
                continue;
            const bool endingA = unit == u'a' && index + 1 < key.size() && key.at(index + 1) == QChar(0x02BE);
            const bool startingN = unit == u'n' && index > 0 && key.at(index - 1) == QChar(0x02BC);
            EXPECT_TRUE(endingA || startingN) << std::hex << unsigned(character);
            // The neighbour is the unit after the "a" or before the "n". U+1E9A has the key "a",
            // U+02BE, so index 0 leads to the unit at 1; U+0149 has U+02BC, "n", so index 1 leads
            // to the unit at 0. Neither neighbour can be a needle.
            EXPECT_FALSE(SearchExcerpt::bodyNeedleOf(key.mid(index + (endingA ? 1 : -1), 1)).has_value());
        }
    }
    // ß, İ, ŉ, ſ, ẚ, ẞ, the Kelvin sign and the ligatures; ǰ and ẖ to ẙ, which full case
    // folding writes as a letter and a mark, compose again.
    EXPECT_EQ(intoAscii,
        (std::vector<char32_t> {0xDF, 0x130, 0x149, 0x17F, 0x1E9A, 0x1E9E, 0x212A, 0xFB00, 0xFB01, 0xFB02, 0xFB03,
            0xFB04, 0xFB05, 0xFB06}));
    // Characters that share their first bytes with the listed ones must not be taken for them:
    // U+1E9B stands between U+1E9A and U+1E9E, and U+FB07 just after the last ligature. The end is
    // a sequence without its last byte. The literal is split after its third byte because the "c"
    // that follows would be read as another hexadecimal digit of the escape.
    EXPECT_FALSE(SearchExcerpt::holdsFoldingIntoAscii("s\xc3\xa1"
                                                      "ch \xe1\xba\x9b \xef\xac\x87 \xe1\xba"));
}

TEST(SearchExcerptBodyNeedle, FollowsALatinLetterWithTheLettersAfterItInTheWord)
{
    const std::optional<SearchExcerpt::BodyNeedle> needle = SearchExcerpt::bodyNeedleOf(u"ng\u01B0\u1EDDi \u0111i"_s);
    ASSERT_TRUE(needle);
    EXPECT_TRUE(needle->foldingMatters); // the "i"
    // The "s" of the first word does not count, although a long s folds to it: it stands before
    // the needle, and only the letters after the needle are compared.
    EXPECT_FALSE(SearchExcerpt::bodyNeedleOf(u"s\u00E1ch ph\u1EA3n"_s)->foldingMatters);
    EXPECT_TRUE(SearchExcerpt::bodyNeedleOf(u"\u00E9ka"_s)->foldingMatters);
    // An "a" matters only as the last letter. U+1E9A has the key "a", U+02BE, so it can end a
    // match on "a", but with a "b" to follow, as in the next check, it cannot take part.
    EXPECT_TRUE(SearchExcerpt::bodyNeedleOf(u"\u00E9a"_s)->foldingMatters);
    EXPECT_FALSE(SearchExcerpt::bodyNeedleOf(u"\u00E9ab"_s)->foldingMatters);
    EXPECT_EQ(needle->character, "\xc6\xb0"); // ư
    EXPECT_EQ(needle->capitals, std::vector<std::string> {"\xc6\xaf"});
    // ờ with its capital, then i: đ ends them, and the space before it goes.
    EXPECT_EQ(
        needle->following, (std::vector<std::vector<std::string>> {{"\xe1\xbb\x9d", "\xe1\xbb\x9c"}, {"i", "I"}}));
    const struct
    {
        // The bytes right behind the needle's character, as the tests call followsAt with the
        // offset 0. The word goes on with U+1EDD and "i", in either case and with tags between
        // them, but not with a space, another letter or an end that comes too soon.
        std::string utf8;
        bool follows;
    } cases[] = {
        {"\xe1\xbb\x9di", true},
        {"\xe1\xbb\x9cI", true},
        {"<em>\xe1\xbb\x9d</em><b>i", true},
        {"\xe1\xbb\x9d i", false},
        {"\xe1\xbb\x9d<em", false},
        {"\xe1\xbb\x9b", false},
        {"", false},
    };
    for (const auto &followCase : cases)
        EXPECT_EQ(SearchExcerpt::followsAt(followCase.utf8, 0, *needle), followCase.follows) << followCase.utf8;

    // A phrase: its space stands for any white space and tags, or none.
    const std::optional<SearchExcerpt::BodyNeedle> phrase = SearchExcerpt::bodyNeedleOf(u"s\u00E1ch ph\u1EA3n"_s);
    ASSERT_TRUE(phrase);
    // One entry for each step after the needle, with the spellings allowed there. The empty entry
    // is the space of the phrase; the steps after it go on into the second word, so a piece with
    // only the first word does not follow.
    EXPECT_EQ(phrase->following,
        (std::vector<std::vector<std::string>> {
            {"c", "C"}, {"h", "H"}, {}, {"p", "P"}, {"h", "H"}, {"\xe1\xba\xa3", "\xe1\xba\xa2"}, {"n", "N"}}));
    const struct
    {
        // The text without any space follows as well, though it does not hold the phrase. A yes is
        // thus only a reason to look at the line itself, while a no must be certain, since it can
        // cost an excerpt.
        std::string utf8;
        bool follows;
    } phraseCases[] = {
        {"ch ph\xe1\xba\xa3n", true},
        {"CH PH\xe1\xba\xa2N", true},
        {"ch\xc2\xa0<br>\xe3\x80\x80\t ph\xe1\xba\xa3n", true},
        {"ch\xe2\x80\xaf\xe2\x81\x9f\xe1\x9a\x80\xc2\x85\xe2\x80\xa8ph\xe1\xba\xa3n", true},
        {"chph\xe1\xba\xa3n", true},
        {"ch x ph\xe1\xba\xa3n", false},
        {"ch\xe2\x80\x8bph\xe1\xba\xa3n", false}, // a zero-width space is no white space
        {"ch ph\xe1\xba\xa1n", false},
    };
    for (const auto &phraseCase : phraseCases)
        EXPECT_EQ(SearchExcerpt::followsAt(phraseCase.utf8, 0, *phrase), phraseCase.follows) << phraseCase.utf8;
    // Every white space character QChar knows is passed by.
    for (char32_t character = 0; character < 0x110000; ++character) {
        if ((character >= 0xD800 && character <= 0xDFFF) || !QChar::isSpace(character))
            continue;
        // Puts each white space character where the phrase has its space. One that is missing from
        // the byte-wise check would make a piece with the phrase look like one without it.
        const std::string utf8 = "ch" + QString::fromUcs4(&character, 1).toStdString() + "ph\xe1\xba\xa3n";
        EXPECT_TRUE(SearchExcerpt::followsAt(utf8, 0, *phrase)) << std::hex << unsigned(character);
    }
}

// A pair is the bytes of two needle characters that stand side by side in the key, and pairs
// overlap: three ideographs give two of them. Kana, ASCII or a space between two characters breaks
// the pair. Two Thai marks of different classes give none, because a text may hold them in the
// other order and still have the same key.
TEST(SearchExcerptBodyNeedle, PairsAreOfCharactersOfTheNeedlesKindsThatFollowEachOther)
{
    const struct
    {
        QString key;
        std::vector<std::string> pairs;
    } cases[] = {
        {u"\u8BFB\u4E66\u4E2D"_s, {"\xe8\xaf\xbb\xe4\xb9\xa6", "\xe4\xb9\xa6\xe4\xb8\xad"}},
        {u"\u8BFB\u304C\u4E66"_s, {}}, // kana between
        {u"\uAC00\uAC01"_s, {"\xea\xb0\x80\xea\xb0\x81"}},
        {u"\u0E2B\u0E19"_s, {"\xe0\xb8\xab\xe0\xb8\x99"}},
        {u"\u0E2B\u0E3A\u0E38"_s, {}}, // marks of classes 9 and 103
        {u"a\u8BFB b\u4E66"_s, {}},
        {u"\u8BFB"_s, {}},
    };
    for (const auto &pairCase : cases)
        EXPECT_EQ(SearchExcerpt::bodyPairsOf(pairCase.key), pairCase.pairs) << pairCase.key.toStdString();
}

// Long bodies whose word lies in a late piece, or only in a compatibility ideograph or in
// jamo, or nowhere: the excerpt from the UTF-8 pieces is that of the whole body.
TEST(SearchExcerptBodyNeedle, PassesByOnlyPiecesWithoutTheWord)
{
    // About forty paragraphs that hold ideographs, syllables and Thai characters but none of the
    // words, so there is a long stretch to pass by, and a needle of the right kind alone does not
    // give a match.
    const QString filler = u"<p>\u4E00\u4E8C\u4E09 \uAC00\uAC02 \u0E01\u0E02 \u3002</p>"_s.repeated(40);
    const struct
    {
        const char *name;
        QString body;
        QString word;
        // Whether there is an excerpt at all, from the body or from the title. Without it, a case
        // in which all three paths wrongly found nothing would pass.
        bool found;
    } cases[] = {
        {"a word late in the body", filler + u"<p>\u8BFB\u4E66</p>"_s + filler, u"\u8BFB\u4E66"_s, true},
        {"a compatibility ideograph", filler + u"<p>x\uF900y</p>"_s, u"\u8C48"_s, true},
        {"jamo composing to the word", filler + u"<p>\u1100\u1161\u11A8</p>"_s, u"\uAC01"_s, true},
        {"a syllable and a jamo", filler + u"<p>\uAC00\u11A8</p>"_s, u"\uAC01"_s, true},
        {"a Thai word late", filler + u"<p>\u0E2B\u0E19\u0E31\u0E07</p>"_s, u"\u0E2B\u0E19\u0E31\u0E07"_s, true},
        {"a word split by a tag", filler + u"<p>\u8BFB<em>\u4E66</em></p>"_s, u"\u8BFB\u4E66"_s, true},
        {"a word split by two tags", filler + u"<p>\u8BFB<em><b>\u4E66</b></em></p>"_s, u"\u8BFB\u4E66"_s, true},
        {"a pair apart, then the word",
            filler + u"<p>\u8BFB \u4E66 \u8BFBx\u4E66 \u8BFB&amp;\u4E66</p>"_s + filler + u"<p>\u8BFB\u4E66</p>"_s,
            u"\u8BFB\u4E66"_s, true},
        {"a pair apart only", filler + u"<p>\u8BFB \u4E66</p>"_s, u"\u8BFB\u4E66"_s, false},
        {"a Thai word split by a tag", filler + u"<p>\u0E2B\u0E19\u0E31<em>\u0E07</em></p>"_s,
            u"\u0E2B\u0E19\u0E31\u0E07"_s, true},
        {"a pair whose second syllable comes from jamo", filler + u"<p>\uAC00\u1100\u1161\u11A8</p>"_s,
            u"\uAC00\uAC01"_s, true},
        // The second character of a pair written in a form other than the needle's others.
        {"a Thai character and jamo alone", u"\u0E07\u1100\u1161\u11A8"_s, u"\u0E07\uAC01"_s, true},
        {"a Thai character then jamo", filler + u"<p>\u0E07\u1100\u1161\u11A8</p>"_s, u"\u0E07\uAC01"_s, true},
        {"a Thai character then a syllable and a jamo", filler + u"<p>\u0E07\uAC00\u11A8</p>"_s, u"\u0E07\uAC01"_s,
            true},
        {"a Thai character then a compatibility ideograph", filler + u"<p>\u0E07\uF900</p>"_s, u"\u0E07\u8C48"_s, true},
        {"a syllable then a compatibility ideograph", filler + u"<p>\uAC00\uF900</p>"_s, u"\uAC00\u8C48"_s, true},
        {"an ideograph then jamo", filler + u"<p>\u8BFB\u1100\u1161\u11A8</p>"_s, u"\u8BFB\uAC01"_s, true},
        {"the first character of a later pair from jamo", filler + u"<p>\u0E07\u1100\u1161\u11A8\uAC00</p>"_s,
            u"\u0E07\uAC01\uAC00"_s, true},
        {"the word from jamo first, then as written",
            filler + u"<p>x \u0E07\u1100\u1161\u11A8</p>"_s + filler + u"<p>y \u0E07\uAC01</p>"_s, u"\u0E07\uAC01"_s,
            true},
        {"the word from a compatibility ideograph first, then as written",
            filler + u"<p>x \u0E07\uF900</p>"_s + filler + u"<p>y \u0E07\u8C48</p>"_s, u"\u0E07\u8C48"_s, true},
        {"a Thai character then jamo of another syllable", filler + u"<p>\u0E07\u1100\u1161</p>"_s, u"\u0E07\uAC01"_s,
            false},
        {"Thai marks out of canonical order", filler + u"<p>\u0E2B\u0E38\u0E3A</p>"_s, u"\u0E2B\u0E3A\u0E38"_s, true},
        {"a Vietnamese word late", filler + u"<p>Nh\u1EEFng cu\u1ED1n s\u00E1ch</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word in capitals", filler + u"<p>S\u00C1CH</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word decomposed", filler + u"<p>sa\u0301ch</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese capital decomposed", filler + u"<p>SA\u0301CH</p>"_s, u"s\u00E1ch"_s, true},
        {"a mark out of the block composing", filler + u"<p>sa\u0341ch</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word split by a tag", filler + u"<p>s\u00E1<em>ch</em></p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word with two marks", filler + u"<p>VI\u1EC6T</p>"_s, u"vi\u1EC7t"_s, true},
        {"two marks in the other order", filler + u"<p>vie\u0302\u0323t</p>"_s, u"vi\u1EC7t"_s, true},
        {"a letter with one of the marks", filler + u"<p>vi\u1EB9\u0302t</p>"_s, u"vi\u1EC7t"_s, true},
        {"a Vietnamese word in a line of capitals keyed alone",
            filler + u"<p>\u0110\u1ECDc s\u00E1ch m\u1ED7i ng\u00E0y. \u0110i b\u1ED9.</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word in a line that is not its text as it stands",
            filler + u"<p>  Nh\u1EEFng  cu\u1ED1n &amp; s\u00E1ch<br> m\u1EDBi </p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word far into a long line",
            filler + u"<p>"_s + u"m\u1ED9t c\u00E2u h\u1ECFi "_s.repeated(12) + u"s\u00E1ch"_s
                + u" c\u1EE7a ng\u01B0\u1EDDi"_s.repeated(12) + u"</p>"_s,
            u"s\u00E1ch"_s, true},
        {"a Vietnamese word at the start of a line", filler + u"<p>S\u00E1ch hay.</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word twice in the excerpt", filler + u"<p>s\u00E1ch v\u00E0 S\u00C1CH</p>"_s, u"s\u00E1ch"_s,
            true},
        {"a Vietnamese word after an unclosed tag", filler + u"<p>a < b</p><p>s\u00E1ch</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word after a tag inside a tag", filler + u"<p>a <b <i>x</i></p><p>s\u00E1ch</p>"_s,
            u"s\u00E1ch"_s, true},
        {"the needle's letters across a block tag, then the word",
            filler + u"<p>s\u00E1</p><p>ch</p>"_s + filler + u"<p>s\u00E1ch</p>"_s, u"s\u00E1ch"_s, true},
        {"a Vietnamese word in a line with a decomposed letter", filler + u"<p>\u0110o\u0301 la\u0300 s\u00E1ch</p>"_s,
            u"s\u00E1ch"_s, true},
        {"a Vietnamese word missing", filler + u"<p>sach s\u00E0ch</p>"_s, u"s\u00E1ch"_s, false},
        {"the letters after the needle apart", filler + u"<p>s\u00E1 ch s\u00E1&amp;ch s\u00E1c</p>"_s, u"s\u00E1ch"_s,
            false},
        {"the needle early, the word late",
            filler + u"<p>s\u00E1 ch</p>"_s + filler + u"<p>x <b>S\u00C1</b><i>C</i>h</p>"_s, u"s\u00E1ch"_s, true},
        {"a word in capitals with diacritics after the needle", filler + u"<p>NG\u01AF\u1EDCI</p>"_s,
            u"ng\u01B0\u1EDDi"_s, true},
        {"a sharp s after the needle", filler + u"<p>\u00E9\u00DF</p>"_s, u"\u00E9ss"_s, true},
        {"a capital sharp s after the needle", filler + u"<p>\u00C9\u1E9E</p>"_s, u"\u00E9ss"_s, true},
        {"a long s after the needle", filler + u"<p>\u00E9\u017F</p>"_s, u"\u00E9s"_s, true},
        {"the Kelvin sign after the needle", filler + u"<p>\u00E9\u212A</p>"_s, u"\u00E9k"_s, true},
        {"a ligature after the needle", filler + u"<p>\u00E9\uFB01</p>"_s, u"\u00E9fi"_s, true},
        {"a dotted capital I after the needle", filler + u"<p>\u00E9\u0130x</p>"_s, u"\u00E9\u0130x"_s, true},
        {"an h with a line below after the needle", filler + u"<p>\u00E9\u1E96</p>"_s, u"\u00E9\u1E96"_s, true},
        {"the long s with a dot above as the needle", filler + u"<p>\u1E9B</p>"_s, u"\u1E61"_s, true},
        {"a letter after the needle decomposed", filler + u"<p>vie\u0323\u0302t</p>"_s, u"vi\u1EC7t"_s, true},
        {"Thai marks between the needle's letters", filler + u"<p>\u00E9\u0E31s</p>"_s, u"\u00E9s"_s, false},
        {"a word in no line", filler, u"\u8BFB\u4E66"_s, false},
        {"a word in the title only", filler, u"\u6807"_s, true},
    };
    for (const auto &bodyCase : cases) {
        SCOPED_TRACE(bodyCase.name);
        const QString title = u"\u6807\u9898"_s;
        const QByteArray utf8 = bodyCase.body.toUtf8();
        // The word is both the phrase and the only word, as segmentSnippet would give it for a
        // list of one.
        const SearchExcerpt excerpt(bodyCase.word, {bodyCase.word});
        // Three ways are compared: the segments of the whole body, the plain path, and the pieces
        // of its UTF-8. The jamo cases rest on composition: U+1100, U+1161 and U+11A8 make U+AC01,
        // and so do the syllable U+AC00 and U+11A8, though neither spelling holds the bytes of
        // U+AC01.
        const std::optional<SearchSnippet> expected = excerpt.snippet(bodyCase.body, title, QString(), QString());
        EXPECT_EQ(expected.has_value(), bodyCase.found);
        EXPECT_EQ(expected, plainSnippet(bodyCase.body, title, QString(), QString(), {bodyCase.word}))
            << "the plain path";
        EXPECT_EQ(excerpt.snippetOfUtf8(
                      std::string_view(utf8.constData(), std::size_t(utf8.size())), title, QString(), QString()),
            expected);
    }
}

// Two words, each with a needle: pieces are passed by while they can hold neither the
// phrase nor, before a line with a word is found, a word.
TEST(SearchExcerptBodyNeedle, PassesByPiecesWithoutThePhraseOrAWord)
{
    // Holds ASCII words, ideographs and a letter with a stroke, but neither word of the search nor
    // a letter with their diacritics.
    const QString filler = u"<p>the slow reading \u4E00\u4E8C \u0111i</p>"_s.repeated(30);
    const QStringList words {u"s\u00E1ch"_s, u"ph\u1EA3n"_s};
    const struct
    {
        const char *name;
        QString body;
        // In the first case the word in an early piece must not end the search: the phrase much
        // later in the body still wins. From that early line on, only the phrase is worth stopping
        // for, and the early line is used if it does not come.
        const char *findTerm; // none: the excerpt comes from the title
    } cases[] = {
        {"a word early, the phrase late",
            filler + u"<p>ph\u1EA3n</p>"_s + filler + u"<p>x S\u00C1CH PH\u1EA2N</p>"_s + filler,
            "s\u00E1ch ph\u1EA3n"},
        {"a word only", filler + u"<p>s\u00E1ch</p>"_s + filler, "s\u00E1ch"},
        {"the other word only, late", filler + filler + u"<p>ph\u1EA3n</p>"_s, "ph\u1EA3n"},
        {"the phrase across a tag", filler + u"<p>s\u00E1<em>ch</em> ph\u1EA3n</p>"_s, "s\u00E1ch ph\u1EA3n"},
        {"the phrase decomposed", filler + u"<p>sa\u0301ch pha\u0309n</p>"_s, "s\u00E1ch ph\u1EA3n"},
        {"the phrase across a line break", filler + u"<p>s\u00E1ch<br>ph\u1EA3n</p>"_s, "s\u00E1ch ph\u1EA3n"},
        {"the words in two blocks", filler + u"<p>s\u00E1ch</p><p>ph\u1EA3n</p>"_s, "s\u00E1ch"},
        {"neither word", filler, nullptr},
    };
    // The title is the first word itself, so every case has an excerpt. It also shows when a word
    // in the body has been passed by: the excerpt would then come from the title and differ from
    // the expected one.
    const QString title = u"s\u00E1ch"_s;
    const SearchExcerpt excerpt(words.join(u' '), words);
    for (const auto &bodyCase : cases) {
        SCOPED_TRACE(bodyCase.name);
        const QByteArray utf8 = bodyCase.body.toUtf8();
        const std::optional<SearchSnippet> expected = plainSnippet(bodyCase.body, title, QString(), QString(), words);
        ASSERT_TRUE(expected);
        // This check keeps the cases honest before the pieces are looked at: the plain path must
        // have found what the case is about, the phrase, the named word or, with neither in the
        // body, the title.
        if (bodyCase.findTerm)
            EXPECT_EQ(expected->findTerm, QString::fromUtf8(bodyCase.findTerm));
        else
            EXPECT_EQ(expected->text, title);
        EXPECT_EQ(excerpt.snippetOfUtf8(
                      std::string_view(utf8.constData(), std::size_t(utf8.size())), title, QString(), QString()),
            expected);
    }
}

} // namespace
} // namespace nvl
