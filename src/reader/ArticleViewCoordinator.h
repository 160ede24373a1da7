#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "library/ReadingState.h"
#include "library/RecordKey.h"
#include "model/Copy.h"
#include "model/find/ArticleFindRequest.h"
#include "model/find/ArticleFindResult.h"
#include "model/find/HeadingJump.h"
#include "reader/ArticleView.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWebChannel;
class QMessageBox;
class QWebEngineProfile;
class QWebEngineView;

namespace nvl {

class FilePanels;
class LibraryDatabase;
class ReadingBridge;
class ReaderWebPage;

// Everything of one reader view that outlives a recomputation of ArticleView: the page
// now loaded, the values already applied to it and the callbacks into the model. It
// serves the "nvl" scheme for its own off-the-record profile, decides navigation,
// receives the page's reading-position messages and runs the reader's scripts in the
// reading world.
//
// A plain (non-nested) class because moc cannot handle a Q_OBJECT nested in a struct;
// ArticleView::Coordinator names it.
class ArticleViewCoordinator final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    // The isolated script world the reader's scripts and the message bridge live in.
    // The page's own scripts never run; the world has its own globals.
    static constexpr quint32 readingWorldID = 7;
    static inline const QString readingWorldName = QStringLiteral("NorvaleReading");
    // The name the bridge object is published under on the web channel.
    static inline const QString messageName = QStringLiteral("readingPosition");
    // How many articles one web page loads before a new page takes its place (see
    // ArticleView::updateView).
    static constexpr int loadsPerPage = 20;
    // Where a fresh coordinator stands; never loaded.
    static inline const QUrl initialPage = QUrl(QStringLiteral("nvl://reader/initial"));

    // What the scheme handler answers for one address: the bytes with their content
    // type, or a failure.
    struct Answer
    {
        QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
        QByteArray contentType; // "text/html;charset=utf-8" for the page, the image type otherwise
        QByteArray bytes;

        bool found() const { return error == QWebEngineUrlRequestJob::NoError; }
        static Answer failure(QWebEngineUrlRequestJob::Error error) { return {error, {}, {}}; }
        bool operator==(const Answer &) const = default;
    };

    ArticleViewCoordinator();
    ~ArticleViewCoordinator() override;

    // The identity of a page: the entry's record-key id, the package's release id (empty
    // without a package), the interface language and the article's published revision
    // (or empty), joined by "|". Anything outside it is applied to the loaded page.
    static QString pageKey(const ReaderDocument &document, const LibraryDatabase *database);
    // The colour under the page while it loads.
    static QColor underPageColor(bool dark);

    // -- Updating ---------------------------------------------------------------------

    // Copies one set of view values in. Returns true when they name a new page: the
    // token, page address, HTML and page state are then already renewed and the caller
    // loads page(); otherwise the caller applies the controls.
    bool takeValues(const ArticleView &values);

    // -- Private scheme ---------------------------------------------------------------

    // Answers every request at once, on the main thread.
    void requestStarted(QWebEngineUrlRequestJob *job) override;
    // The answer for one address: the current page, an image of the previews or the
    // package, or a failure (UrlInvalid without an address, UrlNotFound otherwise).
    Answer answer(const QUrl &url) const;

    // -- Navigation -------------------------------------------------------------------

    // True only for the current page itself (fragments included). A refused web link or
    // image preview link that the user activated goes to onLink.
    bool acceptNavigation(const QUrl &url, bool userActivated);

    // -- Page lifecycle ---------------------------------------------------------------

    // The view finished loading: when it still shows the current page, the applied
    // values are reset and the page script runs; its completion makes the page ready.
    void pageFinished(QWebEngineView &view);
    // The content process ended: the same page (same token, same bytes) loads again.
    void contentProcessEnded(QWebEngineView &view);

    // -- Messages from the page -------------------------------------------------------

    // One "readingPosition" message: a position report or a scroll-direction report of
    // the current page, checked field by field; anything else is dropped. `view` gives
    // the width of a direction report (none without a view).
    void receiveMessage(const QJsonValue &body, bool fromMainFrame, const QWebEngineView *view);
    // The same with the view's width already read (none: the view is not known).
    void receiveMessage(const QJsonValue &body, bool fromMainFrame, std::optional<double> viewWidth);

