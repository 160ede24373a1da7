#include "reader/ArticleView.h"

#include "platform/NotificationHub.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ReaderScheme.h"
#include "reader/ReaderScripts.h"
#include "reader/ReaderWebPage.h"
#include "reader/ReadingBridge.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The page is served whole by the coordinator and shows nothing else: no page script,
// no storage, no plug-ins, no windows, no clipboard, no error pages standing in for a
// refused load, and nothing remote.
void restrictSettings(QWebEngineSettings &settings)
{
    settings.setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings.setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // LocalContentCanAccessFileUrls stays on: for a page of a local scheme it also
    // governs loads from other local-scheme hosts, so switching it off would refuse every
    // "nvl://asset/" image. File addresses stay out through the content-security policy.
    settings.setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Without the engine's scroll animator even a smooth scroll lands at once; with it a
    // heading jump glides, unless the reader asked for reduced motion (the controls script
    // then asks for an instant scroll).
    settings.setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, true);
}

QWebEngineScript bridgeScript()
{
    QWebEngineScript script;
    script.setName(u"NorvaleReadingBridge"_s);
    script.setSourceCode(ReaderScripts::bridgeScript(ArticleViewCoordinator::messageName));
    script.setWorldId(ArticleViewCoordinator::readingWorldID);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

void ArticleView::detachPage(Coordinator &coordinator)
{
    if (coordinator.m_webPage)
        coordinator.m_webPage->detach();
    if (coordinator.m_channel && coordinator.m_bridge)
        coordinator.m_channel->deregisterObject(coordinator.m_bridge);
    if (coordinator.m_bridge)
        coordinator.m_bridge->detach();
}

void ArticleView::installPage(QWebEngineView &view, Coordinator &coordinator)
{
    auto *page = new ReaderWebPage(coordinator.m_profile, &coordinator, &view);
    restrictSettings(*page->settings());

    auto *channel = new QWebChannel(page);
    auto *bridge = new ReadingBridge(&coordinator, &view, channel);
    channel->registerObject(Coordinator::messageName, bridge);
    page->setWebChannel(channel, Coordinator::readingWorldID);
    page->scripts().insert(bridgeScript());
    view.setPage(page);

    coordinator.m_webPage = page;
    coordinator.m_channel = channel;
    coordinator.m_bridge = bridge;
    coordinator.m_pageLoads = 0;
}

void ArticleView::renewPage(QWebEngineView &view, Coordinator &coordinator)
{
    const QPointer<ReaderWebPage> spent = coordinator.m_webPage;
    detachPage(coordinator);
    installPage(view, coordinator);
    // The reader's zoom (the control key's wheel) stays as it was.
    if (spent)
        coordinator.m_webPage->setZoomFactor(spent->zoomFactor());
    // Its pending script callbacks get their empty answers now, and find a newer token.
    delete spent;
}

std::unique_ptr<ArticleView::Coordinator> ArticleView::makeCoordinator() const
{
    return std::make_unique<Coordinator>();
}

QWebEngineView *ArticleView::makeView(Coordinator &coordinator, QWidget *parent) const
{
    if (coordinator.m_profile)
        throw std::logic_error("a reader coordinator serves one web view");

    // Made without a storage name, the profile is off the record: no cookies, cache or
    // site data reach the disk. It is the coordinator's, so it outlives the page.
    auto *profile = new QWebEngineProfile(&coordinator);
    profile->installUrlSchemeHandler(ReaderScheme::name, &coordinator);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
        [](QWebEngineDownloadRequest *download) { download->cancel(); });

    auto *view = new QWebEngineView(parent);
    coordinator.m_profile = profile;
    coordinator.m_view = view;
    installPage(*view, coordinator);

    const QPointer<QWebEngineView> guardedView(view);
    const QPointer<Coordinator> guardedCoordinator(&coordinator);
    coordinator.m_exportObserver = QObject::connect(&NotificationHub::instance(), &NotificationHub::posted,
        &coordinator, [guardedView, guardedCoordinator](const QString &name, const QVariantMap &) {
            if (name == NotificationName::desktopExportPDF && guardedView && guardedCoordinator)
                guardedCoordinator->exportPDF(*guardedView);
        });
    return view;
}

void ArticleView::updateView(QWebEngineView &view, Coordinator &coordinator) const
{
    if (!coordinator.takeValues(*this)) {
        coordinator.applyControls(view);
        return;
    }
    // The engine keeps the bitmaps of each document's scroll bars, shared with the
    // renderer, for as long as the page that showed them lives (about 60 KB of shared
    // memory per article opened, never given back while the view stays): a page that
    // has shown its share of articles makes way for a new one on the same profile.
    if (coordinator.m_pageLoads >= Coordinator::loadsPerPage)
        renewPage(view, coordinator);
    if (QWebEnginePage *page = view.page())
        page->setBackgroundColor(Coordinator::underPageColor(document.dark));
    // The engine has no per-request time-out; the page comes from memory, so it never
    // waits on anything that could stall.
    view.load(coordinator.page());
    ++coordinator.m_pageLoads;
}

void ArticleView::dismantleView(QWebEngineView &view, Coordinator &coordinator)
{
    QObject::disconnect(coordinator.m_exportObserver);
    coordinator.m_exportObserver = {};
    coordinator.m_onFindResult = nullptr;
    coordinator.m_onReadingScroll = nullptr;
    coordinator.m_onShownHeading = nullptr;

    view.stop();
    detachPage(coordinator);
    // From here on no late answer of a script may touch the view, which may already be
    // half destroyed when the page gives its pending callbacks their empty answers.
    coordinator.m_view.clear();
}

} // namespace nvl
