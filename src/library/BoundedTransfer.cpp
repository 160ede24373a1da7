#include "library/BoundedTransfer.h"

#include "library/OfficialRedirects.h"
#include "library/TransferError.h"

#include <QNetworkAccessManager>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Marks every hop of one transfer, so that its deadline reaches whichever hop is running.
constexpr auto transferTagAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
std::atomic<quint64> lastTransferTag = 0;

TransferError cancelled()
{
    return TransferError(QNetworkReply::OperationCanceledError, u"The request was cancelled."_s);
}

bool headArrived(const QNetworkReply &reply)
{
    return reply.isFinished() || reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// One hop, its redirects left alone: the head of the first answer, or its end.
QCoro::Task<std::unique_ptr<QNetworkReply>> getWithoutRedirects(
    QNetworkAccessManager *manager, QNetworkRequest request, qint64 readBufferBytes)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = manager->get(request);
    reply->setReadBufferSize(readBufferBytes);
    while (reply && !headArrived(*reply))
        co_await ReplyActivity(reply.data());
    if (!reply)
        throw cancelled();
    co_return std::unique_ptr<QNetworkReply>(reply.data());
}

} // namespace

BoundedTransfer::BoundedTransfer(
    QNetworkAccessManager *session, std::chrono::milliseconds deadline, std::stop_token stop)
    : m_session(session)
    , m_tag(++lastTransferTag)
    , m_deadline(deadline)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { abortHopInFlight(m_expired); });
    m_timer.start(deadline);
    if (stop.stop_possible()) {
        m_onStop.emplace(stop, [this] {
            // A stop from another thread reaches the transfer through its own thread's
            // event loop; a transfer gone by then is left alone (the timer is the context).
            if (QThread::currentThread() == m_timer.thread())
                abortHopInFlight(m_stopped);
            else
                QMetaObject::invokeMethod(
                    &m_timer, [this] { abortHopInFlight(m_stopped); }, Qt::QueuedConnection);
        });
    }
}

BoundedTransfer::~BoundedTransfer()
{
    m_onStop.reset();
    stop();
    delete m_reply.data();
}

QCoro::Task<> BoundedTransfer::open(QNetworkRequest request, qint64 readBufferBytes, Redirects redirects)
{
    if (m_stopped || !m_session)
        throw cancelled();
    request.setAttribute(transferTagAttribute, m_tag);
    // One co_await per statement: GCC 12 mishandles co_await inside a conditional expression.
    std::unique_ptr<QNetworkReply> reply;
    if (redirects == Redirects::official)
        reply = co_await OfficialRedirects::get(m_session, std::move(request), readBufferBytes);
    else
        reply = co_await getWithoutRedirects(m_session, std::move(request), readBufferBytes);
    m_reply = reply.release();
}

QNetworkReply &BoundedTransfer::reply() const
{
    if (!m_reply)
        throw cancelled();
    return *m_reply;
}

void BoundedTransfer::throwIfFailed() const
{
    if (m_expired)
        throw TransferError(QNetworkReply::TimeoutError,
            u"The transfer did not end within %1 seconds."_s.arg(double(m_deadline.count()) / 1000.0));
    if (reply().error() != QNetworkReply::NoError)
        throw TransferError(reply().error(), reply().errorString());
}

void BoundedTransfer::stop() const
{
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

bool BoundedTransfer::declaresMoreThan(qint64 limit) const
{
    const QVariant declared = reply().header(QNetworkRequest::ContentLengthHeader);
    return declared.isValid() && declared.toLongLong() > limit;
}

QCoro::Task<bool> BoundedTransfer::waitForBody() const
{
    for (;;) {
        QNetworkReply &current = reply();
        // An aborted reply is closed: what it still counts as available can no longer be
        // read, and waiting for it would never end.
        if (!current.isOpen())
            co_return false;
        if (current.bytesAvailable() > 0)
            co_return true;
        if (current.isFinished())
            co_return false;
        co_await ReplyActivity(&current);
    }
}

QCoro::Task<std::optional<QByteArray>> BoundedTransfer::readBody(qint64 limit) const
{
    QByteArray body;
    // A body of a declared length (within the limit) gets its whole buffer at once, and
    // every piece is read straight into it: appending piece by piece copies a large body
    // again each time the buffer grows, on the thread that reads it.
    const QVariant declared = reply().header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > 0 && declared.toLongLong() <= limit)
        body.reserve(qsizetype(declared.toLongLong()));
    while (co_await waitForBody()) {
        const qint64 available = reply().bytesAvailable();
        if (available > limit - body.size()) {
            stop();
            co_return std::nullopt;
        }
        const qsizetype at = body.size();
        body.resize(at + qsizetype(available));
        const qint64 read = reply().read(body.data() + at, available);
        body.resize(at + qsizetype(std::max<qint64>(read, 0)));
    }
    // A body that ended well short of its declared length keeps no idle buffer.
    if (body.capacity() - body.size() > body.size())
        body.squeeze();
    co_return body;
}

// Marks `reason` when a hop of this transfer was still running. A transfer whose last
// reply has already ended met its deadline, even when its bytes are still being read.
void BoundedTransfer::abortHopInFlight(bool &reason)
{
    if (&reason == &m_stopped)
        m_stopped = true;
    if (!m_session)
        return;
    const QList<QNetworkReply *> replies = m_session->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply->request().attribute(transferTagAttribute).toULongLong() == m_tag && !reply->isFinished()) {
            reason = true;
            reply->abort();
        }
    }
}

} // namespace nvl
