/*
 * Drives a live article view in the web engine and checks what it loads, refuses and reports. The
 * tests share one window that outlives them; the setup shows the main article and then empties the
 * report lists. A test acts through window.show(), mouse clicks, bridge messages or a killed
 * process, and observes the page by running scripts whose answers come back as QVariant. The page
 * works in another process, so later effects are awaited with waitUntil. Where something must not
 * happen, a second event that is allowed to arrive is sent after it and awaited.
 */
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/web/ReaderWebWindow.h"
#include "reader/web/WebWait.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;
using nvl::testing::evaluate;
using nvl::testing::jsonLiteral;
using nvl::testing::ReaderWebWindow;
using nvl::testing::waitUntil;
using nvl::testing::WebArticleFixture;

namespace {

// The links onLink received, readable in a failure message.
std::vector<std::string> texts(const QList<QUrl> &links)
{
    std::vector<std::string> list;
    // FullyEncoded keeps the percent escapes, so two lists match only if the encoded addresses
    // agree character for character and came in the same order.
    for (const QUrl &link : links)
        list.push_back(link.toString(QUrl::FullyEncoded).toStdString());
    return list;
}

// Zoom, scroll position and elements added to the page live in the shared window, not in the test
// object, and SetUp does not reset them by hand. A test that changes the zoom or inserts elements
// therefore undoes that itself before it ends.
class ArticleWidgetWeb : public ::testing::Test
{
protected:
    // Every test starts on the main article, loaded and ready, with nothing reported yet.
    void SetUp() override
    {
        // A fatal failure here keeps GoogleTest from running the test body. The lists are emptied
        // after the load, because anything reported during it, or left by the test before, would
        // otherwise be counted for this test.
        ASSERT_TRUE(window.show(mainDocument()));
        window.clearReports();
    }

    // Returned by value, so a test may change fields such as dark on its own document before
    // showing it.
    ReaderDocument mainDocument() const { return window.library().document(WebArticleFixture::mainKey()); }

    ArticleViewCoordinator &coordinator() const { return window.coordinator(); }
    QWebEngineView &view() const { return *window.view(); }

    // What the reading world answers for `source`; an invalid QVariant when nothing came.
    QVariant read(const QString &source) const { return window.evaluate(source).value_or(QVariant()); }

