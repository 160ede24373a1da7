#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace nvl::ReaderHTTP {

// The process-wide session for published files: made on first use on the main
// thread, with no cookies, cache or credentials, an 8 s stall limit and a 30 s
// whole-transfer limit, redirects only to official addresses. Call from the main thread.
QNetworkAccessManager *session();

// One verified GET of an official URL (a query is allowed, a fragment is not): HTTP
// 200 from exactly the requested address, the exact MIME type, at most `limit`
// body bytes. Throws LibraryError::unavailable before any network access for a
// refused address, LibraryError::corrupt for a refused response; transfer errors
// pass through. `session` defaults to session().
QCoro::Task<QByteArray> read(Url url, QString mime, qint64 limit, QNetworkAccessManager *session = nullptr);

// The whole-read deadline of read(): 30 s. Tests shorten it; reads that already run
// keep theirs.
std::chrono::milliseconds transferDeadline();
void setTransferDeadline(std::chrono::milliseconds deadline);

} // namespace nvl::ReaderHTTP
