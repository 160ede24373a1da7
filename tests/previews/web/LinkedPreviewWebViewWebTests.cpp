/*
 * Drives a real LinkedPreviewWebWidget in a shown window and checks the states it reports for web
 * links and for figures. The fixture fills a shared fake website once, then gives every test a
 * fresh window and widget. values() builds a view whose callbacks append to reports and downloads,
 * show() hands it to the widget, and update() delivers the changed current again. A test notes
 * reports.size() before an action and passes it to reaches(), so that older reports cannot satisfy
 * the wait. Scripts from inPage() run in a world apart from the page's own, which is why they work
 * on figure pages too.
 */
#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "previews/LinkedPreviewCoordinator.h"
#include "previews/LinkedPreviewWebWidget.h"
#include "previews/web/PreviewWebSite.h"
#include "reader/web/WebWait.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {

// Names a state in a failed expectation.
void PrintTo(PreviewState state, std::ostream *out)
{
    *out << raw(state).toStdString();
}

namespace {

using testing::evaluate;
using testing::previewServer;
using testing::previewSite;
using testing::waitUntil;

// Every address goes to the loopback server, which answers by path whatever the host.
const QString base = u"http://any.example"_s;

QUrl at(const QString &path)
{
    return QUrl(base + path);
}

// click() finds these links by id. "next" and "blank" share a target and differ only in asking for
// a new window; "archive" and "manual" differ in the download attribute, which decides between a
// failed page and a silent cancel.
const QByteArray linksPage = R"(<!doctype html><html><head><meta charset="utf-8"></head><body>
<p><a id="next" href="/next">next</a></p>
<p><a id="mail" href="mailto:someone@example.org">mail</a></p>
<p><a id="blank" href="/next" target="_blank">new window</a></p>
<p><a id="archive" href="/archive.bin">archive</a></p>
<p><a id="manual" href="/skills/manuals/deck-guide-v1.0.pdf" download>manual</a></p>
</body></html>)";

// One call of onState, kept in order of arrival. A failed load or a refused link is reported
// without an address.
struct Report
{
    PreviewState state;
    bool canGoBack;
    std::optional<QUrl> url;
};

