#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "library/Site.h"
#include "previews/LinkedPreviewCoordinator.h"
#include "support/QtPrinting.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QByteArray svgBytes = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"/>)";
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + "raster";

ReaderImageSnapshot figure(const QString &title, bool withSVG)
{
    const std::optional<ReaderImageSnapshot::Data> vector
        = withSVG ? std::optional(ReaderImageSnapshot::Data {u"image/svg+xml"_s, svgBytes}) : std::nullopt;
    return ReaderImageSnapshot::make(u"fig-1"_s, title, {u"image/png"_s, pngBytes}, vector);
}

ReaderDestination figureDestination(const QString &title = u"Flow"_s, bool withSVG = true)
{
    return ReaderDestination::image(figure(title, withSVG));
}

ReaderDestination webDestination(const QString &url = u"https://example.org/start"_s)
{
    return ReaderDestination::web(Url(url));
}

// The figure page of an empty title, as it must go on the wire, written out in full.
const QByteArray pagePrefix = "<!doctype html>\n"
                              "<html><head><meta charset=\"utf-8\">\n"
                              "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                              "img-src nvl:; style-src 'unsafe-inline'; base-uri 'none'\">\n"
                              "<style>\n"
                              "  html,body {width:100%;height:100%;margin:0;background:#eee;}\n"
                              "  main {width:100%;height:100%;box-sizing:border-box;padding:20px;}\n"
                              "  img {display:block;width:100%;height:100%;object-fit:contain;}\n"
                              "</style></head>\n"
                              "<body><main><img src=\"";

TEST(LinkedPreviewFigurePage, IsTheFixedPageWithTheImageAddressAndTitle)
{
    ASSERT_EQ(pagePrefix.size(), 424);
    EXPECT_EQ(LinkedPreviewCoordinator::figurePage(u"Flow chart"_s),
        pagePrefix + "nvl://preview/image\" alt=\"Flow chart\"></main></body></html>");
    EXPECT_EQ(
        LinkedPreviewCoordinator::figurePage({}), pagePrefix + "nvl://preview/image\" alt=\"\"></main></body></html>");
}

TEST(LinkedPreviewFigurePage, EscapesTheTitleOnceWithoutTouchingApostrophes)
{
    const struct
    {
        QString title;
        QByteArray alt;
    } cases[] = {
        {u"A & B <c> \"d\""_s, "A &amp; B &lt;c&gt; &quot;d&quot;"},
        {u"already &amp; written"_s, "already &amp;amp; written"},
        {u"it's"_s, "it's"},
        {u"\" onerror=\"x"_s, "&quot; onerror=&quot;x"},
        {u"图 1 · ok"_s, "图 1 · ok"},
    };
    for (const auto &c : cases) {
        const QByteArray page = LinkedPreviewCoordinator::figurePage(c.title);
        EXPECT_EQ(page, pagePrefix + "nvl://preview/image\" alt=\"" + c.alt + "\"></main></body></html>")
            << c.title.toStdString();
        EXPECT_FALSE(page.endsWith('\n'));
    }
}

TEST(LinkedPreviewCoordinator, FillsItselfFromTheDestination)
{
    const LinkedPreviewCoordinator sheet(figureDestination(u"Flow"_s, true), false);
    EXPECT_TRUE(sheet.showsFigure());
    EXPECT_EQ(sheet.initialURL(), QUrl(u"nvl://preview/page"_s));
    EXPECT_EQ(sheet.imageTitle(), u"Flow"_s);
    EXPECT_EQ(sheet.image(), (ReaderImageSnapshot::Data {u"image/png"_s, pngBytes}));
    EXPECT_FALSE(sheet.lastRequestedURL());
    EXPECT_FALSE(sheet.lastCommand());

    // The full-screen window shows the drawing; without one it shows the preview too.
    const LinkedPreviewCoordinator expanded(figureDestination(u"Flow"_s, true), true);
    EXPECT_EQ(expanded.image(), (ReaderImageSnapshot::Data {u"image/svg+xml"_s, svgBytes}));
    const LinkedPreviewCoordinator expandedRaster(figureDestination(u"Flow"_s, false), true);
    EXPECT_EQ(expandedRaster.image(), (ReaderImageSnapshot::Data {u"image/png"_s, pngBytes}));

    const LinkedPreviewCoordinator web(webDestination(), true);
    EXPECT_FALSE(web.showsFigure());
    EXPECT_EQ(web.initialURL(), QUrl(u"https://example.org/start"_s));
    EXPECT_FALSE(web.image());
    EXPECT_TRUE(web.imageTitle().isEmpty());
}

