#include "library/OfficialRedirects.h"

#include "library/Site.h"
#include "library/TransferError.h"

#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool headArrived(const QNetworkReply &reply)
{
    return reply.isFinished() || reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

TransferError cancelled()
{
    return TransferError(QNetworkReply::OperationCanceledError, u"The request was cancelled."_s);
}

// Owns a reply that its manager may delete first (the manager deletes its children).
class HeldReply
{
public:
    explicit HeldReply(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    ~HeldReply() { delete m_reply.data(); }
    Q_DISABLE_COPY_MOVE(HeldReply)

    QNetworkReply *get() const { return m_reply.data(); }
    std::unique_ptr<QNetworkReply> take() { return std::unique_ptr<QNetworkReply>(std::exchange(m_reply, nullptr)); }

private:
    QPointer<QNetworkReply> m_reply;
};

// A reply that is still running is aborted before it is deleted, so the body of a
// redirect that is not used is not read any further.
void discard(HeldReply &held)
{
    if (QNetworkReply *reply = held.get(); reply && !reply->isFinished())
        reply->abort();
}

} // namespace

std::optional<Url> OfficialRedirects::target(const Url &current, int status, const QByteArray &location)
{
    if (!isRedirectStatus(status) || location.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(location);
    const Url reference(text);
    if (!reference.url().isValid())
        return std::nullopt;

    const Url next = Url::fromQUrl(current.url().resolved(reference.url()));
    // The official test compares the host as written; QUrl would have folded the case
    // of a host that the Location names itself, so that host is judged from the text.
    Url written = next;
    if (!reference.writtenScheme().isEmpty())
        written = reference;
    else if (text.startsWith(u"//"))
        written = Url(current.writtenScheme() + u':' + text);
    if (!isOfficialURL(written) || !isOfficialURL(next))
        return std::nullopt;
    return next;
}

QCoro::Task<std::unique_ptr<QNetworkReply>> OfficialRedirects::get(
    QNetworkAccessManager *manager, QNetworkRequest request, qint64 readBufferBytes)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QPointer<QNetworkAccessManager> session(manager);
    for (int hops = 0;; ++hops) {
        if (!session)
            throw cancelled();
        HeldReply held(session->get(request));
        held.get()->setReadBufferSize(readBufferBytes);
        while (held.get() && !headArrived(*held.get()))
            co_await ReplyActivity(held.get());
        QNetworkReply *reply = held.get();
        if (!reply)
            throw cancelled();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const std::optional<Url> next = target(Url::fromQUrl(reply->url()), status, reply->rawHeader("Location"));
        if (!next || hops == maximumHops)
            co_return held.take();
        discard(held);
        request.setUrl(next->url());
    }
}

struct ReplyActivity::State
{
    std::coroutine_handle<> waiter;
    bool signalled = false;
};

ReplyActivity::ReplyActivity(QNetworkReply *reply)
    : m_reply(reply)
    , m_state(std::make_shared<State>())
{
}

ReplyActivity::~ReplyActivity()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    // A resumption already on its way must not reach a coroutine that is gone.
    if (m_state)
        m_state->waiter = {};
}

void ReplyActivity::await_suspend(std::coroutine_handle<> waiter)
{
    m_state->waiter = waiter;
    const auto signal = [state = m_state] {
        if (std::exchange(state->signalled, true))
            return;
        // Resumed from the event loop: the waiter may delete the reply, which it must
        // not do inside the reply's own signal.
        QTimer::singleShot(0, [state] {
            if (const std::coroutine_handle<> resumed = std::exchange(state->waiter, {}))
                resumed.resume();
        });
    };
    QNetworkReply *reply = m_reply.data();
    m_connections = {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, signal),
        QObject::connect(reply, &QNetworkReply::readyRead, signal),
        QObject::connect(reply, &QNetworkReply::finished, signal),
        QObject::connect(reply, &QObject::destroyed, signal),
    };
}

} // namespace nvl
