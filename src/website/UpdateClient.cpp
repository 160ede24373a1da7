#include "website/UpdateClient.h"

#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "platform/Sha256.h"
#include "website/DownloadCancelled.h"
#include "website/UpdateError.h"
#include "website/WebsiteTransport.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

Url onWebsite(const QString &path)
{
    return Url(website().text() + u'/' + path);
}

// `OnWorkerThread step(work); co_await step;` runs `work` on a pool thread and resumes
// the waiting coroutine from its own thread's event loop, rethrowing what `work` threw.
// Blocking file work stays off the thread that owns the views. Keep the awaiter a named
// variable: GCC 12 destroys temporaries of a co_await expression twice.
class OnWorkerThread
{
public:
    explicit OnWorkerThread(std::function<void()> work)
        : m_work(std::move(work))
        , m_failure(std::make_shared<std::exception_ptr>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Lives on the waiting thread, so the resumption is queued to that thread.
        auto *receiver = new QObject;
        QThreadPool::globalInstance()->start([work = std::move(m_work), failure = m_failure, receiver, waiter] {
            try {
                work();
            } catch (...) {
                *failure = std::current_exception(); // rethrown by await_resume on the waiting thread
            }
            QMetaObject::invokeMethod(
                receiver,
                [receiver, waiter] {
                    receiver->deleteLater();
                    waiter.resume();
                },
                Qt::QueuedConnection);
        });
    }

    void await_resume() const
    {
        if (*m_failure)
            std::rethrow_exception(*m_failure);
    }

private:
    std::function<void()> m_work;
    std::shared_ptr<std::exception_ptr> m_failure;
};

// Reads the file in blocks and compares its size and SHA-256 with the payload's. The
// size is checked while reading, so a file longer than announced is never read whole.
void verifyPackage(const QString &path, const UpdatePayload &payload, const std::stop_token &stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    Sha256 digest;
    qint64 total = 0;
    QByteArray block(UpdateClient::verificationBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            throw FileError(path, file.errorString());
        if (read == 0)
            break;
        if (stop.stop_requested())
            throw DownloadCancelled();
        total += read;
        if (total > payload.bytes)
            throw UpdateError::integrity();
        digest.add(QByteArrayView(block.constData(), read));
    }
    if (total != payload.bytes || digest.finishHex() != payload.sha256)
        throw UpdateError::integrity();
}

QCoro::Task<WebsiteRelease> fetchWebsiteRelease(std::shared_ptr<UpdateTransport> transport)
{
    const QByteArray body = co_await transport->data(onWebsite(u"release.json"_s), WebsiteRelease::maxBytes);
    WebsiteRelease release = WebsiteRelease::fromJson(json::parse(body));
    if (!release.valid())
        throw UpdateError::invalid();
    co_return release;
}

QCoro::Task<std::optional<UpdateManifest>> fetchManifest(std::shared_ptr<UpdateTransport> transport)
{
    std::optional<QByteArray> body;
    try {
        body = co_await transport->data(onWebsite(u"downloads/macos/update.json"_s), UpdateClient::maxManifestBytes);
    } catch (const UpdateError &error) {
        // A website without a manifest offers nothing; that is no failure.
        if (error.kind() != UpdateError::Kind::http || error.status() != 404)
            throw;
    }
    if (!body)
        co_return std::nullopt;
    UpdateManifest manifest = UpdateManifest::fromJson(json::parse(*body));
    if (!manifest.usable())
        throw UpdateError::invalid();
    co_return manifest;
}

QCoro::Task<std::optional<ApplicationRelease>> fetchAppFromDownloadPage(
    std::shared_ptr<UpdateTransport> transport, QString installedVersion, bool includePreview, SystemDescription system)
{
    const QByteArray page = co_await transport->data(onWebsite(u"zh/apps/"_s), DownloadCatalog::maxPageBytes);
    co_return DownloadCatalog::fromPage(page).newestApplication(installedVersion, includePreview, system);
}

QCoro::Task<QString> fetchLibrary(std::shared_ptr<UpdateTransport> transport, LibraryOffer offer, std::stop_token stop)
{
    if (!offer.valid())
        throw UpdateError::invalid();
    const QString path = co_await transport->download(offer.download.url, offer.download.bytes);
    std::exception_ptr failure;
    try {
        OnWorkerThread check([path, payload = offer.download, stop] { verifyPackage(path, payload, stop); });
        co_await check;
    } catch (...) {
        failure = std::current_exception(); // rethrown below, once the file is gone
    }
    if (failure) {
        // A failure to delete is not reported: the check's own error is what matters.
        QFile::remove(path);
        std::rethrow_exception(failure);
    }
    co_return path;
}

} // namespace

UpdateClient::UpdateClient()
    : m_transport(std::make_shared<WebsiteTransport>())
{
}

UpdateClient::UpdateClient(std::shared_ptr<UpdateTransport> transport)
    : m_transport(std::move(transport))
{
}

QCoro::Task<WebsiteRelease> UpdateClient::websiteRelease() const
{
    return fetchWebsiteRelease(m_transport);
}

QCoro::Task<std::optional<UpdateManifest>> UpdateClient::manifest() const
{
    return fetchManifest(m_transport);
}

std::optional<ApplicationRelease> UpdateClient::availableApp(
    const std::optional<UpdateManifest> &manifest, qint64 installedBuild, const SystemDescription &system)
{
    if (!manifest || !manifest->application)
        return std::nullopt;
    const ApplicationRelease &application = *manifest->application;
    // Only the build decides for a manifest's image; the version text stands in.
    if (!application.valid() || !application.isNewer(u"0.0.0"_s, installedBuild) || !application.compatible(system))
        return std::nullopt;
    return application;
}

QCoro::Task<std::optional<ApplicationRelease>> UpdateClient::appFromDownloadPage(
    QString installedVersion, bool includePreview, SystemDescription system) const
{
    return fetchAppFromDownloadPage(m_transport, std::move(installedVersion), includePreview, system);
}

std::optional<LibraryOffer> UpdateClient::availableLibrary(const std::optional<UpdateManifest> &manifest,
    const std::optional<WebsiteRelease> &website, const LibraryRevision &installed)
{
    if (!manifest || !manifest->library)
        return std::nullopt;
    const LibraryOffer &offer = *manifest->library;
    if (!offer.valid() || !website)
        return std::nullopt;
    const std::optional<QDateTime> published = website->date();
    if (!published || offer.releaseId != website->releaseId || offer.releaseId == installed.releaseID
        || !(*published > installed.builtAt))
        return std::nullopt;
    return offer;
}

QCoro::Task<QString> UpdateClient::downloadLibrary(LibraryOffer offer, std::stop_token stop) const
{
    return fetchLibrary(m_transport, std::move(offer), std::move(stop));
}

} // namespace nvl