// A red 400 × 300 figure with a blue square at its centre.
QByteArray figurePNG()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The square covers x 180 to 219 and y 130 to 169, so its middle is the image's middle, (200,
    // 150). A blue pixel at the centre of a grab therefore means that the figure is centred. The
    // painter is a temporary and has finished before the image is saved.
    QPainter(&image).fillRect(QRect(180, 130, 40, 40), Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Its width of 40 against the PNG's 400 lets a test tell from naturalWidth alone which of the two
// the page shows.
const QByteArray figureSVG = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
                             R"(<rect width="40" height="30" fill="red"/></svg>)";

ReaderDestination figure(bool withSVG = false)
{
    std::optional<ReaderImageSnapshot::Data> vector;
    if (withSVG)
        vector = ReaderImageSnapshot::Data {u"image/svg+xml"_s, figureSVG};
    // The caption holds markup characters on purpose: it comes back unchanged as the alt text only
    // if the page was built with them escaped.
    return ReaderDestination::image(
        ReaderImageSnapshot::make(u"fig-1"_s, u"Flow <in> & \"out\""_s, {u"image/png"_s, figurePNG()}, vector));
}

bool isBlue(QRgb pixel)
{
    // Pure blue passes with room to spare for colour conversion in the engine, while pixels
    // blended with the red around the square drop out.
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

// Counts pixels of the grab, so two counts compare only between grabs of a view of the same size.
qint64 bluePixels(const QImage &image)
{
    qint64 blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            blue += isBlue(image.pixel(x, y));
    }
    return blue;
}

class PreviewWeb : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The pages stay in place for all tests, and only the log of
    // requests is cleared between them.
    static void SetUpTestSuite()
    {
        testing::FakeWebsite &site = previewSite();
        site.put("/page", linksPage, "text/html; charset=utf-8");
        site.put("/next",
            R"(<!doctype html><title>next</title><p>next page</p><p><a id="mail" href="mailto:a@example.org">mail</a>)",
            "text/html");
        // The 404 carries a readable body, so a failure has to come from the status and not from
        // an empty page.
        site.put("/gone", {"<!doctype html><p>gone</p>", "text/html", 404, {}, {}});
        site.put("/with-missing-image", R"(<!doctype html><p>text</p><img src="/missing.png" alt="x">)", "text/html");
        // Bytes of a type the engine cannot display, so following the link ends in a download
        // instead of a page.
        site.put("/archive.bin", QByteArray(64, '\x01'), "application/octet-stream");
        site.put("/skills/manuals/deck-guide-v1.0.pdf", "%PDF-1.4\n%%EOF\n", "application/pdf");
        site.put("/stall", "<!doctype html><p>never</p>", "text/html");
        site.stall("/stall", 0);
    }

    void SetUp() override
    {
        // The site outlives each test. Without this, the figure test that expects an empty list of
        // requests would see those of the tests before it.
        previewSite().clearRequests();
        m_window = std::make_unique<QWidget>();
        m_window->resize(960, 680);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_widget = new LinkedPreviewWebWidget(m_window.get());
    }

    void TearDown() override
    {
        // The widget (page, then profile) goes before its window.
        delete m_widget;
        m_widget = nullptr;
        // Deleting a widget takes it out of its parent's children, so the window does not delete
        // it a second time.
        m_window.reset();
    }

    // The callbacks capture the fixture. That holds because TearDown deletes the widget while the
    // two lists still exist.
    LinkedPreviewWebView values(const ReaderDestination &destination, bool expanded = false)
    {
        LinkedPreviewWebView view {destination, expanded, 1.0, std::nullopt, {}, {}};
        view.onState = [this](PreviewState state, bool canGoBack, const std::optional<QUrl> &url) {
            reports.append({state, canGoBack, url});
        };
        view.onDownload = [this](const Url &url) { downloads.append(url); };
        return view;
    }

    // Makes the web view for `view` in the shown window.
    void show(const LinkedPreviewWebView &view)
    {
        // Kept so that a test can change one field of current and deliver the whole view again
        // with update().
        current = view;
        widget().setPreviewView(current);
        m_window->layout()->addWidget(&widget());
        m_window->show();
        // A fatal assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(nvl::testing::waitForExposed(m_window.get()));
    }

    // Sends everything again, including a command that has already run; the widget has to
    // recognise the repeat.
    void update() { widget().setPreviewView(current); }

    LinkedPreviewWebWidget &widget() const { return *m_widget; }
    // Usable only after show(), since the web view is made for the view handed over there.
    QWebEngineView &view() const { return *widget().webView(); }
    LinkedPreviewCoordinator &coordinator() const { return *widget().coordinator(); }

    // Waits for a report of `state` after the first `seen` reports, and for it to be the
    // latest one.
    ::testing::AssertionResult reaches(PreviewState state, qsizetype seen = 0)
    {
        // With seen at 3, a fourth report must arrive and the newest one must have the state. A
        // state that comes and goes between two polls is not noticed, so tests that forbid a state
        // walk through all the reports instead.
        const bool reached = waitUntil([&] { return reports.size() > seen && reports.last().state == state; });
        if (reached)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "never reached " << raw(state).toStdString() << "; reports:";
        for (const Report &report : reports)
            failure << ' ' << raw(report.state).toStdString();
        return failure;
    }

    // Runs `source` in a script world of its own, which works with the page's scripts off.
    QVariant inPage(const QString &source) const
    {
        // A script that throws or gives no answer yields an invalid QVariant, which reads as 0,
        // false or an empty list. A polling test then simply tries again.
        return evaluate(*view().page(), source, QWebEngineScript::ApplicationWorld).value_or(QVariant());
    }

    // A real click on the middle of the element with the given id.
    void click(const QString &id)
    {
        // The box is measured from the viewport's corner, which is also the origin for the mouse
        // position. For an unknown id the script throws, the list comes back empty and the size
        // check below reports it.
        const QVariantList xy = inPage(u"(() => { const box = document.getElementById('"_s + id
            + u"').getBoundingClientRect(); return [box.left + box.width / 2, box.top + box.height / 2]; })()"_s)
                                    .toList();
        ASSERT_EQ(xy.size(), 2) << "no element " << id.toStdString();
        // The engine takes its input in an inner widget, which the view exposes as its focus
        // proxy. A click sent to the view itself would not reach the page.
        QWidget *target = view().focusProxy();
        ASSERT_NE(target, nullptr) << "the web view has no input widget";
        QTest::mouseClick(
            target, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
    }

    LinkedPreviewWebView current;
    QList<Report> reports;
    QList<Url> downloads;

private:
    std::unique_ptr<QWidget> m_window;
    LinkedPreviewWebWidget *m_widget = nullptr;
};

// -- Web links --------------------------------------------------------------------------

TEST_F(PreviewWeb, AWebLinkReportsLoadingThenReadyWithItsAddress)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    EXPECT_EQ(reports.first().state, PreviewState::loading);
    EXPECT_EQ(reports.last().url, at(u"/page"_s));
    EXPECT_FALSE(reports.last().canGoBack);
    EXPECT_TRUE(previewSite().requestedTargets().contains("/page"));
    // A request line with the full address is the form used towards a proxy, so the engine went
    // through the loopback server for this host.
    EXPECT_TRUE(previewServer().requestLines().contains("GET http://any.example/page HTTP/1.1"));

    // Its own profile, off the record, without the "nvl" handler; the page's scripts run.
    QWebEngineProfile *profile = view().page()->profile();
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QWebEngineProfile::defaultProfile());
    EXPECT_EQ(profile->urlSchemeHandler("nvl"), nullptr);
    EXPECT_EQ(evaluate(*view().page(), u"1 + 1"_s, QWebEngineScript::MainWorld).value_or(QVariant()).toInt(), 2);
}