    // Scrolls the element `selector` into the middle of the view and clicks the middle of
    // its first line box with the mouse, the way a reader would.
    void click(const QString &selector)
    {
        // The answer is in viewport coordinates, taken after the scroll. The first line box is
        // used because the bounding box of a link wrapped over two lines can have its middle
        // outside the link. A box at left 100, top 200, 60 wide and 20 high gives the point 130,
        // 210. These are CSS pixels, which match widget coordinates at zoom 1.
        const QVariant point = read(u"(() => { const element = document.querySelector("_s + jsonLiteral(selector)
            + u"); if (!element) return null; element.scrollIntoView({block: 'center'});"
              " const box = element.getClientRects()[0];"
              " return [box.left + box.width / 2, box.top + box.height / 2]; })()"_s);
        const QVariantList xy = point.toList();
        // A null answer becomes an empty list, so a missing element stops here and not at xy[0].
        // The assertion leaves only this helper, which is why callers wrap click() in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(xy.size(), 2) << "no element " << selector.toStdString() << " on the page";
        // Qt WebEngine takes input through a child widget that the view names as its focus proxy;
        // a mouse event sent to the view itself would not reach the page.
        QWidget *target = view().focusProxy();
        ASSERT_NE(target, nullptr) << "the web view has no input widget";
        QTest::mouseClick(
            target, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
    }

    ReaderWebWindow &window = ReaderWebWindow::shared();
};

TEST_F(ArticleWidgetWeb, PageLoadsFromTheReaderAddressOfItsToken)
{
    const QString token = coordinator().token();
    // QUuid::fromString answers a null UUID for text it cannot parse, so this one check covers an
    // empty token and a malformed one.
    EXPECT_FALSE(QUuid::fromString(token).isNull()) << "token " << token.toStdString();
    EXPECT_EQ(coordinator().page(), QUrl(u"nvl://reader/"_s + token));
    EXPECT_EQ(view().url().adjusted(QUrl::RemoveFragment), coordinator().page());
    // The title, the headings and the theme are read from the live document, so they show that the
    // bytes were served and parsed, not only that the address was set.
    EXPECT_EQ(read(u"document.title"_s).toString(), u"Reading slowly, on purpose"_s);
    EXPECT_EQ(read(u"document.querySelectorAll('article.prose h2').length"_s).toInt(), 3);
    EXPECT_EQ(read(u"document.documentElement.dataset.theme"_s).toString(), u"light"_s);
}

TEST_F(ArticleWidgetWeb, ArticleImagesComeFromTheAssetAddress)
{
    struct Case
    {
        // The digest names the image in its address; width and height are the intrinsic pixels the
        // engine must find in the served bytes, whatever size the layout gives the image.
        QString digest;
        int width;
        int height;
    };
    const Case cases[] = {
        {window.library().pngDigest(), 480, 270},
        {window.library().svgDigest(), 400, 160},
    };
    for (const Case &image : cases) {
        SCOPED_TRACE(image.digest.toStdString());
        // Asking the coordinator directly first separates two failures: no answer for the digest,
        // or an answer that the engine did not get or could not decode.
        EXPECT_TRUE(coordinator().answer(QUrl(u"nvl://asset/"_s + image.digest)).found())
            << "the coordinator has no answer for the image";
        const QString selector = u"img[src=\"nvl://asset/"_s + image.digest + u"\"]"_s;
        // The selector contains double quotes, so it goes into the script as an escaped literal.
        // `complete` is also true for an image that failed, with a natural size of 0, so the wait
        // below ends either way and the size checks decide.
        const QString sizeScript = u"(() => { const image = document.querySelector("_s + jsonLiteral(selector)
            + u"); return image && image.complete ? [image.naturalWidth, image.naturalHeight] : null; })()"_s;
        ASSERT_TRUE(waitUntil([&] { return read(sizeScript).toList().size() == 2; }))
            << "the image never finished loading";
        const QVariantList size = read(sizeScript).toList();
        EXPECT_EQ(size.at(0).toInt(), image.width) << "naturalWidth 0 means the scheme did not serve the image";
        EXPECT_EQ(size.at(1).toInt(), image.height);
    }
}

TEST_F(ArticleWidgetWeb, ScriptInTheArticleBodyNeverRuns)
{
    // The page's own scripts are off; the content-security policy would refuse this
    // inline script too. Either way the marker it sets must stay unset.
    EXPECT_FALSE(window.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_EQ(read(u"document.querySelectorAll('article.prose script').length"_s).toInt(), 1)
        << "the script element is part of the page (the marker test would prove nothing without it)";
    // String() turns the null of a missing attribute into the text "null". A bare null could not
    // be told from a script that gave no answer.
    EXPECT_EQ(read(u"String(document.documentElement.getAttribute('data-script-ran'))"_s).toString(), u"null"_s);
    EXPECT_EQ(read(u"document.title"_s).toString(), u"Reading slowly, on purpose"_s);
}

// Changing the record key must give the page a new token, and with it a new address. The old
// address is tried twice: by asking the coordinator directly, then through the engine.
TEST_F(ArticleWidgetWeb, NewPageKeyLoadsANewTokenAndTheOldAddressIsRefused)
{
    const QUrl oldPage = coordinator().page();
    const QString oldToken = coordinator().token();

    ReaderDocument other = window.library().document(WebArticleFixture::otherKey());
    // The dark flag is set so that the colour beneath the page has to change along with the
    // article.
    other.dark = true;
    ASSERT_TRUE(window.show(other));
    EXPECT_NE(coordinator().token(), oldToken);
    EXPECT_EQ(window.page()->backgroundColor(), ArticleViewCoordinator::underPageColor(true));
    EXPECT_EQ(view().url(), coordinator().page());
    EXPECT_EQ(read(u"document.title"_s).toString(), u"A second page"_s);

    // The answer depends on the token that is current now: the same address that was served before
    // window.show() gets UrlNotFound after it.
    EXPECT_EQ(coordinator().answer(oldPage).error, QWebEngineUrlRequestJob::UrlNotFound);
    const ArticleViewCoordinator::Answer current = coordinator().answer(coordinator().page());
    EXPECT_TRUE(current.found());
    EXPECT_EQ(current.bytes, coordinator().html());

    // The live handler of the view's profile: a second page on that profile (past the
    // view's navigation rule) gets nothing for the old address and the new page for the
    // current one.
    QWebEnginePage probe(coordinator().profile());
    // The spy is made before the first load so that no signal is missed, and its entries add up:
    // index 0 is the old address, index 1 the current one. The probe is a local object, so it is
    // destroyed before the shared profile it uses, as Qt WebEngine requires.
    QSignalSpy finished(&probe, &QWebEnginePage::loadFinished);
    probe.load(oldPage);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool()) << "the old page address was served";
    probe.load(coordinator().page());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    EXPECT_TRUE(finished.at(1).at(0).toBool()) << "the current page address was refused";
    // Scripts in the application world are kept apart from the page's own but see the same DOM, so
    // the title is that of the served document.
    EXPECT_EQ(evaluate(probe, u"document.title"_s, QWebEngineScript::ApplicationWorld).value_or(QVariant()).toString(),
        u"A second page"_s);
}

TEST_F(ArticleWidgetWeb, OnlyTheCurrentPageStaysInTheViewsHistory)
{
    // SetUp left the main article on screen, so the loop begins with the other one; that way both
    // rounds replace the page and could leave an entry behind.
    for (const RecordKey &key : {WebArticleFixture::otherKey(), WebArticleFixture::mainKey()}) {
        ASSERT_TRUE(window.show(window.library().document(key)));
        EXPECT_EQ(window.page()->history()->count(), 1) << "replaced pages are still in the history";
        EXPECT_FALSE(window.page()->history()->canGoBack());
        EXPECT_EQ(window.page()->history()->currentItem().url(), coordinator().page());
    }
}

// A web page object serves a limited number of articles and is then replaced by a fresh one. This
// test uses up the share and checks that the successor has the settings, images, bridge, zoom and
// history that the old page had.
TEST_F(ArticleWidgetWeb, AfterItsShareOfArticlesANewPageServesTheViewAsTheOldOneDid)
{
    // The shared window has loaded some articles on its page already; within a page's
    // share from here the page must make way, and not before its share is used up.
    const QPointer<QWebEnginePage> spent = window.page();
    // 1.25 has an exact binary form, so the layout's devicePixelRatio can be compared with ==
    // below. That ratio equals the zoom factor on a screen whose own scale is 1.
    const qreal zoom = 1.25;
    spent->setZoomFactor(zoom);
    // Two keys shown in turn make every round a change of article; showing the same one again
    // would not need a load.
    const RecordKey keys[] = {WebArticleFixture::otherKey(), WebArticleFixture::mainKey()};
    int shown = 0;
    // The bound keeps a page that is never replaced from looping forever. With a share of 3, shown
    // runs from 0 to 3, so at most 4 articles are shown before the checks below fail.
    while (window.page() == spent && shown <= ArticleViewCoordinator::loadsPerPage) {
        ASSERT_TRUE(window.show(window.library().document(keys[shown % 2])));
        ++shown;
    }
    // The QPointer turns null only when the page object is destroyed, so this asks for more than a
    // swap: the old page must not linger beside the new one.
    EXPECT_TRUE(spent.isNull()) << "the old page is still alive after " << shown << " articles";
    const QPointer<QWebEnginePage> renewed = window.page();
    ASSERT_NE(renewed, nullptr);

    // The new page: the same profile and restrictions, the article and its images served,
    // the reading world's bridge reporting, one history entry.
    ASSERT_TRUE(window.show(mainDocument()));
    // The handler that answers the reader's addresses belongs to the profile; on another profile
    // the new page could load neither the article nor its images.
    EXPECT_EQ(renewed->profile(), coordinator().profile());
    EXPECT_FALSE(renewed->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_EQ(read(u"document.title"_s).toString(), u"Reading slowly, on purpose"_s);
    // Three results are kept apart: -1 while the image is missing or unfinished, 0 when it failed,
    // and its width when it loaded. The wait ends on either of the last two.
    const QString imageWidth = u"(() => { const image = document.querySelector('img[src=\"nvl://asset/"_s
        + window.library().pngDigest() + u"\"]'); return image && image.complete ? image.naturalWidth : -1; })()"_s;
    ASSERT_TRUE(waitUntil([&] { return read(imageWidth).toInt() >= 0; })) << "the image never finished loading";
    EXPECT_EQ(read(imageWidth).toInt(), 480) << "the new page's images are not served";
    EXPECT_EQ(renewed->history()->count(), 1);
    EXPECT_TRUE(waitUntil([&] { return read(u"window.devicePixelRatio"_s).toDouble() == zoom; }))
        << "the reader's zoom was lost: the page lays out at " << read(u"window.devicePixelRatio"_s).toDouble();
    // Back to 1 for two reasons: the pixel check below needs page coordinates that equal widget
    // coordinates, and later tests use this same window.
    renewed->setZoomFactor(1);
    ASSERT_TRUE(waitUntil([&] { return read(u"window.devicePixelRatio"_s).toDouble() == 1; }));
    // It is shown and draws in the view: the drawing's sun is on screen where the page
    // lays the image out.
    EXPECT_EQ(read(u"document.visibilityState"_s).toString(), u"visible"_s);
    // An image can be complete before its pixels are decoded, and a grab taken in between would
    // show the paper where the drawing belongs.
    ASSERT_TRUE(window.imagesDecoded());
    read(u"window.scrollTo(0, 0)"_s);
    const QVariantList box = read(u"(() => { const box = document.querySelector('img[src=\"nvl://asset/"_s
        + window.library().pngDigest() + u"\"]').getBoundingClientRect(); return [box.left, box.top]; })()"_s)
                                 .toList();
    ASSERT_EQ(box.size(), 2);
    // The offset lies inside the 480 by 270 drawing, counted from its top left corner. If the
    // image is laid out at 40, 300, the pixel tested is 400, 370.
    const QPoint onImage = QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())) + QPoint(360, 70);
    const QColor sun(0xff, 0xc8, 0x3d);
    QColor drawn;
    // The three channel differences are added and may come to 6 in total, which allows for colour
    // rounding. A drawn colour of 254, 199, 63 differs from 255, 200, 61 by 1 + 1 + 2 = 4 and
    // passes. The grab is repeated because painting follows layout with a delay.
    EXPECT_TRUE(waitUntil([&] {
        drawn = view().grab().toImage().pixelColor(onImage);
        return std::abs(drawn.red() - sun.red()) + std::abs(drawn.green() - sun.green())
            + std::abs(drawn.blue() - sun.blue())
            <= 6;
    })) << "the view shows "
        << drawn.name().toStdString() << " on the image (it has " << sun.name().toStdString() << ")";

