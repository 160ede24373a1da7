#include "library/ReaderHTTP.h"

#include "library/LibraryError.h"
#include "library/OfficialRedirects.h"
#include "library/Site.h"
#include "library/TransferError.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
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

// Marks every hop of one read, so that the deadline finds the hop in flight even
// while the redirect policy still holds it.
constexpr auto readTokenAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x104);

// A jar that keeps nothing: no cookie is stored, none is ever sent.
class RefusingCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
    bool updateCookie(const QNetworkCookie &) override { return false; }
};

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

// Aborts the read's reply in flight when the whole read takes too long.
class Deadline
{
public:
    Deadline(QNetworkAccessManager *session, quint64 token, std::chrono::milliseconds limit)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, session = QPointer(session), token] {
            m_passed = true;
            if (!session)
                return;
            for (QNetworkReply *reply : session->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
                if (reply->request().attribute(readTokenAttribute).toULongLong() == token)
                    reply->abort();
            }
        });
        m_timer.start(limit);
    }
    Q_DISABLE_COPY_MOVE(Deadline)

    // Throws the deadline's own error once it has passed: the abort it caused is not
    // the session's error.
    void check() const
    {
        if (m_passed)
            throw TransferError(QNetworkReply::TimeoutError, u"The transfer took too long."_s);
    }

private:
    QTimer m_timer;
    bool m_passed = false;
};

// The reply of a read. Its manager owns it too and may delete it first.
class HeldReply
{
public:
    explicit HeldReply(std::unique_ptr<QNetworkReply> reply)
        : m_reply(reply.release())
    {
    }
    ~HeldReply()
    {
        if (m_reply && !m_reply->isFinished())
            m_reply->abort();
        delete m_reply.data();
    }
    Q_DISABLE_COPY_MOVE(HeldReply)

    QNetworkReply *get() const { return m_reply.data(); }

private:
    QPointer<QNetworkReply> m_reply;
};

TransferError sessionGone()
{
    return TransferError(QNetworkReply::OperationCanceledError, u"The request was cancelled."_s);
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

qint64 declaredLength(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// The response head, before any of the body is read.
void checkHead(QNetworkReply *reply, const Url &requested, const QString &mime, qint64 limit)
{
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
    if (!reply->hasRawHeader("Content-Encoding") && declaredLength(*reply) > limit)
        refuse(reply);
}

// The body as it arrives (already decoded), never holding more than `limit` bytes.
QCoro::Task<QByteArray> readBody(const HeldReply &held, qint64 limit, const Deadline &deadline)
{
    QByteArray body;
    for (;;) {
        QNetworkReply *reply = held.get();
        if (!reply)
            throw sessionGone();
        const qint64 available = reply->bytesAvailable();
        if (available > 0) {
            if (available > limit - body.size())
                refuse(reply);
            body.append(reply->read(available));
            continue;
        }
        if (reply->isFinished())
            break;
        co_await ReplyActivity(reply);
    }
    deadline.check();
    if (held.get()->error() != QNetworkReply::NoError)
        throw TransferError(held.get()->error(), held.get()->errorString());
    co_return body;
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

    static std::atomic<quint64> nextToken {1};
    const quint64 token = nextToken++;

    // No headers of the read's own; Qt adds its usual ones (Accept-Encoding among them).
    QNetworkRequest request(url.url());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(readTokenAttribute, token);
    // The limit bounds the decoded bytes, so Qt's own ratio check would only refuse
    // well-compressed files that fit the limit.
    request.setDecompressedSafetyCheckThreshold(-1);

    const Deadline deadline(session, token, currentTransferDeadline.load());
    // Qt's buffer of the reply is left unbounded: with a bound, Qt 6.4 now and then never
    // finishes a body that ends with the connection. The body is counted at every
    // readyRead, so it stays within the limit plus what arrives between two of them.
    const HeldReply held(co_await OfficialRedirects::get(session, request));
    if (!held.get())
        throw sessionGone();
    deadline.check();
    checkHead(held.get(), url, mime, limit);
    co_return co_await readBody(held, limit, deadline);
}

} // namespace nvl::ReaderHTTP
