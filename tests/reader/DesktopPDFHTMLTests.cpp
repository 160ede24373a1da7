/*
 * Checks DesktopPDFHTML::blocks, which turns an HTML body and its source address into a list of
 * PDF blocks, by feeding it small strings from two tables. Rows of the first table pair HTML with
 * the exact blocks expected; rows of the second hold HTML that has to end in a FileError. Small
 * builders make the expected runs and blocks, and GoogleTest runs one parameterised test per
 * table, with a named case for each row. GoogleTest finds the PrintTo overloads when it prints a
 * value, so a failure shows readable blocks. The tables are globals built from globals above them,
 * so the order of definition matters.
 */
#include "platform/AtomicFile.h"
#include "reader/pdf/DesktopPDFHTML.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace nvl {

// Readable failures: a block as its kind and its runs with their flags.
static std::string describe(const DesktopPDFStyle &style)
{
    // Indexed by the numeric value of the style's kind, so the names must stay in the order of the
    // enumerators. A kind added in the middle would shift the labels after it, and one past the
    // end would read outside the array.
    static const char *const names[] = {"heading", "bullet", "metadata", "title", "summary", "source", "quote",
        "preformatted", "link", "caption", "body"};
    std::string text = names[int(style.kind)];
    // Only these two kinds carry a number worth showing: a second-level heading prints as
    // heading(2), an item of an outermost list as bullet(0).
    if (style.kind == DesktopPDFStyle::Case::heading || style.kind == DesktopPDFStyle::Case::bullet)
        text += "(" + std::to_string(style.value) + ")";
    return text;
}

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// DesktopPDFBlock. It also serves lists of blocks, which GoogleTest prints element by element.
void PrintTo(const DesktopPDFBlock &block, std::ostream *out)
{
    // Text and image are tested by type and whatever is left prints as a rule, so a new kind of
    // block needs its own branch here.
    if (const auto *text = std::get_if<DesktopPDFBlock::Text>(&block.kind)) {
        *out << "text " << describe(text->style) << " [";
        // Quotes around each run make its boundaries and spaces visible. A plain "loose " followed
        // by a bold "text" in a body block prints as: text body [ "loose " "text"+bold ].
        for (const DesktopPDFRun &run : block.runs) {
            *out << " \"" << run.text.toStdString() << "\"";
            if (run.bold)
                *out << "+bold";
            if (run.italic)
                *out << "+italic";
            if (run.mono)
                *out << "+mono";
            if (run.link)
                *out << "->" << run.link->toString().toStdString();
        }
        *out << " ]";
    } else if (const auto *image = std::get_if<DesktopPDFBlock::Image>(&block.kind)) {
        *out << "image src=" << (image->source ? image->source->toString().toStdString() : "none") << " alt=\""
             << image->alternativeText.toStdString()
             << "\" link=" << (image->link ? image->link->toString().toStdString() : "none");
    } else {
        *out << "rule";
    }
}

} // namespace nvl

using namespace nvl;

