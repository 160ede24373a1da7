/*
 * Pins the exact Markdown that the article converter writes, comparing whole strings so that one
 * changed space, escape or line feed fails a case. Two tables of inputs and expected outputs drive
 * two parameterised suites: one varies the HTML body under a fixed title, the other varies what
 * stands above the body. Two plain tests at the end cover single links and the end of the output.
 * The checks build their converters from the same article address and image label, and share only
 * constants, so they can run alone or in any order.
 */
#include "reader/markdown/ArticleMarkdown.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// Relative addresses in a body resolve against this, and images that cannot be shown link to it.
// The closing slash matters: with it "../other/" becomes /en/journal/other/ and "pics/a.png" lands
// under post/, while without it both would come out one folder higher and the expected strings
// would no longer match. A link that is only a fragment, such as "#notes", is not resolved.
const QUrl source(u"https://norvale.example/en/journal/post/"_s);

// Returns a new converter on each call, so nothing a case renders can carry over into the next.
ArticleMarkdown converter()
{
    // The second argument is the label of an image whose alt text is empty or missing: an
    // nvl-asset image with alt="" and no link around it comes out as [Image preview] followed by
    // the article's address. The tables spell this label out in their expected text, so both have
    // to change together.
    return ArticleMarkdown(source, u"Image preview"_s);
}

