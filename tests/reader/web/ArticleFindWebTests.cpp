/*
 * Sends find requests to an article shown in a real web engine view and checks the answers, the
 * marks left in the page and the scroll position. SetUp shows a document under a path of its own;
 * find() then passes one request through show(), waits for the callback to append to the results
 * list and returns the newest answer. After that the tests look at the page itself by script,
 * through read(), count() and the two helpers for the current match. The window is shared by the
 * tests, and the page keeps its matches from one request to the next, so the order of requests
 * within a test matters.
 */
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/web/ReaderWebWindow.h"
#include "reader/web/WebWait.h"
#include "support/GuiScreenshots.h"
#include "support/QtPrinting.h"

#include <QImage>
#include <QRectF>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
// Readable failure messages.
inline void PrintTo(const ArticleFindResult &result, std::ostream *out)
{
    *out << "{total " << result.total << ", index " << result.index << ", request "
         << result.requestID.toString(QUuid::WithoutBraces).left(8).toStdString() << "}";
}
} // namespace nvl

using namespace nvl;
using nvl::testing::jsonLiteral;
using nvl::testing::ReaderWebWindow;
using nvl::testing::waitUntil;
using nvl::testing::WebArticleFixture;

namespace {

using Action = ArticleFindRequest::Action;

// Text that none of the queries below finds, to give the page its length.
QString filler(int count)
{
    QString text;
    for (int index = 0; index < count; ++index) {
        text += u"<p>Rain moved across the valley while the kettle warmed on the stove, and nobody hurried to "
                "finish the chapter before the light went grey over the roofs.</p>\n"_s;
    }
    return text;
}

// The text a hostile query looks for: quotes and backslashes that would end a string
// literal and run the rest, had the query been spliced into the script's text.
const QString hostileText
    = uR"x(He typed "); document.documentElement.dataset.injected = 'yes'; (" and '\' \\" into the box)x"_s;

// "lantern" three times, far apart; one case per rule of what is searched.
QString findBody()
{
    // The filler decides the geometry: six paragraphs ahead of lantern-1 make the page scroll to
    // reach it, and the twelve at the end leave room to scroll the later matches up. Each other
    // block holds words that a single query looks for, so a new block must not repeat the words of
    // an existing one or the expected totals change.
    return u"<h2 id=\"start\">Start</h2>\n"_s + filler(6)
        + u"<p id=\"lantern-1\">The first lantern hangs by the door.</p>\n"_s + filler(8)
        + u"<p id=\"lantern-2\">A second Lantern lights the stairs.</p>\n"_s + filler(8)
        + u"<p id=\"lantern-3\">The third LANTERN stays in the shed.</p>\n"_s
        + u"<p>Across inline elements: an <a href=\"https://reading.example/tree\">ever</a>green hedge.</p>\n"_s
        + u"<p>The boat waited in the harbour</p>\n<p>bells rang at noon.</p><p>Then quiet.</p>\n"_s
        + u"<p>Two\n   spaced \t words, then <em>line<br>break</em>.</p>\n"_s
        + u"<p>A cafe\u0301 with cre\u0300me on the corner.</p>\n"_s + u"<p>The pattern a.b is not axb.</p>\n"_s
        + u"<p hidden>almond</p><p aria-hidden=\"true\">basil</p><p style=\"display:none\">cedar</p>"_s
          u"<p style=\"visibility:hidden\">dahlia</p><p><span style=\"visibility:collapse\">eucalyptus</span></p>\n"_s
        + u"<details><summary>fennel summary</summary><p>elder flower</p></details>\n"_s
        + u"<details open><summary>open summary</summary><p>ginger root</p></details>\n"_s
        + u"<script>var hazel = 1;</script><style>.iris { color: red; }</style>"_s
          u"<svg width=\"10\" height=\"10\"><text>juniper</text></svg><noscript>kale</noscript>\n"_s
        + u"<p id=\"hostile\">"_s + ReaderDocument::escape(hostileText) + u"</p>\n"_s
        + u"<div class=\"table-scroll\"><table><tr><td style=\"min-width:2400px\">wide cell</td>"_s
          u"<td id=\"far-cell\">quillwort</td></tr></table></div>\n"_s
        + filler(12);
}

