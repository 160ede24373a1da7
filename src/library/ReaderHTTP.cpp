#include "library/ReaderHTTP.h"

#include "library/BoundedTransfer.h"
#include "library/LibraryError.h"
#include "library/OfficialRedirects.h"
#include "library/Site.h"
#include "library/TransferError.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl::ReaderHTTP {

namespace {

// The longest wait for further data, and the longest whole read.
constexpr auto stallLimit = 8s;
constexpr std::chrono::milliseconds defaultTransferDeadline = 30s;
std::atomic<std::chrono::milliseconds> currentTransferDeadline {defaultTransferDeadline};

QNetworkAccessManager *makeSession()
{
    // Never deleted: the session lives as long as the process, past the application object.
    auto *manager = new QNetworkAccessManager;
    manager->setCookieJar(new RefusingCookieJar(manager));
    manager->setCache(nullptr);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setTransferTimeout(int(std::chrono::milliseconds(stallLimit).count()));
    // Credentials: the authentication signals are left unanswered, so a server that asks
    // for them fails the request.
    return manager;
}

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

[[noreturn]] void refuse(QNetworkReply *reply)
{
    reply->abort();
    throw LibraryError(LibraryError::Kind::corrupt);
}

// The media type of the Content-Type header, without its parameters.
QString mediaType(const QNetworkReply &reply)
{
    const QByteArray value = reply.rawHeader("Content-Type");
    const qsizetype semicolon = value.indexOf(';');
    return QString::fromLatin1((semicolon < 0 ? value : value.first(semicolon)).trimmed());
}

// The response head, before any of the body is read.
void checkHead(const BoundedTransfer &transfer, const Url &requested, const QString &mime, qint64 limit)
{
    QNetworkReply *reply = &transfer.reply();
    // 4xx and 5xx replies carry an error as well as their status, so the status is read first.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw TransferError(reply->error(), reply->errorString());
        refuse(reply);
    }
    if (status.toInt() != 200)
        refuse(reply);
    // Any followed redirect, even to another official address, ends here.
    if (!reply->url().isValid() || reply->url() != requested.url())
        refuse(reply);
    const QString type = mediaType(*reply);
    if (type.isEmpty() || type != mime)
        refuse(reply);
    // An encoded body's declared length counts encoded bytes; the decoded ones are
    // counted as they arrive.
    if (!reply->hasRawHeader("Content-Encoding") && transfer.declaresMoreThan(limit))
        refuse(reply);
}

// The body as it arrives (already decoded), never holding more than `limit` bytes.
QCoro::Task<QByteArray> readBody(const BoundedTransfer &transfer, qint64 limit)
{
    std::optional<QByteArray> body = co_await transfer.readBody(limit);
    if (!body)
        throw LibraryError(LibraryError::Kind::corrupt);
    transfer.throwIfFailed();
    co_return std::move(*body);
}

} // namespace

QNetworkAccessManager *session()
{
    Q_ASSERT_X(isMainThread(), "ReaderHTTP::session", "the shared session belongs to the main thread");
    static QNetworkAccessManager *const shared = makeSession();
    return shared;
}

std::chrono::milliseconds transferDeadline()
{
    return currentTransferDeadline.load();
}

void setTransferDeadline(std::chrono::milliseconds deadline)
{
    currentTransferDeadline.store(deadline);
}

QCoro::Task<QByteArray> read(Url url, QString mime, qint64 limit, QNetworkAccessManager *session)
{
    if (!isOfficialURL(url) || url.text().contains(u'#') || url.url().hasFragment())
        throw LibraryError(LibraryError::Kind::unavailable);
    if (!session)
        session = ReaderHTTP::session();

    // No headers of the read's own; Qt adds its usual ones (Accept-Encoding among them).
    QNetworkRequest request(url.url());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The limit bounds the decoded bytes, so Qt's own ratio check would only refuse
    // well-compressed files that fit the limit.
    request.setDecompressedSafetyCheckThreshold(-1);

    BoundedTransfer transfer(session, currentTransferDeadline.load());
    // Qt's buffer of the reply is left unbounded: with a bound, Qt 6.4 now and then never
    // finishes a body that ends with the connection. The body is counted at every
    // readyRead, so it stays within the limit plus what arrives between two of them.
    co_await transfer.open(request);
    if (transfer.expired())
        transfer.throwIfFailed();
    checkHead(transfer, url, mime, limit);
    co_return co_await readBody(transfer, limit);
}

} // namespace nvl::ReaderHTTP
