#pragma once

#include "library/ReadingState.h"
#include "library/RecordKey.h"
#include "model/find/ArticleFindRequest.h"
#include "model/find/ArticleFindResult.h"
#include "model/find/HeadingJump.h"
#include "platform/ui/ReduceMotion.h"
#include "reader/ReaderDocument.h"

#include <QHash>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineView;
class QWidget;

namespace nvl {

class ArticleViewCoordinator;
class LibraryDatabase;

// One reader page in an embedded web view: the values the reading workspace passes in
// on every recomputation. The view itself keeps nothing; everything that outlives one
// recomputation lives in its coordinator (ArticleViewCoordinator), which ArticleWidget
// ties to the web view's lifetime.
struct ArticleView
{
    using Coordinator = ArticleViewCoordinator;

    using ProgressHandler = std::function<void(double fraction, const std::optional<ReadingAnchor> &anchor,
        const std::optional<QString> &shareSection, const RecordKey &key)>;
    using ReadingScrollHandler = std::function<void(bool hide, double width, const RecordKey &key)>;
    using LinkHandler = std::function<void(const QUrl &url)>;
    using FindResultHandler = std::function<void(const ArticleFindResult &result)>;
    using HeadingHandler = std::function<void(const QString &heading)>;

    ReaderDocument document;
    std::shared_ptr<const LibraryDatabase> database;
    QHash<QString, QByteArray> readerPreviews; // image bytes keyed by their SHA-256 hex digest
    double size = 18.0; // body text size in points
    double resume = 0; // fraction of the scroll range restored when no anchor applies
    std::optional<ReadingAnchor> resumeAnchor;
    std::optional<HeadingJump> jump;
    ProgressHandler onProgress;
    std::optional<QUuid> scrollTopRequest; // a changed value asks for a scroll to the top
    ReadingScrollHandler onReadingScroll;
    LinkHandler onLink;
    std::optional<ArticleFindRequest> findRequest;
    FindResultHandler onFindResult;
    // While quiet reading holds the article at the width the view had (in pixels), the
    // page keeps its text to that width, centred however wide the view grows; absent,
    // the text takes the page's own column.
    std::optional<double> heldWidth;
    // With each position report: the heading the page shows at its top (the one a jump
    // went to while the page stays there, else the last heading reached), empty above
    // the first one.
    HeadingHandler onShownHeading;
    // The reduce-motion preference: heading jumps then land at once. The web engine's
    // own prefers-reduced-motion query never learns it, so it travels with the values.
    bool reduceMotion = ReduceMotion::isOn();

    std::unique_ptr<Coordinator> makeCoordinator() const;
    // Builds and configures the web view (its page, its private off-the-record profile
    // with the "nvl" handler, the reading world and its message bridge). Loads nothing:
    // the first updateView loads the first page.
    QWebEngineView *makeView(Coordinator &coordinator, QWidget *parent) const;
    // Copies these values into the coordinator and either loads a new page (a new page
    // key) or applies the controls to the loaded one.
    void updateView(QWebEngineView &view, Coordinator &coordinator) const;
    // Stops the view and cuts it off from the coordinator's callbacks and messages.
    static void dismantleView(QWebEngineView &view, Coordinator &coordinator);

private:
    // Cuts the view's page off from the coordinator: no load, message or bridge call of it
    // reaches the coordinator any more.
    static void detachPage(Coordinator &coordinator);
    // Gives the view a new page of the coordinator's profile, with the reading world's
    // settings, scripts and message bridge.
    static void installPage(QWebEngineView &view, Coordinator &coordinator);
    // Replaces the view's page with a new one and deletes the old one.
    static void renewPage(QWebEngineView &view, Coordinator &coordinator);
};

} // namespace nvl