// A body and the Markdown it becomes under the head "# T".
struct BodyCase
{
    // Ends up in the name of the test, so it must be unique within its table and hold only
    // letters, digits and underscores; GoogleTest refuses other names when it registers the suite.
    const char *name;
    // HTML handed to the converter as it stands. It need not be well formed: br, hr and img may
    // stay unclosed, but an unclosed wbr, a bare ampersand or a named entity like &nbsp; makes the
    // whole body unreadable. Such a body is then expected back untouched in a code block, never
    // half converted.
    QString body;
    // What follows the head, without the blank line before it and without the final line feed; the
    // test adds both.
    QString markdown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BodyCase. It prints the row's name instead of the raw bytes of the struct, which keeps failure
// messages short even for the bodies nested hundreds of levels deep.
void PrintTo(const BodyCase &value, std::ostream *out)
{
    *out << value.name;
}

// Builds the expected output for a body that is kept whole: the text itself in a code block marked
// html. The fence must be longer than the longest run of backticks in the body, or the block would
// end early, so the row with four backticks passes a fence of five.
QString fenced(const QString &body, const QString &fence = u"```"_s)
{
    // The closing fence needs a line of its own. A body that already ends in a line feed gets no
    // second one, which would show as a blank line inside the block. Nothing follows the closing
    // fence, because the test appends the last line feed.
    return fence + u"html\n"_s + body + (body.endsWith(u'\n') ? QString() : u"\n"_s) + fence;
}

// Wraps the inner text in the given number of element pairs, so nested("em", 2, "x") gives
// <em><em>x</em></em> and a depth of 0 gives the inner text alone. The rows use it on both sides
// of the converter's depth limit: 400 div and 500 em levels are read, 600 div levels are kept
// whole.
QString nested(const QString &tag, int depth, const QString &inner)
{
    QString body = inner;
    // Grows from the inside out, adding an opening and a closing tag in each pass, so the pairs
    // stay balanced and depth is the only reason a nested body can be refused.
    for (int level = 0; level < depth; ++level)
        body = u'<' + tag + u'>' + body + u"</"_s + tag + u'>';
    return body;
}

// Rows are grouped by theme, from unreadable bodies to tables. In lists, an empty item is dropped
// but still counted, so start 3 with an empty second item gives 3 and 5. Later lines of an item
// are indented by the width of its marker: "10. " takes four characters, so its second paragraph
// starts with four spaces. A pipe table needs a first row of header cells, rows of equal length
// and only inline content; otherwise the table is written as HTML, without attributes such as
// class and style.
const BodyCase bodyCases[] = {
    // Bodies that do not read are kept whole.
    {"NamedEntityIsKeptWhole", u"<p>a&nbsp;b</p>"_s, fenced(u"<p>a&nbsp;b</p>"_s)},
    {"DoctypeIsKeptWhole", u"<!DOCTYPE html><p>x</p>"_s, fenced(u"<!DOCTYPE html><p>x</p>"_s)},
    {"EntityDeclarationIsKeptWhole", u"<p>x</p><!ENTITY a \"b\">"_s, fenced(u"<p>x</p><!ENTITY a \"b\">"_s)},
    {"LowerCaseDoctypeFailsToParse", u"<!doctype html><p>x</p>"_s, fenced(u"<!doctype html><p>x</p>"_s)},
    {"UnclosedParagraphIsKeptWhole", u"<p>one<p>two\n"_s, u"```html\n<p>one<p>two\n```"_s},
    {"UpperCaseImgFallsBackToTheFence", u"<p>x<IMG src=\"a.png\"></p>"_s, fenced(u"<p>x<IMG src=\"a.png\"></p>"_s)},
    {"OtherVoidTagIsKeptWhole", u"<p>a<wbr>b</p>"_s, fenced(u"<p>a<wbr>b</p>"_s)},
    {"StrayAmpersandIsKeptWhole", u"<p>a & b</p>"_s, fenced(u"<p>a & b</p>"_s)},
    {"BacktickRunLengthensTheFence", u"<p>````</p><b>"_s, fenced(u"<p>````</p><b>"_s, u"`````"_s)},
    {"TooDeepNestingIsKeptWhole", nested(u"div"_s, 600, u"x"_s), fenced(nested(u"div"_s, 600, u"x"_s))},
    {"DeepButBoundedNestingIsRead", nested(u"div"_s, 400, u"x"_s), u"x"_s},
    {"DeepInlineNestingIsRead", nested(u"em"_s, 500, u"x"_s), QString(500, u'*') + u'x' + QString(500, u'*')},

    // Blocks and the spaces between them.
    {"ParagraphsAreSeparatedByBlankLines", u"<p>a</p>\n  <p>b</p>"_s, u"a\n\nb"_s},
    {"InlineTextAroundBlocksBecomesParagraphs", u"lead<p>mid</p>tail"_s, u"lead\n\nmid\n\ntail"_s},
    {"LineBreaksInAllSpellings", u"<p>a<br>b<br/>c<br />d</p>"_s, u"a<br>b<br>c<br>d"_s},
    {"RuleBetweenParagraphs", u"<p>a</p><hr><p>b</p>"_s, u"a\n\n---\n\nb"_s},
    {"InlineMarksAreEscaped", u"<p>Price 5 * 3 [approx] #1 &amp; more</p>"_s,
        u"Price 5 \\* 3 \\[approx\\] \\#1 &amp; more"_s},
    {"OtherMarksAreEscaped", u"<p>a_b `c` ~d~ \\e &lt;f&gt;</p>"_s, u"a\\_b \\`c\\` \\~d\\~ \\\\e &lt;f&gt;"_s},
    {"StarBeforeCombiningMarkIsEscaped", u"<p>*\u0301a b*\u0301</p>"_s, u"\\*\u0301a b\\*\u0301"_s},
    {"WhiteSpaceRunsCollapse", u"<p>a  \t\n b</p>"_s, u"a b"_s},
    {"NumberedParagraphIsNotAList", u"<p>1. one</p>"_s, u"1\\. one"_s},
    {"ParenthesisNumberIsNotAList", u"<p>12) one</p>"_s, u"12\\) one"_s},
    {"DashParagraphIsNotAList", u"<p>- dash</p>"_s, u"\\- dash"_s},
    {"PlusParagraphIsNotAList", u"<p>+ plus</p>"_s, u"\\+ plus"_s},
    {"SignWithoutSpaceStays", u"<p>+1</p>"_s, u"+1"_s},
    {"HeadingWithIdentifierGetsAnAnchor", u"<h2 id=\"intro\">Intro</h2>"_s, u"<a id=\"intro\"></a>\n\n## Intro"_s},
    {"EmptyHeadingGivesNothing", u"<h3></h3><p>a</p>"_s, u"a"_s},
    {"AnchorIdentifierIsEscaped", u"<div id=\"a&quot;b\">x</div>"_s, u"<a id=\"a&quot;b\"></a>\n\nx"_s},
    {"BlockquoteOfTwoParagraphs", u"<blockquote><p>a</p><p>b</p></blockquote>"_s, u"> a\n>\n> b"_s},
    {"EmptyBlockquote", u"<blockquote></blockquote>"_s, u">"_s},
    {"NestedBlockquotesMarkEveryLine", u"<blockquote><p>a</p><blockquote><p>b</p><p>c</p></blockquote></blockquote>"_s,
        u"> a\n>\n> > b\n> >\n> > c"_s},
    {"EmptyBlockquoteInsideABlockquote", u"<blockquote><blockquote></blockquote><p>a</p></blockquote>"_s,
        u"> >\n>\n> a"_s},
    {"PreformattedBlankLinesInAQuotedItem", u"<blockquote><ul><li><pre>a\n\nb\n</pre></li></ul></blockquote>"_s,
        u"> - ```\n>   a\n>\n>   b\n>   ```"_s},
    {"PreformattedTextIsFenced", u"<pre>a\n  b</pre>"_s, u"```\na\n  b\n```"_s},
    {"PreformattedFenceOutgrowsTheText", u"<pre>```\nx\n</pre>"_s, u"````\n```\nx\n````"_s},
    {"DefinitionListGivesParagraphs", u"<dl><dt>term</dt><dd>meaning</dd></dl>"_s, u"term\n\nmeaning"_s},
    {"UpperCaseParagraphStaysInline", u"<div>a<P>b</P>c</div>"_s, u"abc"_s},
    {"CdataAndCommentsAddNothing", u"<p>a<![CDATA[<b>x</b>]]>b <!-- c --> c</p>"_s, u"ab c"_s},

    // Lists.
    {"OrderedListSkipsTheNumberOfAnEmptyItem", u"<ol start=\"3\"><li>a</li><li></li><li>c</li></ol>"_s,
        u"3. a\n5. c"_s},
    {"NestedListIsIndentedUnderItsItem", u"<ul><li>a<ul><li>b</li></ul></li></ul>"_s, u"- a\n\n  - b"_s},
    {"LaterParagraphsIndentByTheMarker", u"<ol start=\"10\"><li><p>one</p><p>two</p></li></ol>"_s,
        u"10. one\n\n    two"_s},
    {"QuotationInsideAnItem", u"<ul><li><blockquote><p>a</p><p>b</p></blockquote></li><li>c</li></ul>"_s,
        u"- > a\n  >\n  > b\n- c"_s},
    {"EmptyQuotationIsAnItem", u"<ol><li><blockquote></blockquote></li></ol>"_s, u"1. >"_s},
    {"ItemOpeningWithANestedList", u"<ul><li><ol><li>a</li><li><p>b</p><p>c</p></li></ol></li></ul>"_s,
        u"- 1. a\n  2. b\n\n     c"_s},
    {"EmptyNestedListLeavesNoItem", u"<ul><li><ul><li></li></ul></li><li>a</li></ul>"_s, u"- a"_s},
    {"ListIgnoresTextAndOtherChildren", u"<ul> x <p>y</p><li>a</li></ul>"_s, u"- a"_s},
    {"NegativeStartCountsUp", u"<ol start=\"-1\"><li>a</li><li>b</li></ol>"_s, u"-1. a\n0. b"_s},
    {"NumbersPastTheLargestStartStayExact", u"<ol start=\"9223372036854775807\"><li>a</li><li>b</li></ol>"_s,
        u"9223372036854775807. a\n9223372036854775808. b"_s},
    {"StartOutOfRangeCountsFromOne", u"<ol start=\"99999999999999999999\"><li>a</li></ol>"_s, u"1. a"_s},
    {"StartWithSpacesCountsFromOne", u"<ol start=\" 4\"><li>a</li></ol>"_s, u"1. a"_s},

    // Emphasis, code and the other inline elements.
    {"EmphasisKeepsOuterSpacesOutside", u"<p>x<strong> bold </strong>y</p>"_s, u"x **bold** y"_s},
    {"EmphasisOfOnlyASpace", u"<p>a<em> </em>b</p>"_s, u"a b"_s},
    {"NestedEmphasisMovesEverySpaceOutside", u"<p>a<em> <strong> b </strong></em>c</p>"_s, u"a ***b*** c"_s},
    {"EmphasisInsideALinkKeepsItsSpaceInTheLabel", u"<p><a href=\"https://a.example/\"><em> x</em></a></p>"_s,
        u"[ *x*](<https://a.example/>)"_s},
    {"EmptyLinkInsideEmphasisLeavesItsSpace", u"<p>a<em><a href=\"https://a.example/\"></a> </em>b</p>"_s, u"a b"_s},
    {"NestedEmphasisOfOnlyASpace", u"<p><em><em> </em></em>x</p>"_s, u"x"_s},
    {"StrikeThrough", u"<p><del>gone</del> <s>too</s></p>"_s, u"~~gone~~ ~~too~~"_s},
    {"CodeWithBacktickGetsALongerFence", u"<p><code>a`b</code></p>"_s, u"``a`b``"_s},
    {"CodeBeginningWithSpaceIsPadded", u"<p><code> x</code></p>"_s, u"`  x `"_s},
    {"CodeLineFeedBecomesASpace", u"<p><kbd>a\nb</kbd></p>"_s, u"`a b`"_s},
    {"CodeKeepsMarksUnescaped", u"<p><samp>*x*</samp></p>"_s, u"`*x*`"_s},
    {"SuperscriptStaysHtml", u"<p>x<sup>2</sup><sub>a&lt;b</sub></p>"_s, u"x<sup>2</sup><sub>a&lt;b</sub>"_s},
    {"ScriptsAndStylesVanish", u"<p>a<script>x()</script><style>p{}</style><template>t</template>b</p>"_s, u"ab"_s},
    {"InlineElementWithIdentifierGetsAnAnchor", u"<p>a<span id=\"s\">b</span></p>"_s, u"a<a id=\"s\"></a>b"_s},

    // Links.
    {"FragmentLinkStaysAsWritten", u"<p><a href=\"#notes\">see</a></p>"_s, u"[see](<#notes>)"_s},
    {"RelativeLinkIsResolved", u"<p><a href=\"../other/\">o</a></p>"_s,
        u"[o](<https://norvale.example/en/journal/other/>)"_s},
    {"MailLinkIsKept", u"<p><a href=\"mailto:a@norvale.example\">mail</a></p>"_s,
        u"[mail](<mailto:a@norvale.example>)"_s},
    {"OtherSchemeKeepsOnlyTheText", u"<p><a href=\"ftp://files.example/a\">f</a></p>"_s, u"f"_s},
    {"ScriptLinkKeepsOnlyTheText", u"<p><a href=\"javascript:alert(1)\">click</a></p>"_s, u"click"_s},
    {"UnresolvableLinkKeepsOnlyTheText", u"<p><a href=\"https://exa mple.com/\">bad</a></p>"_s, u"bad"_s},
    {"UserNameInLinkKeepsOnlyTheText", u"<p><a href=\"https://user@evil.example/\">u</a></p>"_s, u"u"_s},
    {"LinkWithoutTextGivesNothing", u"<p>x<a href=\"https://a.example/\"></a></p>"_s, u"x"_s},
    {"FragmentLinkCannotCloseTheBracketEarly", u"<p><a href=\"#a&gt;)[x](y\">see</a></p>"_s, u"[see](<#a%3E)[x](y>)"_s},
    {"FragmentLinkCannotOpenAnotherBracket", u"<p><a href=\"#a&lt;b\">see</a></p>"_s, u"[see](<#a%3Cb>)"_s},
    {"FragmentLinkCannotBreakTheLine", u"<p><a href=\"#a&#10;&#13;# b\">see</a></p>"_s, u"[see](<#a%0A%0D# b>)"_s},
    {"FragmentLinkCannotEscapeTheClosingBracket", u"<p><a href=\"#a\\\">see</a></p>"_s, u"[see](<#a%5C>)"_s},
    {"FragmentLinkKeepsEverythingElse", u"<p><a href=\"#a b\\c*\">see</a></p>"_s, u"[see](<#a b\\c*>)"_s},
    {"WebLinkWithRawBracketIsNotAUrl", u"<p><a href=\"https://a.example/a&gt;)b\">w</a></p>"_s, u"w"_s},
    {"EncodedBracketStaysEncoded", u"<p><a href=\"mailto:a@b.example?subject=%3E)\">m</a></p>"_s,
        u"[m](<mailto:a@b.example?subject=%3E)>)"_s},
    {"LinkTextIsEscaped", u"<p><a href=\"https://a.example/\">[x]</a></p>"_s, u"[\\[x\\]](<https://a.example/>)"_s},

    // Images.
    {"RelativeWebImageIsAnImage", u"<p><img src=\"pics/a.png\" alt=\"A\"></p>"_s,
        u"![A](<https://norvale.example/en/journal/post/pics/a.png>)"_s},
    {"ExtensionIsMatchedInAnyCase", u"<p><img src=\"https://cdn.example/A.JPG\" alt=\"A\"/></p>"_s,
        u"![A](<https://cdn.example/A.JPG>)"_s},
    {"LibraryImageLinksToTheArticle", u"<p><img src=\"nvl-asset:abc\" alt=\"\"></p>"_s,
        u"[Image preview](<https://norvale.example/en/journal/post/>)"_s},
    {"ImageWithoutExtensionLinksToTheArticle", u"<p><img src=\"https://cdn.example/a.txt\" alt=\"A *b*\"></p>"_s,
        u"[A \\*b\\*](<https://norvale.example/en/journal/post/>)"_s},
    {"LinkToWebImageShowsThatImage",
        u"<p><a href=\"https://cdn.example/full.jpg\"><img src=\"nvl-asset:1\" alt=\"A\"></a></p>"_s,
        u"![A](<https://cdn.example/full.jpg>)"_s},
    {"LinkToPageAroundImageLinksToThePage",
        u"<p><a href=\"https://a.example/page\"><img src=\"nvl-asset:1\" alt=\"A\"></a></p>"_s,
        u"[A](<https://a.example/page>)"_s},
    {"FigureShowsTheWebImageItsCaptionLinks",
        u"<figure><img src=\"nvl-asset:1\" alt=\"A\"><figcaption>See <a href=\"https://cdn.example/f.png\">full</a>"
        "</figcaption></figure>"_s,
        u"![A](<https://cdn.example/f.png>)\n\nSee [full](<https://cdn.example/f.png>)"_s},
    {"NestedFigureAgreesWithTheOuterFigure",
        u"<figure><figure><img src=\"nvl-asset:1\" alt=\"A\"><a href=\"https://cdn.example/f.png\">f</a></figure>"
        "<a href=\"https://cdn.example/f.png\">g</a></figure>"_s,
        u"![A](<https://cdn.example/f.png>)[f](<https://cdn.example/f.png>)\n\n[g](<https://cdn.example/f.png>)"_s},
    {"FigureLinkingTwoImagesInNestedFiguresKeepsItsContext",
        u"<figure><img src=\"nvl-asset:1\" alt=\"A\"><figure><a href=\"https://cdn.example/f.png\">f</a></figure>"
        "<figure><a href=\"https://cdn.example/g.png\">g</a></figure></figure>"_s,
        u"[A](<https://norvale.example/en/journal/post/>)\n\n[f](<https://cdn.example/f.png>)\n\n"
        "[g](<https://cdn.example/g.png>)"_s},
    {"FigureWithTwoImagesKeepsItsContext",
        u"<figure><img src=\"nvl-asset:1\"><img src=\"nvl-asset:2\" alt=\"B\"><figcaption><a "
        "href=\"https://cdn.example/f.png\">f</a></figcaption></figure>"_s,
        u"[Image preview](<https://norvale.example/en/journal/post/>)[B](<https://norvale.example/en/journal/"
        "post/>)\n\n[f](<https://cdn.example/f.png>)"_s},

    // Tables.
    {"SimpleTableIsAPipeTable", u"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>x|y</td></tr></table>"_s,
        u"| A | B |\n| --- | --- |\n| 1 | x\\|y |"_s},
    {"CaptionComesFirst", u"<table><caption>Cap</caption><tr><th>A</th></tr><tr><td>1</td></tr></table>"_s,
        u"*Cap*\n\n| A |\n| --- |\n| 1 |"_s},
    {"HeaderRowAlone", u"<table><tr><th>A</th><th>B</th></tr></table>"_s, u"| A | B |\n| --- | --- |"_s},
    {"RowsInsideSectionsAreFound",
        u"<table><thead><tr><th>A</th></tr></thead><tbody><tr><td></td></tr><tr><td>2</td></tr></tbody></table>"_s,
        u"| A |\n| --- |\n|  |\n| 2 |"_s},
    {"CellNumberIsNotAList", u"<table><tr><th>1. A</th></tr><tr><td>- b</td></tr></table>"_s,
        u"| 1\\. A |\n| --- |\n| \\- b |"_s},
    {"CellInlinesAreMarkdown",
        u"<table><tr><th><b>A</b></th></tr><tr><td><a href=\"https://a.example/\">x</a></td></tr></table>"_s,
        u"| **A** |\n| --- |\n| [x](<https://a.example/>) |"_s},
    {"DataFirstRowIsHtml", u"<table><tr><td>1</td></tr></table>"_s, u"<table>\n<tr>\n<td>1</td></tr>\n</table>"_s},
    {"ShortRowIsHtml", u"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td></tr></table>"_s,
        u"<table>\n<tr>\n<th>A</th><th>B</th></tr>\n<tr>\n<td>1</td></tr>\n</table>"_s},
    {"MergedCellIsHtmlAndKeepsItsSpan",
        u"<table><tr><th colspan=\"2\" class=\"c\" style=\"x\">A</th></tr><tr><td>1</td></tr></table>"_s,
        u"<table>\n<tr>\n<th colspan=\"2\">A</th></tr>\n<tr>\n<td>1</td></tr>\n</table>"_s},
    {"BlockInCellIsHtml", u"<table id=\"t\"><tr><th>A</th></tr><tr><td><p>x <span>y</span></p></td></tr></table>"_s,
        u"<a id=\"t\"></a>\n\n<table id=\"t\">\n<tr>\n<th>A</th></tr>\n<tr>\n<td><p>x y</p></td></tr>\n</table>"_s},
    {"TableWithoutRowsIsHtml", u"<table> <caption>c&amp;d</caption> </table>"_s,
        u"<table>\n <caption>c&amp;d</caption> </table>"_s},
    {"HtmlTableKeepsOnlySafeLinks",
        u"<table><tr><td><a href=\"javascript:x()\">j</a> <a href=\"/p\">p</a> <img src=\"nvl-asset:1\"></td></tr>"
        "</table>"_s,
        u"<table>\n<tr>\n<td><a>j</a> <a href=\"https://norvale.example/p\">p</a> <a "
        "href=\"https://norvale.example/en/journal/post/\">Image preview</a></td></tr>\n</table>"_s},
    {"HtmlTableImageCarriesItsLink",
        u"<table><tr><td><a href=\"https://cdn.example/i.webp\"><img src=\"nvl-asset:1\" alt=\"a&quot;\"></a><br>"
        "</td></tr></table>"_s,
        u"<table>\n<tr>\n<td><img src=\"https://cdn.example/i.webp\" alt=\"a&quot;\"><br></td></tr>\n</table>"_s},
};

// Adds no set-up of its own; it exists because TEST_P needs a fixture class that fixes the
// parameter type.
class ArticleMarkdownBody : public ::testing::TestWithParam<BodyCase>
{
};

// Runs once for each row of bodyCases, with the title fixed at T, so a difference can only come
// from how the body is converted.
TEST_P(ArticleMarkdownBody, RendersUnderTheHead)
{
    const BodyCase &value = GetParam();
    // One blank line parts the head from the body, and one line feed ends the output: a row
    // expecting "a" is compared with "# T\n\na\n".
    const QString expected = value.markdown.isEmpty() ? u"# T\n"_s : u"# T\n\n"_s + value.markdown + u'\n';
    // The empty summary and the missing anchor each write nothing, which leaves "# T" as the whole
    // head.
    EXPECT_EQ(converter().render(u"T"_s, QString(), value.body, std::nullopt), expected);
}

// Names each test after its row instead of its index, giving for example
// Cases/ArticleMarkdownBody.RendersUnderTheHead/StrikeThrough. A filter on that name keeps working
// when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Cases, ArticleMarkdownBody, ::testing::ValuesIn(bodyCases),
    [](const ::testing::TestParamInfo<BodyCase> &info) { return std::string(info.param.name); });