    // -- Page control -----------------------------------------------------------------

    // Sends size, theme, paper, font, the held width, a heading jump or a scroll to the
    // top when any of them changed since the last time, then applies the find request.
    // Nothing happens while the page is not ready.
    void applyControls(QWebEngineView &view);
    // Runs the find script once per find request id and loaded page.
    void applyFind(QWebEngineView &view);
    // Asks for a file and writes the article there as a PDF; one export at a time. A
    // failure is shown in an alert. Called by the "KMDesktopExportPDF" observer.
    void exportPDF(QWebEngineView &view);
    // The save panel of exportPDF (the desktop's own when none is set).
    void setFilePanels(std::shared_ptr<FilePanels> panels) { m_filePanels = std::move(panels); }
    // The file name the save panel proposes: the title's first 100 user-perceived
    // characters, "/" turned into "-", then ".pdf".
    static QString proposedPDFName(const QString &title);
    // The article with the book's chapter list after its body: a heading and a numbered
    // list of links, escaped, with no language or section markup. Unchanged without chapters.
    static Article pdfArticle(const Article &article, const QList<Entry> &chapters, const Copy &copy);

    // The page-script call for the current page: the script applied to its arguments
    // (token, resume, anchorID, anchorOffset, publicAnchors, localAnchors, previewTitle,
    // website).
    QString pageScriptCall() const;
    // The controls-script call for the given values.
    static QString controlsScriptCall(double size, bool dark, const QString &paper, const QString &font,
        const QString &heading, bool scrollToTop, bool reduceMotion, std::optional<double> heldWidth = std::nullopt);
    // The find-script call for a query and an action code (0 first, 1 next, 2 previous).
    static QString findScriptCall(const QString &query, int action);
    // The find script's answer as total and index: integers, 0 when missing; anything
    // that is not an object of numbers gives 0 and 0.
    static ArticleFindResult findResult(const QUuid &requestID, const QVariant &answer);

    // -- Read access (tests, the PDF export) -------------------------------------------

    const std::shared_ptr<const LibraryDatabase> &database() const { return m_database; }
    const QHash<QString, QByteArray> &readerPreviews() const { return m_readerPreviews; }
    const QUrl &page() const { return m_page; }
    const QString &pageKey() const { return m_pageKey; }
    const QString &token() const { return m_token; }
    const QByteArray &html() const { return m_html; }
    double size() const { return m_size; }
    bool dark() const { return m_dark; }
    const QString &paper() const { return m_paper; }
    const QString &fontFamily() const { return m_fontFamily; }
    const std::optional<double> &heldWidth() const { return m_heldWidth; }
    const std::optional<Entry> &exportEntry() const { return m_exportEntry; }
    const std::optional<Article> &exportArticle() const { return m_exportArticle; }
    const std::optional<Copy> &exportCopy() const { return m_exportCopy; }
    const QList<Entry> &exportChapters() const { return m_exportChapters; }
    bool exportingPDF() const { return m_exportingPDF; }
    bool hasExportObserver() const { return bool(m_exportObserver); }
    const QString &appliedStyle() const { return m_appliedStyle; }
    bool loaded() const { return m_loaded; }
    double resume() const { return m_resume; }
    const std::optional<ReadingAnchor> &resumeAnchor() const { return m_resumeAnchor; }
    const QStringList &publicAnchors() const { return m_publicAnchors; }
    const QStringList &localAnchors() const { return m_localAnchors; }
    const QString &previewTitle() const { return m_previewTitle; }
    const std::optional<HeadingJump> &lastJump() const { return m_lastJump; }
    const std::optional<HeadingJump> &pendingJump() const { return m_pendingJump; }
    const std::optional<QUuid> &pendingScrollTop() const { return m_pendingScrollTop; }
    const std::optional<QUuid> &appliedScrollTop() const { return m_appliedScrollTop; }
    const std::optional<ArticleFindRequest> &pendingFind() const { return m_pendingFind; }
    const std::optional<RecordKey> &entryKey() const { return m_entryKey; }
    const ArticleView::ProgressHandler &onProgress() const { return m_onProgress; }
    const ArticleView::ReadingScrollHandler &onReadingScroll() const { return m_onReadingScroll; }
    const ArticleView::LinkHandler &onLink() const { return m_onLink; }
    const ArticleView::FindResultHandler &onFindResult() const { return m_onFindResult; }
    const ArticleView::HeadingHandler &onShownHeading() const { return m_onShownHeading; }
    bool reduceMotion() const { return m_reduceMotion; }
    const std::optional<QUuid> &appliedFindID() const { return m_appliedFindID; }
    double appliedSize() const { return m_appliedSize; }
    const std::optional<bool> &appliedDark() const { return m_appliedDark; }

