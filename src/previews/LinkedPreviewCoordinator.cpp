#include "previews/LinkedPreviewCoordinator.h"

#include "library/Site.h"
#include "platform/HtmlEscape.h"
#include "skills/SkillManual.h"

#include <QBuffer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The engine's code for a load given up because another one took its place, or because
// the view stopped it: a cancellation, reported as nothing.
constexpr int abortedLoad = -3;

// Zooms the figure page the way a magnifier would: the page is laid out `m` times as
// large (padding included) and scrolled so that the point at the view's centre stays
// there. The served page is never changed; this runs in an isolated world on top of it.
const QString zoomScript = uR"((function (m) {
  var root = document.documentElement, main = document.querySelector('main');
  var scroller = document.scrollingElement || root;
  if (!main) return false;
  var fx = (scroller.scrollLeft + innerWidth / 2) / Math.max(scroller.scrollWidth, 1);
  var fy = (scroller.scrollTop + innerHeight / 2) / Math.max(scroller.scrollHeight, 1);
  root.style.width = (m * 100) + '%';
  root.style.height = (m * 100) + '%';
  main.style.padding = (20 * m) + 'px';
  scroller.scrollLeft = fx * scroller.scrollWidth - innerWidth / 2;
  scroller.scrollTop = fy * scroller.scrollHeight - innerHeight / 2;
  return true;
}))"_s;

} // namespace

const QUrl &LinkedPreviewCoordinator::imagePage()
{
    static const QUrl url(u"nvl://preview/page"_s);
    return url;
}

const QUrl &LinkedPreviewCoordinator::imageSource()
{
    static const QUrl url(u"nvl://preview/image"_s);
    return url;
}

QByteArray LinkedPreviewCoordinator::SchemeAnswer::contentType() const
{
    return textEncoding.isEmpty() ? mimeType : mimeType + ";charset=" + textEncoding;
}

LinkedPreviewCoordinator::LinkedPreviewCoordinator(const ReaderDestination &destination, bool expanded)
{
    if (const auto *figure = std::get_if<ReaderDestination::Image>(&destination.value)) {
        const ReaderImageSnapshot &snapshot = figure->snapshot;
        // The full-screen window shows the drawing itself; the sheet shows the raster preview.
        if (expanded && snapshot.svg)
            m_image = ReaderImageSnapshot::Data {u"image/svg+xml"_s, *snapshot.svg};
        else
            m_image = ReaderImageSnapshot::Data {snapshot.mime, snapshot.preview};
        m_imageTitle = snapshot.title;
        m_initialURL = imagePage();
    } else {
        m_initialURL = std::get<ReaderDestination::Web>(destination.value).url.url();
    }
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(loadDeadline);
    connect(&m_deadline, &QTimer::timeout, this, &LinkedPreviewCoordinator::loadTimedOut);
}

LinkedPreviewCoordinator::~LinkedPreviewCoordinator() = default;

// -- Rules ------------------------------------------------------------------------------

bool LinkedPreviewCoordinator::isAllowed(const QUrl &url) const
{
    if (showsFigure())
        return url == imagePage();
    return isWebLink(Url::fromQUrl(url));
}

QByteArray LinkedPreviewCoordinator::figurePage(const QString &title)
{
    const QStringList lines {
        u"<!doctype html>"_s,
        u"<html><head><meta charset=\"utf-8\">"_s,
        u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src nvl:; "
        "style-src 'unsafe-inline'; base-uri 'none'\">"_s,
        u"<style>"_s,
        u"  html,body {width:100%;height:100%;margin:0;background:#eee;}"_s,
        u"  main {width:100%;height:100%;box-sizing:border-box;padding:20px;}"_s,
        u"  img {display:block;width:100%;height:100%;object-fit:contain;}"_s,
        u"</style></head>"_s,
        u"<body><main><img src=\""_s + imageSource().toString(QUrl::FullyEncoded) + u"\" alt=\""_s + escapeHTML(title)
            + u"\"></main></body></html>"_s,
    };
    return lines.join(u'\n').toUtf8();
}

