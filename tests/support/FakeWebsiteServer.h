#pragma once

#include "support/FakeWebsite.h"
#include "support/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <optional>

class QTcpServer;

namespace nvl::testing {

// The website served for real: an HTTP proxy on 127.0.0.1 (a free port) that accepts
// only "CONNECT <website host>:443", then speaks TLS on the tunnel itself with a
// certificate for the website host issued by a certificate authority made for this
// server, and answers HTTP/1.1 requests (keep-alive, Content-Length framing) from a
// FakeWebsite with its faults. It also tunnels "CONNECT <dashboard host>:443" and
// "CONNECT <country lookup host>:443" to sites of their own (dashboardSite(),
// countryLookupSite()), each with its own certificate from the same authority, so a
// test can tell which host was asked. Every other proxy request (CONNECT to another host or
// port, plain http GETs) gets 403; nothing is resolved or forwarded, so nothing leaves
// the machine. Only HTTP/1.1 is offered in the TLS handshake (ALPN "http/1.1").
//
// Lives on the main thread; destroying it closes every connection, stalled ones
// included. The site must outlive the server.
class FakeWebsiteServer : public QObject
{
public:
    // Restores the application proxy and the default TLS configuration it replaced.
    class ApplicationDefaults
    {
    public:
        ApplicationDefaults(ApplicationDefaults &&other) noexcept;
        ApplicationDefaults &operator=(ApplicationDefaults &&) = delete;
        ~ApplicationDefaults();

    private:
        friend class FakeWebsiteServer;
        ApplicationDefaults(QNetworkProxy previousProxy, QSslConfiguration previousTls);

        std::optional<QNetworkProxy> m_previousProxy;
        QSslConfiguration m_previousTls;
    };

    // Listens on `port`, a free one when 0. Throws std::runtime_error when the port cannot
    // be opened or certificates cannot be made.
    explicit FakeWebsiteServer(FakeWebsite &site, QObject *parent = nullptr, quint16 port = 0);
    ~FakeWebsiteServer() override;

    // HttpProxy on 127.0.0.1 and this server's port.
    QNetworkProxy proxy() const;
    quint16 port() const;
    // The authority to trust; no system store knows it.
    QList<QSslCertificate> caCertificates() const { return {m_certificates.authority}; }
    const TestCertificates &certificates() const { return m_certificates; }
    // `tls` (the default configuration when not given) with the test authority added.
    QSslConfiguration trustingConfiguration(QSslConfiguration tls = QSslConfiguration::defaultConfiguration()) const;

    // Makes proxy() the application proxy and adds the test authority to the default
    // TLS configuration, so code that uses the defaults (and never ignores TLS errors)
    // reaches this server with no hook of its own. Undone when the result is destroyed.
    // Both steps drop the connections the shared reader session keeps: they were made
    // under the other defaults, and one kept for an earlier server on the same port would
    // still trust that server's authority only.
    [[nodiscard]] ApplicationDefaults installAsApplicationDefaults() const;

    // The request line of every proxy request, accepted or refused, in order
    // ("CONNECT norvale.example:443 HTTP/1.1").
    const QList<QByteArray> &proxyRequests() const { return m_proxyRequests; }
    // Connections currently open (stalled ones included).
    int openConnections() const;

    // The sites of the dashboard data host and of the country lookup host, empty at first.
    FakeWebsite &dashboardSite() { return m_dashboardSite; }
    FakeWebsite &countryLookupSite() { return m_countryLookupSite; }

private:
    class Connection;

    void accept(qintptr descriptor);
    void recordProxyRequest(const QByteArray &line) { m_proxyRequests.append(line); }

    // The site and TLS configuration of a CONNECT target ("host:443"), or nothing.
    struct Tunnel
    {
        FakeWebsite *site;
        QSslConfiguration tls;
    };
    std::optional<Tunnel> tunnel(const QByteArray &target);

    FakeWebsite &m_site;
    FakeWebsite m_dashboardSite;
    FakeWebsite m_countryLookupSite;
    TestCertificates m_certificates;
    QSslConfiguration m_serverTls;
    QSslConfiguration m_dashboardTls;
    QSslConfiguration m_countryLookupTls;
    QTcpServer *m_listener = nullptr;
    QList<QByteArray> m_proxyRequests;
    QSet<Connection *> m_connections;
};

} // namespace nvl::testing
