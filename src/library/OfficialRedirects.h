#pragma once

#include "platform/Url.h"

#include <QList>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace nvl {

// The redirect policy of every connection to the website: a redirect is followed
// only to an official address; otherwise the 3xx response itself ends the transfer.
// Qt's own policies would follow cross-host https redirects, so requests go out
// with the manual policy and hops are followed here.
class OfficialRedirects
{
public:
    // A longer chain is treated like a refused redirect.
    static constexpr int maximumHops = 10;

    // The address a response of `status` with `location` asks for, resolved
    // against `current`, when it may be followed; nothing otherwise.
    static std::optional<Url> target(const Url &current, int status, const QByteArray &location);

    // Sends a GET of `request` on `manager` and follows the redirects this policy
    // allows, each hop a fresh request with the same headers and attributes. Returns
    // the last hop's reply as soon as its head (status, headers) has arrived, or when
    // it has finished without one (a transfer error: the caller reads error()); the
    // caller reads the body. The reply's url() is the final address. The reply stays a
    // child of `manager`: destroy it before the manager. Throws TransferError
    // (OperationCanceledError) when the manager or the reply is destroyed meanwhile.
    //
    // `readBufferBytes` bounds what Qt holds of each hop's body ahead of the reader
    // (0: no bound). It is set when the hop is sent, before any byte of it arrives.
    static QCoro::Task<std::unique_ptr<QNetworkReply>> get(
        QNetworkAccessManager *manager, QNetworkRequest request, qint64 readBufferBytes = 0);
};

// co_await ReplyActivity(reply): waits for the reply's next sign of life (head,
// body bytes, end) or its destruction. The waiting coroutine is resumed from the
// event loop, never inside one of the reply's own signals, so it may delete the
// reply; by then more may have happened, so the waiter looks at the reply's state
// (a QPointer tells whether it still exists) rather than at which signal came.
class ReplyActivity
{
public:
    explicit ReplyActivity(QNetworkReply *reply);
    // Movable until it is awaited (the compiler may move the awaiter into the frame).
    ReplyActivity(ReplyActivity &&other) noexcept = default;
    ~ReplyActivity();
    Q_DISABLE_COPY(ReplyActivity)
    ReplyActivity &operator=(ReplyActivity &&) = delete;

    bool await_ready() const noexcept { return m_reply.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept { }

private:
    struct State;

    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<State> m_state;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace nvl
