#pragma once

#include "dashboard/data/DesktopDashboardNode.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl::DesktopDashboardNetwork {

// The time-outs of the country lookup and of one node's snapshot: whole-transfer limits.
inline constexpr std::chrono::milliseconds countryTimeout {2500};
inline constexpr std::chrono::milliseconds snapshotTimeout {5000};
// What a read keeps at most. A snapshot with every list at its row limit is about 16 MiB;
// the country answer is a few bytes. Anything past these is no answer.
inline constexpr qint64 snapshotLimit = qint64(64) << 20;
inline constexpr qint64 countryLimit = qint64(64) << 10;

// "https://" + the lookup service's host + "/", or nothing for a host setting that is not
// a bare host name.
std::optional<Url> countryEndpoint();
std::optional<Url> countryEndpointOn(const QString &host);

// The country of a lookup answer: a JSON object whose member "country" is a string of
// exactly two ASCII capitals, neither "XX" nor "ZZ", returned as it came. Anything else
// gives nothing.
std::optional<QString> country(QByteArrayView answer);

// The visitor's country from the lookup service, or nothing. Throws only
// DesktopDashboardCancelled.
QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token stop = {});

// The snapshot's bytes as the node sent them, undecoded, or nothing. Throws only
// DesktopDashboardCancelled.
QCoro::Task<std::optional<QByteArray>> snapshot(DesktopDashboardNode node, std::stop_token stop = {});

// The one fetch of the dashboard: a GET over https to one of the hosts of the three
// settings, on a session of its own made and deleted for this read (no cookies, cache or
// credentials), with no header fields of our own and no redirect followed. The body, at
// most `limit` bytes, when the answer is status 200 from exactly `url` within `timeout`;
// nothing for every other end (a refused or absent address without a request). A stop
// aborts the transfer at once; once the transfer has ended, a requested stop throws
// DesktopDashboardCancelled rather than giving nothing.
QCoro::Task<std::optional<QByteArray>> read(
    std::optional<Url> url, std::chrono::milliseconds timeout, qint64 limit, std::stop_token stop = {});

} // namespace nvl::DesktopDashboardNetwork
