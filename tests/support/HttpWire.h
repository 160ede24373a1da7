#pragma once

#include "support/FakeWebsite.h"

#include <QByteArray>
#include <QMap>
#include <optional>

namespace nvl::testing {

// The HTTP/1.1 text both test servers read and write.

// Heads longer than this are refused: no client of ours sends them, and a runaway
// client must not grow the buffer without end.
inline constexpr qsizetype maximumHeadSize = 64 * 1024;

struct HttpHead
{
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

// The request line and header lines of a head (without the blank line that ends it);
// nothing when it is malformed.
std::optional<HttpHead> parseHttpHead(const QByteArray &text);

QByteArray reasonPhrase(int status);
// A complete empty answer that closes the connection.
QByteArray refusal(int status);
// The status line and headers of a delivery, with Content-Length when it has one and
// "Connection: close" when `close`.
QByteArray responseHead(const FakeWebsite::Delivery &delivery, bool close);

} // namespace nvl::testing
