/*
 * Checks SkillBody::parse on small pages built from one template, along with the search helpers it
 * exposes and its JSON form. Most tests build a page with skillPage, run it through parsed, which
 * turns an exception into a value, and compare the blocks or the kind of refusal. Tables of named
 * cases fix the accepted and refused shapes. Two randomized tests take their expected results from
 * regular expressions, so these expressions are the definition that the hand-written scan has to
 * agree with. The size tests use pages at or near SkillBody::maxHTML, where rescanning the text at
 * each opening would be costly.
 */
#include "SkillTestSupport.h"
#include "platform/Json.h"
#include "skills/SkillBody.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

using Kind = SkillBody::Kind;
using Block = SkillBody::Block;

// The address here and the canonical link in defaultHead name the same page and have to change
// together: a canonical link of another skill is refused, so a mismatch would turn the default
// pages into refused ones. The result of from is dereferenced unchecked, so the address must be
// one it accepts.
SkillLink mindMapping()
{
    return *SkillLink::from(siteUrl("https://{host}/en/skills/mind-mapping/"));
}

// Passed through onSite inside skillPage, so a replacement head given by a case may hold the host
// placeholder too.
const char *const defaultHead = R"(<link rel="canonical" href="https://{host}/en/skills/mind-mapping/">)";
// Holds the least a page needs to be accepted: the introduction, a title and a paragraph. The
// encoding cases replace the words "Draw ideas" in it, and would test an unchanged page if that
// text were reworded.
const char *const defaultIntro = R"(<div id="skill-intro"><h1>Mind mapping</h1><p>Draw ideas.</p></div>)";

// A skill page of the website's template; each part may be replaced by a case.
QByteArray skillPage(const QString &main, const char *head = defaultHead,
    const char *mainTag = "<main class=\"skill\" data-skills-root>", const QString &after = {})
{
    // Only the head goes through onSite here. The main content and the text after it are inserted
    // as given, so a caller that uses the placeholder in them has to call onSite itself. The
    // closing main tag is fixed, which lets a case put text behind it through the last parameter.
    return (u"<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"_s + onSite(head)
        + u"\n</head>\n<body>\n"_s + QString::fromUtf8(mainTag) + main + u"</main>\n"_s + after + u"</body></html>\n"_s)
        .toUtf8();
}

QByteArray skillPage(const char *main)
{
    // A literal passed as the only argument selects this overload and gets its placeholder
    // replaced; onSite gives a QString, so the call goes on to the other overload and does not
    // recurse.
    return skillPage(onSite(main));
}

// Used in failure messages, one line per block with its kind. The empty list gets a text of its
// own, because an empty message would look like missing output.
std::string describe(const QList<Block> &blocks)
{
    std::string text;
    for (const Block &block : blocks)
        text += raw(block.kind).toStdString() + ": \"" + block.text.toStdString() + "\"\n";
    return text.empty() ? "(no blocks)" : text;
}

// What parse gave: the body, or the kind of its refusal.
struct Parsed
{
    // Stays empty when parse throws, since the assignment in parsed is then not reached. Tests
    // assert on it before they dereference it.
    std::optional<SkillBody> body;
    std::optional<UpdateError::Kind> error;
};

// The link is the page the HTML is claimed to come from. It defaults to the one the default head
// names, so that a case differs from an accepted page in one respect only.
Parsed parsed(const QByteArray &html, const SkillLink &link = mindMapping())
{
    Parsed result;
    result.error = updateErrorOf([&] { result.body = SkillBody::parse(html, link); });
    return result;
}

// Covers the five kinds in one page, in document order. The em tags become spaces and the runs of
// spaces then collapse, so "Draw your <em>ideas</em> as a tree." gives single spaces between the
// words. The link text "Manual" gives no block because it stands in none of the five block
// elements.
TEST(SkillBody, ReadsTheBlocksOfATemplatePage)
{
    const QByteArray page = skillPage(R"(<div id="skill-intro"><h1 class="title">Mind mapping</h1>
<p>Draw your <em>ideas</em> as a tree.</p></div>
<h2 id="setup">Setup</h2><h3>Paper</h3>
<ul><li>A large sheet</li><li>Coloured pens</li></ul>
<section id="manual" data-manual-status="available"><a class="button" href="https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">Manual</a></section>)");
    const Parsed result = parsed(page);
    ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
    const QList<Block> expected {
        {Kind::title, u"Mind mapping"_s},
        {Kind::paragraph, u"Draw your ideas as a tree."_s},
        {Kind::heading, u"Setup"_s},
        {Kind::subheading, u"Paper"_s},
        {Kind::item, u"A large sheet"_s},
        {Kind::item, u"Coloured pens"_s},
    };
    EXPECT_EQ(result.body->blocks, expected) << describe(result.body->blocks);
    EXPECT_EQ(result.body->link, mindMapping());
    EXPECT_EQ(result.body->title(), u"Mind mapping"_s);
    ASSERT_TRUE(result.body->manualURL);
    EXPECT_EQ(result.body->manualURL->text(), onSite("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"));
}