TEST_F(PreviewWeb, AMainFrameErrorStatusFails)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/gone"_s)))));
    ASSERT_TRUE(reaches(PreviewState::failed));
    EXPECT_TRUE(previewSite().requestedTargets().contains("/gone"));
    // The 404's body can finish loading like any other page, so this makes sure that ready was not
    // reported on the way to failed.
    for (const Report &report : reports)
        EXPECT_NE(report.state, PreviewState::ready);
}

TEST_F(PreviewWeb, AMissingImageInsideThePageLeavesItReady)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/with-missing-image"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    // Shows that the image was really asked for, so the page is ready in spite of its failure and
    // not because it was skipped.
    EXPECT_TRUE(previewSite().requestedTargets().contains("/missing.png"));
    for (const Report &report : reports)
        EXPECT_NE(report.state, PreviewState::failed);
}

TEST_F(PreviewWeb, AMailLinkIsRefusedAsFailed)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    const qsizetype seen = reports.size();
    ASSERT_NO_FATAL_FAILURE(click(u"mail"_s));
    ASSERT_TRUE(reaches(PreviewState::failed, seen));
    // The refusal is reported without an address, yet the view and the coordinator both stay on
    // /page. The address the coordinator keeps is the one a later reload goes to.
    EXPECT_EQ(reports.last().url, std::nullopt);
    EXPECT_EQ(view().url(), at(u"/page"_s)) << "the page stays";
    EXPECT_EQ(coordinator().lastRequestedURL(), at(u"/page"_s));
}

TEST_F(PreviewWeb, ANewWindowLinkLoadsInPlace)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    const qsizetype seen = reports.size();
    ASSERT_NO_FATAL_FAILURE(click(u"blank"_s));
    ASSERT_TRUE(reaches(PreviewState::ready, seen));
    EXPECT_EQ(reports.last().url, at(u"/next"_s));
    // The page took a new entry in this view's history, as an ordinary link would, so the way back
    // to /page is open.
    EXPECT_TRUE(reports.last().canGoBack);
    EXPECT_EQ(view().url(), at(u"/next"_s));
    EXPECT_EQ(coordinator().lastRequestedURL(), at(u"/next"_s));
}

