#include "dashboard/data/DesktopDashboardNetwork.h"

#include "dashboard/data/DesktopDashboardCancelled.h"
#include "library/BoundedTransfer.h"
#include "library/Site.h"
#include "library/TransferError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl::DesktopDashboardNetwork {

namespace {

// The hosts this code may ask: the two nodes' and the lookup service's.
bool isDashboardHost(const QString &host)
{
    return host == dashboardHost() || host == websiteHost() || host == countryLookupHost();
}

bool mayRequest(const Url &url)
{
    const QUrl &parsed = url.url();
    return parsed.isValid() && url.writtenScheme() == u"https"_s && parsed.scheme() == u"https"_s
        && isBareHost(parsed.host(QUrl::FullyEncoded)) && isDashboardHost(parsed.host(QUrl::FullyEncoded))
        && parsed.port() == -1 && parsed.userInfo().isEmpty() && !parsed.hasFragment();
}

void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw DesktopDashboardCancelled();
}

constexpr qint64 readBufferBytes = qint64(1) << 20;

// A fresh session for one read: nothing of one read reaches the next.
std::unique_ptr<QNetworkAccessManager> freshSession(std::chrono::milliseconds timeout)
{
    auto session = std::make_unique<QNetworkAccessManager>();
    session->setCookieJar(new RefusingCookieJar(session.get()));
    session->setCache(nullptr);
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    session->setTransferTimeout(int(timeout.count()));
    // No authenticationRequired handler: a server that asks for credentials fails the read.
    return session;
}

QNetworkRequest plainGet(const Url &url)
{
    // No header fields of our own: Qt's usual ones only.
    QNetworkRequest request(url.url());
    // The session has no cache to load from; AlwaysNetwork would add a "Cache-Control".
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The read's own limit bounds the decoded bytes; Qt's ratio check would refuse honest,
    // very compressible snapshots.
    request.setDecompressedSafetyCheckThreshold(-1);
    return request;
}

bool isAnswerFrom(const QNetworkReply &reply, const Url &url)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() == 200 && reply.url().isValid() && reply.url() == url.url();
}

// The read itself; every failure of the transfer is a TransferError or nothing.
QCoro::Task<std::optional<QByteArray>> fetch(
    QNetworkAccessManager *session, Url url, std::chrono::milliseconds timeout, qint64 limit, std::stop_token stop)
{
    BoundedTransfer transfer(session, timeout, stop);
    // Qt holds at most this much of the body unread: each turn of the window's event loop
    // then copies a piece of a large snapshot, never the many megabytes that a busy moment
    // lets pile up. One byte over the limit still shows.
    co_await transfer.open(
        plainGet(url), std::clamp(limit, qint64(0), readBufferBytes - 1) + 1, BoundedTransfer::Redirects::none);
    if (!isAnswerFrom(transfer.reply(), url) || transfer.declaresMoreThan(limit)) {
        transfer.stop();
        co_return std::nullopt;
    }
    std::optional<QByteArray> body = co_await transfer.readBody(limit);
    if (!body)
        co_return std::nullopt;
    transfer.throwIfFailed();
    co_return body;
}

} // namespace

std::optional<Url> countryEndpoint()
{
    return countryEndpointOn(countryLookupHost());
}

std::optional<Url> countryEndpointOn(const QString &host)
{
    if (!isBareHost(host))
        return std::nullopt;
    return Url(u"https://"_s + host + u"/"_s);
}

std::optional<QString> country(QByteArrayView answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(u"country"_s);
    if (!value.isString())
        return std::nullopt;
    const QString code = value.toString();
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (code.size() != 2 || !capital(code[0]) || !capital(code[1]) || code == u"XX"_s || code == u"ZZ"_s)
        return std::nullopt;
    return code;
}

QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token stop)
{
    const std::optional<QByteArray> answer = co_await read(countryEndpoint(), countryTimeout, countryLimit, stop);
    if (!answer)
        co_return std::nullopt;
    co_return country(*answer);
}

QCoro::Task<std::optional<QByteArray>> snapshot(DesktopDashboardNode node, std::stop_token stop)
{
    co_return co_await read(dashboardNode::endpoint(node), snapshotTimeout, snapshotLimit, stop);
}

QCoro::Task<std::optional<QByteArray>> read(
    std::optional<Url> url, std::chrono::milliseconds timeout, qint64 limit, std::stop_token stop)
{
    throwIfStopped(stop);
    if (!url || !mayRequest(*url))
        co_return std::nullopt;
    // Deleted after the read, its replies with it; declared before the result so that
    // the transfer, which owns the reply, ends first.
    const std::unique_ptr<QNetworkAccessManager> session = freshSession(timeout);
    std::optional<QByteArray> body;
    try {
        body = co_await fetch(session.get(), *url, timeout, limit, stop);
    } catch (const TransferError &) {
        body = std::nullopt;
    }
    throwIfStopped(stop);
    co_return body;
}

} // namespace nvl::DesktopDashboardNetwork