    // The scrolling above may have made the page script send reports of its own, so the lists are
    // emptied before the posted one.
    window.clearReports();
    const double fraction = 0.4321;
    // JSON is also a valid JavaScript expression, so the text can stand directly as the argument
    // of post(). The double survives the trip unchanged, which is what allows the comparison with
    // == below.
    const QByteArray report
        = QJsonDocument(QJsonObject {{u"token"_s, coordinator().token()}, {u"fraction"_s, fraction}})
              .toJson(QJsonDocument::Compact);
    // The script returns true only after post() has run. Without a bridge it throws, no answer
    // comes, and toBool() gives false.
    ASSERT_TRUE(
        read(u"(() => { window.__nvlBridge.post("_s + QString::fromUtf8(report) + u"); return true; })()"_s).toBool())
        << "the new page's reading world has no bridge";
    // The list is searched, not compared as a whole, because the page's own reports may stand
    // beside the posted one.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(window.progress.cbegin(), window.progress.cend(),
            [&](const ReaderWebWindow::Progress &progress) { return progress.fraction == fraction; });
    })) << "the new page's position report never arrived";

    // The new page starts its own share: the next article stays on it.
    ASSERT_TRUE(window.show(window.library().document(WebArticleFixture::otherKey())));
    // If the loads of the spent page still counted, this further article would bring yet another
    // page.
    EXPECT_EQ(window.page(), renewed.data());
}

