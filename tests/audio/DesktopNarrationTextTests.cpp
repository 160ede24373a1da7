/*
 * Checks two functions of DesktopNarrationText: extract(), which turns HTML into the text to read
 * aloud or gives no value when it refuses the HTML, and chunks(), which cuts a text into pieces of
 * bounded length. Two tables of named cases drive them, and a mismatch prints the name of its
 * case, so a new rule usually needs just one more row. A last test pins one cut with positions
 * that it checks beforehand. The tests share no state and can run in any order.
 */
#include "audio/DesktopNarrationText.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// Keeps the two empty outcomes apart in a failure message: no value prints as (none), an empty
// string as a pair of quotes.
std::string printable(const std::optional<QString> &text)
{
    if (!text)
        return "(none)";
    return '"' + text->toStdString() + '"';
}

TEST(DesktopNarrationText, ExtractsTheSpeakableText)
{
    // Three outcomes are told apart here. A string is the text to speak, QString() stands for HTML
    // that is accepted but has nothing to read, and std::nullopt for HTML that is refused as a
    // whole, as with crossed or unclosed elements. Refusal is not limited to malformed input: the
    // rows with a document type are refused too.
    const struct
    {
        const char *name;
        QString html;
        std::optional<QString> text;
    } cases[] = {
        {"paragraphs are apart by an empty line", u"<p>One</p><p>Two</p>"_s, u"One\n\nTwo"_s},
        {"an unclosed br is closed and is a block", u"<h2>Title</h2>Line<br>next"_s, u"Title\nLine\n\nnext"_s},
        {"a br in capitals is closed too", u"a<BR class=\"x\">b"_s, u"a\n\nb"_s},
        {"self-closed void tags stay as they are", u"a<br/>b<img src=\"x.png\" alt=\"\" />c<hr />d"_s,
            u"a\n\nbc\n\nd"_s},
        {"an unclosed img says nothing", u"<p>a<img src=\"x.png\">b</p>"_s, u"ab"_s},
        {"hidden with any value", u"<div hidden=\"hidden\"><p>secret</p></div><p>shown</p>"_s, u"shown"_s},
        {"aria-hidden true", u"<div aria-hidden=\"true\"><p>secret</p></div><p>shown</p>"_s, u"shown"_s},
        {"aria-hidden True does not hide", u"<div aria-hidden=\"True\">seen</div>"_s, u"seen"_s},
        {"display none with spaces", u"<div style=\"color: red; display: none\">secret</div><p>shown</p>"_s,
            u"shown"_s},
        {"visibility hidden in any case", u"<span style=\"Visibility: Hidden\">secret</span>shown"_s, u"shown"_s},
        {"a hidden block adds no line feeds", u"a<p hidden=\"\">x</p>b"_s, u"ab"_s},
        {"the element after a hidden one is read", u"<p hidden=\"\">x<b>y</b></p><p>z</p>"_s, u"z"_s},
        {"table cells are apart by a space", u"<table><tr><td>a</td><td>b</td></tr></table>"_s, u"a b"_s},
        {"header cells too; a first cell in a line keeps its space",
            u"<table><tr><th>a</th><th>b</th></tr><tr><td>c</td></tr></table>"_s, u"a b\n\n c"_s},
        {"nav and what it holds", u"<nav><p>menu</p></nav><p>text</p>"_s, u"text"_s},
        {"script", u"<p>a</p><script>var x = 1;</script><p>b</p>"_s, u"a\n\nb"_s},
        {"style in capitals", u"<STYLE>p { color: red }</STYLE>text"_s, u"text"_s},
        {"noscript", u"<noscript><p>enable</p></noscript>text"_s, u"text"_s},
        {"svg with a title inside", u"<svg viewBox=\"0 0 1 1\"><title>chart</title><text>1</text></svg>text"_s,
            u"text"_s},
        {"math", u"<math><mi>x</mi></math>text"_s, u"text"_s},
        {"head", u"<head><title>page</title></head>text"_s, u"text"_s},
        {"figure captions are prose", u"<figure><img src=\"a.png\"/><figcaption>A chart</figcaption></figure>"_s,
            u"A chart"_s},
        {"no-break space stays", u"<p>one&nbsp;&nbsp;two</p>"_s, u"one\u00A0\u00A0two"_s},
        {"the entity table", u"&ndash;&mdash;&hellip;&ldquo;&rdquo;&lsquo;&rsquo;&copy;&reg;&bull;"_s,
            u"\u2013\u2014\u2026\u201C\u201D\u2018\u2019\u00A9\u00AE\u2022"_s},
        {"XML's own entities", u"a &amp; b &lt; c &gt; d &quot;e&quot; &apos;f&apos; &#233;"_s,
            u"a & b < c > d \"e\" 'f' \u00E9"_s},
        {"an entity outside the table", u"<p>caf&eacute;</p>"_s, std::nullopt},
        {"entity names are case-sensitive", u"a&NBSP;b"_s, std::nullopt},
        {"a document type", u"<!DOCTYPE html><p>x</p>"_s, std::nullopt},
        {"a document type in small letters", u"<!doctype html><p>x</p>"_s, std::nullopt},
        {"an entity declaration", u"<!ENTITY x \"y\"><p>x</p>"_s, std::nullopt},
        {"CDATA says nothing", u"<p>a<![CDATA[secret]]>b</p>"_s, u"ab"_s},
        {"comments and processing instructions say nothing", u"<p>a<!-- note --><?php echo 1; ?>b</p>"_s, u"ab"_s},
        {"spaces and tabs collapse", u"<p>a  \t  b\t</p>"_s, u"a b"_s},
        {"three blank lines collapse to one", u"<p>One</p>\n\n\n<p>Two</p>"_s, u"One\n\nTwo"_s},
        {"white space at the ends is trimmed", u"  \n<p> a </p>\n  "_s, u"a"_s},
        {"prefixed names need no namespace", u"<o:p xml:lang=\"en\">a</o:p>"_s, u"a"_s},
        {"nothing readable", u"<p> </p><script>x</script>"_s, QString()},
        {"an empty body", QString(), QString()},
        {"an element left open", u"<p>open"_s, std::nullopt},
        {"crossed elements", u"<p>a<b>c</p></b>"_s, std::nullopt},
        {"an element closed in other letters", u"<P>a</p>"_s, std::nullopt},
        {"an attribute without a value", u"<p hidden>secret</p>"_s, std::nullopt},
        {"an unquoted attribute value", u"<p class=x>a</p>"_s, std::nullopt},
        {"a stray ampersand", u"fish & chips"_s, std::nullopt},
        {"a stray less-than sign", u"1 < 2"_s, std::nullopt},
    };
    for (const auto &testCase : cases) {
        const std::optional<QString> text = DesktopNarrationText::extract(testCase.html);
        // Compares the optionals themselves, so a refusal cannot pass for an empty result. Null
        // and empty strings compare equal in Qt, so QString() in the table accepts either.
        EXPECT_EQ(text, testCase.text) << testCase.name << ": got " << printable(text) << ", expected "
                                       << printable(testCase.text);
    }
}