// The head: title anchor, title and summary.
struct HeadCase
{
    const char *name;
    // Escaped but not trimmed: " A*B " follows "# " with its own space kept, giving two spaces
    // after the hash and one at the end. An empty title still writes its heading line.
    QString title;
    // Trimmed, unlike the title, and escaped as a paragraph, so " 1. Sum <x>\n" becomes "1\. Sum
    // &lt;x&gt;" and cannot start a list. No block is written when it equals the title or holds
    // only white space, which includes the wide space U+3000.
    QString summary;
    // No value and an empty string both write no anchor. Other text is escaped for use inside an
    // HTML attribute, so a quotation mark becomes &quot; and cannot end the id early.
    std::optional<QString> titleAnchor;
    QString body;
    // The complete output with its head and final line feed, unlike the field of the same name in
    // BodyCase.
    QString markdown;
};

// The parts come out in the order anchor, title, summary, body, with one blank line between
// neighbours. A part that is left out takes its blank line with it, so a blank summary before a
// body still gives "# T\n\nb\n".
const HeadCase headCases[] = {
    {"EmptyBodyGivesOnlyTheTitle", u"T"_s, QString(), std::nullopt, QString(), u"# T\n"_s},
    {"EmptyTitleIsKept", QString(), QString(), std::nullopt, QString(), u"# \n"_s},
    {"TitleIsEscapedNotTrimmed", u" A*B "_s, QString(), std::nullopt, QString(), u"#  A\\*B \n"_s},
    {"SummaryFollowsTheTitle", u"T"_s, u" 1. Sum <x>\n"_s, std::nullopt, u"<p>b</p>"_s,
        u"# T\n\n1\\. Sum &lt;x&gt;\n\nb\n"_s},
    {"BlankSummaryWritesNoBlock", u"T"_s, u" \t\n "_s, std::nullopt, QString(), u"# T\n"_s},
    {"BlankSummaryBeforeABody", u"T"_s, u"\u3000"_s, std::nullopt, u"<p>b</p>"_s, u"# T\n\nb\n"_s},
    {"SummaryEqualToTheTitleIsLeftOut", u"T"_s, u"T"_s, std::nullopt, u"<p>b</p>"_s, u"# T\n\nb\n"_s},
    {"TitleAnchorComesFirst", u"T"_s, QString(), u"top\""_s, QString(), u"<a id=\"top&quot;\"></a>\n\n# T\n"_s},
    {"EmptyTitleAnchorWritesNoAnchor", u"T"_s, QString(), QString(), QString(), u"# T\n"_s},
};

