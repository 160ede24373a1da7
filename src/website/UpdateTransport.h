#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stop_token>
#include <utility>

namespace nvl {

// The fetch interface of update and skill files. Implementations take their
// arguments by value: a task may outlive the caller's variables.
class UpdateTransport
{
public:
    virtual ~UpdateTransport() = default;

    // The body of `url`, at most `limit` bytes.
    virtual QCoro::Task<QByteArray> data(Url url, qint64 limit) = 0;
    // The same read, for a caller that may give it up: a transport that can abort its
    // transfer does so at once when `stop` is requested, and the read throws the
    // cancellation TransferError. This default cannot; its read runs to its end.
    virtual QCoro::Task<QByteArray> data(Url url, qint64 limit, std::stop_token stop)
    {
        Q_UNUSED(stop);
        return data(std::move(url), limit);
    }
    // Downloads `url` to a private temporary file of exactly `bytes` bytes and returns its
    // path; the caller owns the file (moves, reads or deletes it).
    virtual QCoro::Task<QString> download(Url url, qint64 bytes) = 0;
};

} // namespace nvl