// The canonical link has to match in full, down to the final slash, and only the first one counts:
// a correct link after a wrong one does not help. The introduction marker is matched as written,
// so single quotes, spaces around the equals sign or upper case refuse the page, although the link
// and main tags are read more leniently.
TEST(SkillBody, RefusesPagesThatBreakTheTemplate)
{
    const QString intro = onSite(defaultIntro);
    // Several cases fail for want of a usable block. An H1 element is not read as a title, a title
    // of tags and non-breaking spaces reduces to nothing, and an unclosed paragraph is no
    // paragraph. The content also ends at the first closing main tag, so a paragraph in a second
    // main element does not complete the page.
    const struct
    {
        const char *name;
        // Bytes rather than text, because the encoding cases need sequences that no QString could
        // produce: a lone 0xff, the three-byte form of the surrogate U+D800, and a slash stretched
        // to two bytes. The space after each escape also ends it, since a hex escape takes in all
        // hex digits that follow.
        QByteArray page;
    } cases[] = {
        {"canonical link on the www alias",
            skillPage(intro, R"(<link rel="canonical" href="https://www.{host}/en/skills/mind-mapping/">)")},
        {"canonical link without the final slash",
            skillPage(intro, R"(<link rel="canonical" href="https://{host}/en/skills/mind-mapping">)")},
        {"canonical link with a fragment",
            skillPage(intro, R"(<link rel="canonical" href="https://{host}/en/skills/mind-mapping/#top">)")},
        {"canonical link of another skill",
            skillPage(intro, R"(<link rel="canonical" href="https://{host}/en/skills/note-taking/">)")},
        {"href before rel",
            skillPage(intro, R"(<link href="https://{host}/en/skills/mind-mapping/" rel="canonical">)")},
        {"unquoted href", skillPage(intro, R"(<link rel="canonical" href=https://{host}/en/skills/mind-mapping/>)")},
        {"spaces around the equals sign",
            skillPage(intro, R"(<link rel = "canonical" href="https://{host}/en/skills/mind-mapping/">)")},
        {"rel with a second value",
            skillPage(intro, R"(<link rel="canonical alternate" href="https://{host}/en/skills/mind-mapping/">)")},
        {"no canonical link",
            skillPage(intro, R"(<link rel="alternate" href="https://{host}/en/skills/mind-mapping/">)")},
        {"another element than link",
            skillPage(intro, R"(<linked rel="canonical" href="https://{host}/en/skills/mind-mapping/">)")},
        {"first canonical link wrong",
            skillPage(intro, R"(<link rel="canonical" href="https://{host}/zh/skills/mind-mapping/">
<link rel="canonical" href="https://{host}/en/skills/mind-mapping/">)")},
        {"main without data-skills-root", skillPage(intro, defaultHead, "<main class=\"skill\">")},
        {"attribute with a longer name", skillPage(intro, defaultHead, "<main data-skills-rooted>")},
        {"no main element", skillPage(intro, defaultHead, "<div data-skills-root>")},
        {"intro with single quotes", skillPage(R"(<div id='skill-intro'><h1>Mind mapping</h1><p>Draw.</p></div>)")},
        {"intro with spaces", skillPage(R"(<div id = "skill-intro"><h1>Mind mapping</h1><p>Draw.</p></div>)")},
        {"intro in upper case", skillPage(R"(<div ID="SKILL-INTRO"><h1>Mind mapping</h1><p>Draw.</p></div>)")},
        {"intro outside main",
            skillPage(u"<h1>Mind mapping</h1><p>Draw.</p>"_s, defaultHead, "<main data-skills-root>",
                u"<div id=\"skill-intro\"></div>"_s)},
        {"title without paragraph", skillPage(R"(<div id="skill-intro"><h1>Mind mapping</h1><li>Item</li></div>)")},
        {"paragraph without title", skillPage(R"(<div id="skill-intro"><h2>Mind mapping</h2><p>Draw.</p></div>)")},
        {"only title in upper case", skillPage(R"(<div id="skill-intro"><H1>Mind mapping</H1><p>Draw.</p></div>)")},
        {"title of white space only",
            skillPage(R"(<div id="skill-intro"><h1> <span>&nbsp;</span> </h1><p>Draw.</p></div>)")},
        {"unterminated paragraph", skillPage(R"(<div id="skill-intro"><h1>Mind mapping</h1><p>Draw.</div>)")},
        {"paragraph after the first closing main",
            skillPage(u"<div id=\"skill-intro\"><h1>Mind mapping</h1></div>"_s, defaultHead, "<main data-skills-root>",
                u"<main><p>Draw.</p></main>"_s)},
        {"not UTF-8", skillPage(intro).replace("Draw ideas", "Draw \xff ideas")},
        {"encoded surrogate", skillPage(intro).replace("Draw ideas", "Draw \xed\xa0\x80 ideas")},
        {"overlong encoding", skillPage(intro).replace("Draw ideas", "Draw \xc0\xaf ideas")},
        {"empty page", QByteArray()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const Parsed result = parsed(test.page);
        // EXPECT rather than ASSERT, so one accepted page does not hide the results of the later
        // cases. Each refusal has to be of the same kind; another error kind fails as well.
        EXPECT_EQ(kindName(result.error), "invalid")
            << "got " << (result.body ? describe(result.body->blocks) : kindName(result.error));
    }
}

// The counterpart of the refusals: tag names, attribute names and the rel value compare without
// case, either quote works for the link, other attributes may stand around the required ones, and
// a line break separates attributes as a space does. The address itself is still written exactly.
TEST(SkillBody, AcceptsTheTemplateInAnyCaseAndQuoting)
{
    const QString intro = onSite(defaultIntro);
    const struct
    {
        const char *name;
        QByteArray page;
    } cases[] = {
        {"upper-case tag and rel value",
            skillPage(intro, R"(<LINK REL="CANONICAL" HREF="https://{host}/en/skills/mind-mapping/">)")},
        {"single quotes and other attributes",
            skillPage(intro,
                R"(<link data-x="1" rel='canonical' type="text/html" href='https://{host}/en/skills/mind-mapping/' />)")},
        {"upper-case main", skillPage(intro, defaultHead, "<MAIN id=\"content\" DATA-SKILLS-ROOT=\"\">")},
        {"main attribute on its own line", skillPage(intro, defaultHead, "<main\ndata-skills-root\n>")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const Parsed result = parsed(test.page);
        // Has to be an ASSERT because the next line dereferences the body. A failure therefore
        // ends the whole test and the cases after it do not run.
        ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
        EXPECT_EQ(result.body->title(), u"Mind mapping"_s);
    }
}

// A block runs from its opening tag to the first closing tag of the same name, and the search goes
// on behind that. So "<li>a<ul><li>b</li></ul>c</li>" gives the item "a b" and drops the c, and
// "<p>x<h2>y</p>z</h2>" gives "x y" with no heading. An opening without a closing tag is passed
// over and the search resumes inside it, which is how the h2 after an open h3 is still found.
TEST(SkillBody, ReducesBlocksToText)
{
    // The introduction used here has a title but no paragraph, and a page without a paragraph is
    // refused. That is why cases that yield none of their own carry an extra "<p>P</p>"; a new
    // case needs the same.
    const struct
    {
        const char *name;
        const char *main; // added after a title-only introduction
        QList<Block> blocks; // after the title
    } cases[] = {
        {"list item holding a paragraph", "<ul><li><p>One</p> &amp; two</li></ul><p>P</p>",
            {{Kind::item, u"One & two"_s}, {Kind::paragraph, u"P"_s}}},
        {"same name nested ends the block early", "<ul><li>a<ul><li>b</li></ul>c</li></ul><p>P</p>",
            {{Kind::item, u"a b"_s}, {Kind::paragraph, u"P"_s}}},
        {"overlapping elements: the first one wins", "<p>x<h2>y</p>z</h2>", {{Kind::paragraph, u"x y"_s}}},
        {"heading holding a paragraph", "<h2>Head <p>inside</p></h2><p>P</p>",
            {{Kind::heading, u"Head inside"_s}, {Kind::paragraph, u"P"_s}}},
        {"upper-case element skipped", "<H2>Skipped</H2><p>P</p>", {{Kind::paragraph, u"P"_s}}},
        {"closing tag in another case", "<h2>Kept</H2><p>P</p>",
            {{Kind::heading, u"Kept"_s}, {Kind::paragraph, u"P"_s}}},
        {"unterminated element", "<p>P</p><h3>open<h2>Closed</h2>",
            {{Kind::paragraph, u"P"_s}, {Kind::heading, u"Closed"_s}}},
        {"elements whose names only start alike", "<pre>code</pre><pl>x</pl><p>P</p><lie>no</lie>",
            {{Kind::paragraph, u"P"_s}}},
        {"other heading levels", "<h4>Four</h4><h12>x</h12><p>P</p>", {{Kind::paragraph, u"P"_s}}},
        {"tags only", "<p> <span> </span>\n<br> </p><p>P</p>", {{Kind::paragraph, u"P"_s}}},
        {"attributes and line breaks in tags", "<p\nclass=\"lead\"\n>Lead\n  text</p>",
            {{Kind::paragraph, u"Lead text"_s}}},
        {"two nbsp references", "<p>two&nbsp;&nbsp;words</p>", {{Kind::paragraph, u"two words"_s}}},
        {"Unicode white space", "<p>\u3000a\u2003\u00a0b\u2028c\n\td\u00a0</p>", {{Kind::paragraph, u"a b c d"_s}}},
        {"numeric references", "<p>&#x41;&#66;&#X43;&#0068;&#x1F600;</p>", {{Kind::paragraph, u"ABCD\U0001F600"_s}}},
        {"references that are no scalar value", "<p>&#xD800; &#x110000; &#4294967295; &#4294967296; &#x100000000;</p>",
            {{Kind::paragraph, u"&#xD800; &#x110000; &#4294967295; &#4294967296; &#x100000000;"_s}}},
        {"one pass of decoding", "<p>&amp;lt; &amp;amp;</p>", {{Kind::paragraph, u"&lt; &amp;"_s}}},
        {"named references", "<p>&lt;b&gt; &quot;q&quot; &apos;a&apos; &amp;</p>",
            {{Kind::paragraph, u"<b> \"q\" 'a' &"_s}}},
        {"references kept as written", "<p>&AMP; &copy; &amp &#; &#x; &Lt;</p>",
            {{Kind::paragraph, u"&AMP; &copy; &amp &#; &#x; &Lt;"_s}}},
        {"decoded markup stays text", "<p>&lt;p&gt;inner&lt;/p&gt;</p>", {{Kind::paragraph, u"<p>inner</p>"_s}}},
        {"a stray less-than sign", "<p>1 < 2</p>", {{Kind::paragraph, u"1 < 2"_s}}},
    };
    // The expected texts depend on the order of the steps. Tags go first and references are
    // decoded afterwards, so "&lt;p&gt;" survives as visible text; white space collapses last, so
    // two decoded "&nbsp;" become one space. Decoding is a single pass: "&amp;lt;" ends as "&lt;".
    // Numbers beyond U+10FFFF stay as written, including 4294967296, which is 2 to the power 32
    // and would wrap to zero in a 32-bit counter.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // No onSite call is needed, as neither the introduction nor the cases hold the host
        // placeholder.
        const Parsed result
            = parsed(skillPage(u"<div id=\"skill-intro\"><h1>T</h1></div>"_s + QString::fromUtf8(test.main)));
        ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
        const QList<Block> expected = QList<Block> {{Kind::title, u"T"_s}} + test.blocks;
        EXPECT_EQ(result.body->blocks, expected) << "expected:\n"
                                                 << describe(expected) << "got:\n"
                                                 << describe(result.body->blocks);
    }
}

// The blocks of `main` as the block expression alone finds them: every match, left to
// right, its tags replaced by spaces and its white space collapsed (the fragments below
// hold no character references).
QList<Block> blocksByExpression(const QString &main)
{
    // Without case sensitivity the back reference lets "</H2>" close "<h2>". Unicode properties
    // make \s take in the non-breaking space and make \b treat letters outside ASCII as word
    // characters.
    const QRegularExpression::PatternOptions options
        = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    // The \b keeps "<pre>" and "<link>" from passing for p and li. The lazy group ends at the
    // first closing tag of the same name, and [^>]* lets a tag run over line breaks.
    const QRegularExpression block(uR"re(<(h1|h2|h3|p|li)\b[^>]*>([\s\S]*?)</\1>)re"_s, options);
    const QRegularExpression tag(uR"re(<[^>]*>)re"_s, options);
    const QRegularExpression space(uR"re(\s+)re"_s, options);
    // The lookup is case-sensitive although the match is not. An element such as "<H3>…</h3>" is
    // therefore matched and dropped, and the text it spans is used up: a paragraph inside it is
    // not found either.
    const QHash<QString, Kind> kinds {{u"h1"_s, Kind::title}, {u"h2"_s, Kind::heading}, {u"h3"_s, Kind::subheading},
        {u"p"_s, Kind::paragraph}, {u"li"_s, Kind::item}};
    QList<Block> blocks;
    QRegularExpressionMatchIterator matches = block.globalMatch(main);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!kinds.contains(match.captured(1)))
            continue;
        QString text = match.captured(2);
        // A space, not nothing, so that words separated only by a tag stay apart. This has to come
        // before the collapse, which removes the extra spaces it creates.
        text.replace(tag, u" "_s);
        text.replace(space, u" "_s);
        text = text.trimmed();
        if (!text.isEmpty())
            blocks.append({kinds.value(match.captured(1)), text});
    }
    return blocks;
}

TEST(SkillBody, FindsTheBlocksTheBlockExpressionFinds)
{
    // Tag soup from a fixed seed: unclosed and overlapping elements, stray brackets, names
    // in both cases and elements whose names only begin like a block's.
    const char *const tokens[] = {"<p>", "</p>", "<li>", "</li>", "<h1>", "</h1>", "<h2>", "</H2>", "<H3>", "</h3>",
        "<P>", "</LI>", "<p\nclass=\"x\">", "<span>", "</span>", "<pre>", "</pre>", "<link>", ">", "<", "<p", "</li",
        "</p ", "word", "two", " ", "\n", "\u00a0"};
    std::mt19937 random(20240611);
    // Both ends of the distribution are included, hence the minus one. The standard fixes the
    // engine's sequence but not how a distribution maps it, so the fragments can differ between
    // standard libraries; reproduce a failure from the traced fragment, not from the seed.
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    for (int round = 0; round < 400; ++round) {
        QString fragment;
        for (int count = 0; count < 40; ++count)
            fragment += QString::fromUtf8(tokens[pick(random)]);
        SCOPED_TRACE(fragment.toStdString());
        // The fixed introduction supplies the required title and paragraph, so the page is
        // accepted whatever the fragment holds. No token closes the main element, so the main
        // content parse sees is exactly this string, the same one the expression is given.
        const QString main = u"<div id=\"skill-intro\"><h1>T</h1><p>P</p></div>"_s + fragment;
        const Parsed result = parsed(skillPage(main));
        ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
        const QList<Block> expected = blocksByExpression(main);
        EXPECT_EQ(result.body->blocks, expected) << "expected:\n"
                                                 << describe(expected) << "got:\n"
                                                 << describe(result.body->blocks);
    }
}

// Group 1 of the first match of `expression` in `text`, by the expression alone.
std::optional<QString> firstGroup(const char *expression, const QString &text)
{
    // An element with empty content gives an engaged optional holding an empty string, which
    // differs from no match. The functions under test have to keep the two apart as well.
    const QRegularExpression pattern(QString::fromUtf8(expression),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

// The attribute has to come before the first ">" of the tag, and word boundaries reject
// "xdata-skills-root" and "data-skills-rooted". A hyphen is no word character, so "<main-" still
// counts as an opening. The closing tag allows no space: "</main >" does not end the content.
const char *const mainContentExpression = R"re(<main\b[^>]*\bdata-skills-root\b[^>]*>([\s\S]*?)</main>)re";
// The two quotes need not be the same kind, so id='manual" matches, while an unquoted value or a
// space beside the equals sign does not.
const char *const manualSectionExpression = R"re(<section\b[^>]*\bid=["']manual["'][^>]*>([\s\S]*?)</section>)re";

// Both searches run on each text, whichever element it was made for, so each is also tried on
// openings and closings of the other.
void expectSameElements(const QString &text)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(SkillBody::mainContent(text), firstGroup(mainContentExpression, text));
    EXPECT_EQ(SkillBody::manualSection(text), firstGroup(manualSectionExpression, text));
}

TEST(SkillBody, FindsTheMainContentAndManualSectionTheExpressionsFind)
{
    // Tag soup from a fixed seed: openings that cannot complete, attributes before and after
    // a ">", names and attributes in other cases, letters that fold to the ASCII ones (long
    // s, Kelvin sign) and ones that do not (dotless i), word characters and marks next to
    // the attribute, and closing tags missing or repeated.
    const char *const tokens[] = {"<main", "<MAIN", "<Main ", "<ma\u0131n", "<mainx", "<main-", "<section", "<SECTION ",
        "<\u017Fection", "<sections", " data-skills-root", " DATA-SKILLS-ROOT", " data-\u017Fkills-root",
        " data-s\u212Aills-root", "xdata-skills-root", " data-skills-rooted", "_data-skills-root",
        "\u00e9data-skills-root", "data-skills-root\u0301", " data-skills-root=\"\"", " id=\"manual\"", " id='manual\"",
        " ID='MANUAL'", "xid=\"manual\"", "\U0001D400id='manual'", " id=\"manual", " id=manual", ">", ">", "<",
        "</main>", "</MAIN>", "</main >", "</main>", "</section>", "</SECTION>", "</\u017Fection>", "word", " ", "\n",
        "\u00e9", "-"};
    // No expected result is written down for the soup; what a token such as a combining mark does
    // at a word boundary is decided by running the expression.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        for (int count = 0; count < 24; ++count)
            text += QString::fromUtf8(tokens[pick(random)]);
        expectSameElements(text);
    }

    // Many openings under one ">", the shape on which the expressions themselves backtrack
    // through the rest of the text at every opening.
    for (const int count : {1, 2, 300}) {
        for (const char *repeat : {"<main data-skills-root ", "<main ", "<section id=\"manual\" ", "<section "}) {
            const QString openings = QString::fromUtf8(repeat).repeated(count) + u'>';
            for (const QString &after : {QString(), u"<p>x</p>"_s, u"x</main>"_s, u"x</section>"_s,
                     u"<main data-skills-root>m</main>"_s, u"<section id='manual'>s</section>"_s}) {
                // With the openings first, a closing tag or a complete element behind them can
                // still finish a match. With them last, the element in front has to be found and
                // the unfinished openings after it must not disturb the result.
                expectSameElements(openings + after);
                expectSameElements(after + openings);
            }
        }
    }
}

// Links are resolved against the page before they are judged and compared, so an absolute and a
// relative spelling of one address count as one manual. From /en/skills/mind-mapping/ the link
// "../../../skills/manuals/…" climbs three levels to the root and lands in /skills/manuals/. Two
// different allowed addresses refuse the page, with or without a status.
TEST(SkillBody, TakesAtMostOneAllowedManual)
{
    const char *const manual = "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf";
    const char *const noManual = "";
    // A null pointer marks a page that has to be refused; noManual marks one that is read but has
    // no manual link. The loop tests the pointer, so the two must stay distinct.
    const char *const refused = nullptr;
    // Links that are not allowed are ignored, and the page is refused for want of one only if its
    // status is "available". That status also counts when another element in main carries it, but
    // only if there is a manual section at all. The form of the link matters: "%6D" stands for the
    // letter m, yet the escaped spelling is not accepted as the same address.
    const struct
    {
        const char *name;
        const char *main; // after the default introduction
        const char *manual;
    } cases[] = {
        {"available with one allowed link",
            R"(<section id="manual" data-manual-status="available"><a href="https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            manual},
        {"same allowed link twice",
            R"(<section id="manual" data-manual-status="available"><a href="https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a>
<a class="x" href='/skills/manuals/mind-mapping-guide-v1.0.pdf'>Again</a></section>)",
            manual},
        {"two different allowed links",
            R"(<section id="manual"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">1</a><a href="/skills/manuals/mind-mapping-guide-v1.1.pdf">2</a></section>)",
            refused},
        {"available, links on another host or path",
            R"(<section id="manual" data-manual-status="available"><a href="https://example.com/skills/manuals/mind-mapping-guide-v1.0.pdf">1</a>
<a href="/skills/mind-mapping-guide-v1.0.pdf">2</a><a href="https://www.{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">3</a></section>)",
            refused},
        {"available, no links", R"(<section id="manual" data-manual-status="available"><p>Soon.</p></section>)",
            refused},
        {"available status elsewhere in main",
            R"(<div data-manual-status="available"></div><section id="manual"><a href="/skills/manuals/x-guide-v1.pdf">PDF</a></section>)",
            refused},
        {"no status, one allowed link",
            R"(<section id="manual"><a href="https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a><a href="https://example.com/">x</a></section>)",
            manual},
        {"no status, no allowed link",
            R"(<section id="manual"><a href="/skills/manuals/x-guide-v1.pdf">PDF</a></section>)", noManual},
        {"other status, one allowed link",
            R"(<section id="manual" data-manual-status="planned"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            manual},
        {"no section, status text elsewhere",
            R"(<div data-manual-status="available"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></div>)",
            noManual},
        {"relative link resolved against the page",
            R"(<section id="manual"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)", manual},
        {"path-relative link resolved against the page",
            R"(<section id="manual"><a href="../../../skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            manual},
        {"network-path link",
            R"(<section id="manual"><a href="//{host}/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            manual},
        {"host written in upper case",
            R"(<section id="manual"><a href="https://{HOST}/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            noManual},
        {"escaped letter in a relative link",
            R"(<section id="manual"><a href="/skills/manuals/%6Dind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            noManual},
        {"link with a fragment",
            R"(<section id="manual"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf#p2">PDF</a></section>)",
            noManual},
        {"href that is no URL",
            R"(<section id="manual"><a href="https://{host}/skills/manuals/a b-guide-v1.0.pdf">PDF</a></section>)",
            noManual},
        {"upper-case tags and single quotes",
            R"(<SECTION ID='manual'><A HREF='/skills/manuals/mind-mapping-guide-v1.0.pdf'>PDF</A></SECTION>)", manual},
        {"only the first manual section counts",
            R"(<section id="manual"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">1</a></section>
<section id="manual"><a href="/skills/manuals/mind-mapping-guide-v2.0.pdf">2</a></section>)",
            manual},
        {"section ends at its first closing tag",
            R"(<section id="manual"><section></section><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)",
            noManual},
        {"anchor element with a longer name",
            R"(<section id="manual"><abbr href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</abbr></section>)",
            noManual},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const Parsed result = parsed(skillPage(onSite(defaultIntro) + onSite(test.main)));
        if (!test.manual) {
            EXPECT_EQ(kindName(result.error), "invalid")
                << "got manual "
                << (result.body && result.body->manualURL ? result.body->manualURL->text().toStdString() : "none");
            // A refused page has no body, so the checks below do not apply to it.
            continue;
        }
        ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
        // A body without a manual becomes a default QString, so one comparison covers both the
        // cases with a manual and those marked noManual.
        const QString got = result.body->manualURL ? result.body->manualURL->text() : QString();
        EXPECT_EQ(got, onSite(test.manual));
    }
}

TEST(SkillBody, AcceptsPagesUpToTheSizeLimit)
{
    const QByteArray page = skillPage(defaultIntro);
    // The comment markers take 4 and 3 bytes, which is the 7 subtracted: 4 + (maxHTML - page - 7)
    // + 3 brings the total to exactly maxHTML. It is appended behind the closing html tag, where
    // it changes none of the parts that are read.
    const QByteArray comment = "<!--" + QByteArray(SkillBody::maxHTML - page.size() - 7, 'x') + "-->";
    const QByteArray atLimit = page + comment;
    ASSERT_EQ(atLimit.size(), SkillBody::maxHTML);
    const Parsed accepted = parsed(atLimit);
    EXPECT_TRUE(accepted.body) << "a page of exactly the limit was refused: " << kindName(accepted.error);

    // One more byte is enough to be refused, so the limit itself is inclusive.
    const Parsed overLimit = parsed(atLimit + ' ');
    EXPECT_EQ(kindName(overLimit.error), "invalid");

    // The limit counts bytes, not characters: two-byte characters reach it at half the count.
    const QByteArray wide = page + "<!--" + QString(SkillBody::maxHTML / 2, u'é').toUtf8() + "-->";
    // The é characters alone take maxHTML bytes, or one less if the limit is odd, and the page and
    // the markers push the total over it. Counted in characters the text would be only a little
    // above half the limit.
    EXPECT_EQ(kindName(parsed(wide).error), "invalid");
}

TEST(SkillBody, PageOfUnclosedElementsGivesOnlyItsClosedBlocks)
{
    // Each unclosed element is a start the block expression cannot complete; a page full
    // of them must still be read in one pass over the text.
    const QByteArray page = skillPage(defaultIntro);
    QByteArray filler;
    // Five is the length of "<li>x", so the last unit added still fits within the limit.
    while (page.size() + filler.size() + 5 <= SkillBody::maxHTML)
        filler += "<li>x";
    // Inserted before the closing main tag so that the filler belongs to the content that is
    // searched for blocks. The copy is needed because insert changes the array it is called on.
    const QByteArray full = QByteArray(page).insert(page.indexOf("</main>"), filler);
    ASSERT_LE(full.size(), SkillBody::maxHTML);
    const Parsed result = parsed(full);
    ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
    const QList<Block> expected {{Kind::title, u"Mind mapping"_s}, {Kind::paragraph, u"Draw ideas."_s}};
    EXPECT_EQ(result.body->blocks, expected) << describe(result.body->blocks);
}

TEST(SkillBody, PagesOfRepeatedOpeningsAreReadInOnePass)
{
    const QByteArray page = skillPage(defaultIntro);
    // The byte held back is for the single ">" that follows the repeated openings.
    const qsizetype room = SkillBody::maxHTML - page.size() - 1;

    // Openings of the main element under one ">" with no closing tag after them: no main
    // content, so the page is refused.
    const QByteArray mainOpening = "<main data-skills-root ";
    // Keeps the head with its valid canonical link and puts a complete introduction after the ">",
    // so the missing closing main tag is the one reason left to refuse. Giving up one opening's
    // length, 23 bytes, leaves the total under the limit: the head and the introduction together
    // are no longer than the page they come from.
    const QByteArray openMain = page.first(page.indexOf("<main"))
        + mainOpening.repeated((room - mainOpening.size()) / mainOpening.size()) + ">" + onSite(defaultIntro).toUtf8();
    ASSERT_LE(openMain.size(), SkillBody::maxHTML);
    EXPECT_EQ(kindName(parsed(openMain).error), "invalid");

    // Openings of the manual section inside the main content with no closing tag: no
    // section, so the page is read without a manual.
    const QByteArray sectionOpening = "<section id=\"manual\" data-manual-status=\"available\" ";
    QByteArray openSection = page;
    // The openings and the ">" add at most room + 1 bytes, which fills the page up to maxHTML at
    // most.
    openSection.insert(page.indexOf("</main>"), sectionOpening.repeated(room / sectionOpening.size()) + ">");
    ASSERT_LE(openSection.size(), SkillBody::maxHTML);
    const Parsed result = parsed(openSection);
    ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
    // The openings say "available" and have no link, which would refuse a page with a complete
    // section. Here no section is ever closed, so the status has no effect.
    EXPECT_FALSE(result.body->manualURL);
    EXPECT_EQ(result.body->title(), u"Mind mapping"_s);
}

// Checks the JSON keys and texts directly and not only the round trip, because a name changed in
// both directions at once would still read back equal.
TEST(SkillBody, JsonRoundTrip)
{
    const Parsed result = parsed(skillPage(R"(<div id="skill-intro"><h1>Mind mapping</h1><p>Draw.</p></div>
<h2>Two</h2><h3>Three</h3><li>Item</li><section id="manual"><a href="/skills/manuals/mind-mapping-guide-v1.0.pdf">PDF</a></section>)"));
    ASSERT_TRUE(result.body) << "refused: " << kindName(result.error);
    const SkillBody &body = *result.body;
    const QJsonObject json = body.toJson();
    // Relies on the page's relative manual link being allowed; the body is dereferenced without a
    // check of its own.
    EXPECT_EQ(json.value(u"manualURL"_s).toString(), body.manualURL->text());
    EXPECT_EQ(json.value(u"link"_s).toObject(), body.link.toJson());
    const QJsonArray blocks = json.value(u"blocks"_s).toArray();
    ASSERT_EQ(blocks.size(), 5);
    // Index 2 follows the title and the paragraph. The outer parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(blocks.at(2).toObject(), (QJsonObject {{u"kind"_s, u"heading"_s}, {u"text"_s, u"Two"_s}}));
    EXPECT_EQ(blocks.at(3).toObject().value(u"kind"_s).toString(), u"subheading"_s);
    EXPECT_EQ(blocks.at(4).toObject().value(u"kind"_s).toString(), u"item"_s);
    // Goes through written text and back, so it also covers what the JSON writer and parser do to
    // the values. The comparison below without a manual passes the object directly.
    EXPECT_EQ(SkillBody::fromJson(json::parse(json::write(json))), body);

    SkillBody withoutManual = body;
    withoutManual.manualURL.reset();
    // A missing manual is expressed by leaving the key out, not by a null value.
    EXPECT_FALSE(withoutManual.toJson().contains(u"manualURL"_s));
    EXPECT_EQ(SkillBody::fromJson(withoutManual.toJson()), withoutManual);
}

TEST(SkillBody, JsonRefusesUnknownKindsAndMissingKeys)
{
    // Each object below is a copy of this one with a single change, so an exception can be put
    // down to that change. It has a title but no paragraph: fromJson takes bodies that parse would
    // not produce from a page.
    const QJsonObject good = SkillBody {mindMapping(), {{Kind::title, u"T"_s}}, std::nullopt}.toJson();
    QJsonObject unknownKind = good;
    unknownKind.insert(u"blocks"_s, QJsonArray {QJsonObject {{u"kind"_s, u"quote"_s}, {u"text"_s, u"x"_s}}});
    QJsonObject upperKind = good;
    upperKind.insert(u"blocks"_s, QJsonArray {QJsonObject {{u"kind"_s, u"Title"_s}, {u"text"_s, u"x"_s}}});
    QJsonObject missingText = good;
    missingText.insert(u"blocks"_s, QJsonArray {QJsonObject {{u"kind"_s, u"title"_s}}});
    QJsonObject missingBlocks = good;
    missingBlocks.remove(u"blocks"_s);
    QJsonObject missingLink = good;
    missingLink.remove(u"link"_s);
    QJsonObject badManual = good;
    // Leaving out the manual is allowed, but a key that is present has to hold a string; a number
    // is an error and is not read as no manual.
    badManual.insert(u"manualURL"_s, 3);
    for (const QJsonObject &json : {unknownKind, upperKind, missingText, missingBlocks, missingLink, badManual}) {
        SCOPED_TRACE(json::write(json).toStdString());
        EXPECT_THROW(SkillBody::fromJson(json), json::JsonError);
    }
    // Without this check the loop above would also pass if the base object itself were refused.
    EXPECT_NO_THROW(SkillBody::fromJson(good));
}

// These texts are what the JSON form stores for each kind, so renaming one makes bodies written
// before unreadable. Reading them is case-sensitive.
TEST(SkillBody, KindsHaveTheirRawValues)
{
    const std::pair<Kind, QString> kinds[] = {{Kind::title, u"title"_s}, {Kind::heading, u"heading"_s},
        {Kind::subheading, u"subheading"_s}, {Kind::paragraph, u"paragraph"_s}, {Kind::item, u"item"_s}};
    for (const auto &[kind, text] : kinds) {
        EXPECT_EQ(raw(kind), text);
        EXPECT_EQ(skillKindFromRaw(text), kind);
    }
    EXPECT_FALSE(skillKindFromRaw(u"Title"));
    // A body without blocks has an empty title, so title may be called on a default-constructed
    // one.
    EXPECT_EQ(SkillBody().title(), QString());
}

} // namespace
