/*
 * Feeds small hand-built editions to the HTML renderer and compares the whole returned string with
 * the expected markup, so a changed space or attribute order fails a test. Two larger fixtures are
 * checked against golden files, one through the rich text path and one through the blocks path.
 * The rest cover escaping, limits on numbers, the choice between link, image and plain text, and
 * the conditions under which the rich path gives no result. That refusal is an empty optional,
 * which differs from a rendering that succeeds with an empty string. Cases sit in tables run by a
 * loop, with a trace naming the failing row.
 */
#include "EditionFixtures.h"
#include "platform/HtmlEscape.h"
#include "website/PilotHTML.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::editiontest;

namespace {

// Returns an empty optional when the rendering is refused, so callers can compare with a plain
// string and have a refusal show up as a mismatch.
std::optional<QString> richHTMLOf(const QList<Node> &nodes)
{
    return PilotHTML {edition(nodes)}.richHTML();
}

// Takes the node by value and returns the changed copy, which lets a case be written as one nested
// expression without touching the caller's node.
Node withURL(Node node, const QString &url)
{
    node.url = Url(url);
    return node;
}

Node figureNode(std::initializer_list<Node> children)
{
    return node(u"figure"_s, children);
}

} // namespace

TEST(PilotHTML, RichFixtureGivesTheGoldenBody)
{
    const std::optional<QString> html = PilotHTML {fixtureEdition(u"rich-edition.json"_s)}.richHTML();
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty, so the test has to stop here.
    ASSERT_TRUE(html) << "the rich rendering was refused";
    EXPECT_FALSE(html->contains(u'\n'));
    EXPECT_EQ(*html, expectedHTML(u"rich-edition.html"_s));
}

TEST(PilotHTML, BlocksFixtureGivesTheGoldenBody)
{
    const PilotHTML html {fixtureEdition(u"blocks-edition.json"_s)};
    // The same edition must be refused by the rich path and still render from its blocks below, so
    // the two paths are shown to be independent.
    EXPECT_EQ(html.richHTML(), std::nullopt) << "rich text of version 2 must not be rendered";
    const QString body = html.blocksHTML();
    EXPECT_FALSE(body.contains(u'\n'));
    EXPECT_EQ(body, expectedHTML(u"blocks-edition.html"_s));
}

TEST(HtmlEscape, ReplacesFourCharactersAndLeavesApostrophes)
{
    struct Case
    {
        // Input as raw text. The expected value beside it is the full escaped string, so
        // characters that must stay unchanged are checked too.
        QString text;
        QString expected;
    };
    const std::vector<Case> cases {
        {u""_s, u""_s},
        {u"plain text"_s, u"plain text"_s},
        {u"a & b"_s, u"a &amp; b"_s},
        {u"<tag>"_s, u"&lt;tag&gt;"_s},
        {u"say \"hi\""_s, u"say &quot;hi&quot;"_s},
        {u"it's"_s, u"it's"_s},
        // The ampersand goes first, so entities already in the text are escaped once, not undone.
        {u"&lt;&amp;&quot;"_s, u"&amp;lt;&amp;amp;&amp;quot;"_s},
        {u"日本語 <b>&\"'</b>"_s, u"日本語 &lt;b&gt;&amp;&quot;'&lt;/b&gt;"_s},
    };
    // EXPECT lets the loop go on after a mismatch, and the trace adds the input text to the
    // message, so one run reports all failing rows.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        EXPECT_EQ(escapeHTML(test.text), test.expected);
    }
}

