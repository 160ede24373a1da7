#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace nvl::testing {

// The website as tests see it: an in-memory table from a request target (path and
// query, written as they go on the wire: "/reader/v1/manifest.json",
// "/research-search/?q=x") to a response, with per-path faults laid over the stored
// responses and a log of every request that reached it. FakeWebsiteServer serves it
// over TLS; FakeTransport and FakeTransport::readFunction() read it in memory.
// Main thread only.
class FakeWebsite
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Response
    {
        QByteArray body;
        QByteArray mime; // the Content-Type value; empty: no Content-Type header
        int status = 200;
        Headers headers; // sent after the standard ones, as given
        QByteArray location; // the Location of a 3xx; empty: none

        bool operator==(const Response &other) const = default;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as requested
        QMap<QByteArray, QByteArray> headers; // names in lower case

        QByteArray header(QByteArrayView name) const { return headers.value(name.toByteArray().toLower()); }
        bool operator==(const Request &other) const = default;
    };

    // What a file of the site is, for records that announce it (built bottom-up: the
    // leaf files first, then the JSON that pins them).
    struct Pin
    {
        Url url; // website() + path
        qint64 bytes = 0;
        QString sha256; // 64 lower-case hex digits
        QString mime;

        bool operator==(const Pin &other) const = default;
    };

    // The faults laid over one path. Each is independent of the others; they apply in
    // this order: redirect, flipped byte, MIME type, gzip, then the framing (declared
    // length, omitted length, stall) of the bytes that go on the wire.
    struct Faults
    {
        std::optional<qsizetype> flippedByte;
        std::optional<QByteArray> mime;
        std::optional<qint64> declaredLength;
        bool omittedLength = false;
        std::optional<qint64> stallAfter;
        bool gzip = false;
        std::optional<std::pair<QByteArray, int>> redirect; // location, status

        bool operator==(const Faults &other) const = default;
    };

    // How one response goes on the wire, the faults applied. The server sends exactly
    // this; the in-memory readers interpret it as an HTTP client would.
    struct Delivery
    {
        int status = 200;
        Headers headers; // every header but Content-Length and Connection
        QByteArray wireBody; // the bytes sent (compressed when `gzip`)
        QByteArray decodedBody; // what a client that decodes gzip reads
        bool gzip = false;
        std::optional<qint64> contentLength; // nothing: no Content-Length header
        std::optional<qint64> stallAfter; // body bytes sent before the server falls silent
        bool closeAfterBody = false; // the connection cannot be reused after this response

        QByteArray header(QByteArrayView name) const;
        // The client is left waiting: the stall cuts the body, or the body's end is
        // the connection's end, which never comes.
        bool stalls() const { return stallAfter && (*stallAfter < wireBody.size() || closeAfterBody); }
    };

    FakeWebsite() = default;
    Q_DISABLE_COPY_MOVE(FakeWebsite)

    void put(const QByteArray &target, Response response);
    void put(const QByteArray &target, const QByteArray &body, const QByteArray &mime);
    // Compact UTF-8 JSON served as "application/json".
    void putJson(const QByteArray &target, const QJsonValue &json);
    void putJson(const QByteArray &target, const QByteArray &json);
    void redirect(const QByteArray &target, const QByteArray &location, int status = 301);
    void remove(const QByteArray &target);
    std::optional<Response> response(const QByteArray &target) const;

    // Throws std::logic_error for a path that is not stored.
    Pin pin(const QByteArray &target) const;

    // Faults. flipByte: the byte at `index` is inverted (the served body differs from
    // its pin). wrongMime: another Content-Type. declareLength: Content-Length says `n`
    // while the real body is sent, and the connection closes after it. omitLength: no
    // Content-Length; "Connection: close" and the end of the body closes the connection.
    // stall: the head and the first `afterBytes` body bytes go out, then nothing until
    // the client gives up or the server goes away. gzip: the body goes out compressed
    // with "Content-Encoding: gzip" and the compressed size as Content-Length.
    // redirectTo: a redirect to `location` (any host) instead of the stored response.
    void flipByte(const QByteArray &target, qsizetype index);
    void wrongMime(const QByteArray &target, const QByteArray &mime);
    void declareLength(const QByteArray &target, qint64 n);
    void omitLength(const QByteArray &target);
    void stall(const QByteArray &target, qint64 afterBytes);
    void gzip(const QByteArray &target);
    void redirectTo(const QByteArray &target, const QByteArray &location, int status = 302);
    void clearFaults(const QByteArray &target);
    void clearAllFaults();
    Faults faults(const QByteArray &target) const;

    // Records the request and answers it: the stored response with the path's faults,
    // or 404 for an unknown path. HEAD gets the head of the GET without its body.
    Delivery deliver(Request request);

    const QList<Request> &requests() const { return m_requests; }
    QList<QByteArray> requestedTargets() const;
    void clearRequests() { m_requests.clear(); }

    // The request target of an address: its encoded path ("/" when empty) and query.
    static QByteArray targetOf(const Url &url);
    // gzip (RFC 1952) of `bytes`, as the server sends a gzip-faulted body.
    static QByteArray gzipCompress(QByteArrayView bytes);

private:
    QMap<QByteArray, Response> m_responses;
    QMap<QByteArray, Faults> m_faults;
    QList<Request> m_requests;
};

} // namespace nvl::testing