// Each click has two possible outcomes: the link is handed to onLink, or it is not. Both leave the
// view on its page, and neither opens a window.
TEST_F(ArticleWidgetWeb, ClicksOnWebLinksReachOnLinkAndNothingElseDoes)
{
    const QUrl web(WebArticleFixture::webLink());
    struct Case
    {
        QString selector;
        std::optional<QString> link; // what onLink receives, fully encoded
        QString heading = {}; // where an in-page link takes the page (its address stays)
    };
    const Case cases[] = {
        {u"#web-link"_s, WebArticleFixture::webLink()},
        {u"#new-window-link"_s, WebArticleFixture::newWindowLink()},
        {u"#mail-link"_s, std::nullopt},
        {u"#fragment-link"_s, std::nullopt, WebArticleFixture::publicHeading()},
    };
    // Counted before the first click and compared after the last, so a window opened late by an
    // earlier link is noticed too.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    for (const Case &link : cases) {
        SCOPED_TRACE(link.selector.toStdString());
        window.clearReports();
        ASSERT_NO_FATAL_FAILURE(click(link.selector));
        if (link.link) {
            ASSERT_TRUE(waitUntil([&] { return !window.links.isEmpty(); })) << "no link reached onLink";
            // The whole list is compared, so a link delivered twice fails as well as a wrong one.
            EXPECT_EQ(texts(window.links), std::vector<std::string> {link.link->toStdString()});
        } else {
            // An in-page link moves the page; the next click must aim at where it went.
            if (!link.heading.isEmpty()) {
                // Arrival is told by focus: the heading must have become the document's active
                // element. The address cannot tell it, since it has to stay without a fragment.
                const QString focused
                    = u"document.activeElement && document.activeElement.id === "_s + jsonLiteral(link.heading);
                ASSERT_TRUE(waitUntil([&] { return read(focused).toBool(); })) << "the in-page link went nowhere";
                EXPECT_EQ(view().url(), coordinator().page());
            }
            // Clicks are handled in order: once a following click on the web link has
            // arrived, this one has been decided.
            ASSERT_NO_FATAL_FAILURE(click(u"#web-link"_s));
            ASSERT_TRUE(waitUntil([&] { return !window.links.isEmpty(); })) << "the control click never arrived";
            // Exactly one entry is expected, the control link. Had the mail or in-page link been
            // delivered, it would stand before it in the list.
            EXPECT_EQ(texts(window.links), texts({web}));
        }
        // Refused navigations leave the page where it is.
        EXPECT_EQ(view().url(), coordinator().page());
        // A navigation that was started and then dropped could leave the address right but the
        // coordinator waiting for a load, so its state is checked as well.
        EXPECT_TRUE(coordinator().loaded());
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "a link opened a window";
}

