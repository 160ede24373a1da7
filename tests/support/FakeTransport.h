#pragma once

#include "support/FakeWebsite.h"
#include "website/UpdateTransport.h"

#include <QString>
#include <functional>

namespace nvl::testing {

// The website transport and the reader's verified GET, answered in memory from a
// FakeWebsite: for unit tests of the clients above them, with no network and no
// event loop. The rules are those of the real code:
//
// data / download (UpdateError):
//   - a URL that is not official fails with `invalid` and sends nothing;
//   - redirects are followed only to official addresses (up to 10 hops); a refused
//     one ends the transfer with its 3xx;
//   - a final status other than 200 fails with `http(status)`;
//   - data: a Content-Length over `limit` fails with `invalid` before the body, a
//     body over `limit` with `invalid` (exactly `limit` bytes pass);
//   - download: the served body goes to a new private file (0600) in the download
//     folder; a size other than `bytes` fails with `integrity` and leaves no file.
// readFunction (LibraryError):
//   - a URL that is not official or has a fragment: `unavailable`, nothing sent;
//   - any status but 200, a final address other than the requested one (a redirect
//     was followed), a media type (Content-Type without parameters) other than
//     `mime` exactly, a Content-Length over `limit` without Content-Encoding, or a
//     decoded body over `limit`: `corrupt`.
// Both, as Qt's client reports them through the real code: a stalled body throws
// TransferError(OperationCanceledError) (what a transfer time-out gives), a body
// shorter than its Content-Length TransferError(RemoteHostClosedError), and a
// Content-Length shorter than the body cuts the body. A gzip fault delivers the
// decoded body and, as Qt hides the Content-Length of a decoded body, no declared
// length. A limit is met before a transfer error when the bytes that arrived pass it. Requests are logged on the site
// without headers (the headers are the real transport's own business). Calls complete without suspending.
class FakeTransport final : public UpdateTransport
{
public:
    using ReadFunction = std::function<QCoro::Task<QByteArray>(Url url, QString mime, qint64 limit)>;

    // `downloadFolder` receives the downloaded files; the system's temporary folder
    // when empty. The site must outlive the transport and its tasks.
    explicit FakeTransport(FakeWebsite &site, QString downloadFolder = {});

    QCoro::Task<QByteArray> data(Url url, qint64 limit) override;
    QCoro::Task<QString> download(Url url, qint64 bytes) override;

    // A stand-in for the reader's verified GET over the same site; it may outlive the
    // transport, not the site.
    ReadFunction readFunction() const;

private:
    FakeWebsite &m_site;
    QString m_downloadFolder;
};

} // namespace nvl::testing
