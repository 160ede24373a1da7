/*
 * Builds the application's services with network reads that end in an exception and a link opener
 * that declines, while storage works on the two given paths.
 */
#include "web/OfflineServices.h"

#include "library/LibraryStorage.h"
#include "platform/Bundle.h"
#include "platform/UrlOpener.h"
#include "platform/ui/DesktopFilePanels.h"
#include "website/UpdateTransport.h"

#include <QUrl>
#include <memory>
#include <stdexcept>

namespace nvl::bench {

namespace {

class OfflineTransport final : public UpdateTransport
{
public:
    QCoro::Task<QByteArray> data(Url, qint64) override
    {
        throw std::runtime_error("offline");
        // Never reached, but co_return makes this function a coroutine: the exception is kept in
        // the returned task and surfaces when that is awaited, instead of escaping from the call
        // itself.
        co_return {};
    }
    QCoro::Task<QString> download(Url, qint64) override
    {
        throw std::runtime_error("offline");
        co_return {};
    }
};

QCoro::Task<QByteArray> offlineRead(Url, QString, qint64)
{
    throw std::runtime_error("offline");
    co_return {};
}

class NoUrlOpener final : public UrlOpener
{
public:
    bool open(const Url &) override { return false; }
};

} // namespace

NorvaleApp::Services offlineServices(const QString &supportFolder, const QString &seed)
{
    // One transport serves both `updates` and `skillTransport`; the reader client fails through
    // offlineRead instead.
    auto transport = std::make_shared<OfflineTransport>();
    return NorvaleApp::Services {
        .storage = LibraryStorage {.directory = QUrl::fromLocalFile(supportFolder), .seed = QUrl::fromLocalFile(seed)},
        .updates = UpdateClient(transport),
        .readerClient = ReaderCatalogClient(offlineRead),
        .bundle = Bundle::info(),
        .skillTransport = transport,
        .urlOpener = std::make_shared<NoUrlOpener>(),
        .filePanels = std::make_shared<DesktopFilePanels>(),
    };
}

} // namespace nvl::bench