TEST_F(PreviewWeb, ReloadReturnsToTheLastAllowedAddressAndCommandsRunOnce)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    qsizetype seen = reports.size();
    ASSERT_NO_FATAL_FAILURE(click(u"next"_s));
    ASSERT_TRUE(reaches(PreviewState::ready, seen));
    seen = reports.size();
    // The page at /next has a mail link of its own for this step. The refusal must leave /next,
    // and not the mailto address, as the one to reload.
    ASSERT_NO_FATAL_FAILURE(click(u"mail"_s));
    ASSERT_TRUE(reaches(PreviewState::failed, seen));

    seen = reports.size();
    current.command = PreviewCommand::make(PreviewCommand::Kind::reload);
    update();
    ASSERT_TRUE(reaches(PreviewState::ready, seen));
    EXPECT_EQ(reports.last().url, at(u"/next"_s));
    // Reloading adds no history entry and removes none, so /page still lies behind /next.
    EXPECT_TRUE(reports.last().canGoBack);

    seen = reports.size();
    current.command = PreviewCommand::make(PreviewCommand::Kind::back);
    update();
    ASSERT_TRUE(reaches(PreviewState::ready, seen));
    EXPECT_EQ(reports.last().url, at(u"/page"_s));
    EXPECT_FALSE(reports.last().canGoBack);

    // The same back delivered again does nothing; a fresh reload after it runs once, so
    // whatever the repeat would have started shows up before the reload's reports.
    seen = reports.size();
    update();
    update();
    current.command = PreviewCommand::make(PreviewCommand::Kind::reload);
    update();
    update();
    ASSERT_TRUE(reaches(PreviewState::ready, seen));
    // One reload delivered twice must give one loading report. A second run of either command
    // would add another and make the count 2.
    const auto loads = std::count_if(
        reports.begin() + seen, reports.end(), [](const Report &r) { return r.state == PreviewState::loading; });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(reports.last().url, at(u"/page"_s)) << "back went back twice";
}

TEST_F(PreviewWeb, AResponseTheViewCannotShowFails)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    const qsizetype seen = reports.size();
    ASSERT_NO_FATAL_FAILURE(click(u"archive"_s));
    // Followed as a plain link, the response has to show as a failure, because the reader expected
    // a page. The link with the download attribute, in the next test, produces no report at all.
    ASSERT_TRUE(reaches(PreviewState::failed, seen));
    EXPECT_TRUE(previewSite().requestedTargets().contains("/archive.bin"));
    EXPECT_TRUE(downloads.isEmpty());
}

TEST_F(PreviewWeb, ADownloadLinkIsCancelledWithoutAReport)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/page"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    // Connected after the coordinator, so this sees the download once it has been judged.
    std::optional<QWebEngineDownloadRequest::DownloadState> judged;
    QObject::connect(view().page()->profile(), &QWebEngineProfile::downloadRequested, &view(),
        [&](QWebEngineDownloadRequest *download) { judged = download->state(); });
    const qsizetype seen = reports.size();
    ASSERT_NO_FATAL_FAILURE(click(u"manual"_s));
    // An empty optional means that no download began, which keeps a click that did nothing apart
    // from a download that was cancelled.
    ASSERT_TRUE(waitUntil([&] { return judged.has_value(); })) << "the download link started nothing";
    EXPECT_EQ(*judged, QWebEngineDownloadRequest::DownloadCancelled);
    // Plain http is no official address: the manual rule refuses it, silently.
    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_EQ(reports.size(), seen);
    EXPECT_EQ(view().url(), at(u"/page"_s));
}

TEST_F(PreviewWeb, ALoadPastItsDeadlineFails)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/stall"_s)))));
    // Waits until the server has the request, so that the load is truly under way when the
    // deadline is shortened.
    ASSERT_TRUE(waitUntil([] { return previewSite().requestedTargets().contains("/stall"); }));
    ASSERT_EQ(reports.last().state, PreviewState::loading);
    // The server holds the answer back; the deadline, cut short now, ends the wait.
    coordinator().setLoadDeadline(1ms);
    ASSERT_TRUE(reaches(PreviewState::failed));
    EXPECT_EQ(reports.last().url, std::nullopt);
}