TEST(LinkedPreviewSchemeAnswers, ServeThePageAndTheImageOnly)
{
    const LinkedPreviewCoordinator coordinator(figureDestination(u"A&B"_s), false);

    const auto page = coordinator.answer(QUrl(u"nvl://preview/page"_s));
    EXPECT_EQ(page,
        (LinkedPreviewCoordinator::SchemeAnswer {
            QWebEngineUrlRequestJob::NoError, "text/html", "utf-8", LinkedPreviewCoordinator::figurePage(u"A&B"_s)}));
    EXPECT_EQ(page.contentType(), "text/html;charset=utf-8");

    const auto image = coordinator.answer(QUrl(u"nvl://preview/image"_s));
    EXPECT_EQ(
        image, (LinkedPreviewCoordinator::SchemeAnswer {QWebEngineUrlRequestJob::NoError, "image/png", {}, pngBytes}));
    EXPECT_EQ(image.contentType(), "image/png");

    for (const QString &address : {u"nvl://preview/image?x=1"_s, u"nvl://preview/page?"_s, u"nvl://preview/page/"_s,
             u"nvl://preview/other"_s, u"nvl://reader/page"_s, u"nvl://preview/image#a"_s, u""_s}) {
        EXPECT_EQ(coordinator.answer(QUrl(address)), LinkedPreviewCoordinator::SchemeAnswer::failure())
            << address.toStdString();
    }
    EXPECT_EQ(LinkedPreviewCoordinator::SchemeAnswer::failure().error, QWebEngineUrlRequestJob::UrlNotFound);
}

TEST(LinkedPreviewSchemeAnswers, ServeTheSVGInTheExpandedWindow)
{
    const LinkedPreviewCoordinator coordinator(figureDestination(u"Flow"_s, true), true);
    const auto image = coordinator.answer(QUrl(u"nvl://preview/image"_s));
    EXPECT_EQ(image.mimeType, "image/svg+xml");
    EXPECT_EQ(image.body, svgBytes);
}

TEST(LinkedPreviewSchemeAnswers, FailEverythingWithoutAFigure)
{
    const LinkedPreviewCoordinator coordinator(webDestination(), false);
    EXPECT_FALSE(coordinator.answer(QUrl(u"nvl://preview/page"_s)).found());
    EXPECT_FALSE(coordinator.answer(QUrl(u"nvl://preview/image"_s)).found());
}

TEST(LinkedPreviewNavigationRule, AllowsOnlyTheFigurePageOnAFigure)
{
    const LinkedPreviewCoordinator coordinator(figureDestination(), false);
    EXPECT_TRUE(coordinator.isAllowed(QUrl(u"nvl://preview/page"_s)));
    for (const QString &address : {u"nvl://preview/image"_s, u"nvl://preview/page?x"_s, u"https://example.org/"_s,
             u"about:blank"_s, u"mailto:a@example.org"_s}) {
        EXPECT_FALSE(coordinator.isAllowed(QUrl(address))) << address.toStdString();
    }
}

