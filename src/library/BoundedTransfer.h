#pragma once

#include <QByteArray>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

class QNetworkAccessManager;

namespace nvl {

// A cookie jar that keeps nothing and offers nothing: every session of the program uses one.
class RefusingCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
    bool updateCookie(const QNetworkCookie &) override { return false; }
};

// One GET on a session, bounded in time and in bytes: the transfer code that every reader
// of the network stands on. Each reader keeps its own policy (which addresses, which
// headers, which redirects, which errors); this holds what they share:
// - a whole-transfer deadline (a single-shot timer that aborts the hop in flight, found by
//   a tag on every hop's request, even while the redirect policy still holds the reply);
// - an optional stop token: a stop aborts the hop in flight at once;
// - Qt's read buffer of the reply;
// - the body counted while it arrives, never held past the caller's limit;
// - the declared length, to refuse a body over the limit before reading it.
//
// Owns the final reply; the session may delete it first (a session deletes its replies
// when it goes away), after which reply() throws the cancellation TransferError. Lives on
// the session's thread.
class BoundedTransfer
{
public:
    enum class Redirects {
        official, // followed to official addresses (OfficialRedirects)
        none, // the first answer is the last, a 3xx included
    };

    BoundedTransfer(
        QNetworkAccessManager *session, std::chrono::milliseconds deadline, std::stop_token stop = std::stop_token());
    ~BoundedTransfer();
    Q_DISABLE_COPY_MOVE(BoundedTransfer)

    // Sends `request` with the manual redirect policy, follows what `redirects` allows and
    // returns once the last hop's head has arrived or it has ended without one. Qt holds at
    // most `readBufferBytes` of the body ahead of the reader (0: no bound).
    QCoro::Task<> open(QNetworkRequest request, qint64 readBufferBytes = 0, Redirects redirects = Redirects::official);

    // The reply; throws TransferError (OperationCanceledError) when it is gone with its session.
    QNetworkReply &reply() const;

    // True once the deadline aborted a hop that was still running.
    bool expired() const { return m_expired; }
    // True once the stop token aborted the transfer.
    bool stopped() const { return m_stopped; }

    // The failure of the transfer itself, when there is one: the deadline's own
    // TimeoutError first (the abort it caused is not the session's error), then the reply's.
    void throwIfFailed() const;

    // Aborts a reply that still runs; nothing more is read.
    void stop() const;

    // The Content-Length says more than `limit` bytes. It counts the bytes on the wire
    // (encoded ones when the body is compressed); decoded bytes are counted as they are read.
    bool declaresMoreThan(qint64 limit) const;

    // Waits for more of the body; false once the reply has finished and everything it
    // received has been read.
    QCoro::Task<bool> waitForBody() const;

    // The rest of the body as it arrives (decoded), never holding more than `limit` bytes:
    // nothing, with the transfer stopped, as soon as it would pass the limit. The caller
    // then looks at throwIfFailed() for how the transfer ended.
    QCoro::Task<std::optional<QByteArray>> readBody(qint64 limit) const;

private:
    void abortHopInFlight(bool &reason);

    QPointer<QNetworkAccessManager> m_session;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    quint64 m_tag;
    std::chrono::milliseconds m_deadline;
    bool m_expired = false;
    bool m_stopped = false;
    // Last, so destroyed first: a stop that comes while the members above go must not reach them.
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
};

} // namespace nvl
