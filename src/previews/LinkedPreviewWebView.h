#pragma once

#include "library/ReaderDestination.h"
#include "platform/Url.h"
#include "previews/PreviewCommand.h"
#include "previews/PreviewState.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineView;
class QWidget;

namespace nvl {

class LinkedPreviewCoordinator;

// The web view of the preview sheet: the values the sheet passes in on every
// recomputation. It shows one destination, a web link as an ordinary page or a figure
// on a small page its coordinator serves itself under "nvl://preview/". `destination`
// and `expanded` are read only when the coordinator is made: a new destination needs a
// new coordinator and view (LinkedPreviewWebWidget ties the two together).
struct LinkedPreviewWebView
{
    using Coordinator = LinkedPreviewCoordinator;

    // The address of a skill manual the previewed page asked to download, accepted by
    // the navigation rule and the manual rule.
    using DownloadHandler = std::function<void(const Url &url)>;
    // Every load event: the state, whether the view can go back, and the page address
    // (only when a load has finished).
    using StateHandler = std::function<void(PreviewState state, bool canGoBack, const std::optional<QUrl> &url)>;

    ReaderDestination destination;
    bool expanded = false; // the figure fills its own full-screen window: its SVG is shown
    double magnification = 1.0; // the figure's zoom; a web link is never zoomed
    std::optional<PreviewCommand> command; // the latest Back or Reload
    DownloadHandler onDownload;
    StateHandler onState;

    std::unique_ptr<Coordinator> makeCoordinator() const;
    // Builds the web view on its own off-the-record profile (with the "nvl" handler for a
    // figure), hands the callbacks over and starts loading the first page.
    QWebEngineView *makeView(Coordinator &coordinator, QWidget *parent) const;
    // Hands the current callbacks over, zooms a figure to `magnification` and runs a
    // command whose id has not run yet.
    void updateView(QWebEngineView &view, Coordinator &coordinator) const;
    // Stops loading and cuts the view off from the coordinator: nothing is reported after.
    static void dismantleView(QWebEngineView &view, Coordinator &coordinator);
};

} // namespace nvl
