#pragma once

#include "platform/Url.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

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
    // the last hop's reply as soon as its head (status, headers) has arrived; the
    // caller reads the body. The reply's url() is the final address.
    static QCoro::Task<std::unique_ptr<QNetworkReply>> get(QNetworkAccessManager *manager, QNetworkRequest request);
};

} // namespace nvl