TEST(LinkedPreviewNavigationRule, AllowsWebAddressesWithAHostAndNoCredentials)
{
    const LinkedPreviewCoordinator coordinator(webDestination(), false);
    const struct
    {
        QString address;
        bool allowed;
    } cases[] = {
        {u"https://example.org/a?b#c"_s, true},
        {u"http://any.example:8080/page"_s, true},
        {u"HTTP://Example.org/"_s, true},
        {u"mailto:someone@example.org"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"ftp://example.org/file"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"nvl://preview/page"_s, false},
        {u"data:text/html,hi"_s, false},
        {u"about:blank"_s, false},
        {u"https://user@example.org/"_s, false},
        {u"https://user:secret@example.org/"_s, false},
        {u"https:///nohost"_s, false},
        {u"/relative/path"_s, false},
        {u""_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(coordinator.isAllowed(QUrl(c.address)), c.allowed) << c.address.toStdString();
}

TEST(LinkedPreviewNavigationRule, RemembersOnlyAllowedMainFrameNavigations)
{
    LinkedPreviewCoordinator coordinator(webDestination(), false);
    using Decision = LinkedPreviewCoordinator::NavigationDecision;

    EXPECT_EQ(coordinator.decideNavigation(QUrl(u"https://example.org/frame"_s), false), (Decision {true, false}));
    EXPECT_FALSE(coordinator.lastRequestedURL());

    EXPECT_EQ(coordinator.decideNavigation(QUrl(u"https://example.org/next"_s), true), (Decision {true, false}));
    EXPECT_EQ(coordinator.lastRequestedURL(), QUrl(u"https://example.org/next"_s));

    // A refused main frame shows the error panel; a refused sub-frame says nothing.
    EXPECT_EQ(coordinator.decideNavigation(QUrl(u"mailto:a@example.org"_s), true), (Decision {false, true}));
    EXPECT_EQ(coordinator.decideNavigation(QUrl(u"file:///tmp/x"_s), false), (Decision {false, false}));
    EXPECT_EQ(coordinator.decideNavigation(QUrl(), true), (Decision {false, true}));
    EXPECT_EQ(coordinator.lastRequestedURL(), QUrl(u"https://example.org/next"_s));
}

TEST(LinkedPreviewDownloads, HandOverOnlyManualsThatBothRulesAccept)
{
    LinkedPreviewCoordinator coordinator(webDestination(website().text() + u"/en/skills/deck/"_s), false);
    using Decision = LinkedPreviewCoordinator::DownloadDecision;
    const QUrl skillPage(website().text() + u"/en/skills/deck/"_s);
    const QUrl manual(website().text() + u"/skills/manuals/deck-guide-v1.2.pdf"_s);

    EXPECT_EQ(coordinator.decideDownload(manual, skillPage), Decision::handOver);
    const struct
    {
        QUrl download;
        std::optional<QUrl> page;
    } refused[] = {
        {manual, std::nullopt}, // no page holds the link
        {manual, QUrl()},
        {QUrl(), skillPage},
        {manual, QUrl(u"https://other.example/en/skills/deck/"_s)}, // the page is not official
        {QUrl(website().text() + u"/skills/manuals/deck-guide-v1.pdf"_s), skillPage}, // one version part
        {QUrl(website().text() + u"/skills/manuals/deck-guide-v1.2.pdf?x=1"_s), skillPage},
        {QUrl(u"https://other.example/skills/manuals/deck-guide-v1.2.pdf"_s), skillPage},
        {QUrl(u"http://"_s + websiteHost() + u"/skills/manuals/deck-guide-v1.2.pdf"_s), skillPage},
        {QUrl(website().text() + u"/files/report.pdf"_s), skillPage},
    };
    for (const auto &c : refused)
        EXPECT_EQ(coordinator.decideDownload(c.download, c.page), Decision::drop)
            << c.download.toString().toStdString();

    // On a figure page the navigation rule refuses every web address, manuals included.
    const LinkedPreviewCoordinator figurePage(figureDestination(), false);
    EXPECT_EQ(figurePage.decideDownload(manual, skillPage), Decision::drop);
}

TEST(LinkedPreviewDownloads, AResponseOfTheViewsOwnNavigationIsAFailedLoad)
{
    LinkedPreviewCoordinator coordinator(webDestination(), false);
    using Decision = LinkedPreviewCoordinator::DownloadDecision;
    const QUrl archive(u"https://example.org/files/archive.bin"_s);
    const QUrl page(u"https://example.org/start"_s);

    EXPECT_EQ(coordinator.decideDownload(archive, page), Decision::drop);
    coordinator.decideNavigation(archive, true);
    EXPECT_EQ(coordinator.decideDownload(archive, page), Decision::reportFailure);
    // Another address is still a link download.
    EXPECT_EQ(coordinator.decideDownload(QUrl(u"https://example.org/files/other.bin"_s), page), Decision::drop);
}

TEST(LinkedPreviewCommands, RunEachIdOnce)
{
    LinkedPreviewCoordinator coordinator(webDestination(), false);
    const PreviewCommand reload = PreviewCommand::make(PreviewCommand::Kind::reload);
    coordinator.runCommand(std::nullopt);
    EXPECT_FALSE(coordinator.lastCommand());
    coordinator.runCommand(reload);
    EXPECT_EQ(coordinator.lastCommand(), reload.id);
    const PreviewCommand back = PreviewCommand::make(PreviewCommand::Kind::back);
    EXPECT_NE(back.id, reload.id);
    coordinator.runCommand(back);
    EXPECT_EQ(coordinator.lastCommand(), back.id);
}

TEST(LinkedPreviewMagnification, ChangesOnlyAFigure)
{
    LinkedPreviewCoordinator figure(figureDestination(), false);
    figure.magnify(2.5);
    EXPECT_EQ(figure.magnification(), 2.5);

    LinkedPreviewCoordinator web(webDestination(), false);
    web.magnify(2.5);
    EXPECT_EQ(web.magnification(), 1.0);
}

// -- Load states ------------------------------------------------------------------------

using LoadEvent = LinkedPreviewCoordinator::LoadEvent;
using Info = QWebEngineLoadingInfo;

// One step the engine takes: asks about a navigation, or reports a load event.
struct LoadStep
{
    enum class Kind { mainFrameNavigation, subFrameNavigation, load } kind;
    LoadEvent event;
};

LoadStep navigate(const QString &url)
{
    return {LoadStep::Kind::mainFrameNavigation, {QUrl(url)}};
}

LoadStep navigateSubFrame(const QString &url)
{
    return {LoadStep::Kind::subFrameNavigation, {QUrl(url)}};
}

LoadStep load(const QString &url, Info::LoadStatus status, Info::ErrorDomain domain = Info::NoErrorDomain, int code = 0)
{
    return {LoadStep::Kind::load, {QUrl(url), status, domain, code}};
}

const QString page = u"https://example.org/next"_s;
const QString mail = u"mailto:a@example.org"_s;
// The engine's code for a load given up for another one.
constexpr int abortedLoadCode = -3;

struct LoadStateCase
{
    const char *name;
    QList<LoadStep> steps;
    QStringList reports;
};

TEST(LinkedPreviewLoadState, FollowsTheEnginesEvents)
{
    const LoadStateCase cases[] = {
        {"a page that loads",
            {navigate(page), load(page, Info::LoadStartedStatus), load(page, Info::LoadSucceededStatus)},
            {u"loading"_s, u"ready"_s}},
        {"a page that fails",
            {navigate(page), load(page, Info::LoadStartedStatus),
                load(page, Info::LoadFailedStatus, Info::HttpStatusCodeDomain, 404)},
            {u"loading"_s, u"failed"_s}},
        {"a load given up for another says nothing",
            {load(page, Info::LoadStartedStatus),
                load(page, Info::LoadFailedStatus, Info::InternalErrorDomain, abortedLoadCode)},
            {u"loading"_s}},
        {"a stopped load says nothing", {load(page, Info::LoadStartedStatus), load(page, Info::LoadStoppedStatus)},
            {u"loading"_s}},
        {"a refused main frame fails at once", {navigate(mail)}, {u"failed"_s}},
        // The engine announces the start of a refused navigation after the refusal, or
        // not at all: either way the failure stays the last word.
        {"a refused main frame whose start is announced after the refusal",
            {navigate(mail), load(mail, Info::LoadStartedStatus)}, {u"failed"_s}},
        {"a refused main frame whose start and end are announced",
            {navigate(mail), load(mail, Info::LoadStartedStatus),
                load(mail, Info::LoadFailedStatus, Info::InternalErrorDomain, abortedLoadCode)},
            {u"failed"_s}},
        {"a refused main frame whose end is announced with an error",
            {navigate(mail), load(mail, Info::LoadFailedStatus, Info::ConnectionErrorDomain, -10)}, {u"failed"_s}},
        {"after a refusal another page starts", {navigate(mail), load(page, Info::LoadStartedStatus)},
            {u"failed"_s, u"loading"_s}},
        {"the refused address loads anew once the refused load has ended",
            {navigate(mail), load(mail, Info::LoadStartedStatus), load(mail, Info::LoadFailedStatus),
                load(mail, Info::LoadStartedStatus)},
            {u"failed"_s, u"loading"_s}},
        {"a refused sub-frame says nothing", {navigateSubFrame(u"file:///tmp/x"_s)}, {}},
    };
    for (const LoadStateCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LinkedPreviewCoordinator coordinator(webDestination(), false);
        QStringList reports;
        coordinator.setHandlers(
            [&](PreviewState state, bool, const std::optional<QUrl> &) { reports.append(raw(state)); }, {});
        for (const LoadStep &step : testCase.steps) {
            switch (step.kind) {
            case LoadStep::Kind::mainFrameNavigation:
                coordinator.acceptNavigation(step.event.url, true);
                break;
            case LoadStep::Kind::subFrameNavigation:
                coordinator.acceptNavigation(step.event.url, false);
                break;
            case LoadStep::Kind::load:
                coordinator.loadingChanged(step.event);
                break;
            }
        }
        EXPECT_EQ(reports, testCase.reports);
    }
}

} // namespace
} // namespace nvl