TEST(PilotHTML, EscapesTextAndAttributeValues)
{
    // Holds the four characters that get escaped plus an apostrophe, which may stay because
    // attribute values are written between double quotes. The same string serves as text and as
    // attribute value, so both places must give the same escaped form.
    const QString hostile = u"a\"b<c>&'d"_s;
    Node span = node(u"span"_s, {textNode(hostile)});
    span.anchor = hostile;
    EXPECT_EQ(richHTMLOf({span}), u"<span id=\"a&quot;b&lt;c&gt;&amp;'d\">a&quot;b&lt;c&gt;&amp;'d</span>"_s);

    // The qualified name is needed: the variable being declared hides the fixture function of the
    // same name, even inside its own initialiser.
    PublishedFigure figure = editiontest::figure(hostile, 1, digestA);
    figure.alt = hostile;
    figure.caption = hostile;
    // The query has an ampersand and apostrophes, so the address must change in one place only: &
    // becomes &amp; while the quotes around 2 stay.
    figure.viewerUrl = websiteURL(u"/figures/?a=1&b='2'"_s);
    const QString escaped = u"a&quot;b&lt;c&gt;&amp;'d"_s;
    // The id is written twice, as the element's id and as the image's data attribute, so both
    // copies have to be escaped along with the alt text, caption and address.
    EXPECT_EQ(PilotHTML {edition()}.figure(figure),
        u"<figure id=\""_s + escaped + u"\"><a href=\""_s + website().text() + u"/figures/?a=1&amp;b='2'\">"_s
            + u"<img src=\"nvl://asset/"_s + digestA + u"\" data-nvl-figure=\""_s + escaped + u"\" alt=\""_s + escaped
            + u"\"></a><figcaption>"_s + escaped + u"</figcaption></figure>"_s);
}

// A preview is shown when its key is exactly 64 digits with lower-case letters. One digit fewer or
// more, upper case, markup or an empty string all fall back to the alt text, so a malformed key
// never gets into the src attribute.
TEST(PilotHTML, FigurePreviewOnlyForAWellFormedDigest)
{
    struct Case
    {
        const char *name;
        std::optional<QString> cachedPreview;
        bool image;
    };
    const std::vector<Case> cases {
        {"absent", std::nullopt, false},
        {"digest", digestA, true},
        {"upper-case digest", digestA.toUpper(), false},
        {"63 digits", digestA.left(63), false},
        {"65 digits", digestA + u'0', false},
        {"markup", u"\"><script>alert(1)</script>"_s, false},
        {"empty", u""_s, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PublishedFigure figure = editiontest::figure(u"fig"_s, 1, test.cachedPreview);
        figure.caption = u"Caption"_s;
        // Without an image the link holds the bare alt text, and no data attribute is written
        // either. The link, the id and the caption are the same in both outcomes.
        const QString media = test.image
            ? u"<img src=\"nvl://asset/"_s + digestA + u"\" data-nvl-figure=\"fig\" alt=\"fig alt\">"_s
            : u"fig alt"_s;
        EXPECT_EQ(PilotHTML {edition()}.figure(figure),
            u"<figure id=\"fig\"><a href=\""_s + figure.viewerUrl.text() + u"\">"_s + media
                + u"</a><figcaption>Caption</figcaption></figure>"_s);
    }
    // An empty caption leaves out the caption element.
    EXPECT_EQ(PilotHTML {edition()}.figure(editiontest::figure(u"fig"_s, 1)),
        u"<figure id=\"fig\"><a href=\""_s + websiteURL(u"/en/blog/post/figures/fig/"_s).text()
            + u"\">fig alt</a></figure>"_s);
}

// Levels are held to the range 2 to 6, and a missing level counts as 2. So 1 gives h2 and 9 gives
// h6.
TEST(PilotHTML, HeadingWithoutSectionClampsItsLevel)
{
    struct Case
    {
        // Optional, because a heading with no level is a separate case from one whose level is 0,
        // though both end at 2.
        std::optional<qint64> level;
        int expected;
    };
    const std::vector<Case> cases {
        {std::nullopt, 2},
        {-3, 2},
        {0, 2},
        {1, 2},
        {2, 2},
        {3, 3},
        {4, 4},
        {5, 5},
        {6, 6},
        {7, 6},
        {9, 6},
        {qint64(1) << 40, 6},
    };
    // The last row, 2 to the power 40, does not fit in 32 bits and its low 32 bits are zero.
    // Narrowing before clamping would turn it into 0 and give h2 instead of h6.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.level ? std::to_string(*test.level) : std::string("absent"));
        Node heading = node(u"heading"_s, {textNode(u"Title"_s)});
        heading.editDetails().level = test.level;
        // The anchor matches no section, so the node's own level is used and the expected tag
        // carries no id.
        heading.anchor = u"no-such-section"_s;
        const QString n = QString::number(test.expected);
        EXPECT_EQ(richHTMLOf({heading}), u"<h"_s + n + u">Title</h"_s + n + u'>');
    }
}

