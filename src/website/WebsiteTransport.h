#pragma once

#include "website/UpdateTransport.h"

#include <QObject>
#include <QString>
#include <chrono>

class QNetworkAccessManager;
class QNetworkRequest;

namespace nvl {

// The transport of update and skill files: HTTPS to the website host only, redirects
// only to official addresses, HTTP 200 only, nothing kept between requests (no
// cookies, cache or credentials). Refusals are UpdateErrors; failures of the transfer
// itself (no connection, stall, deadline, TLS, cancellation) are TransferErrors.
//
// Lives on the thread that creates it; its operations run there. Several operations
// may run at once. An operation still running when the transport is destroyed ends
// with a TransferError.
class WebsiteTransport final : public QObject, public UpdateTransport
{
public:
    struct Timeouts
    {
        // No byte for this long ends a transfer.
        std::chrono::milliseconds stall = std::chrono::seconds(12);
        // The longest whole transfer, redirects and body included.
        std::chrono::milliseconds deadline = std::chrono::seconds(120);

        bool operator==(const Timeouts &other) const = default;
    };

    explicit WebsiteTransport(QObject *parent = nullptr);
    // `downloadFolder` receives downloads (`defaultDownloadFolder()` when empty). The
    // first transport of a process on a folder removes the downloads that an earlier run
    // left there, unless another running instance holds the folder; nothing else in it is
    // touched.
    WebsiteTransport(Timeouts timeouts, QString downloadFolder, QObject *parent = nullptr);
    ~WebsiteTransport() override;

    // "Downloads" in the program's own folder under the user's cache folder.
    static QString defaultDownloadFolder();

    QCoro::Task<QByteArray> data(Url url, qint64 limit) override;
    // A requested `stop` aborts the transfer at once; the read then throws the
    // cancellation TransferError.
    QCoro::Task<QByteArray> data(Url url, qint64 limit, std::stop_token stop) override;
    QCoro::Task<QString> download(Url url, qint64 bytes) override;

    // The session made in the constructor and kept for the transport's whole life.
    QNetworkAccessManager *session() const { return m_session; }

private:
    QNetworkRequest request(const Url &url) const;

    Timeouts m_timeouts;
    QString m_downloadFolder;
    QNetworkAccessManager *m_session;
};

} // namespace nvl