namespace {

// Base for relative addresses in the tables. The closing slash matters: s.png resolves to
// /en/journal/small-things/s.png, but without the slash it would replace small-things. A
// root-relative /media/a.png keeps only the scheme and host, and #top keeps the whole path.
const QUrl articleSource(u"https://norvale.example/en/journal/small-things/"_s);

QUrl url(const QString &text)
{
    return QUrl(text);
}

// Starting point for the other run builders: it sets the text alone and leaves the flags and link
// at their defaults. The bold, italic and mono builders each add one flag, so a run with several
// flags has to be put together by hand.
DesktopPDFRun plain(const QString &text)
{
    DesktopPDFRun run;
    run.text = text;
    return run;
}

DesktopPDFRun bold(const QString &text)
{
    DesktopPDFRun run = plain(text);
    run.bold = true;
    return run;
}

DesktopPDFRun italic(const QString &text)
{
    DesktopPDFRun run = plain(text);
    run.italic = true;
    return run;
}

DesktopPDFRun mono(const QString &text)
{
    DesktopPDFRun run = plain(text);
    run.mono = true;
    return run;
}

DesktopPDFRun linked(DesktopPDFRun run, const QString &target)
{
    run.link = url(target);
    return run;
}

DesktopPDFBlock body(QList<DesktopPDFRun> runs)
{
    return DesktopPDFBlock::text(DesktopPDFStyle::body(), std::move(runs));
}

DesktopPDFBlock text(DesktopPDFStyle style, QList<DesktopPDFRun> runs)
{
    return DesktopPDFBlock::text(style, std::move(runs));
}

// An empty src or link means that the block has none, which lets rows write {} for a missing
// address. The link is that of the enclosing anchor if there is one, otherwise the resolved
// data-original-src, as the two rows on image links show.
DesktopPDFBlock image(const QString &src, const QString &alt, const QString &link)
{
    return DesktopPDFBlock::image(src.isEmpty() ? std::nullopt : std::optional(url(src)), alt,
        link.isEmpty() ? std::nullopt : std::optional(url(link)));
}

// The marker is expected as a run of its own before the item's text, even when both have the same
// flags. Numbered items follow the same pattern, with the number, a full stop and two spaces. Text
// that resumes after a nested list or block gets no second marker.
const QString bulletMark = u"\u2022  "_s;
// Written as an escape because it looks like an ordinary space. It survives in preformatted text,
// while body text is expected to have a plain space in its place.
const QString nbsp = u"\u00A0"_s;

// Wraps one letter in the given number of div elements, so nested(2) is <div><div>x</div></div>.
// Depth 200 has to be read and depth 300 refused, which brackets the limit without fixing its
// exact value.
QString nested(int depth)
{
    return u"<div>"_s.repeated(depth) + u"x"_s + u"</div>"_s.repeated(depth);
}

// One row of the accepted input.
struct Case
{
    // Becomes the last part of the test's name, so it must be unique in its table and use only
    // letters, digits and underscores.
    const char *name;
    QString html;
    // Compared as a whole, so order and run boundaries count. Neighbouring runs are not merged: in
    // a<!-- c -->b the dropped comment still leaves two runs, and a line break is a separate "\n"
    // run.
    QList<DesktopPDFBlock> expected;
};

// Shared by pre elements and table rows. A row gives one block with its cells joined by "  |  "
// and header cells in bold; a hidden row disappears, but a hidden cell keeps its text.
const DesktopPDFStyle pre = DesktopPDFStyle::preformatted();

// List numbers are the least obvious rows. With start="3" the first item is 3, value="10" makes
// the next 10, a hidden item uses no number, and the one after is 11. A number that cannot be read
// is ignored: after -4, value="4x" gives -3, and an unreadable start gives 1. After
// 9223372036854775807, the largest signed 64-bit value, the count goes back to 1 instead of
// overflowing.
const QList<Case> cases = {
    {"EmptyBodyGivesNoBlocks", u""_s, {}},
    {"WhiteSpaceBodyGivesNoBlocks", u"  \n\t "_s, {}},
    {"LooseTextIsBody", u"loose <b>text</b>"_s, {body({plain(u"loose "_s), bold(u"text"_s)})}},
    {"LineBreakSplitsRunsNotBlocks", u"<p>one<br>two</p>"_s,
        {body({plain(u"one"_s), plain(u"\n"_s), plain(u"two"_s)})}},
    {"LineBreakWithSlashIsTheSame", u"<p>one<BR />two</p>"_s,
        {body({plain(u"one"_s), plain(u"\n"_s), plain(u"two"_s)})}},
    {"LineBreakKeepsInlineStyle", u"<h1><em>a<br>b</em></h1>"_s,
        {text(DesktopPDFStyle::heading(1), {italic(u"a"_s), italic(u"\n"_s), italic(u"b"_s)})}},
    {"BlankParagraphsAndSpaceBetweenBlocksGiveNothing", u"<p> \n </p>\n<div>\n</div>\n<p>x</p>\n"_s,
        {body({plain(u"x"_s)})}},
    {"WhiteSpaceCollapsesButIsNotTrimmed", u"<p> a \n\t b </p>"_s, {body({plain(u" a b "_s)})}},
    {"NoBreakSpaceBecomesASpaceInText", u"<p>a&nbsp;b\u3000c</p>"_s, {body({plain(u"a b c"_s)})}},
    {"NoBreakSpaceStaysInPre", u"<pre>a&nbsp;b</pre>"_s, {text(pre, {plain(u"a"_s + nbsp + u"b"_s)})}},
    {"PreKeepsItsTextExactly", u"<pre>\n  x   y\n</pre>"_s, {text(pre, {plain(u"\n  x   y\n"_s)})}},
    {"InlineElementsInPreStayUncollapsed", u"<pre><code>a  b\n c</code></pre>"_s, {text(pre, {mono(u"a  b\n c"_s)})}},
    {"TableEntitiesBecomeCharacters",
        u"<p>&ndash;&mdash;&hellip;&ldquo;&rdquo;&lsquo;&rsquo;&copy;&reg;&bull;&amp;&lt;&gt;&quot;&apos;&#x41;</p>"_s,
        {body({plain(u"\u2013\u2014\u2026\u201C\u201D\u2018\u2019\u00A9\u00AE\u2022&<>\"'A"_s)})}},
    {"CommentsCdataAndInstructionsAreDropped", u"<p>a<!-- c --><![CDATA[<x>]]><?pi y?>b</p>"_s,
        {body({plain(u"a"_s), plain(u"b"_s)})}},
    {"TagNamesAreReadInAnyCase", u"<H2>T</H2><P>x</P>"_s,
        {text(DesktopPDFStyle::heading(2), {plain(u"T"_s)}), body({plain(u"x"_s)})}},
    {"PrefixedElementsAreInline", u"<p><svg:text>x</svg:text></p>"_s, {body({plain(u"x"_s)})}},
    {"InlineFlagsNest", u"<p><strong>a<em>b</em></strong> <b><i><code>c</code></i></b><kbd>d</kbd><samp>e</samp></p>"_s,
        {body({bold(u"a"_s),
            [] {
                // The em sits inside strong, so its text carries both flags. The lambda is called
                // on the spot to build such a run inside the initialiser.
                auto r = bold(u"b"_s);
                r.italic = true;
                return r;
            }(),
            plain(u" "_s),
            [] {
                // Three nested elements add up to three flags on one run.
                auto r = bold(u"c"_s);
                r.italic = true;
                r.mono = true;
                return r;
            }(),
            mono(u"d"_s), mono(u"e"_s)})}},
    {"HeadingWithEmphasisedLastWord", u"<h3>Big <em>news</em></h3>"_s,
        {text(DesktopPDFStyle::heading(3), {plain(u"Big "_s), italic(u"news"_s)})}},
    {"AllHeadingLevels", u"<h1>1</h1><h6>6</h6><h7>7</h7>"_s,
        {text(DesktopPDFStyle::heading(1), {plain(u"1"_s)}), text(DesktopPDFStyle::heading(6), {plain(u"6"_s)}),
            body({plain(u"7"_s)})}},
    {"BlocksInsideADivSplitItsText", u"<div>a<h2>T</h2>b<blockquote>q</blockquote>c</div>"_s,
        {body({plain(u"a"_s)}), text(DesktopPDFStyle::heading(2), {plain(u"T"_s)}), body({plain(u"b"_s)}),
            text(DesktopPDFStyle::quote(), {plain(u"q"_s)}), body({plain(u"c"_s)})}},
    {"QuoteParagraphsKeepTheQuoteStyle", u"<blockquote><p>a</p><p>b</p></blockquote>"_s,
        {text(DesktopPDFStyle::quote(), {plain(u"a"_s)}), text(DesktopPDFStyle::quote(), {plain(u"b"_s)})}},
    {"RuleBetweenParagraphs", u"<p>a</p><hr><p>b</p>"_s,
        {body({plain(u"a"_s)}), DesktopPDFBlock::rule(), body({plain(u"b"_s)})}},
    {"FigureWithImageAndCaption",
        u"<figure><img src=\"/media/a.png\" alt=\"A cat\"><figcaption>The <b>cat</b></figcaption></figure>"_s,
        {image(u"https://norvale.example/media/a.png"_s, u"A cat"_s, {}),
            text(DesktopPDFStyle::caption(), {plain(u"The "_s), bold(u"cat"_s)})}},
    {"ImageWithoutSourceOrAlt", u"<img><img src=\"http://exa mple/\">"_s, {image({}, {}, {}), image({}, {}, {})}},
    {"ImageSplitsAParagraph", u"<p>a<img src=\"nvl://asset/x\"/>b</p>"_s,
        {body({plain(u"a"_s)}), image(u"nvl://asset/x"_s, {}, {}), body({plain(u"b"_s)})}},
    {"ImageInLinkTakesTheLink",
        u"<a href=\"https://a.example/big\"><img src=\"s.png\" data-original-src=\"/o.png\"/></a>"_s,
        {image(u"https://norvale.example/en/journal/small-things/s.png"_s, {}, u"https://a.example/big"_s)}},
    {"ImageOutsideLinkTakesTheOriginal", u"<img src=\"s.png\" data-original-src=\"/o.png\">"_s,
        {image(u"https://norvale.example/en/journal/small-things/s.png"_s, {}, u"https://norvale.example/o.png"_s)}},
    {"RootRelativeLinkIsResolved", u"<p><a href=\"/en/x\">x</a></p>"_s,
        {body({linked(plain(u"x"_s), u"https://norvale.example/en/x"_s)})}},
    {"FragmentLinkIsResolved", u"<p><a href=\"#top\">x</a></p>"_s,
        {body({linked(plain(u"x"_s), u"https://norvale.example/en/journal/small-things/#top"_s)})}},
    {"MailtoLinkIsKept", u"<p><a href=\"mailto:a@b.example\">m</a></p>"_s,
        {body({linked(plain(u"m"_s), u"mailto:a@b.example"_s)})}},
    {"ScriptLinkIsDropped", u"<p><a href=\"javascript:alert(1)\">x</a><a href=\"ftp://f.example/\">y</a></p>"_s,
        {body({plain(u"x"_s), plain(u"y"_s)})}},
    {"SchemeMustBeWrittenInLowerCase", u"<p><a href=\"HTTPS://a.example/\">x</a></p>"_s, {body({plain(u"x"_s)})}},
    {"AnchorWithoutHrefIsPlain", u"<p><a name=\"n\">x</a></p>"_s, {body({plain(u"x"_s)})}},
    {"UnusableInnerLinkKeepsTheOuterLink",
        u"<p><a href=\"https://a.example/\"><b>o</b><a href=\"javascript:x\">i</a><a href=\"http://exa mple/\">j</a></a></p>"_s,
        {body({linked(bold(u"o"_s), u"https://a.example/"_s), linked(plain(u"i"_s), u"https://a.example/"_s),
            linked(plain(u"j"_s), u"https://a.example/"_s)})}},
    {"InnerLinkReplacesTheOuterLink", u"<a href=\"https://a.example/\"><a href=\"https://b.example/\">i</a></a>"_s,
        {body({linked(plain(u"i"_s), u"https://b.example/"_s)})}},
    {"HiddenElementsAreDropped",
        u"<p hidden=\"\">h</p><p aria-hidden=\"true\">a</p><p style=\"DISPLAY : NONE\">d</p>"
        u"<p style=\"color:red; visibility: hidden\">v</p><p>shown</p>"_s,
        {body({plain(u"shown"_s)})}},
    {"NearlyHiddenElementsAreShown",
        u"<p aria-hidden=\"TRUE\">a</p><p aria-hidden=\" true\">b</p><p style=\"display:&#9;none\">c</p>"
        u"<p HIDDEN=\"\">d</p>"_s,
        {body({plain(u"a"_s)}), body({plain(u"b"_s)}), body({plain(u"c"_s)}), body({plain(u"d"_s)})}},
    {"ScriptStyleNoscriptAndHeadAreDropped",
        u"<head><title>t</title></head><script>s()</script><style>p{}</style><noscript>n</noscript><p>x</p>"_s,
        {body({plain(u"x"_s)})}},
    {"UnorderedList", u"<ul>\n<li>a</li>\n<li><i>b</i></li>\n</ul>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(bulletMark), plain(u"a"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(bulletMark), italic(u"b"_s)})}},
    {"OrderedListStartValueAndHiddenItem",
        u"<ol start=\"3\"><li>a</li><li value=\"10\">b</li><li hidden=\"\">h</li><li>c</li></ol>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(u"3.  "_s), plain(u"a"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"10.  "_s), plain(u"b"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"11.  "_s), plain(u"c"_s)})}},
    {"ListNumbersTakeASignAndNothingElse",
        u"<ol start=\"+2\"><li>a</li></ol><ol start=\" 5\"><li>b</li></ol><ol start=\"99999999999999999999\"><li>c</li>"
        u"<li value=\"-4\">d</li><li value=\"4x\">e</li></ol>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(u"2.  "_s), plain(u"a"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"1.  "_s), plain(u"b"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"1.  "_s), plain(u"c"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"-4.  "_s), plain(u"d"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"-3.  "_s), plain(u"e"_s)})}},
    {"ListNumberAtTheTopOfTheRangeDoesNotOverflow", u"<ol><li value=\"9223372036854775807\">a</li><li>b</li></ol>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(u"9223372036854775807.  "_s), plain(u"a"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"1.  "_s), plain(u"b"_s)})}},
    {"NestedListSplitsTheItem", u"<ul><li>first<ul><li>inner</li></ul>after</li></ul>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(bulletMark), plain(u"first"_s)}),
            text(DesktopPDFStyle::bullet(1), {plain(bulletMark), plain(u"inner"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"after"_s)})}},
    {"BlockInsideAnItemSplitsIt", u"<ul><li>a<div>b</div>c</li></ul>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(bulletMark), plain(u"a"_s)}),
            text(DesktopPDFStyle::bullet(0), {plain(u"b"_s)}), text(DesktopPDFStyle::bullet(0), {plain(u"c"_s)})}},
    {"ParagraphsInOneItemStayInItsBlock", u"<ul><li><p>one</p><p>two</p></li></ul>"_s,
        {text(DesktopPDFStyle::bullet(0),
            {plain(bulletMark), plain(u"one"_s), plain(u"\n"_s), plain(u"\n"_s), plain(u"two"_s), plain(u"\n"_s)})}},
    {"ParagraphAfterItemTextStartsOnANewLine", u"<ol><li>lead<p>more</p></li></ol>"_s,
        {text(DesktopPDFStyle::bullet(0),
            {plain(u"1.  "_s), plain(u"lead"_s), plain(u"\n"_s), plain(u"more"_s), plain(u"\n"_s)})}},
    {"ItemsAreStyledByTheListRun", u"<b><ul><li class=\"x\"><em>a</em></li></ul></b>"_s,
        {text(DesktopPDFStyle::bullet(0),
            {bold(bulletMark),
                [] {
                    // Bold comes from the element around the whole list and so reaches the marker
                    // too, while italic comes from inside the item and covers only its text.
                    auto r = bold(u"a"_s);
                    r.italic = true;
                    return r;
                }()})}},
    {"StrayContentInAListIsBody", u"<ul>loose<li>a</li><p>p</p></ul>"_s,
        {body({plain(u"loose"_s)}), text(DesktopPDFStyle::bullet(0), {plain(bulletMark), plain(u"a"_s)}),
            body({plain(u"p"_s)})}},
    {"EmptyItemKeepsItsMarker", u"<ul><li> </li><li hidden=\"\">h</li></ul>"_s,
        {text(DesktopPDFStyle::bullet(0), {plain(bulletMark), plain(u" "_s)})}},
    {"TableRowIsOnePreformattedBlock", u"<table><tr><th>H</th><td>D</td></tr></table>"_s,
        {text(pre, {bold(u"H"_s), plain(u"  |  "_s), plain(u"D"_s)})}},
    {"TableRowGroupsCaptionAndStrayText",
        u"<table>x<caption>Cap</caption><thead><tr>y<th>A</th></tr></thead><tbody><tr><td>1</td><td hidden=\"\">2</td>"
        u"</tr><tr hidden=\"\"><td>gone</td></tr></tbody><tfoot><tr><td>f</td></tr></tfoot></table>"_s,
        {text(DesktopPDFStyle::caption(), {plain(u"Cap"_s)}), text(pre, {bold(u"A"_s)}),
            text(pre, {plain(u"1"_s), plain(u"  |  "_s), plain(u"2"_s)}), text(pre, {plain(u"f"_s)})}},
    {"ParagraphsInACellStayInTheRow", u"<table><tr><td><p>a</p><p>b</p></td><td><p>c</p></td></tr></table>"_s,
        {text(pre,
            {plain(u"a"_s), plain(u"\n"_s), plain(u"\n"_s), plain(u"b"_s), plain(u"\n"_s), plain(u"  |  "_s),
                plain(u"c"_s), plain(u"\n"_s)})}},
    {"TableSplitsAParagraphAndKeepsTheLinkRun",
        u"<p>a<a href=\"https://a.example/\"><table><tr><td>c</td></tr></table></a>b</p>"_s,
        {body({plain(u"a"_s)}), text(pre, {linked(plain(u"c"_s), u"https://a.example/"_s)}), body({plain(u"b"_s)})}},
    {"DeepButAllowedNesting", nested(200), {body({plain(u"x"_s)})}},
};

// Prints the row's name in place of GoogleTest's fallback for unknown types, a dump of the
// object's bytes.
void PrintTo(const Case &value, std::ostream *out)
{
    *out << value.name;
}

// Empty on purpose of the parameter type alone: it ties the test below to rows of Case.
class DesktopPDFHTMLCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(DesktopPDFHTMLCase, ReadsBlocks)
{
    // On a mismatch both lists are printed through PrintTo. A FileError thrown here is not caught,
    // so GoogleTest reports a wrongly refused row as a failure.
    EXPECT_EQ(DesktopPDFHTML::blocks(GetParam().html, articleSource), GetParam().expected);
}

// Gives names such as DesktopPDFHTML/DesktopPDFHTMLCase.ReadsBlocks/LooseTextIsBody, which can be
// used in a test filter.
INSTANTIATE_TEST_SUITE_P(DesktopPDFHTML, DesktopPDFHTMLCase, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// One row of input that must be refused as a whole, so there are no expected blocks.
struct Refusal
{
    const char *name;
    QString html;
};

// Several rows mark the edge of something the first table accepts. Tag names may be in any case,
// yet <p>x</P> fails because the end tag must match its start tag; &nbsp; is known but &NBSP; is
// not. The row with the entity declaration begins with a complete paragraph, so returning the
// blocks read before the error would not pass.
const QList<Refusal> refusals = {
    {"DoctypeInLowerCase", u"<!doctype html><p>x</p>"_s},
    {"EntityDeclaration", u"<p>x</p><!ENTITY e \"y\">"_s},
    {"NamedEntityOutsideTheTable", u"<p>caf&eacute;</p>"_s},
    {"EntityNameIsCaseSensitive", u"<p>&NBSP;</p>"_s},
    {"UnescapedAmpersand", u"<p>a & b</p>"_s},
    {"UnescapedLessThan", u"<p>a < b</p>"_s},
    {"UnclosedElement", u"<p>x"_s},
    {"MismatchedTag", u"<p>x</div>"_s},
    {"EndTagInOtherCase", u"<p>x</P>"_s},
    {"StrayEndTag", u"x</p>"_s},
    {"UnquotedAttribute", u"<p class=x>y</p>"_s},
    {"RepeatedAttribute", u"<p class=\"a\" class=\"b\">y</p>"_s},
    {"XmlDeclaration", u"<?xml version=\"1.0\"?><p>x</p>"_s},
    {"NestingTooDeep", nested(300)},
};

void PrintTo(const Refusal &value, std::ostream *out)
{
    *out << value.name;
}

class DesktopPDFHTMLRefusal : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(DesktopPDFHTMLRefusal, RefusesTheWholeBody)
{
    // A try block is used because the error's contents are checked as well as its type. An
    // exception of another type escapes and fails the test.
    try {
        const QList<DesktopPDFBlock> blocks = DesktopPDFHTML::blocks(GetParam().html, articleSource);
        // Reached only when blocks returns normally; the message then shows what was read from the
        // bad input.
        ADD_FAILURE() << "expected a refusal, got " << ::testing::PrintToString(blocks);
    } catch (const FileError &error) {
        // The HTML is passed as a string, so the error is expected to name no file.
        EXPECT_TRUE(error.path().isEmpty());
        // Looks for the reason anywhere in the message, so other text may surround it. Taking the
        // wording from corruptFileReason lets it change without an edit here.
        EXPECT_NE(std::string(error.what()).find(DesktopPDFHTML::corruptFileReason().toStdString()), std::string::npos)
            << error.what();
    }
}

// The prefix is the same as for the first table; the names stay distinct because the fixture
// differs.
INSTANTIATE_TEST_SUITE_P(DesktopPDFHTML, DesktopPDFHTMLRefusal, ::testing::ValuesIn(refusals),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
