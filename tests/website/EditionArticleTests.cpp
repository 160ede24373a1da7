#include "EditionFixtures.h"
#include "website/PilotHTML.h"
#include "website/ReaderPilotEdition.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::editiontest;

namespace {

const QString revision = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

Node headingNode(const QString &anchor)
{
    Node heading = node(u"heading"_s, {textNode(u"Heading"_s)});
    heading.anchor = anchor;
    return heading;
}

} // namespace

TEST(EditionArticle, RichFixtureBecomesTheArticle)
{
    const ReaderPilotEdition edition = fixtureEdition(u"rich-edition.json"_s);
    const Article article = edition.article(revision);

    EXPECT_EQ(article.body, expectedHTML(u"rich-edition.html"_s));
    EXPECT_EQ(article.headings,
        (QList<Heading> {{u"intro"_s, u"Introduction"_s, 2, true}, {u"keys&locks"_s, u"Keys & locks"_s, 3, true}}));
    EXPECT_EQ(article.titleAnchor, std::nullopt);

    ArticleReadingDetails expected;
    expected.readingLocale = Language::en;
    expected.originalURL = websiteURL(u"/en/blog/quiet-tools/"_s);
    expected.contentID = u"blog:quiet-tools"_s;
    expected.version = u"2026.1"_s;
    expected.revision = revision;
    expected.figures = edition.publication.figures;
    expected.attachments = edition.publication.attachments;
    EXPECT_EQ(article.details, expected);
    EXPECT_EQ(article.details.markdownURL, std::nullopt);
}

TEST(EditionArticle, BlocksFixtureFallsBackToTheBlocks)
{
    const ReaderPilotEdition edition = fixtureEdition(u"blocks-edition.json"_s);
    const Article article = edition.article(revision);

    EXPECT_EQ(article.body, expectedHTML(u"blocks-edition.html"_s));
    // One heading per section, in the sections' order, even where the body shows another
    // section or a figure for the block; heading blocks without a section give none.
    EXPECT_EQ(article.headings,
        (QList<Heading> {{u"start"_s, u"Start & \"end\""_s, 2, true},
            {u"start-again"_s, u"Second on the same block"_s, 4, true}, {u"end"_s, u"End"_s, 3, true}}));
    // The text is English although the edition was published in the Japanese catalog.
    EXPECT_EQ(article.details.readingLocale, Language::en);
    EXPECT_EQ(article.details.contentID, u"journal:field-notes"_s);
    EXPECT_EQ(article.details.figures, edition.publication.figures);
    EXPECT_EQ(article.details.attachments, std::nullopt);
}

TEST(EditionArticle, HeadingsFollowTheSectionsNotTheBlocks)
{
    ReaderPilotEdition edition = editiontest::edition();
    edition.blocks = {block(1, u"heading"_s, u"first block"_s), block(2, u"heading"_s, u"second block"_s),
        block(3, u"heading"_s, u"no section"_s)};
    edition.publication.sections = {section(u"later"_s, 3, 2), section(u"earlier"_s, 2, 1)};

    const Article article = edition.article(revision);
    EXPECT_EQ(article.headings,
        (QList<Heading> {{u"later"_s, u"later title"_s, 3, true}, {u"earlier"_s, u"earlier title"_s, 2, true}}));
    EXPECT_EQ(
        article.body, u"<h2 id=\"earlier\">earlier title</h2><h3 id=\"later\">later title</h3><h3>no section</h3>"_s);
}

TEST(EditionArticle, RecordsTheGivenRevision)
{
    ReaderPilotEdition edition = editiontest::edition();
    edition.publication.attachments = QList<PublishedAttachment> {};
    for (const QString &given : {revision, u""_s, u"not a digest"_s}) {
        SCOPED_TRACE(given.toStdString());
        const ArticleReadingDetails details = edition.article(given).details;
        EXPECT_EQ(details.revision, given);
        EXPECT_EQ(details.version, u"1.0"_s);
        EXPECT_EQ(details.markdownURL, std::nullopt);
        EXPECT_EQ(details.figures, QList<PublishedFigure> {});
        EXPECT_EQ(details.attachments, QList<PublishedAttachment> {});
    }
}

TEST(EditionArticle, ChoosesTheRichBodyOnlyWhenItIsComplete)
{
    const Url loom = websiteURL(u"/media/loom.png"_s);
    const QString blocksBody = u"<p>from blocks</p>"_s;

    struct Case
    {
        const char *name;
        ReaderPilotEdition edition;
        QString body;
    };
    std::vector<Case> cases;

    ReaderPilotEdition base = edition();
    base.blocks = {block(1, u"paragraph"_s, u"from blocks"_s)};

    cases.push_back({"no rich text", base, blocksBody});

    ReaderPilotEdition newer = base;
    newer.richText = PilotRichText {2, {textNode(u"rich"_s)}};
    cases.push_back({"rich text of version 2", newer, blocksBody});

    ReaderPilotEdition empty = base;
    empty.richText = PilotRichText {1, {}};
    cases.push_back({"version 1 without figures or sections", empty, u""_s});

    ReaderPilotEdition plain = base;
    plain.richText = PilotRichText {1, {node(u"paragraph"_s, {textNode(u"rich"_s)})}};
    cases.push_back({"version 1 with text", plain, u"<p>rich</p>"_s});

    ReaderPilotEdition unplaced = plain;
    unplaced.blocks.append(block(2, u"image"_s, u"loom"_s, loom));
    unplaced.publication.figures = {figure(u"fig"_s, 2)};
    cases.push_back(
        {"one figure not placed", unplaced, blocksBody + PilotHTML {unplaced}.figure(unplaced.publication.figures[0])});

    ReaderPilotEdition ampersand = base;
    ampersand.richText = PilotRichText {1, {headingNode(u"a&b"_s)}};
    ampersand.publication.sections = {section(u"a&b"_s, 2, 1)};
    cases.push_back({"section id with an ampersand", ampersand, u"<h2 id=\"a&amp;b\">Heading</h2>"_s});

    ReaderPilotEdition quote = base;
    quote.richText = PilotRichText {1, {headingNode(u"say\"so"_s)}};
    quote.publication.sections = {section(u"say\"so"_s, 2, 1)};
    cases.push_back({"section id with a quote", quote, u"<h2 id=\"say&quot;so\">Heading</h2>"_s});

    ReaderPilotEdition missing = plain;
    missing.publication.sections = {section(u"gone"_s, 2, 1)};
    cases.push_back({"section missing from the rich body", missing, u"<h2 id=\"gone\">gone title</h2>"_s});

    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.edition.article(revision).body, test.body);
    }
}