// Holds the document and the answers for one test. The helpers work on the page last shown, so a
// test that asks about marks must have had its answer, or poll, before it reads them.
class ArticleFindWeb : public ::testing::Test
{
protected:
    // Every test reads a page of its own, so it starts with the find script's state empty.
    void SetUp() override
    {
        // Static because a new fixture object is made for each test; a member would start again at
        // 0 and give every test the path find-1.
        static int pages = 0;
        ++pages;
        // Only the path, title, summary and article are replaced; the rest stays as in the main
        // fixture document.
        document = window.library().document(WebArticleFixture::mainKey());
        document.entry.key.path = u"/journal/find-"_s + QString::number(pages) + u'/';
        document.entry.title = u"Lanterns of the orchard"_s;
        document.entry.summary = u"A deck about keeping lights."_s;
        document.article = Article {findBody(), {}, std::nullopt, {}};
        // Loads the page with no request yet, so a later find() runs on a page that is already
        // there. A failure here keeps the test body from running.
        ASSERT_TRUE(show(std::nullopt));
    }

    // Passes the find request on as the reading workspace does and waits for the page.
    ::testing::AssertionResult show(const std::optional<ArticleFindRequest> &request)
    {
        ArticleView values = window.values(document);
        values.findRequest = request;
        // The callback owns a share of the list, not a pointer to the fixture. The window outlives
        // the test, so a late answer still has a live list to go to.
        values.onFindResult = [results = results](const ArticleFindResult &result) { results->append(result); };
        return window.show(values);
    }

    // Runs one request and returns the page's answer (none when none came).
    std::optional<ArticleFindResult> find(const QString &query, Action action = Action::first)
    {
        const ArticleFindRequest request(query, action);
        // Counted before show(), because the answer may arrive while show() is still waiting for
        // the page.
        const qsizetype before = results->size();
        if (!show(request))
            return std::nullopt;
        if (!waitUntil([&] { return results->size() > before; }))
            return std::nullopt;
        // Checks that this request added one answer and that the answer carries this request's id.
        // The comparisons in the tests leave the id to this check.
        EXPECT_EQ(results->size(), before + 1) << "one answer per request";
        EXPECT_EQ(results->last().requestID, request.id);
        return results->last();
    }

    // A script that gives no result reads as an invalid QVariant, which turns into 0, false or an
    // empty string in the callers.
    QVariant read(const QString &source) const { return window.evaluate(source).value_or(QVariant()); }
    int count(const QString &selector) const
    {
        // The selector becomes a literal inside the script's text, so brackets or quotes in it
        // cannot end the expression.
        return read(u"document.querySelectorAll("_s + jsonLiteral(selector) + u").length"_s).toInt();
    }
    // The text of the current match, its marks joined by "|".
    QString currentText() const
    {
        // A match that crosses elements needs one mark for each text node it touches, so
        // "evergreen" over a link and the text after it reads as "ever|green".
        return read(u"Array.from(document.querySelectorAll('mark[data-reader-find-current]'))"
                    ".map(mark => mark.textContent).join('|')"_s)
            .toString();
    }
    // The id of the paragraph (or the name of the element) the current match is in.
    QString currentParagraph() const
    {
        // The id wins over the element name: a match in the first lantern paragraph gives
        // "lantern-1", one in the title gives "h1". No current match gives an empty string. A
        // match has to lie in one of the four listed elements, since closest() is null elsewhere
        // and the script would throw.
        return read(u"(() => { const mark = document.querySelector('mark[data-reader-find-current]');"
                    " return mark ? mark.closest('p, h1, td, summary').id || mark.closest('p, h1, td, summary')"
                    ".localName : ''; })()"_s)
            .toString();
    }

    ReaderWebWindow &window = ReaderWebWindow::shared();
    ReaderDocument document;
    std::shared_ptr<QList<ArticleFindResult>> results = std::make_shared<QList<ArticleFindResult>>();
};

// Borrows the id from the answer itself, so comparing the two tests only the total and the index.
// Nothing found is total 0, index 0; otherwise the index counts from 1.
ArticleFindResult result(const ArticleFindResult &answer, int total, int index)
{
    return ArticleFindResult {answer.requestID, total, index};
}