// When the render process dies, the coordinator must load the same page again under the same
// token, in a new process, without the caller showing the article a second time.
TEST_F(ArticleWidgetWeb, KilledRenderProcessBringsTheSamePageBack)
{
    const QString token = coordinator().token();
    const QUrl page = coordinator().page();
    const QByteArray html = coordinator().html();
    const qint64 pid = window.page()->renderProcessPid();
    // This check also guards the kill below: kill() with pid 0 signals the caller's whole process
    // group, which would end the test program itself.
    ASSERT_GT(pid, 0);

    // The three spies exist before the kill, so a quick recovery cannot slip past them.
    QSignalSpy terminated(window.page(), &QWebEnginePage::renderProcessTerminated);
    QSignalSpy ready(&coordinator(), &ArticleViewCoordinator::pageReady);
    QSignalSpy pageScripts(&coordinator(), &ArticleViewCoordinator::pageScriptRun);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return terminated.count() == 1; })) << "the web engine never saw the process end";
    ASSERT_TRUE(waitUntil([&] { return ready.count() >= 1; })) << "the page was not ready again";

    // Token, address and bytes are compared with the values saved before the kill: recovery
    // reloads the page and does not make a new one, so reports under the old token remain valid.
    EXPECT_EQ(coordinator().token(), token);
    EXPECT_EQ(coordinator().page(), page);
    EXPECT_EQ(coordinator().html(), html);
    EXPECT_EQ(view().url().adjusted(QUrl::RemoveFragment), page);
    // A new process id shows that the title read next comes from a document built again.
    EXPECT_NE(window.page()->renderProcessPid(), pid);
    EXPECT_EQ(read(u"document.title"_s).toString(), u"Reading slowly, on purpose"_s);
    const QString imageLoaded = u"(() => { const image = document.querySelector("_s
        + jsonLiteral(u"img[src=\"nvl://asset/"_s + window.library().pngDigest() + u"\"]"_s)
        + u"); return !!image && image.complete && image.naturalWidth > 0; })()"_s;
    EXPECT_TRUE(waitUntil([&] { return read(imageLoaded).toBool(); })) << "the image did not come back";
    // The page script ran again on the new document, with the same page's arguments.
    ASSERT_GE(pageScripts.count(), 1);
    // Each entry of the spy is the argument list of one signal; the last entry's first argument is
    // the text of the script that ran after the reload.
    EXPECT_EQ(pageScripts.last().first().toString(), coordinator().pageScriptCall());
    EXPECT_TRUE(pageScripts.last().first().toString().contains(token));
}

TEST_F(ArticleWidgetWeb, SizeAndAppearanceApplyToTheLoadedPage)
{
    struct Case
    {
        double size;
        bool dark;
        QString paper;
        QString font;
        QString expected; // --body-size, theme, paper, font and the body text's computed size
    };
    // Each row changes the size, theme, paper and font of the row before, so a value that was not
    // applied shows up as a leftover from the previous round.
    const Case cases[] = {
        {22, false, u"white"_s, u"system"_s, u"22px|light|white|system|22px"_s},
        {18.5, true, u"gray"_s, u"serif"_s, u"18.5px|dark|gray|serif|18.5px"_s},
        {18, false, u"white"_s, u"system"_s, u"18px|light|white|system|18px"_s},
    };
    const QString token = coordinator().token();
    // The spy starts after the load done by SetUp, so its count covers only what the appearance
    // changes cause, and it must be 0 after all rounds.
    QSignalSpy loads(window.page(), &QWebEnginePage::loadStarted);
    for (const Case &appearance : cases) {
        SCOPED_TRACE(appearance.expected.toStdString());
        ArticleView values = window.values(mainDocument());
        values.size = appearance.size;
        values.document.dark = appearance.dark;
        values.document.paper = appearance.paper;
        values.document.fontFamily = appearance.font;
        ASSERT_TRUE(window.show(values));
        // The first four parts are what was set on the root element, the fifth is what a paragraph
        // computes to, which shows that the style sheet uses the variable. Size 18.5 with dark,
        // gray and serif reads "18.5px|dark|gray|serif|18.5px".
        const QString shown = read(u"(() => { const root = document.documentElement;"
                                   " return [root.style.getPropertyValue('--body-size'), root.dataset.theme,"
                                   " root.dataset.paper, root.dataset.font,"
                                   " getComputedStyle(document.querySelector('article.prose p')).fontSize].join('|');"
                                   " })()"_s)
                                  .toString();
        EXPECT_EQ(shown, appearance.expected);
        EXPECT_EQ(coordinator().token(), token) << "an appearance change made a new page";
    }
    EXPECT_EQ(loads.count(), 0) << "an appearance change reloaded the page";
}

TEST_F(ArticleWidgetWeb, HeadingJumpAndScrollToTopMoveTheLoadedPage)
{
    const QString heading = WebArticleFixture::localHeading();
    // Where the heading stands under the viewport's top edge (its scroll margin), and
    // whether the page rests there.
    const QString headingOffset = u"(() => { const element = document.getElementById("_s + jsonLiteral(heading)
        + u"); return element.getBoundingClientRect().top - parseFloat(getComputedStyle(element).scrollMarginTop); })()"_s;
    ArticleView values = window.values(mainDocument());

    values.jump = HeadingJump(heading);
    ASSERT_TRUE(window.show(values));
    // The jump may scroll smoothly: wait for the heading to arrive.
    EXPECT_TRUE(waitUntil([&] { return std::abs(read(headingOffset).toDouble()) < 2; }))
        << "the heading stands " << read(headingOffset).toDouble() << " px from where a jump puts it";

    // The values still carry the jump that was just carried out; only this id is new. The view has
    // to recognise the old jump as done, or the page would leave the top again.
    values.scrollTopRequest = QUuid::createUuid();
    ASSERT_TRUE(window.show(values));
    EXPECT_EQ(read(u"window.scrollY"_s).toDouble(), 0) << "a scroll-to-top request left the page down";

    // Both at once: the scroll to the top wins and the jump is used up.
    read(u"window.scrollTo(0, 300)"_s);
    // The page was first moved to 300, so a position of 0 afterwards is the work of this request
    // and not a leftover of the one before.
    values.jump = HeadingJump(heading);
    values.scrollTopRequest = QUuid::createUuid();
    ASSERT_TRUE(window.show(values));
    EXPECT_EQ(read(u"window.scrollY"_s).toDouble(), 0);
    EXPECT_GT(read(headingOffset).toDouble(), 100) << "the jump ran as well";
}