TEST_F(PreviewWeb, AWebLinkIsNeverZoomed)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/next"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    current.magnification = 2.0;
    update();
    // The requested 2 is dropped for a web link and the coordinator stays at 1. The empty inline
    // width below shows that no zoom styling was written into the site's page.
    EXPECT_EQ(coordinator().magnification(), 1.0);
    EXPECT_EQ(inPage(u"document.documentElement.style.width"_s).toString(), QString());
}

// -- Figures ----------------------------------------------------------------------------

TEST_F(PreviewWeb, AFigureShowsOnItsOwnPageWithScriptsOff)
{
    ASSERT_NO_FATAL_FAILURE(show(values(figure())));
    ASSERT_TRUE(reaches(PreviewState::ready));
    EXPECT_EQ(reports.last().url, QUrl(u"nvl://preview/page"_s));
    // The page can be ready before the image is decoded, and naturalWidth is 0 until then. A value
    // of 400 also tells that the PNG is shown.
    ASSERT_TRUE(waitUntil([&] { return inPage(u"document.querySelector('img').naturalWidth"_s).toInt() == 400; }))
        << "the figure never decoded";
    EXPECT_EQ(inPage(u"document.querySelector('img').alt"_s).toString(), u"Flow <in> & \"out\""_s);
    EXPECT_EQ(inPage(u"document.querySelector('img').src"_s).toString(), u"nvl://preview/image"_s);
    // The page's own world runs nothing.
    EXPECT_FALSE(evaluate(*view().page(), u"1 + 1"_s, QWebEngineScript::MainWorld).value_or(QVariant()).isValid());

    QWebEngineProfile *profile = view().page()->profile();
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QWebEngineProfile::defaultProfile());
    // The coordinator itself answers nvl addresses for this profile, which is how the page and its
    // image load without a server.
    EXPECT_EQ(profile->urlSchemeHandler("nvl"), &coordinator());
    EXPECT_EQ(previewSite().requestedTargets(), QList<QByteArray>()) << "a figure page reached the network";

    // A decoded image reaches the screen a frame later.
    QImage shot;
    EXPECT_TRUE(waitUntil([&] {
        // The last grab is kept outside the lambda, so the screenshot and the padding check use
        // the very frame that passed.
        shot = view().grab().toImage();
        return isBlue(shot.pixel(shot.width() / 2, shot.height() / 2));
    })) << "no figure in the middle of the view";
    testing::saveScreenshot(shot, u"linked-preview-figure"_s);
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0xee, 0xee, 0xee)) << "no grey ground in the padding";
}

TEST_F(PreviewWeb, TheExpandedWindowShowsTheDrawing)
{
    ASSERT_NO_FATAL_FAILURE(show(values(figure(true), true)));
    ASSERT_TRUE(reaches(PreviewState::ready));
    // The figure has both forms, and 40 is the drawing's width: the expanded view picks the SVG
    // over the 400 pixel PNG.
    ASSERT_TRUE(waitUntil([&] { return inPage(u"document.querySelector('img').naturalWidth"_s).toInt() == 40; }))
        << "the drawing never decoded";
}

TEST_F(PreviewWeb, AFigurePageRefusesEveryOtherAddress)
{
    ASSERT_NO_FATAL_FAILURE(show(values(figure())));
    ASSERT_TRUE(reaches(PreviewState::ready));
    const qsizetype seen = reports.size();
    // The address is set from the application world, because the page's own scripts are off. The
    // refusal must come before any request leaves, which the list of targets confirms at the end.
    inPage(u"location.href = 'http://any.example/next'; true"_s);
    ASSERT_TRUE(reaches(PreviewState::failed, seen));
    EXPECT_EQ(view().url(), QUrl(u"nvl://preview/page"_s));
    EXPECT_FALSE(previewSite().requestedTargets().contains("/next"));
}