TEST_F(ArticleFindWeb, FirstMarksEveryMatchAndScrollsTheFirstToAQuarterOfTheWindow)
{
    // Named custom highlights are not in this engine, so the marks are what paints.
    ASSERT_NE(read(u"typeof Highlight"_s).toString(), u"function"_s);
    const std::optional<ArticleFindResult> answer = find(u"lantern"_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, result(*answer, 3, 1)) << "1 of 3, in any letter case; the title is not searched";
    EXPECT_EQ(count(u"mark[data-reader-find]"_s), 3);
    EXPECT_EQ(count(u"mark[data-reader-find-current]"_s), 1);
    EXPECT_EQ(currentParagraph(), u"lantern-1"_s);
    EXPECT_EQ(currentText(), u"lantern"_s);
    const double top
        = read(u"document.querySelector('mark[data-reader-find-current]').getBoundingClientRect().top"_s).toDouble();
    const double quarter = read(u"window.innerHeight / 4"_s).toDouble();
    // Shows that the page really moved, so that the position checked next was reached by
    // scrolling.
    EXPECT_GT(read(u"window.scrollY"_s).toDouble(), 0);
    EXPECT_NEAR(top, quarter, 1.0);
    EXPECT_EQ(read(u"getComputedStyle(document.querySelector('#lantern-2 mark')).backgroundColor"_s).toString(),
        u"rgb(247, 220, 124)"_s)
        << "the other matches take the hit colour";

    // The current match is painted in the current colour on screen.
    QWidget &view = *window.view();
    // The box is in CSS pixels from the corner of the viewport. It is used below as pixels of the
    // grabbed image, which fits a device pixel ratio of 1.
    const QVariantList box = read(u"(() => { const box = document.querySelector('mark[data-reader-find-current]')"
                                  ".getBoundingClientRect(); return [box.left, box.top, box.width, box.height]; })()"_s)
                                 .toList();
    ASSERT_EQ(box.size(), 4);
    // Rounds outwards to whole pixels, then drops a one pixel border where the mark may blend with
    // its surroundings. A left edge of 10.4 and a width of 50.2 give columns 10 to 60, and 11 to
    // 59 after the trim.
    const QRect markBox = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble())
                              .toAlignedRect()
                              .adjusted(1, 1, -1, -1);
    const QColor currentColour(0xf5, 0xa7, 0x42);
    // The view's own drawing, not the screen: web tests run side by side in one X server,
    // and their windows cover one another there.
    const auto viewImage = [&] { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto painted = [&] {
        const QImage shot = viewImage();
        int pixels = 0;
        // bottom() and right() of a QRect are the last row and column inside it, hence the
        // inclusive comparisons.
        for (int y = markBox.top(); y <= markBox.bottom(); ++y) {
            for (int x = markBox.left(); x <= markBox.right(); ++x)
                pixels += shot.pixelColor(x, y) == currentColour;
        }
        return pixels;
    };
    // The letters cover part of the box and their smoothed edges have other colours, so a third is
    // enough: a 49 by 18 box has 882 pixels and needs more than 294. It polls because painting can
    // come later than the change in the page.
    EXPECT_TRUE(waitUntil([&] { return painted() * 3 > markBox.width() * markBox.height(); }))
        << painted() << " of " << markBox.width() * markBox.height() << " pixels of the match in the current colour";
    nvl::testing::saveScreenshot(viewImage(), u"reader-find-current"_s);
}

TEST_F(ArticleFindWeb, NextCyclesPreviousWrapsAndFirstReturnsToTheStart)
{
    // Leaves the first of three matches current, which is where the steps below start.
    ASSERT_TRUE(find(u"lantern"_s));
    // Each row starts from the match the row before it left: 1 to 2 to 3, round to 1, back round
    // to 3, then 2, and first goes to 1. Rows cannot be moved or taken out alone.
    const struct
    {
        Action action;
        int index;
        const char *paragraph;
    } steps[] = {
        {Action::next, 2, "lantern-2"},
        {Action::next, 3, "lantern-3"},
        {Action::next, 1, "lantern-1"},
        {Action::previous, 3, "lantern-3"},
        {Action::previous, 2, "lantern-2"},
        {Action::first, 1, "lantern-1"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.paragraph);
        const std::optional<ArticleFindResult> answer = find(u"lantern"_s, step.action);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, result(*answer, 3, step.index));
        EXPECT_EQ(currentParagraph(), QString::fromLatin1(step.paragraph));
        EXPECT_EQ(count(u"mark[data-reader-find-current]"_s), 1) << "one current match";
        EXPECT_EQ(count(u"mark[data-reader-find]"_s), 3) << "the matches are kept, not painted again";
    }
}

