#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace nvl {

class DesktopSVGExportBridge;

// Why an export gave no PNG besides the library's `unavailable` (the page's content
// process ended, or the export never came to an end) and `corrupt` (the page answered
// with something that is not a PNG): the page did not load, or the rasterising script
// failed. `message` is the engine's description, or the script error's message ("SVG",
// "SVG size", the engine's words for a failed decode, draw or encode).
class DesktopSVGExportError : public std::exception
{
public:
    enum class Kind { navigation, script };

    DesktopSVGExportError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::string m_what;
};

// Rasterises one SVG document to the bytes of a PNG whose longer side is 4096 pixels,
// drawn by the web engine in a page of its own: an off-the-record profile made for the
// export, a page never shown, its own scripts off, and the rasterising script run in the
// script world of the export. The page and its profile exist only while an export runs.
//
// One export per exporter, on the main thread:
//     DesktopSVGExport exporter(svgBytes);
//     const QByteArray png = co_await exporter.png();
// Every way an export ends (the script's outcome, a failed load, the content process
// ending, the watchdog) goes through one finishing step, which resumes the waiting call
// once; whatever arrives after it is ignored.
class DesktopSVGExport final : public QObject
{
    Q_OBJECT

public:
    // The script world the rasterising script and its bridge live in, apart from the
    // reader's (7); the name is what the export's scripts are called.
    static constexpr quint32 worldID = 8;
    static inline const QString worldName = QStringLiteral("KMFullSVGExport");
    // The channel object the script's outcome comes back through.
    static inline const QString bridgeName = QStringLiteral("svgExport");
    // The longer side of every PNG made.
    static constexpr int targetLength = 4096;
    // The web engine does not promise that a script call ever ends; past this an export
    // fails with `unavailable` instead of waiting for ever. The largest drawing the reader
    // keeps (5 MiB of dense SVG) took about 20 s on a loaded 8-core machine without a GPU
    // at 4096 × 4096, a small figure one or two seconds; this leaves room for a slow, busy
    // machine many times over.
    static constexpr std::chrono::milliseconds watchdogInterval = std::chrono::minutes(3);

    // The page the drawing is made in: a character set and a content-security policy that
    // admits images from data addresses only; no body.
    static QString pageHTML();

    // Keeps the SVG document; makes no page.
    explicit DesktopSVGExport(QByteArray source, QObject *parent = nullptr);
    // An export still running ends with `unavailable`.
    ~DesktopSVGExport() override;

    // The PNG bytes. Throws DesktopSVGExportError (the page did not load, the script
    // failed), LibraryError::unavailable (the content process ended, or the watchdog
    // fired) or LibraryError::corrupt (the script's value was not Base64 text of bytes
    // that begin with the PNG signature). A second call while one runs throws
    // std::logic_error.
    QCoro::Task<QByteArray> png();

    const QByteArray &source() const { return m_source; }
    // The page while an export runs; null before and after.
    QWebEnginePage *page() const { return m_page; }
    bool isExporting() const { return bool(m_result); }
    // The id the running call's answer must carry.
    const QString &callID() const { return m_callID; }

    // What ends an export, as the page, its bridge and the watchdog report it. Each does
    // nothing once the export has finished.

    // The page finished loading: the rasterising script starts.
    void pageLoaded();
    // The page did not load.
    void navigationFailed(const QString &description);
    // The page's content process ended.
    void contentProcessTerminated();
    // A message of the bridge: {callID, value} or {callID, error}. Messages under another
    // id than the running call's are not answers and are dropped.
    void scriptAnswered(const QJsonValue &body);
    // The export ran for watchdogInterval.
    void watchdogExpired();

    // The PNG in the script's value: a string of standard Base64 with its padding and
    // nothing else, whose bytes begin with the PNG signature. None otherwise.
    static std::optional<QByteArray> acceptedPNG(const QJsonValue &value);

private:
    // The waiting png() call and what it is resumed with.
    struct Pending
    {
        std::coroutine_handle<> waiter;
        bool finished = false;
        std::optional<QByteArray> bytes;
        std::exception_ptr error;
    };
    class Resumption;

    void openPage();
    void runRasterisingScript();
    void finish(std::optional<QByteArray> bytes, std::exception_ptr error);
    void detachPage();

    const QByteArray m_source;
    QString m_callID;
    bool m_scriptStarted = false;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineProfile> m_profile;
    QPointer<DesktopSVGExportBridge> m_bridge;
    std::shared_ptr<Pending> m_result;
    QTimer m_watchdog;
};

} // namespace nvl