TEST(PilotHTML, HeadingOfASectionTakesTheSectionsLevelAndID)
{
    ReaderPilotEdition edition = editiontest::edition(QList<Node> {});
    // Two sections share an id with levels 4 and 2, while the node itself says 2. The result h4
    // can therefore come only from the first section, and its one id attribute is enough for both
    // entries.
    edition.publication.sections = {section(u"first"_s, 4, 1), section(u"first"_s, 2, 1)};
    Node heading = node(u"heading"_s, {textNode(u"Text"_s)});
    heading.anchor = u"first"_s;
    heading.editDetails().level = 2;
    edition.richText->nodes = {heading};
    EXPECT_EQ(PilotHTML {edition}.richHTML(), u"<h4 id=\"first\">Text</h4>"_s);
}

TEST(PilotHTML, HeadingsInAnyOrderFindTheFirstSectionOfTheirID)
{
    ReaderPilotEdition edition = editiontest::edition(QList<Node> {});
    edition.publication.sections
        = {section(u"a"_s, 3, 1), section(u"b"_s, 4, 2), section(u"a"_s, 5, 3), section(u"c"_s, 6, 4)};
    // Sets no level on the node, so the headings for a, b and c must take theirs from a section,
    // and x falls back to 2.
    const auto headingFor = [](const QString &anchor) {
        Node heading = node(u"heading"_s, {textNode(anchor)});
        heading.anchor = anchor;
        return heading;
    };
    // Later, earlier, repeated and skipped sections, then one of no section.
    edition.richText->nodes
        = {headingFor(u"b"_s), headingFor(u"a"_s), headingFor(u"c"_s), headingFor(u"a"_s), headingFor(u"x"_s)};
    // Section a is listed with levels 3 and 5, and both headings for it come out as h3: a repeated
    // heading does not move on to the second entry, and order in the text need not follow order in
    // the list.
    EXPECT_EQ(PilotHTML {edition}.richHTML(),
        u"<h4 id=\"b\">b</h4><h3 id=\"a\">a</h3><h6 id=\"c\">c</h6><h3 id=\"a\">a</h3><h2>x</h2>"_s);

    // A section whose id no heading carries still refuses the rendering.
    edition.richText->nodes = {headingFor(u"c"_s), headingFor(u"a"_s)};
    // Nothing in this body has the id b, so the whole result is refused rather than returned with
    // a section that cannot be reached.
    EXPECT_EQ(PilotHTML {edition}.richHTML(), std::nullopt);
}

// Row spans are kept within 1 to 65534 and column spans within 1 to 1000, the limits of the HTML
// standard. An absent span writes no attribute, while 0 or a negative one writes 1. For rows this
// matters, since rowspan 0 in HTML means the rest of the row group.
TEST(PilotHTML, TableCellSpansAreLimited)
{
    struct Case
    {
        std::optional<qint64> rowSpan;
        std::optional<qint64> colSpan;
        // Starts with a space when not empty, because it is placed directly after the tag name.
        QString attributes;
    };
    const std::vector<Case> cases {
        {std::nullopt, std::nullopt, u""_s},
        {-5, std::nullopt, u" rowspan=\"1\""_s},
        {0, std::nullopt, u" rowspan=\"1\""_s},
        {1, std::nullopt, u" rowspan=\"1\""_s},
        {2, std::nullopt, u" rowspan=\"2\""_s},
        {65534, std::nullopt, u" rowspan=\"65534\""_s},
        {65535, std::nullopt, u" rowspan=\"65534\""_s},
        {70000, std::nullopt, u" rowspan=\"65534\""_s},
        {std::nullopt, -1, u" colspan=\"1\""_s},
        {std::nullopt, 0, u" colspan=\"1\""_s},
        {std::nullopt, 1, u" colspan=\"1\""_s},
        {std::nullopt, 1000, u" colspan=\"1000\""_s},
        {std::nullopt, 1001, u" colspan=\"1000\""_s},
        {std::nullopt, 5000, u" colspan=\"1000\""_s},
        {3, 4, u" rowspan=\"3\" colspan=\"4\""_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.attributes.toStdString());
        Node cell = node(u"tableCell"_s, {textNode(u"x"_s)});
        cell.editDetails().rowSpan = test.rowSpan;
        cell.editDetails().colSpan = test.colSpan;
        EXPECT_EQ(richHTMLOf({cell}), u"<td"_s + test.attributes + u">x</td>"_s);
        // The same cell is rendered again with just the header flag changed, which shows that the
        // flag picks th over td and leaves the spans alone.
        cell.editDetails().header = true;
        EXPECT_EQ(richHTMLOf({cell}), u"<th"_s + test.attributes + u">x</th>"_s);
    }
}