LinkedPreviewCoordinator::SchemeAnswer LinkedPreviewCoordinator::answer(const QUrl &url) const
{
    if (url.isEmpty() || !m_image)
        return SchemeAnswer::failure();
    if (url == imagePage())
        return {QWebEngineUrlRequestJob::NoError, "text/html", "utf-8", figurePage(m_imageTitle)};
    if (url == imageSource())
        return {QWebEngineUrlRequestJob::NoError, m_image->mime.toUtf8(), {}, m_image->data};
    return SchemeAnswer::failure();
}

LinkedPreviewCoordinator::NavigationDecision LinkedPreviewCoordinator::decideNavigation(
    const QUrl &url, bool isMainFrame)
{
    if (!url.isEmpty() && isAllowed(url)) {
        if (isMainFrame) {
            m_lastRequestedURL = url;
            m_navigationInFlight = url;
        }
        return {true, false};
    }
    // A refused sub-frame is cancelled without a word; the page itself stays usable.
    return {false, isMainFrame};
}

LinkedPreviewCoordinator::DownloadDecision LinkedPreviewCoordinator::decideDownload(
    const QUrl &url, const std::optional<QUrl> &page) const
{
    if (m_navigationInFlight && *m_navigationInFlight == url)
        return DownloadDecision::reportFailure;
    if (!page || page->isEmpty() || url.isEmpty())
        return DownloadDecision::drop;
    if (isAllowed(url) && SkillManual::isAllowed(Url::fromQUrl(url), Url::fromQUrl(*page)))
        return DownloadDecision::handOver;
    return DownloadDecision::drop;
}

// -- Updating ---------------------------------------------------------------------------

void LinkedPreviewCoordinator::setHandlers(
    LinkedPreviewWebView::StateHandler onState, LinkedPreviewWebView::DownloadHandler onDownload)
{
    m_onState = std::move(onState);
    m_onDownload = std::move(onDownload);
}

void LinkedPreviewCoordinator::magnify(double magnification)
{
    if (!showsFigure() || magnification == m_magnification)
        return;
    m_magnification = magnification;
    applyMagnification();
}

void LinkedPreviewCoordinator::runCommand(const std::optional<PreviewCommand> &command)
{
    if (!command || (m_lastCommand && *m_lastCommand == command->id))
        return;
    m_lastCommand = command->id;
    if (!m_view)
        return;
    if (command->kind == PreviewCommand::Kind::reload)
        load(m_lastRequestedURL.value_or(m_initialURL));
    else
        m_view->back();
}

void LinkedPreviewCoordinator::applyMagnification()
{
    // A value the page cannot be laid out with leaves the figure as it is.
    if (!m_view || !m_view->page() || !std::isfinite(m_magnification) || m_magnification <= 0)
        return;
    const QString call = zoomScript + u'(' + QString::number(m_magnification, 'g', 17) + u')';
    m_view->page()->runJavaScript(call, zoomWorldID);
}

// -- The web parts ----------------------------------------------------------------------

void LinkedPreviewCoordinator::attach(QWebEngineView *view, QWebEngineProfile *profile)
{
    m_view = view;
    m_profile = profile;
}

QWebEngineView *LinkedPreviewCoordinator::view() const
{
    return m_view;
}

QWebEngineProfile *LinkedPreviewCoordinator::profile() const
{
    return m_profile;
}

void LinkedPreviewCoordinator::start()
{
    load(m_initialURL);
}

void LinkedPreviewCoordinator::detach()
{
    m_onState = nullptr;
    m_onDownload = nullptr;
    m_deadline.stop();
    if (m_view)
        m_view->stop();
    m_view.clear();
}

void LinkedPreviewCoordinator::load(const QUrl &url)
{
    if (!m_view)
        return;
    m_view->load(url);
}

// -- Engine events ----------------------------------------------------------------------