TEST_F(ArticleFindWeb, WhatIsSearchedAndHowTextIsFolded)
{
    // The cases run in order on one page, each query replacing the marks of the one before. The
    // row for "cafe" followed by "with" relies on this: the row ahead of it has just put a mark
    // inside the same text.
    const struct
    {
        const char *name;
        QString query;
        int total;
        QString current; // the current match's marks, joined by "|"
    } cases[] = {
        {"across a link and plain text", u"evergreen"_s, 1, u"ever|green"_s},
        {"never across paragraphs", u"harbour bells"_s, 0, {}},
        {"one paragraph of that pair", u"harbour"_s, 1, u"harbour"_s},
        {"nor across paragraphs with nothing between them", u"noon.then"_s, 0, {}},
        {"a newline and runs of spaces fold to one", u"two spaced words"_s, 1, u"Two\n   spaced \t words"_s},
        {"a run of spaces in the query folds too", u"two   spaced"_s, 1, u"Two\n   spaced"_s},
        {"a line break is a space", u"line break"_s, 1, u"line|break"_s},
        {"a precomposed query finds a decomposed text", u"caf\u00e9"_s, 1, u"cafe\u0301"_s},
        {"a decomposed query, in one mark though the last match split this text", u"cafe\u0301 with"_s, 1,
            u"cafe\u0301 with"_s},
        {"and the page's decomposed grave", u"cr\u00e8me"_s, 1, u"cre\u0300me"_s},
        {"a pattern character is literal", u"a.b"_s, 1, u"a.b"_s},
        {"the hidden attribute", u"almond"_s, 0, {}},
        {"aria-hidden", u"basil"_s, 0, {}},
        {"display none", u"cedar"_s, 0, {}},
        {"visibility hidden", u"dahlia"_s, 0, {}},
        {"visibility collapse", u"eucalyptus"_s, 0, {}},
        {"a closed details element", u"elder"_s, 0, {}},
        {"its summary", u"fennel"_s, 1, u"fennel"_s},
        {"an open details element", u"ginger"_s, 1, u"ginger"_s},
        {"script", u"hazel"_s, 0, {}},
        {"style", u"iris"_s, 0, {}},
        {"svg", u"juniper"_s, 0, {}},
        {"noscript", u"kale"_s, 0, {}},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<ArticleFindResult> answer = find(item.query);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, result(*answer, item.total, item.total > 0 ? 1 : 0));
        // One mark more than there are bars: "ever|green" has one bar and two marks, "harbour"
        // none and one mark. A query without a match must leave no marks from the previous case.
        EXPECT_EQ(count(u"mark[data-reader-find]"_s), item.current.count(u'|') + (item.total > 0 ? 1 : 0));
        // The expected text is the page's own, with its newline, tab and combining accents.
        // Folding is for comparing only and must not rewrite what is shown.
        EXPECT_EQ(currentText(), item.current);
    }
}

// The title also contains "lantern", yet that query counts only the three matches in the body.
// Here "orchard" stands in the title alone and "keeping lights" in the summary alone, so the
// search has to go on to the masthead.
TEST_F(ArticleFindWeb, TheMastheadIsSearchedWhenTheArticleHasNoMatch)
{
    const std::optional<ArticleFindResult> answer = find(u"orchard"_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, result(*answer, 1, 1));
    EXPECT_EQ(currentParagraph(), u"h1"_s);
    EXPECT_EQ(currentText(), u"orchard"_s);

    const std::optional<ArticleFindResult> deck = find(u"keeping lights"_s);
    ASSERT_TRUE(deck);
    EXPECT_EQ(*deck, result(*deck, 1, 1));
    EXPECT_EQ(currentParagraph(), u"p"_s) << "the deck";
    EXPECT_EQ(count(u"h1 mark"_s), 0) << "the title's marks went with the old query";
}

TEST_F(ArticleFindWeb, WideTablesScrollTheMatchTwelvePixelsInside)
{
    const std::optional<ArticleFindResult> answer = find(u"quillwort"_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, result(*answer, 1, 1));
    const QVariantList edges = read(u"(() => { const wrapper = document.querySelector('.table-scroll');"
                                    " const mark = document.querySelector('mark[data-reader-find-current]');"
                                    " return [wrapper.scrollLeft, wrapper.getBoundingClientRect().right,"
                                    " mark.getBoundingClientRect().right]; })()"_s)
                                   .toList();
    ASSERT_EQ(edges.size(), 3);
    // The cell before the match is at least 2400 pixels wide. In a wrapper 800 pixels wide the
    // table must scroll by more than 1612 to bring the end of the match 12 pixels inside the right
    // edge.
    EXPECT_GT(edges[0].toDouble(), 1000) << "the table was not scrolled";
    // Both edges are measured from the viewport, so a wrapper that ends at 700 wants the match to
    // end at 688.
    EXPECT_NEAR(edges[2].toDouble(), edges[1].toDouble() - 12, 1.0);
}

