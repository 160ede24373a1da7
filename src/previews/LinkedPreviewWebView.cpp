#include "previews/LinkedPreviewWebView.h"

#include "previews/LinkedPreviewCoordinator.h"
#include "previews/LinkedPreviewPage.h"
#include "reader/ReaderScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <stdexcept>

namespace nvl {

namespace {

// Both kinds: no pop-ups without a click, no plug-ins, no full screen, and no error page
// standing in for a failed load (the sheet shows its own error panel). The figure page
// runs no script of its own; a previewed web page keeps its JavaScript.
void configureSettings(QWebEngineSettings &settings, bool figure)
{
    settings.setAttribute(QWebEngineSettings::JavascriptEnabled, !figure);
    settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings.setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    if (figure)
        settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

} // namespace

std::unique_ptr<LinkedPreviewWebView::Coordinator> LinkedPreviewWebView::makeCoordinator() const
{
    return std::make_unique<Coordinator>(destination, expanded);
}

QWebEngineView *LinkedPreviewWebView::makeView(Coordinator &coordinator, QWidget *parent) const
{
    if (coordinator.profile())
        throw std::logic_error("a preview coordinator serves one web view");
    coordinator.setHandlers(onState, onDownload);

    // Made without a storage name, the profile is off the record: nothing of the previewed
    // site reaches the disk, and nothing is shared with the reader or another preview.
    // It is the coordinator's, so it outlives the page.
    auto *profile = new QWebEngineProfile(&coordinator);
    const bool figure = coordinator.showsFigure();
    if (figure)
        profile->installUrlSchemeHandler(ReaderScheme::name, &coordinator);
    QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, &coordinator, &LinkedPreviewCoordinator::downloadRequested);

    auto *view = new QWebEngineView(parent);
    auto *page = new LinkedPreviewPage(profile, &coordinator, view);
    configureSettings(*page->settings(), figure);
    view->setPage(page);

    coordinator.attach(view, profile);
    coordinator.start();
    return view;
}

void LinkedPreviewWebView::updateView(QWebEngineView &, Coordinator &coordinator) const
{
    coordinator.setHandlers(onState, onDownload);
    coordinator.magnify(magnification);
    coordinator.runCommand(command);
}

void LinkedPreviewWebView::dismantleView(QWebEngineView &view, Coordinator &coordinator)
{
    if (auto *page = qobject_cast<LinkedPreviewPage *>(view.page()))
        page->detach();
    coordinator.detach();
}

} // namespace nvl
