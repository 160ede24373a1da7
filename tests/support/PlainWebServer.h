#pragma once

#include "support/FakeWebsite.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

class QTcpServer;

namespace nvl::testing {

// A FakeWebsite served over plain HTTP/1.1 on 127.0.0.1 (a free port), for clients that
// cannot be made to trust a test certificate authority (the web engine). It is meant to
// be the client's HTTP proxy: a proxied request line carries the absolute address
// ("GET http://any.example/page HTTP/1.1") and the site answers by its path and query,
// whatever the host, so no name is ever resolved and nothing leaves the machine. A
// plain "GET /page" is served the same way; CONNECT (a tunnel for https) gets 403.
// Keep-alive, Content-Length framing, and the site's faults (a stall leaves the client
// waiting until it gives up or the server goes away).
//
// Lives on the main thread; destroying it closes every connection. The site must
// outlive the server.
class PlainWebServer : public QObject
{
public:
    // Throws std::runtime_error when no loopback port can be opened.
    explicit PlainWebServer(FakeWebsite &site, QObject *parent = nullptr);
    ~PlainWebServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>", the form a proxy setting takes.
    QByteArray proxyAddress() const;

    // The request line of every request, served or refused, in order.
    const QList<QByteArray> &requestLines() const { return m_requestLines; }
    void clearRequestLines() { m_requestLines.clear(); }

private:
    class Connection;

    FakeWebsite &m_site;
    QTcpServer *m_listener = nullptr;
    QSet<Connection *> m_connections;
    QList<QByteArray> m_requestLines;
};

} // namespace nvl::testing