// Where the heading stands under the viewport's top edge less its scroll margin (0 where
// a jump puts it).
QString headingOffsetScript(const QString &heading)
{
    // For a scroll margin of 24, a heading 24 px below the edge gives 0 and one at 524 gives 500;
    // a negative result means the page has gone past it.
    return u"(() => { const element = document.getElementById("_s + jsonLiteral(heading)
        + u"); return element.getBoundingClientRect().top - parseFloat(getComputedStyle(element).scrollMarginTop); })()"_s;
}

TEST_F(ArticleWidgetWeb, HeadingJumpsLandAtOnceWhenMotionIsReduced)
{
    const QString heading = WebArticleFixture::localHeading();
    const QString offset = headingOffsetScript(heading);
    // Every place the page passes through on its way, from the first scroll event on.
    const QString recordPlaces
        = u"(() => { window.__nvlTestPlaces = [];"
          " if (!window.__nvlTestRecording) { window.__nvlTestRecording = true;"
          "  window.addEventListener('scroll', () => window.__nvlTestPlaces.push(window.scrollY),"
          "  {passive: true}); } })()"_s;
    // Both rounds run on the same loaded page with the same heading, so reduceMotion is the only
    // difference between them.
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ArticleView values = window.values(mainDocument());
        values.reduceMotion = reduce;
        // The first round leaves the page at the heading. A new id sends it back up, so that the
        // second jump has a distance to cover.
        values.scrollTopRequest = QUuid::createUuid();
        ASSERT_TRUE(window.show(values));
        ASSERT_EQ(read(u"window.scrollY"_s).toDouble(), 0);
        // The listener is added once per document and the list is emptied at each run. Without the
        // flag the second round would have two listeners and record each place twice.
        read(recordPlaces);

        values.jump = HeadingJump(heading);
        ASSERT_TRUE(window.show(values));
        // Scripts of one page run in order: this one runs right after the jump's.
        const double rightAfter = read(offset).toDouble();
        ASSERT_TRUE(waitUntil([&] { return std::abs(read(offset).toDouble()) < 1; }))
            << "the heading never arrived; it stands " << read(offset).toDouble() << " px off";
        // Taken once the heading has arrived, so this is the scroll position where the jump ends
        // and where the recorded places must end too.
        const double target = read(u"window.scrollY"_s).toDouble();
        QList<double> places;
        for (const QVariant &place : read(u"window.__nvlTestPlaces"_s).toList())
            places.append(place.toDouble());
        ASSERT_FALSE(places.isEmpty());
        EXPECT_EQ(places.last(), target);
        // Places within 1 px of the start or the end do not count as passing through. With a
        // target of 900, 450 counts, while 0.5 and 899.5 do not.
        const bool between = std::any_of(
            places.cbegin(), places.cend(), [&](double place) { return place > 1 && place < target - 1; });
        if (reduce) {
            EXPECT_LT(std::abs(rightAfter), 1) << "the jump did not land at once";
            EXPECT_FALSE(between) << "the page passed through " << places.size() << " places";
        } else {
            // Right after the jump's script a smooth scroll has hardly begun, so the heading still
            // stands well below its place.
            EXPECT_GT(rightAfter, 1) << "the jump landed at once";
            EXPECT_TRUE(between) << "the page did not move through the places between";
        }
    }
}

// The view is shown again with a jump it has already carried out and one other value changed. The
// change must reach the page without repeating the jump.
TEST_F(ArticleWidgetWeb, AfterAJumpChangingOnlyTheTextSizeDoesNotJumpAgain)
{
    const QString heading = WebArticleFixture::localHeading();
    QSignalSpy controls(&coordinator(), &ArticleViewCoordinator::controlsScriptRun);
    ArticleView values = window.values(mainDocument());
    // A jump lands at once here, so a repeated one would show in the very next script.
    values.reduceMotion = true;
    values.jump = HeadingJump(heading);
    ASSERT_TRUE(window.show(values));
    ASSERT_LT(std::abs(read(headingOffsetScript(heading)).toDouble()), 1) << "the jump did not land";

    // 'instant' overrides smooth scrolling set by the style sheet, so the page is at the top
    // before the next script runs.
    read(u"window.scrollTo({top: 0, behavior: 'instant'})"_s);
    // Emptied here so that the count below belongs to the size change alone and not to the jump.
    controls.clear();
    values.size = 21;
    ASSERT_TRUE(window.show(values));
    // Without this check the position of 0 would prove nothing: it would also hold if nothing had
    // been sent to the page.
    ASSERT_EQ(controls.count(), 1) << "the new size was not sent";
    EXPECT_EQ(read(u"window.scrollY"_s).toDouble(), 0) << "the page jumped again";
    EXPECT_EQ(read(u"getComputedStyle(document.querySelector('article.prose p')).fontSize"_s).toString(), u"21px"_s);
}