TEST_F(PreviewWeb, MagnificationEnlargesTheFigureAboutTheCentre)
{
    ASSERT_NO_FATAL_FAILURE(show(values(figure())));
    ASSERT_TRUE(reaches(PreviewState::ready));
    ASSERT_TRUE(waitUntil([&] { return inPage(u"document.querySelector('img').naturalWidth"_s).toInt() == 400; }));
    const double widthBefore = inPage(u"document.querySelector('img').getBoundingClientRect().width"_s).toDouble();
    const QImage before = view().grab().toImage();

    current.magnification = 2.0;
    update();
    ASSERT_TRUE(waitUntil([&] {
        // The factor is 1.9 and not 2, to leave room for rounding in the layout.
        return inPage(u"document.querySelector('img').getBoundingClientRect().width"_s).toDouble() > widthBefore * 1.9;
    })) << "the figure did not grow";
    // The point under the view's centre stays the figure's centre.
    const QVariantList centre = inPage(u"(() => { const box = document.querySelector('img').getBoundingClientRect();"
                                       " return [box.left + box.width / 2 - innerWidth / 2,"
                                       " box.top + box.height / 2 - innerHeight / 2]; })()"_s)
                                    .toList();
    // The two numbers are the distances from the figure's middle to the viewport's middle, so 0
    // and 0 mean centred. Two pixels are allowed for rounded scroll positions.
    ASSERT_EQ(centre.size(), 2);
    EXPECT_NEAR(centre[0].toDouble(), 0, 2);
    EXPECT_NEAR(centre[1].toDouble(), 0, 2);

    // Twice as wide and twice as high: the blue square covers four times the pixels.
    QImage after;
    ASSERT_TRUE(waitUntil([&] {
        // Grabs again on every poll, since the layout reports the new size before the enlarged
        // image is painted. The limit is 3.5 and not 4 because blended edge pixels do not count as
        // blue: 1600 pixels would have to become more than 5600.
        after = view().grab().toImage();
        return bluePixels(after) > 3.5 * bluePixels(before);
    })) << "the enlarged figure never showed: "
        << bluePixels(before) << " blue pixels before, " << bluePixels(after) << " after";
    testing::saveScreenshot(after, u"linked-preview-figure-zoom-200"_s);
    EXPECT_TRUE(isBlue(after.pixel(after.width() / 2, after.height() / 2)));

    // Back to 1: the figure fits again.
    current.magnification = 1.0;
    update();
    ASSERT_TRUE(waitUntil([&] {
        return qAbs(inPage(u"document.querySelector('img').getBoundingClientRect().width"_s).toDouble() - widthBefore)
            < 1;
    }));
}

TEST_F(PreviewWeb, AZoomAskedBeforeTheFigureLoadedHoldsOnceItHas)
{
    LinkedPreviewWebView view = values(figure());
    // Set before the widget sees the view, so the zoom arrives when there is no image yet to
    // enlarge.
    view.magnification = 2.0;
    ASSERT_NO_FATAL_FAILURE(show(view));
    ASSERT_TRUE(reaches(PreviewState::ready));
    // At 1 the figure fits inside the padding; at 2 it is wider than the view.
    ASSERT_TRUE(waitUntil([&] {
        return inPage(u"document.querySelector('img').getBoundingClientRect().width > innerWidth"_s).toBool();
    }));
}

TEST_F(PreviewWeb, AnEndedContentProcessFails)
{
    ASSERT_NO_FATAL_FAILURE(show(values(ReaderDestination::web(Url(base + u"/next"_s)))));
    ASSERT_TRUE(reaches(PreviewState::ready));
    const qint64 renderer = view().page()->renderProcessPid();
    // Must come before the kill: a pid of 0 would send the signal to the test's own process group.
    ASSERT_GT(renderer, 0);
    const qsizetype seen = reports.size();
    ASSERT_EQ(::kill(pid_t(renderer), SIGKILL), 0);
    ASSERT_TRUE(reaches(PreviewState::failed, seen));
}

TEST_F(PreviewWeb, EachViewHasItsOwnProfile)
{
    ASSERT_NO_FATAL_FAILURE(show(values(figure())));
    ASSERT_TRUE(reaches(PreviewState::ready));
    // Never shown, since setting the view is enough to make its web view and profile. It is
    // destroyed at the end of the test, before the fixture its callbacks write to.
    LinkedPreviewWebWidget other;
    other.setPreviewView(values(ReaderDestination::web(Url(base + u"/next"_s))));
    ASSERT_NE(other.webView(), nullptr);
    EXPECT_NE(other.webView()->page()->profile(), view().page()->profile());
}

} // namespace
} // namespace nvl