void LinkedPreviewCoordinator::requestStarted(QWebEngineUrlRequestJob *job)
{
    const SchemeAnswer found = answer(job->requestUrl());
    if (!found.found()) {
        job->fail(found.error);
        return;
    }
    // The job owns the buffer: it lives exactly as long as the engine reads from it.
    auto *buffer = new QBuffer(job);
    buffer->setData(found.body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(found.contentType(), buffer);
}

bool LinkedPreviewCoordinator::acceptNavigation(const QUrl &url, bool isMainFrame)
{
    const NavigationDecision decision = decideNavigation(url, isMainFrame);
    if (decision.reportsFailure) {
        m_refusedNavigation = url;
        m_deadline.stop();
        report(PreviewState::failed);
    }
    return decision.allow;
}

void LinkedPreviewCoordinator::openNewWindow(const QUrl &url)
{
    if (url.isEmpty())
        return;
    if (!isAllowed(url)) {
        report(PreviewState::failed);
        return;
    }
    // Judged again as this view's own main-frame navigation.
    load(url);
}

void LinkedPreviewCoordinator::loadingChanged(const QWebEngineLoadingInfo &info)
{
    loadingChanged(LoadEvent {info.url(), info.status(), info.errorDomain(), info.errorCode()});
}

void LinkedPreviewCoordinator::loadingChanged(const LoadEvent &event)
{
    const bool refused = m_refusedNavigation && *m_refusedNavigation == event.url;
    if (refused && event.status != QWebEngineLoadingInfo::LoadStartedStatus)
        m_refusedNavigation.reset();
    switch (event.status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (refused)
            return;
        m_refusedNavigation.reset();
        m_deadline.start();
        report(PreviewState::loading);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_deadline.stop();
        m_navigationInFlight.reset();
        // The page is laid out anew at its own size: the zoom goes on top again.
        if (showsFigure() && m_magnification != 1.0)
            applyMagnification();
        report(PreviewState::ready, m_view ? std::optional<QUrl>(m_view->url()) : std::nullopt);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A response that turns into a download stops its navigation first and is
        // announced after: the navigation stays in flight for downloadRequested.
        m_deadline.stop();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_deadline.stop();
        if (refused)
            return; // already reported when it was refused
        if (event.errorDomain == QWebEngineLoadingInfo::InternalErrorDomain && event.errorCode == abortedLoad)
            return;
        m_navigationInFlight.reset();
        report(PreviewState::failed);
        return;
    }
}

void LinkedPreviewCoordinator::contentProcessEnded()
{
    m_deadline.stop();
    report(PreviewState::failed);
}

void LinkedPreviewCoordinator::downloadRequested(QWebEngineDownloadRequest *download)
{
    // Nothing is ever saved by the engine: an accepted manual is saved by the sheet.
    download->cancel();
    const QUrl url = download->url();
    const std::optional<QUrl> page = m_view ? std::optional<QUrl>(m_view->url()) : std::nullopt;
    switch (decideDownload(url, page)) {
    case DownloadDecision::reportFailure:
        m_navigationInFlight.reset();
        m_deadline.stop();
        report(PreviewState::failed);
        return;
    case DownloadDecision::handOver:
        if (m_onDownload)
            m_onDownload(Url::fromQUrl(url));
        return;
    case DownloadDecision::drop:
        return;
    }
}

void LinkedPreviewCoordinator::loadTimedOut()
{
    report(PreviewState::failed);
    // The engine's own end of the stopped load is a cancellation and reports nothing.
    if (m_view)
        m_view->stop();
}

void LinkedPreviewCoordinator::report(PreviewState state, const std::optional<QUrl> &url)
{
    if (!m_onState)
        return;
    const bool canGoBack = m_view && m_view->history()->canGoBack();
    // A copy: the handler may replace the view's values, and this coordinator's with them.
    const auto onState = m_onState;
    onState(state, canGoBack, url);
}

} // namespace nvl