TEST_F(ArticleWidgetWeb, TheEngineRefusesImagesFromTheWeb)
{
    // The same kind of image from the reader's own scheme loads, one from https is refused
    // by the page's content-security policy (the engine reports the violation), whatever
    // the network would have said.
    const QString png = u"nvl://asset/"_s + window.library().pngDigest();
    const QString remote = u"https://reading.example/pictures/hills.png"_s;
    // The listener is added before the images, because a violation event is not repeated for those
    // who come late. Both images go through the same loop and differ only in id and source.
    const QString insert = u"(() => { window.__nvlTestRefused = [];"
                           " document.addEventListener('securitypolicyviolation', (event) =>"
                           "  window.__nvlTestRefused.push(event.violatedDirective + ' ' + event.blockedURI));"
                           " for (const [id, src] of [['csp-local', "_s
        + jsonLiteral(png) + u"], ['csp-remote', "_s + jsonLiteral(remote)
        + u"]]) {"
          "  const image = document.createElement('img'); image.id = id; image.src = src;"
          "  document.querySelector('article.prose').appendChild(image); } })()"_s;
    read(insert);
    const QString state = u"(() => { const local = document.getElementById('csp-local');"
                          " const remote = document.getElementById('csp-remote');"
                          " return [local.complete && local.naturalWidth > 0, remote.complete,"
                          "  remote.naturalWidth, window.__nvlTestRefused.join('|')]; })()"_s;
    // The state is settled when the local image has pixels, the remote one is complete, which a
    // refused image is too, and at least one violation was recorded. Waiting for all three keeps
    // the checks below from reading a state halfway.
    ASSERT_TRUE(waitUntil([&] {
        const QVariantList now = read(state).toList();
        return now.size() == 4 && now[0].toBool() && now[1].toBool() && !now[3].toString().isEmpty();
    })) << "the images did not settle: "
        << read(state).toStringList().join(u", "_s).toStdString();
    const QVariantList settled = read(state).toList();
    EXPECT_EQ(settled[2].toInt(), 0) << "the remote image has pixels";
    // The entries are joined with a bar, so equality with a single one also shows that the local
    // image caused no violation.
    EXPECT_EQ(settled[3].toString(), u"img-src "_s + remote);
    // The page stays loaded in the shared window, so the added images are taken out again.
    read(u"document.getElementById('csp-local').remove(); document.getElementById('csp-remote').remove()"_s);
}

// One "readingPosition" message posted through the reading world's bridge, as the page
// script posts it, and what the model must get from it.
struct MessageCase
{
    const char *name;
    QJsonObject body; // "token": true stands for the current token
    enum class Expect { nothing, progress, scroll } expect;
    // The anchor and shareSection are compared only for progress cases, and hide only for scroll
    // cases; in the others they keep their defaults and are not looked at.
    std::optional<ReadingAnchor> anchor = {};
    std::optional<QString> shareSection = {};
    bool hide = false;
};

class ArticleWidgetMessages : public ArticleWidgetWeb
{
protected:
    // The body is a copy, so putting in the token leaves the case table as it is. Only a JSON true
    // is replaced; a token that is missing, a number or another text is sent as written, which the
    // refusal cases depend on.
    void post(QJsonObject body)
    {
        if (body.value(u"token"_s) == QJsonValue(true))
            body[u"token"_s] = coordinator().token();
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        const QVariant posted
            = read(u"(() => { window.__nvlBridge.post("_s + QString::fromUtf8(json) + u"); return true; })()"_s);
        ASSERT_TRUE(posted.toBool()) << "the reading world has no bridge";
    }
};

