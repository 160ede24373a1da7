#include "support/FakeTransport.h"

#include "library/LibraryError.h"
#include "library/Site.h"
#include "library/TransferError.h"
#include "website/UpdateError.h"

#include <QDir>
#include <QTemporaryFile>
#include <stdexcept>

namespace nvl::testing {

namespace {

constexpr int maximumHops = 10;

struct Exchange
{
    Url finalUrl;
    FakeWebsite::Delivery delivery;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address a Location names, keeping its written text when it is absolute so the
// official-URL test sees the spelling the server sent.
Url locationTarget(const Url &current, const QByteArray &location)
{
    const Url written(QString::fromUtf8(location));
    if (written.isValid() && written.hasAuthority())
        return written;
    return Url::fromQUrl(current.url().resolved(QUrl::fromEncoded(location)));
}

// One GET and the redirects the official policy lets through; each hop is a request
// the site logs.
Exchange exchange(FakeWebsite &site, Url url)
{
    for (int hop = 0;; ++hop) {
        FakeWebsite::Delivery delivery = site.deliver({"GET", FakeWebsite::targetOf(url), {}});
        const QByteArray location = delivery.header("Location");
        if (!isRedirect(delivery.status) || location.isEmpty() || hop == maximumHops)
            return {std::move(url), std::move(delivery)};
        Url next = locationTarget(url, location);
        if (!isOfficialURL(next))
            return {std::move(url), std::move(delivery)};
        url = std::move(next);
    }
}

// The body as Qt's client hands it over: framed by Content-Length, cut by a stall,
// decoded when compressed. `limit` (negative: none) is tested on what arrived before
// the transfer's own failure, as a streaming reader meets them in that order.
template<typename OverLimit>
QByteArray receiveBody(const FakeWebsite::Delivery &delivery, qint64 limit, OverLimit overLimit)
{
    const qint64 wireSize = delivery.wireBody.size();
    if (delivery.gzip && (delivery.stalls() || delivery.contentLength != wireSize))
        throw std::logic_error("FakeTransport: a compressed body that stalls or lies about its length is not modelled");

    QByteArray received = delivery.decodedBody;
    if (!delivery.gzip) {
        qint64 size = wireSize;
        if (delivery.contentLength)
            size = std::min(size, *delivery.contentLength);
        if (delivery.stalls())
            size = std::min(size, *delivery.stallAfter);
        received = delivery.wireBody.left(size);
    }
    if (limit >= 0 && received.size() > limit)
        overLimit();
    if (delivery.stalls())
        throw TransferError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    if (delivery.contentLength && *delivery.contentLength > wireSize)
        throw TransferError(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
    return received;
}

QByteArray mediaType(const QByteArray &contentType)
{
    const qsizetype parameters = contentType.indexOf(';');
    return (parameters < 0 ? contentType : contentType.first(parameters)).trimmed();
}

QCoro::Task<QByteArray> fakeRead(FakeWebsite *site, Url url, QString mime, qint64 limit)
{
    if (!isOfficialURL(url) || url.url().hasFragment())
        throw LibraryError(LibraryError::Kind::unavailable);
    const Exchange answer = exchange(*site, url);
    const FakeWebsite::Delivery &delivery = answer.delivery;
    const auto corrupt = [] { throw LibraryError(LibraryError::Kind::corrupt); };
    if (delivery.status != 200 || answer.finalUrl.url() != url.url())
        corrupt();
    const QByteArray type = mediaType(delivery.header("Content-Type"));
    if (type.isEmpty() || type != mime.toUtf8())
        corrupt();
    // A Content-Length of an encoded body counts encoded bytes, so it says nothing about the limit.
    if (delivery.header("Content-Encoding").isEmpty() && delivery.contentLength && *delivery.contentLength > limit)
        corrupt();
    co_return receiveBody(delivery, limit, corrupt);
}

} // namespace

FakeTransport::FakeTransport(FakeWebsite &site, QString downloadFolder)
    : m_site(site)
    , m_downloadFolder(downloadFolder.isEmpty() ? QDir::tempPath() : std::move(downloadFolder))
{
}

QCoro::Task<QByteArray> FakeTransport::data(Url url, qint64 limit)
{
    if (!isOfficialURL(url))
        throw UpdateError::invalid();
    const Exchange answer = exchange(m_site, url);
    const FakeWebsite::Delivery &delivery = answer.delivery;
    if (delivery.status != 200)
        throw UpdateError::http(delivery.status);
    // Qt's client hides the Content-Length of a body it decodes (it counts encoded
    // bytes), so the transport sees a declared length only for plain bodies.
    if (!delivery.gzip && delivery.contentLength && *delivery.contentLength > limit)
        throw UpdateError::invalid();
    co_return receiveBody(delivery, limit, [] { throw UpdateError::invalid(); });
}

QCoro::Task<QString> FakeTransport::download(Url url, qint64 bytes)
{
    if (!isOfficialURL(url))
        throw UpdateError::invalid();
    const Exchange answer = exchange(m_site, url);
    if (answer.delivery.status != 200)
        throw UpdateError::http(answer.delivery.status);
    const QByteArray body = receiveBody(answer.delivery, -1, [] {});
    if (body.size() != bytes)
        throw UpdateError::integrity();

    // QTemporaryFile creates the file with owner-only permissions (0600).
    QTemporaryFile file(m_downloadFolder + QStringLiteral("/nvl-download-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(body) != body.size() || !file.flush()) {
        file.remove();
        throw std::runtime_error(
            "FakeTransport: cannot write the downloaded file in " + m_downloadFolder.toStdString());
    }
    co_return file.fileName();
}

FakeTransport::ReadFunction FakeTransport::readFunction() const
{
    FakeWebsite *site = &m_site;
    // The coroutine takes its arguments by value into its own frame, so the task does
    // not depend on this lambda staying alive.
    return
        [site](Url url, QString mime, qint64 limit) { return fakeRead(site, std::move(url), std::move(mime), limit); };
}

} // namespace nvl::testing