// Separate from the body fixture because a TEST_P suite has a single parameter type, and these
// rows are of type HeadCase.
class ArticleMarkdownHead : public ::testing::TestWithParam<HeadCase>
{
};

TEST_P(ArticleMarkdownHead, Renders)
{
    const HeadCase &value = GetParam();
    // The anchor goes in last although it is written first. Title and summary are both QString, so
    // swapping them would still compile; the rows where the two differ would catch it.
    EXPECT_EQ(converter().render(value.title, value.summary, value.body, value.titleAnchor), value.markdown);
}

// Uses the row names as the body suite does, so names need to be unique only within headCases.
INSTANTIATE_TEST_SUITE_P(Cases, ArticleMarkdownHead, ::testing::ValuesIn(headCases),
    [](const ::testing::TestParamInfo<HeadCase> &info) { return std::string(info.param.name); });

} // namespace

// Text and target follow different rules. Brackets in the text get a backslash so that they cannot
// end the label early, while the target stands between angle brackets and keeps its & as it is,
// not turned into &amp;.
TEST(ArticleMarkdown, LinkEscapesTheTextAndKeepsTheTargetInBrackets)
{
    EXPECT_EQ(converter().link(u"a*b [c]"_s, QUrl(u"https://norvale.example/en/books/g/one/?x=1&y=2"_s)),
        u"[a\\*b \\[c\\]](<https://norvale.example/en/books/g/one/?x=1&y=2>)"_s);
}

// Goes through the ways a body can end: empty, a paragraph followed by a line feed, a code block,
// and unreadable text with and without a line feed of its own. The last two come out through the
// html fence, so both routes have to agree on the ending.
TEST(ArticleMarkdown, OutputAlwaysEndsWithOneLineFeed)
{
    for (const QString &body : {u""_s, u"<p>a</p>\n"_s, u"<pre>x\n</pre>"_s, u"<p>broken"_s, u"<p>broken\n"_s}) {
        const QString markdown = converter().render(u"T"_s, QString(), body, std::nullopt);
        // This check catches a missing line feed and the next one catches a surplus; neither is
        // enough alone. Both print the body, since the loop goes on after a failure and the
        // message would not otherwise tell which input it was.
        EXPECT_TRUE(markdown.endsWith(u'\n')) << body.toStdString();
        EXPECT_FALSE(markdown.endsWith(u"\n\n"_s)) << body.toStdString();
    }
}