// An address decides whether a node becomes a link. Web links over http or https and in-page
// fragments are kept, while mailto or an address with user info leaves just the content. Media
// needs https, and over http falls back to its children.
TEST(PilotHTML, LinksMediaAndImagesFollowTheirAddress)
{
    const QString site = website().text();
    struct Case
    {
        const char *name;
        Node node;
        QString expected;
    };
    // Has a title, an alt text and a child, so the expected text shows the order: title first,
    // then alt, then the host name. The child is left out once the node becomes a link.
    Node mediaTitled = withURL(node(u"media"_s, {textNode(u"content"_s)}), u"https://video.example/v"_s);
    mediaTitled.editDetails().title = u"Title"_s;
    mediaTitled.editDetails().alt = u"Alt"_s;
    Node mediaAlt = withURL(node(u"media"_s, {textNode(u"content"_s)}), u"https://video.example/v"_s);
    mediaAlt.editDetails().alt = u"Alt"_s;
    // The address is on another site, but the valid cache key alone is enough for an img element,
    // whose source is the cached asset and not that address.
    Node imageCached = withURL(node(u"image"_s, {textNode(u"content"_s)}), u"https://elsewhere.example/i.png"_s);
    imageCached.editDetails().cachedImage = digestB;
    imageCached.editDetails().alt = u"it's <alt>"_s;
    // Upper case makes the key malformed, and the address is off the website, so neither an image
    // nor a link is possible and the escaped alt text is what remains.
    Node imageBadCache = imageCached;
    imageBadCache.editDetails().cachedImage = digestB.toUpper();
    // Has no cache key, but its address lies on the website itself, so it becomes a link labelled
    // with the alt text.
    Node imageOfficial = withURL(node(u"image"_s), site + u"/media/i.png"_s);
    imageOfficial.editDetails().alt = u"official"_s;
    const std::vector<Case> cases {
        {"web link", withURL(node(u"link"_s, {textNode(u"go"_s)}), u"https://example.org/a?b=1&c=2"_s),
            u"<a href=\"https://example.org/a?b=1&amp;c=2\">go</a>"_s},
        {"web link with a port", withURL(node(u"link"_s, {textNode(u"go"_s)}), u"http://example.org:8080/"_s),
            u"<a href=\"http://example.org:8080/\">go</a>"_s},
        {"in-page link", withURL(node(u"link"_s, {textNode(u"go"_s)}), u"#notes"_s), u"<a href=\"#notes\">go</a>"_s},
        {"mail link", withURL(node(u"link"_s, {textNode(u"go"_s)}), u"mailto:a@example.org"_s), u"go"_s},
        {"link with user info", withURL(node(u"link"_s, {textNode(u"go"_s)}), u"https://me@example.org/"_s), u"go"_s},
        {"link without address", node(u"link"_s, {textNode(u"go"_s)}), u"go"_s},
        {"media with a title", mediaTitled, u"<a href=\"https://video.example/v\">Title</a>"_s},
        {"media with alt text", mediaAlt, u"<a href=\"https://video.example/v\">Alt</a>"_s},
        {"media without labels", withURL(node(u"media"_s), u"https://video.example/v"_s),
            u"<a href=\"https://video.example/v\">video.example</a>"_s},
        {"media over http", withURL(node(u"media"_s, {textNode(u"content"_s)}), u"http://video.example/v"_s),
            u"content"_s},
        {"media without address", node(u"media"_s, {textNode(u"content"_s)}), u"content"_s},
        {"image from the cache", imageCached,
            u"<img src=\"nvl://asset/"_s + digestB + u"\" alt=\"it's &lt;alt&gt;\">"_s},
        {"image with a malformed cache key elsewhere", imageBadCache, u"it's &lt;alt&gt;"_s},
        {"image on the website", imageOfficial, u"<a href=\""_s + site + u"/media/i.png\">official</a>"_s},
        {"image without anything", node(u"image"_s), u""_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(richHTMLOf({test.node}), test.expected);
    }
}

TEST(PilotHTML, ListsAndContentlessNodes)
{
    Node ordered = node(u"list"_s);
    ordered.editDetails().ordered = true;
    // A list keeps its entries in items and not in children.
    ordered.editDetails().items = QList<Node> {node(u"listItem"_s, {textNode(u"a"_s)})};
    EXPECT_EQ(richHTMLOf({ordered}), u"<ol><li>a</li></ol>"_s);
    // Zero must still be written: the attribute depends on whether start is set, not on its being
    // non-zero.
    ordered.editDetails().start = 0;
    EXPECT_EQ(richHTMLOf({ordered}), u"<ol start=\"0\"><li>a</li></ol>"_s);
    // The copy still has start set to 0, so the expected plain ul also shows that start is ignored
    // for unordered lists.
    Node unordered = ordered;
    unordered.editDetails().ordered = std::nullopt;
    EXPECT_EQ(richHTMLOf({unordered}), u"<ul><li>a</li></ul>"_s);

    // Content is the first present of children, items, rows and cells.
    Node mixed = node(u"paragraph"_s);
    mixed.editDetails().items = QList<Node> {textNode(u"items"_s)};
    mixed.editDetails().cells = QList<Node> {textNode(u"cells"_s)};
    EXPECT_EQ(richHTMLOf({mixed}), u"<p>items</p>"_s);
    // An empty list of children that is present still wins over the filled items, so the paragraph
    // comes out empty. Presence decides, not size.
    mixed.children = QList<Node> {};
    EXPECT_EQ(richHTMLOf({mixed}), u"<p></p>"_s);

    for (const QString &type : {u"break"_s, u"rule"_s, u"code"_s, u"inlineCode"_s, u"text"_s}) {
        SCOPED_TRACE(type.toStdString());
        const std::optional<QString> html = richHTMLOf({node(type, {textNode(u"dropped"_s)})});
        // Keeps the dereference below valid. In this loop a refusal ends the whole test, not just
        // the current type.
        ASSERT_TRUE(html);
        EXPECT_FALSE(html->contains(u"dropped"_s)) << html->toStdString();
    }
}

// The rich result is given only if the text has the supported version, each published figure was
// placed through its image address, and each section's id occurs in the body. Any failure refuses
// the whole rendering. A figure is matched by going from its block number to that block's address,
// then to a figure node holding an image with the same address.
TEST(PilotHTML, RichRenderingIsUsedOnlyWhenEveryFigureAndSectionIsThere)
{
    const Url loom = websiteURL(u"/media/loom.png"_s);
    const Url other = websiteURL(u"/media/other.png"_s);
    // Taken from the renderer itself, so the cases below check where a figure is placed. Its exact
    // markup is checked by the tests above.
    const QString loomFigure = PilotHTML {edition()}.figure(figure(u"fig-1"_s, 1));

    struct Case
    {
        const char *name;
        ReaderPilotEdition edition;
        // An empty optional means refused. An empty string means a valid rendering with nothing in
        // it, as in the case without nodes.
        std::optional<QString> expected;
    };
    std::vector<Case> cases;

    ReaderPilotEdition newer = edition({textNode(u"x"_s)});
    newer.richText->schemaVersion = 2;
    cases.push_back({"rich text of version 2", newer, std::nullopt});

    cases.push_back({"no nodes, figures or sections", edition(QList<Node> {}), u""_s});

    // Both nodes hold the same address, yet there is one published figure. The first node takes
    // it, and the second becomes a plain figure without an id, so fig-1 appears once in the page.
    ReaderPilotEdition twoNodes = edition({figureNode({imageNode(loom)}), figureNode({imageNode(loom)})});
    twoNodes.blocks = {block(1, u"image"_s, u"i"_s, loom)};
    twoNodes.publication.figures = {figure(u"fig-1"_s, 1)};
    cases.push_back({"two nodes for one figure", twoNodes,
        loomFigure + u"<figure><a href=\""_s + loom.text() + u"\">image alt</a></figure>"_s});

    // Two nodes and two figures would match by count, but both figures lead to the same address,
    // so the nodes cannot be told apart and the rendering is refused.
    ReaderPilotEdition sharedURL = twoNodes;
    sharedURL.blocks.append(block(2, u"image"_s, u"j"_s, loom));
    sharedURL.publication.figures.append(figure(u"fig-2"_s, 2));
    cases.push_back({"two figures behind one address", sharedURL, std::nullopt});

    // The block exists but has no address, so there is nothing to match against the figure nodes,
    // even though they hold the right image.
    ReaderPilotEdition noBlockURL = twoNodes;
    noBlockURL.blocks = {block(1, u"image"_s, u"i"_s)};
    cases.push_back({"figure block without address", noBlockURL, std::nullopt});

    ReaderPilotEdition noBlock = twoNodes;
    // The figure points to block 9 while the only block is number 1.
    noBlock.publication.figures = {figure(u"fig-1"_s, 9)};
    cases.push_back({"figure of a missing block", noBlock, std::nullopt});

    ReaderPilotEdition unplaced = edition({figureNode({imageNode(other)})});
    unplaced.blocks = {block(1, u"image"_s, u"i"_s, loom)};
    unplaced.publication.figures = {figure(u"fig-1"_s, 1)};
    cases.push_back({"figure never reached", unplaced, std::nullopt});

    // The image address is searched depth first through children only, and the first
    // node that has one counts.
    Node nested = node(u"paragraph"_s, {node(u"emphasis"_s, {node(u"image"_s), imageNode(loom)})});
    ReaderPilotEdition deep = edition({figureNode({nested, imageNode(other)})});
    deep.blocks = twoNodes.blocks;
    deep.publication.figures = twoNodes.publication.figures;
    cases.push_back({"image found deep in children", deep, loomFigure});

    Node list = node(u"list"_s);
    list.editDetails().items = QList<Node> {imageNode(loom)};
    ReaderPilotEdition inItems = deep;
    inItems.richText->nodes = {figureNode({list})};
    cases.push_back({"image among list items is not searched", inItems, std::nullopt});

    // The outer image has no address of its own, so a search that went on into its child would
    // find loom and wrongly place the figure.
    Node imageWithChild = node(u"image"_s, {imageNode(loom)});
    ReaderPilotEdition imageChildren = deep;
    imageChildren.richText->nodes = {figureNode({imageWithChild})};
    cases.push_back({"children of an image are not searched", imageChildren, std::nullopt});

    // A figure inside content that its node drops never reaches the page, so it must not
    // count as placed.
    ReaderPilotEdition dropped = deep;
    dropped.richText->nodes = {node(u"text"_s, {figureNode({imageNode(loom)})})};
    cases.push_back({"figure inside dropped content", dropped, std::nullopt});

    Node anchor = node(u"anchor"_s, {textNode(u"here"_s)});
    anchor.anchor = u"s-1"_s;
    ReaderPilotEdition throughSpan = edition({anchor});
    throughSpan.publication.sections = {section(u"s-1"_s, 2, 1)};
    cases.push_back({"section kept by an anchor node", throughSpan, u"<span id=\"s-1\">here</span>"_s});

    // The section shares its id with the figure, whose markup already has that id attribute, so no
    // heading or anchor node is needed.
    ReaderPilotEdition throughFigure = twoNodes;
    throughFigure.richText->nodes = {figureNode({imageNode(loom)})};
    throughFigure.publication.sections = {section(u"fig-1"_s, 2, 1)};
    cases.push_back({"section kept by a figure id", throughFigure, loomFigure});

    // Text that spells the attribute is escaped, so it cannot stand in for the anchor.
    ReaderPilotEdition missingSection = edition({textNode(u"id=\"s-2\""_s)});
    missingSection.publication.sections = {section(u"s-2"_s, 2, 1)};
    cases.push_back({"section anchor missing", missingSection, std::nullopt});

    Node special = node(u"heading"_s, {textNode(u"T"_s)});
    special.anchor = u"a&b\"c"_s;
    // The body holds the id in escaped form, so the section's id has to be escaped in the same way
    // before it is looked for, or this valid edition would be refused.
    ReaderPilotEdition escapedSection = edition({special});
    escapedSection.publication.sections = {section(u"a&b\"c"_s, 3, 1)};
    cases.push_back({"section id found escaped", escapedSection, u"<h3 id=\"a&amp;b&quot;c\">T</h3>"_s});

    Node longerAnchor = node(u"anchor"_s, {textNode(u"here"_s)});
    longerAnchor.anchor = u"ss-1"_s;
    // The body has id="ss-1", which contains s-1 but not id="s-1". The opening quote in the
    // searched text is what keeps the two apart.
    ReaderPilotEdition insideLonger = edition({longerAnchor});
    insideLonger.publication.sections = {section(u"s-1"_s, 2, 1)};
    cases.push_back({"section id only inside a longer id", insideLonger, std::nullopt});

    // The section's text may stand anywhere in the body: here it runs from the end of the
    // figure's data attribute (whose value ends in "id=") to the start of its alt text.
    const QString digest = QString(64, u'a');
    // The digest is needed so that the image and its data attribute are written. That gives
    // data-nvl-figure="xid=" alt=" in the body, and from the second letter of xid on it reads id="
    // alt=", the exact text looked for when the section id is a space followed by alt=.
    const PublishedFigure tailFigure = figure(u"xid="_s, 1, digest);
    ReaderPilotEdition acrossAttributes = twoNodes;
    acrossAttributes.richText->nodes = {figureNode({imageNode(loom)})};
    acrossAttributes.publication.figures = {tailFigure};
    acrossAttributes.publication.sections = {section(u" alt="_s, 2, 1)};
    cases.push_back({"section text across two attributes", acrossAttributes, PilotHTML {edition()}.figure(tailFigure)});

    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PilotHTML {test.edition}.richHTML(), test.expected);
    }
}

