#include "website/WebsiteTransport.h"

#include "library/BoundedTransfer.h"
#include "library/Site.h"
#include "library/TransferError.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/FolderLock.h"
#include "platform/Patterns.h"
#include "website/UpdateError.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Qt's own buffer of a reply is kept this small, so that a fast server cannot pile
// up a body far ahead of the code that counts its bytes.
constexpr qint64 replyBufferBytes = 1 << 20;

// The response rule of both operations: an HTTP response from an official final
// address with status 200.
void check(const BoundedTransfer &transfer)
{
    const QNetworkReply &reply = transfer.reply();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        transfer.throwIfFailed();
        throw UpdateError::invalid();
    }
    if (!isOfficialURL(Url::fromQUrl(reply.url())))
        throw UpdateError::invalid();
    if (status.toInt() != 200)
        throw UpdateError::http(status.toInt());
}

const QString downloadPrefix = u"norvale-download-"_s;

// "norvale-download-XXXXXX", with the six letters or digits QTemporaryFile puts in place
// of the X's.
bool isDownloadName(QStringView name)
{
    return name.startsWith(downloadPrefix) && patterns::isAsciiAlphanumeric(name.sliced(downloadPrefix.size()), 6);
}

// The first transport of a process to use a download folder empties it of downloads that
// an earlier run left (killed midway, or finished and never taken), then holds its lock
// for the rest of the process: a download handed to a caller stays its own as long as
// the process runs, and another running instance never empties the folder meanwhile.
void claimDownloadFolder(const QString &folder)
{
    static std::mutex mutex;
    static std::map<QString, FolderLock> claimed;
    const std::lock_guard lock(mutex);
    if (claimed.contains(folder))
        return;
    AtomicFile::ensureDirectory(folder);
    FolderLock::sweep(folder, isDownloadName);
    claimed.emplace(folder, FolderLock(folder));
}

// A private file (mode 0600) for one download, removed again unless the download is
// kept.
std::unique_ptr<QTemporaryFile> createDownloadFile(const QString &folder)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(downloadPrefix + u"XXXXXX"_s));
    if (!file->open())
        throw FileError(file->fileTemplate(), file->errorString());
    return file;
}

void append(QTemporaryFile &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size())
        throw FileError(file.fileName(), file.errorString());
}

} // namespace

WebsiteTransport::WebsiteTransport(QObject *parent)
    : WebsiteTransport(Timeouts(), QString(), parent)
{
}

WebsiteTransport::WebsiteTransport(Timeouts timeouts, QString downloadFolder, QObject *parent)
    : QObject(parent)
    , m_timeouts(timeouts)
    , m_downloadFolder(downloadFolder.isEmpty() ? defaultDownloadFolder() : std::move(downloadFolder))
    , m_session(new QNetworkAccessManager(this))
{
    // Transports are made at start-up, which is when the leftovers of an earlier run go.
    try {
        claimDownloadFolder(m_downloadFolder);
    } catch (const FileError &) {
        // A download reports it, when there is one.
    }
    m_session->setCookieJar(new RefusingCookieJar(m_session));
    m_session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_session->setTransferTimeout(int(m_timeouts.stall.count()));
    // No cache is set and no authenticationRequired handler is connected: a request
    // that asks for credentials fails.
}

WebsiteTransport::~WebsiteTransport() = default;

QString WebsiteTransport::defaultDownloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + Bundle::identifier()
        + u"/Downloads"_s;
}

QNetworkRequest WebsiteTransport::request(const Url &url) const
{
    QNetworkRequest request(url.url());
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("User-Agent", "RO-Revuva-zodOV");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Qt's guard against decompression bombs would refuse honest, very compressible
    // files above 10 MiB. Both operations compare the decoded bytes available with
    // their own limit before reading any of them, which bounds what is held.
    request.setDecompressedSafetyCheckThreshold(-1);
    return request;
}

QCoro::Task<QByteArray> WebsiteTransport::data(Url url, qint64 limit)
{
    return data(std::move(url), limit, std::stop_token());
}

QCoro::Task<QByteArray> WebsiteTransport::data(Url url, qint64 limit, std::stop_token stop)
{
    if (!isOfficialURL(url))
        throw UpdateError::invalid();
    // Nothing of the transport is used after the first suspension but the session,
    // which the transfer watches.
    BoundedTransfer transfer(m_session, m_timeouts.deadline, stop);
    // One byte more than the limit, so that a body over it shows.
    co_await transfer.open(request(url), std::clamp(limit, qint64(0), replyBufferBytes - 1) + 1);
    check(transfer);

    // The declared length counts the bytes on the wire (encoded ones when the body is
    // compressed); the decoded bytes are counted while they are read.
    if (transfer.declaresMoreThan(limit)) {
        transfer.stop();
        throw UpdateError::invalid();
    }

    std::optional<QByteArray> body = co_await transfer.readBody(limit);
    // A stop ends the read as the cancellation, never as a body cut short or too large.
    if (transfer.stopped())
        transfer.throwIfFailed();
    if (!body)
        throw UpdateError::invalid();
    transfer.throwIfFailed();
    co_return std::move(*body);
}

QCoro::Task<QString> WebsiteTransport::download(Url url, qint64 bytes)
{
    if (!isOfficialURL(url))
        throw UpdateError::invalid();
    const QString folder = m_downloadFolder;
    claimDownloadFolder(folder);
    BoundedTransfer transfer(m_session, m_timeouts.deadline);
    co_await transfer.open(request(url), replyBufferBytes);
    check(transfer);

    // Removed by its destructor on every failure below.
    const std::unique_ptr<QTemporaryFile> file = createDownloadFile(folder);
    qint64 written = 0;
    while (co_await transfer.waitForBody()) {
        const qint64 available = transfer.reply().bytesAvailable();
        // The size is known in advance: a body that runs past it has already failed,
        // and is not written on until the disk is full.
        if (available > bytes - written) {
            transfer.stop();
            throw UpdateError::integrity();
        }
        const QByteArray chunk = transfer.reply().read(available);
        append(*file, chunk);
        written += chunk.size();
    }
    transfer.throwIfFailed();
    if (!file->flush())
        throw FileError(file->fileName(), file->errorString());
    file->close();

    const QFileInfo stored(file->fileName());
    if (!stored.exists() || stored.size() != bytes)
        throw UpdateError::integrity();
    file->setAutoRemove(false);
    co_return file->fileName();
}

} // namespace nvl