// The count is of copies, not of code units: 1600 copies of a letter with a combining accent are
// 1600 characters but 3200 code units.
QString repeated(const QString &piece, qsizetype count)
{
    return piece.repeated(count);
}

// A piece ends with the first ending character at or after its 1000th character, or after 1600
// characters where none has come by then, and the count starts afresh for the next piece. With
// full stops as characters 999 and 1203, the first is passed over and the second ends the piece.
TEST(DesktopNarrationText, CutsTextIntoPiecesOfBoundedLength)
{
    const QString a = u"a"_s;
    const QString accented = u"e\u0301"_s; // one character in two code units
    const struct
    {
        const char *name;
        QString text;
        QStringList pieces;
    } cases[] = {
        {"no ending character: 1600 and the rest", repeated(a, 2500), {repeated(a, 1600), repeated(a, 900)}},
        {"characters are counted, not code units", repeated(accented, 2500),
            {repeated(accented, 1600), repeated(accented, 900)}},
        {"a full stop before the 1000th character does not end a piece",
            repeated(a, 998) + u'.' + repeated(a, 203) + u'.' + repeated(u"b"_s, 300),
            {repeated(a, 998) + u'.' + repeated(a, 203) + u'.', repeated(u"b"_s, 300)}},
        {"a line feed as the 1000th character ends a piece", repeated(a, 999) + u'\n' + u"next"_s,
            {repeated(a, 999) + u'\n', u"next"_s}},
        {"an ideographic full stop", repeated(u"字"_s, 1200) + u"。"_s + u"后"_s,
            {repeated(u"字"_s, 1200) + u"。"_s, u"后"_s}},
        {"exclamation and question marks, wide and narrow",
            repeated(a, 1000) + u'!' + repeated(a, 1000) + u'?' + repeated(a, 1000) + u"！"_s + repeated(a, 1000)
                + u"？"_s + u'z',
            {repeated(a, 1000) + u'!', repeated(a, 1000) + u'?', repeated(a, 1000) + u"！"_s,
                repeated(a, 1000) + u"？"_s, u"z"_s}},
        {"a mark with an accent on it is not an ending", repeated(a, 1099) + u"!\u0301"_s + repeated(a, 600),
            {repeated(a, 1099) + u"!\u0301"_s + repeated(a, 500), repeated(a, 100)}},
        {"a last piece of white space is dropped", repeated(a, 1099) + u". \n  "_s, {repeated(a, 1099) + u'.'}},
        {"a last piece keeps its spaces", repeated(a, 1099) + u".  x \n"_s, {repeated(a, 1099) + u'.', u"  x \n"_s}},
        {"a short text is one piece", u" Short. Text. "_s, {u" Short. Text. "_s}},
        {"white space alone gives nothing", u" \n\n "_s, {}},
        {"an empty text gives nothing", QString(), {}},
    };
    for (const auto &testCase : cases) {
        // The pieces joined together can be shorter than the text, because a last piece of white
        // space is dropped: 1099 letters, a full stop and then spaces and a line feed give one
        // piece of 1100 characters.
        const QStringList pieces = DesktopNarrationText::chunks(testCase.text);
        // The sizes are compared apart from the texts, since a printed mismatch of pieces this
        // long hides where the cut fell. They count code units, so the accented row expects 3200
        // and 1800.
        std::vector<qsizetype> sizes;
        for (const QString &piece : pieces)
            sizes.push_back(piece.size());
        std::vector<qsizetype> expectedSizes;
        for (const QString &piece : testCase.pieces)
            expectedSizes.push_back(piece.size());
        EXPECT_EQ(sizes, expectedSizes) << testCase.name << " (sizes in code units)";
        EXPECT_EQ(pieces, testCase.pieces) << testCase.name;
    }
}

TEST(DesktopNarrationText, EndsTheFirstPieceAtTheFirstSentenceEndPastOneThousand)
{
    // Full stops as the 999th and the 1203rd character, none other before the 1203rd.
    QString text = u"w"_s.repeated(998) + u'.' + u"w"_s.repeated(203) + u'.' + u" More words."_s.repeated(50);
    // Checks the test's own text before the cut is judged. indexOf() counts from zero, so the
    // 999th character is at 998 and the 1203rd at 1202.
    ASSERT_EQ(text.indexOf(u'.'), 998);
    ASSERT_EQ(text.indexOf(u'.', 999), 1202);
    const QStringList pieces = DesktopNarrationText::chunks(text);
    // The rest is 50 times 12 characters, 600 in all. That is below 1000, so its many full stops
    // cut nothing and it stays one piece.
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 1203);
    // Nothing is lost at the cut: the space before the first "More" opens the second piece instead
    // of being trimmed.
    EXPECT_EQ(pieces[0] + pieces[1], text);
}

} // namespace
} // namespace nvl