TEST_F(ArticleWidgetMessages, OnlyCheckedReportsOfTheCurrentPageReachTheModel)
{
    using Expect = MessageCase::Expect;
    // A fresh UUID without braces has the form of a real token but belongs to no page, so it can
    // be refused only by comparison, not for its shape.
    const QString stale = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The two headings differ in how they may be reported: the first is accepted as anchor and
    // share section, the second yields a progress report with neither.
    const QString closing = WebArticleFixture::publicHeading();
    const QString notes = WebArticleFixture::localHeading();
    // Every case has its own fraction, so a report of the page's own script (which
    // reports after scrolling) is never mistaken for it.
    const MessageCase cases[] = {
        {"public section",
            {{u"token"_s, true}, {u"fraction"_s, 0.3125}, {u"shareSection"_s, closing}, {u"section"_s, closing},
                {u"offset"_s, 12.5}},
            Expect::progress, ReadingAnchor {closing, 12.5}, closing},
        {"offset missing",
            {{u"token"_s, true}, {u"fraction"_s, 0.3126}, {u"shareSection"_s, u""_s}, {u"section"_s, closing}},
            Expect::progress, ReadingAnchor {closing, 0}},
        {"section without public anchor",
            {{u"token"_s, true}, {u"fraction"_s, 0.3127}, {u"shareSection"_s, notes}, {u"section"_s, notes},
                {u"offset"_s, 4}},
            Expect::progress},
        {"section not text",
            {{u"token"_s, true}, {u"fraction"_s, 0.3128}, {u"shareSection"_s, closing}, {u"section"_s, 5},
                {u"offset"_s, 4}},
            Expect::progress, std::nullopt, closing},
        {"unknown section",
            {{u"token"_s, true}, {u"fraction"_s, 0.3129}, {u"shareSection"_s, u"nowhere"_s},
                {u"section"_s, u"nowhere"_s}, {u"offset"_s, 4}},
            Expect::progress},
        {"stale token", {{u"token"_s, stale}, {u"fraction"_s, 0.3130}, {u"section"_s, closing}}, Expect::nothing},
        {"missing token", {{u"fraction"_s, 0.3131}, {u"section"_s, closing}}, Expect::nothing},
        {"token not text", {{u"token"_s, 7}, {u"fraction"_s, 0.3132}}, Expect::nothing},
        {"fraction as text", {{u"token"_s, true}, {u"fraction"_s, u"0.3133"_s}}, Expect::nothing},
        {"neither fraction nor direction", {{u"token"_s, true}, {u"section"_s, closing}}, Expect::nothing},
        {"direction 0", {{u"token"_s, true}, {u"direction"_s, 0}}, Expect::nothing},
        {"direction 2", {{u"token"_s, true}, {u"direction"_s, 2}}, Expect::nothing},
        {"direction 0.5", {{u"token"_s, true}, {u"direction"_s, 0.5}}, Expect::nothing},
        {"direction as text", {{u"token"_s, true}, {u"direction"_s, u"1"_s}}, Expect::nothing},
        {"direction down", {{u"token"_s, true}, {u"direction"_s, 1}}, Expect::scroll, {}, {}, true},
        {"direction up", {{u"token"_s, true}, {u"direction"_s, -1}}, Expect::scroll, {}, {}, false},
        {"direction with a null fraction", {{u"token"_s, true}, {u"fraction"_s, QJsonValue::Null}, {u"direction"_s, 1}},
            Expect::scroll, {}, {}, true},
        {"direction with a stale token", {{u"token"_s, stale}, {u"direction"_s, 1}}, Expect::nothing},
    };
    // Differs from each fraction in the table, so the closing report cannot be taken for the
    // case's own.
    const double sentinel = 0.9876;
    for (const MessageCase &message : cases) {
        SCOPED_TRACE(message.name);
        window.clearReports();
        ASSERT_NO_FATAL_FAILURE(post(message.body));
        // Messages arrive in order: once the following report is in, this one was decided.
        ASSERT_NO_FATAL_FAILURE(post({{u"token"_s, true}, {u"fraction"_s, sentinel}}));
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(window.progress.cbegin(), window.progress.cend(),
                [&](const ReaderWebWindow::Progress &report) { return report.fraction == sentinel; });
        })) << "the report after the case never arrived";

        // A fraction that is missing, null or text gives -1, a value none of the cases sends, so
        // the search below then finds no report.
        const double fraction = message.body.value(u"fraction"_s).toDouble(-1);
        QList<ReaderWebWindow::Progress> reports;
        for (const ReaderWebWindow::Progress &report : window.progress) {
            if (report.fraction == fraction)
                reports.append(report);
        }
        switch (message.expect) {
        case MessageCase::Expect::progress:
            // A section with offset 12.5 must arrive as an anchor holding both; with the offset
            // left out the anchor keeps the section at 0. A section that is unknown or not text
            // costs the anchor but not the report.
            ASSERT_EQ(reports.size(), 1) << "expected one position report";
            EXPECT_EQ(reports.first().anchor, message.anchor);
            EXPECT_EQ(reports.first().shareSection, message.shareSection);
            EXPECT_EQ(reports.first().key, WebArticleFixture::mainKey());
            EXPECT_TRUE(window.scrolls.isEmpty());
            break;
        case MessageCase::Expect::scroll:
            // Direction 1 must give hide true and -1 hide false. The closing report has no
            // direction, so it adds nothing to this list.
            ASSERT_EQ(window.scrolls.size(), 1) << "expected one scroll report";
            EXPECT_EQ(window.scrolls.first().hide, message.hide);
            EXPECT_EQ(window.scrolls.first().width, view().width());
            EXPECT_EQ(window.scrolls.first().key, WebArticleFixture::mainKey());
            EXPECT_TRUE(reports.isEmpty());
            break;
        case MessageCase::Expect::nothing:
            EXPECT_TRUE(reports.isEmpty()) << "a dropped message reached onProgress";
            EXPECT_TRUE(window.scrolls.isEmpty()) << "a dropped message reached onReadingScroll";
            break;
        }
    }
}

} // namespace
