#include "reader/DesktopSVGExport.h"

#include "library/LibraryError.h"
#include "platform/Json.h"
#include "reader/DesktopSVGExportBridge.h"
#include "reader/ReaderScripts.h"

#include <QJsonObject>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The PNG standard's signature, the first eight bytes of every PNG file.
constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

// The export page writes nothing to the log: a drawing that does not parse makes the
// engine report the style of its error document, which is nobody's concern.
class ExportPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override { }
};

QWebEngineScript exportBridgeScript()
{
    QWebEngineScript script;
    script.setName(DesktopSVGExport::worldName);
    script.setSourceCode(ReaderScripts::bridgeScript(DesktopSVGExport::bridgeName));
    script.setWorldId(DesktopSVGExport::worldID);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

DesktopSVGExportError::DesktopSVGExportError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

// Suspends png() until the export has finished; it may have finished already.
class DesktopSVGExport::Resumption
{
public:
    explicit Resumption(std::shared_ptr<Pending> pending)
        : m_pending(std::move(pending))
    {
    }

    bool await_ready() const noexcept { return m_pending->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { m_pending->waiter = waiter; }
    void await_resume() const noexcept { }

private:
    std::shared_ptr<Pending> m_pending;
};

QString DesktopSVGExport::pageHTML()
{
    return u"<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
           u"content=\"default-src 'none'; img-src data:; base-uri 'none'\">"_s;
}

DesktopSVGExport::DesktopSVGExport(QByteArray source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(watchdogInterval);
    connect(&m_watchdog, &QTimer::timeout, this, &DesktopSVGExport::watchdogExpired);
}

DesktopSVGExport::~DesktopSVGExport()
{
    finish(std::nullopt, std::make_exception_ptr(LibraryError(LibraryError::Kind::unavailable)));
}

QCoro::Task<QByteArray> DesktopSVGExport::png()
{
    if (m_result)
        throw std::logic_error("an SVG export is already running");
    const auto pending = std::make_shared<Pending>();
    m_result = pending;
    openPage();
    m_watchdog.start();

    // Keep the awaiter a named variable: GCC 12 destroys temporaries of a co_await
    // expression twice. After the resumption only `pending` is read: the caller may
    // already have let go of the exporter.
    Resumption resumption(pending);
    co_await resumption;
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return std::move(*pending->bytes);
}

void DesktopSVGExport::openPage()
{
    // Made without a storage name, the profile is off the record: nothing of the export
    // reaches the disk, and no other page shares its process or data.
    auto *profile = new QWebEngineProfile();
    auto *page = new ExportPage(profile);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    auto *channel = new QWebChannel(page);
    auto *bridge = new DesktopSVGExportBridge(this, channel);
    channel->registerObject(bridgeName, bridge);
    page->setWebChannel(channel, worldID);
    page->scripts().insert(exportBridgeScript());

    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &loading) {
        switch (loading.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            pageLoaded();
            return;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            navigationFailed(u"The page stopped loading."_s);
            return;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            navigationFailed(loading.errorString());
            return;
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &DesktopSVGExport::contentProcessTerminated);

    m_profile = profile;
    m_page = page;
    m_bridge = bridge;
    m_callID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_scriptStarted = false;
    page->setHtml(pageHTML(), QUrl());
}

void DesktopSVGExport::pageLoaded()
{
    if (!m_result || !m_page || m_scriptStarted)
        return;
    m_scriptStarted = true;
    runRasterisingScript();
}

void DesktopSVGExport::runRasterisingScript()
{
    const QJsonObject arguments {
        {u"svg"_s, QString::fromLatin1(m_source.toBase64())},
        {u"callID"_s, m_callID},
        {u"length"_s, targetLength},
    };
    // The call's own value is null; the outcome comes back through the bridge.
    m_page->runJavaScript(ReaderScripts::call(ReaderScripts::svgRasteriseScript(), arguments), worldID);
}

void DesktopSVGExport::navigationFailed(const QString &description)
{
    finish(std::nullopt,
        std::make_exception_ptr(DesktopSVGExportError(DesktopSVGExportError::Kind::navigation, description)));
}

void DesktopSVGExport::contentProcessTerminated()
{
    finish(std::nullopt, std::make_exception_ptr(LibraryError(LibraryError::Kind::unavailable)));
}

void DesktopSVGExport::scriptAnswered(const QJsonValue &body)
{
    if (!m_result || !body.isObject())
        return;
    const QJsonObject message = body.toObject();
    if (message.value(u"callID"_s) != QJsonValue(m_callID))
        return;
    if (message.contains(u"error"_s)) {
        finish(std::nullopt,
            std::make_exception_ptr(
                DesktopSVGExportError(DesktopSVGExportError::Kind::script, message.value(u"error"_s).toString())));
        return;
    }
    if (std::optional<QByteArray> png = acceptedPNG(message.value(u"value"_s)))
        finish(std::move(png), nullptr);
    else
        finish(std::nullopt, std::make_exception_ptr(LibraryError(LibraryError::Kind::corrupt)));
}

void DesktopSVGExport::watchdogExpired()
{
    finish(std::nullopt, std::make_exception_ptr(LibraryError(LibraryError::Kind::unavailable)));
}

std::optional<QByteArray> DesktopSVGExport::acceptedPNG(const QJsonValue &value)
{
    QByteArray bytes;
    try {
        bytes = json::toBytes(value, u"value"_s);
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
    if (!bytes.startsWith(QByteArrayView(pngSignature, sizeof pngSignature - 1)))
        return std::nullopt;
    return bytes;
}

void DesktopSVGExport::finish(std::optional<QByteArray> bytes, std::exception_ptr error)
{
    if (!m_result)
        return;
    const std::shared_ptr<Pending> pending = std::exchange(m_result, nullptr);
    m_watchdog.stop();
    detachPage();
    pending->finished = true;
    pending->bytes = std::move(bytes);
    pending->error = std::move(error);
    // Resumed from the event loop: the waiting call may delete the exporter, which must
    // not happen inside a signal of its page or while this function still runs.
    QTimer::singleShot(0, [pending] {
        if (const std::coroutine_handle<> waiter = std::exchange(pending->waiter, {}))
            waiter.resume();
    });
}

void DesktopSVGExport::detachPage()
{
    if (m_bridge)
        m_bridge->detach();
    QWebEnginePage *page = m_page.data();
    QWebEngineProfile *profile = m_profile.data();
    m_page.clear();
    m_profile.clear();
    m_bridge.clear();
    // Deleted later, never inside one of the page's own signals; the profile goes only
    // once its page is gone.
    if (page) {
        page->disconnect(this);
        if (profile)
            connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
        page->deleteLater();
    } else if (profile) {
        profile->deleteLater();
    }
}

} // namespace nvl