TEST_F(ArticleFindWeb, AHostileQueryIsOnlyText)
{
    // The body holds the same string escaped for HTML, so the page's text is equal to the query
    // character by character.
    const std::optional<ArticleFindResult> answer = find(hostileText);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, result(*answer, 1, 1)) << "the query was matched as text, quotes and backslashes included";
    EXPECT_EQ(currentText(), hostileText);
    // The statement inside the query would have set this value to "yes" had it run.
    EXPECT_EQ(read(u"document.documentElement.dataset.injected === undefined"_s), QVariant(true));
    EXPECT_EQ(read(u"window.injected === undefined"_s), QVariant(true));

    // Read as a regular expression this would match from the x in "axb" onwards, so a total of 0
    // shows that it was taken literally.
    const std::optional<ArticleFindResult> pattern = find(u"(x|y).*"_s);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(*pattern, result(*pattern, 0, 0)) << "pattern syntax is not a pattern";
}

TEST_F(ArticleFindWeb, AnEmptyQueryClearsEveryMark)
{
    // Lists the number of child nodes of each paragraph. Plain text is one node; a mark in the
    // middle of it makes three: text, mark, text. Text nodes left split after the marks are gone
    // would therefore show up as a higher number, though the text reads the same.
    const QString paragraphs
        = u"Array.from(document.querySelectorAll('.prose p')).map(p => p.childNodes.length).join()"_s;
    const QString before = read(paragraphs).toString();
    const QString text = read(u"document.querySelector('.prose').textContent"_s).toString();
    // An empty list would make the comparison at the end hold without testing anything.
    ASSERT_FALSE(before.isEmpty());
    const std::optional<ArticleFindResult> answer = find(u"e"_s);
    ASSERT_TRUE(answer);
    // The filler alone has 20 of this letter in each of its 34 paragraphs, 680 in all, so the
    // clearing has plenty to undo.
    ASSERT_GT(answer->total, 100);
    ASSERT_GT(count(u"mark"_s), 100);

    // The request is withdrawn: the page runs the script with an empty query.
    ASSERT_TRUE(show(std::nullopt));
    // Polls the page itself, because this step goes through show() and not find(), and so does not
    // wait for an answer.
    EXPECT_TRUE(waitUntil([&] { return count(u"mark"_s) == 0; })) << count(u"mark"_s) << " marks left";
    EXPECT_EQ(read(paragraphs).toString(), before) << "the split text nodes are merged again";
    EXPECT_EQ(read(u"document.querySelector('.prose').textContent"_s).toString(), text);

    // The same query afterwards is a new search, not the old matches.
    const std::optional<ArticleFindResult> again = find(u"lantern"_s);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, result(*again, 3, 1));
}

TEST_F(ArticleFindWeb, OnlyTheAnswerToTheNewestRequestIsPassedOn)
{
    // Two different queries, so that the marks left in the page tell which request it ended on.
    const ArticleFindRequest older(u"lantern"_s, Action::first);
    const ArticleFindRequest newer(u"evergreen"_s, Action::first);
    // Both reach the page before either answer comes back.
    ArticleView values = window.values(document);
    values.onFindResult = [results = results](const ArticleFindResult &result) { results->append(result); };
    values.findRequest = older;
    // Goes straight to the widget, since show() would wait for the page between the two requests.
    window.widget().setArticleView(values);
    values.findRequest = newer;
    window.widget().setArticleView(values);
    ASSERT_TRUE(waitUntil([&] { return !results->isEmpty(); }));
    // Answers come back in the order the scripts ran, so the older one was already handled.
    ASSERT_EQ(results->size(), 1) << "the older request's answer was passed on too";
    EXPECT_EQ(results->first(), (ArticleFindResult {newer.id, 1, 1}));
    // "evergreen" crosses a link, so its single match has two marks; three would mean the lanterns
    // were still marked.
    EXPECT_EQ(count(u"mark[data-reader-find]"_s), 2) << "the page shows the newer query";
}

} // namespace
