#pragma once

#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "previews/LinkedPreviewWebView.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWebEngineLoadingInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <chrono>
#include <optional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace nvl {

// Everything of one preview web view that outlives a recomputation of
// LinkedPreviewWebView: what it shows, the navigation rule, the last allowed main-frame
// address, the last command run, the current zoom and the callbacks into the sheet. For
// a figure it serves "nvl://preview/page" and "nvl://preview/image" to its own
// off-the-record profile.
//
// A plain (non-nested) class because moc cannot handle a Q_OBJECT nested in a struct;
// LinkedPreviewWebView::Coordinator names it.
class LinkedPreviewCoordinator final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    // The generated figure page and the figure's bytes.
    static const QUrl &imagePage();
    static const QUrl &imageSource();
    // How long a main-frame load may take before it counts as failed.
    static constexpr std::chrono::milliseconds loadDeadline {60000};
    // The isolated script world the zoom runs in: the figure page's own scripts are off.
    static constexpr quint32 zoomWorldID = 11;

    // What the scheme handler answers for one address: the body with its MIME type and
    // text encoding, or a failure.
    struct SchemeAnswer
    {
        QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
        QByteArray mimeType;
        QByteArray textEncoding; // "utf-8" for the page, empty for the image
        QByteArray body;

        bool found() const { return error == QWebEngineUrlRequestJob::NoError; }
        // The content type handed to the engine: the MIME type with its charset.
        QByteArray contentType() const;
        static SchemeAnswer failure() { return {QWebEngineUrlRequestJob::UrlNotFound, {}, {}, {}}; }
        bool operator==(const SchemeAnswer &) const = default;
    };

    // What happens to a navigation the engine asks about.
    struct NavigationDecision
    {
        bool allow = false;
        bool reportsFailure = false; // a refused main-frame navigation shows the error panel

        bool operator==(const NavigationDecision &) const = default;
    };

    // What happens to a download the engine announces (it is cancelled in every case).
    enum class DownloadDecision {
        handOver, // a manual link that both rules accept: onDownload
        reportFailure, // the response of the view's own navigation, which it cannot show
        drop, // any other download: nothing happens
    };

    LinkedPreviewCoordinator(const ReaderDestination &destination, bool expanded);
    ~LinkedPreviewCoordinator() override;

    // -- What is shown ------------------------------------------------------------------

    bool showsFigure() const { return m_initialURL == imagePage(); }
    // The figure bytes: the SVG in the expanded window when there is one, the preview otherwise.
    const std::optional<ReaderImageSnapshot::Data> &image() const { return m_image; }
    const QString &imageTitle() const { return m_imageTitle; }
    const QUrl &initialURL() const { return m_initialURL; }
    const std::optional<QUrl> &lastRequestedURL() const { return m_lastRequestedURL; }
    const std::optional<QUuid> &lastCommand() const { return m_lastCommand; }
    double magnification() const { return m_magnification; }

    // -- Rules --------------------------------------------------------------------------

    // A figure page may only be itself; a web link may go to any http or https address
    // with a host and without user or password.
    bool isAllowed(const QUrl &url) const;
    // The figure page for a title: fixed HTML with the escaped title as the image's
    // alternative text.
    static QByteArray figurePage(const QString &title);
    // The answer for one "nvl" address: the page, the figure bytes, or a failure (any
    // other address, or no figure at all).
    SchemeAnswer answer(const QUrl &url) const;
    // Judges one navigation; an allowed main-frame one becomes lastRequestedURL and the
    // navigation in flight.
    NavigationDecision decideNavigation(const QUrl &url, bool isMainFrame);
    // Judges one download. The engine announces both a link with a download attribute
    // and a main-frame response it cannot show as a download: the second follows a
    // navigation this view started to that very address. `page` is the page shown.
    DownloadDecision decideDownload(const QUrl &url, const std::optional<QUrl> &page) const;

    // -- Updating -----------------------------------------------------------------------

    void setHandlers(LinkedPreviewWebView::StateHandler onState, LinkedPreviewWebView::DownloadHandler onDownload);
    // Zooms a figure about the view's centre when the value differs (exactly; NaN always
    // differs) from the current one. A web link is never zoomed.
    void magnify(double magnification);
    // Runs a command whose id differs from the last one run: back, or reload of the last
    // allowed main-frame address (the first page when there is none).
    void runCommand(const std::optional<PreviewCommand> &command);
    // Tests shorten the deadline so that a stalled load fails without a long wait; a
    // running deadline starts again with the new length.
    void setLoadDeadline(std::chrono::milliseconds deadline) { m_deadline.setInterval(deadline); }

    // -- The web parts ------------------------------------------------------------------

    // Made by LinkedPreviewWebView::makeView; the profile is this coordinator's child.
    void attach(QWebEngineView *view, QWebEngineProfile *profile);
    // Loads the first page.
    void start();
    // Stops loading and forgets the view and the callbacks.
    void detach();
    QWebEngineView *view() const;
    QWebEngineProfile *profile() const;

    // -- Engine events ------------------------------------------------------------------

    void requestStarted(QWebEngineUrlRequestJob *job) override;
    bool acceptNavigation(const QUrl &url, bool isMainFrame);
    // A request for a new window: an allowed address loads in this view.
    void openNewWindow(const QUrl &url);
    // One load event as the load-state rules read it. The engine's own loading
    // information cannot be made outside the engine: tests hand these in.
    struct LoadEvent
    {
        QUrl url;
        QWebEngineLoadingInfo::LoadStatus status = QWebEngineLoadingInfo::LoadStartedStatus;
        QWebEngineLoadingInfo::ErrorDomain errorDomain = QWebEngineLoadingInfo::NoErrorDomain;
        int errorCode = 0;
    };
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void loadingChanged(const LoadEvent &event);
    void contentProcessEnded();
    void downloadRequested(QWebEngineDownloadRequest *download);

private:
    void load(const QUrl &url);
    void loadTimedOut();
    void report(PreviewState state, const std::optional<QUrl> &url = std::nullopt);
    void applyMagnification();

    std::optional<ReaderImageSnapshot::Data> m_image;
    QString m_imageTitle;
    QUrl m_initialURL;
    std::optional<QUrl> m_lastRequestedURL;
    std::optional<QUuid> m_lastCommand;
    // The main-frame navigation this view allowed last, until it shows its page.
    std::optional<QUrl> m_navigationInFlight;
    // The main-frame navigation refused last: the engine may still announce its start
    // after the refusal, which must not cover the failure with a spinner.
    std::optional<QUrl> m_refusedNavigation;
    double m_magnification = 1.0;

    LinkedPreviewWebView::StateHandler m_onState;
    LinkedPreviewWebView::DownloadHandler m_onDownload;

    QPointer<QWebEngineView> m_view;
    QPointer<QWebEngineProfile> m_profile;
    QTimer m_deadline;
};

} // namespace nvl