// Lines become rows and tabs separate cells. Empty lines give no row, but empty cells are kept, so
// c followed by two tabs makes three cells and rows may differ in length. The first row uses th
// and later ones td. Text without rows still gives the wrapper and an empty table.
TEST(PilotHTML, TableBlocksSplitRowsAndCells)
{
    struct Case
    {
        QString text;
        QString rows;
    };
    const std::vector<Case> cases {
        {u""_s, u""_s},
        {u"\n\n"_s, u""_s},
        {u"a"_s, u"<tr><th>a</th></tr>"_s},
        {u"\ta\t"_s, u"<tr><th></th><th>a</th><th></th></tr>"_s},
        {u"a\tb\n\nc\t\t"_s, u"<tr><th>a</th><th>b</th></tr><tr><td>c</td><td></td><td></td></tr>"_s},
        {u"<h>\n&\t\""_s, u"<tr><th>&lt;h&gt;</th></tr><tr><td>&amp;</td><td>&quot;</td></tr>"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        // Only the blocks are filled in, as the blocks path needs no rich text nodes. The
        // qualified call avoids the local variable of the same name.
        ReaderPilotEdition edition = editiontest::edition();
        edition.blocks = {block(1, u"table"_s, test.text)};
        EXPECT_EQ(PilotHTML {edition}.blocksHTML(),
            u"<div class=\"table-scroll\"><table>"_s + test.rows + u"</table></div>"_s);
    }
}
