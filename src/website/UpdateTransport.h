#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace nvl {

// The fetch interface of update and skill files. Implementations take their
// arguments by value: a task may outlive the caller's variables.
class UpdateTransport
{
public:
    virtual ~UpdateTransport() = default;

    // The body of `url`, at most `limit` bytes.
    virtual QCoro::Task<QByteArray> data(Url url, qint64 limit) = 0;
    // Downloads `url` to a private temporary file of exactly `bytes` bytes and returns its
    // path; the caller owns the file (moves, reads or deletes it).
    virtual QCoro::Task<QString> download(Url url, qint64 bytes) = 0;
};

} // namespace nvl