    // The web parts ArticleView::makeView made for this coordinator: null before it ran;
    // view() is null again once the view was dismantled.
    QWebEngineProfile *profile() const { return m_profile; }
    QWebEngineView *view() const;

Q_SIGNALS:
    // Observation points for tests; nothing in the program depends on them.
    void pageReady(); // `loaded` became true for the current page
    void pageScriptRun(const QString &call);
    void controlsScriptRun(const QString &call);
    void findScriptRun(const QString &call);
    void pdfExportEnded(bool saved); // after the file was written, or when the alert closed

private:
    friend struct ArticleView;

    using ScriptDone = std::function<void(const QVariant &result)>;

    // Runs `call` in the reading world of the view's page.
    void runInReadingWorld(QWebEngineView &view, const QString &call, ScriptDone done);
    // Starts a fresh page for `values` (steps of a new page key).
    void startPage(const ArticleView &values, const QString &key);
    // The export task of exportPDF: lays the article out, writes it, reports a failure.
    static QCoro::Task<> runPDFExport(QPointer<ArticleViewCoordinator> self, Entry entry, Article article,
        std::shared_ptr<const LibraryDatabase> database, Language language, QHash<QString, QByteArray> previews,
        QString path);
    void showPDFAlert(Language language);
    // True while `view` is the view this coordinator serves (not dismantled).
    bool serves(const QWebEngineView *view) const;

    // Field order follows the page's life: identity, appearance, export, readiness,
    // position, one-shot requests, callbacks, applied values.
    std::shared_ptr<const LibraryDatabase> m_database;
    QHash<QString, QByteArray> m_readerPreviews;
    QUrl m_page = initialPage;
    QString m_pageKey;
    QString m_token;
    QByteArray m_html;
    double m_size = 18.0;
    bool m_dark = false;
    QString m_paper = QStringLiteral("white");
    QString m_fontFamily = QStringLiteral("system");
    std::optional<double> m_heldWidth;
    std::optional<Entry> m_exportEntry;
    std::optional<Article> m_exportArticle;
    std::optional<Copy> m_exportCopy;
    QList<Entry> m_exportChapters;
    bool m_exportingPDF = false;
    std::shared_ptr<FilePanels> m_filePanels;
    QMetaObject::Connection m_exportObserver;
    QString m_appliedStyle;
    bool m_loaded = false;
    double m_resume = 0;
    std::optional<ReadingAnchor> m_resumeAnchor;
    QStringList m_publicAnchors;
    QStringList m_localAnchors;
    QString m_previewTitle;
    std::optional<HeadingJump> m_lastJump;
    std::optional<HeadingJump> m_pendingJump;
    std::optional<QUuid> m_pendingScrollTop;
    std::optional<QUuid> m_appliedScrollTop;
    std::optional<ArticleFindRequest> m_pendingFind;
    std::optional<RecordKey> m_entryKey;
    ArticleView::ProgressHandler m_onProgress;
    ArticleView::ReadingScrollHandler m_onReadingScroll;
    ArticleView::LinkHandler m_onLink;
    ArticleView::FindResultHandler m_onFindResult;
    ArticleView::HeadingHandler m_onShownHeading;
    bool m_reduceMotion = false;
    std::optional<QUuid> m_appliedFindID;
    double m_appliedSize = 0;
    std::optional<bool> m_appliedDark;
    std::optional<double> m_appliedHeldWidth;

    // The web parts of the one view this coordinator serves. The profile is owned here
    // (its pages must go before it); the rest belongs to the view.
    QWebEngineProfile *m_profile = nullptr;
    QPointer<QWebEngineView> m_view;
    QPointer<ReaderWebPage> m_webPage;
    QPointer<QWebChannel> m_channel;
    QPointer<ReadingBridge> m_bridge;
    // The articles the current web page has been given to load.
    int m_pageLoads = 0;
};

} // namespace nvl
