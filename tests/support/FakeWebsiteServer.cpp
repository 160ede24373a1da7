#include "support/FakeWebsiteServer.h"

#include "library/ReaderHTTP.h"
#include "library/Site.h"
#include "support/HttpWire.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QSslSocket>
#include <QTcpServer>
#include <functional>
#include <stdexcept>

namespace nvl::testing {

namespace {

// Hands each accepted socket descriptor over unopened, so the connection can wrap it
// in a QSslSocket that starts in plain text (the proxy part) and turns to TLS.
class Listener : public QTcpServer
{
public:
    Listener(std::function<void(qintptr)> onConnection, QObject *parent)
        : QTcpServer(parent)
        , m_onConnection(std::move(onConnection))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_onConnection(descriptor); }

private:
    std::function<void(qintptr)> m_onConnection;
};

} // namespace

// One accepted socket: first the proxy request in plain text, then TLS and the
// website's requests, one after the other on the same connection.
class FakeWebsiteServer::Connection : public QObject
{
public:
    Connection(FakeWebsiteServer *server, qintptr descriptor)
        : QObject(server)
        , m_server(server)
        , m_socket(new QSslSocket(this))
    {
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::readAvailable);
        connect(m_socket, &QSslSocket::encrypted, this, [this] {
            m_phase = Phase::requests;
            readAvailable();
        });
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // A client that rejects the certificate, or goes away mid-request, ends here.
        connect(m_socket, &QSslSocket::errorOccurred, this, [this] { m_socket->abort(); });
        m_server->m_connections.insert(this);
        if (!m_socket->setSocketDescriptor(descriptor))
            deleteLater();
    }

    ~Connection() override
    {
        m_server->m_connections.remove(this);
        // Disconnect first: aborting emits signals this half-destroyed object must not see.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }

private:
    enum class Phase { proxy, handshake, requests, silent };

    void readAvailable()
    {
        if (m_phase == Phase::handshake || m_phase == Phase::silent) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        if (m_phase == Phase::proxy)
            readProxyRequest();
        while (m_phase == Phase::requests && readRequest()) { }
    }

    void readProxyRequest()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > maximumHeadSize)
                refuse(431);
            return;
        }
        const QByteArray text = m_buffer.left(end);
        m_buffer.clear();
        m_server->recordProxyRequest(text.left(text.indexOf("\r\n")));
        const std::optional<HttpHead> head = parseHttpHead(text);
        if (!head) {
            refuse(400);
            return;
        }
        // Only the HTTPS ports of the hosts served here are tunnelled; anything else would
        // need a name lookup or a connection elsewhere, which tests never make.
        const std::optional<Tunnel> tunnel = head->method == "CONNECT" ? m_server->tunnel(head->target) : std::nullopt;
        if (!tunnel) {
            refuse(403);
            return;
        }
        m_site = tunnel->site;
        m_socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        m_socket->flush();
        m_phase = Phase::handshake;
        m_socket->setSslConfiguration(tunnel->tls);
        m_socket->startServerEncryption();
    }

    // Answers one complete request from the buffer; false when more bytes are needed
    // or the connection is done.
    bool readRequest()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > maximumHeadSize)
                refuse(431);
            return false;
        }
        const std::optional<HttpHead> head = parseHttpHead(m_buffer.left(end));
        if (!head) {
            refuse(400);
            return false;
        }
        bool lengthOk = true;
        const qint64 requestBody = head->headers.value("content-length", "0").toLongLong(&lengthOk);
        if (!lengthOk || requestBody < 0 || requestBody > maximumHeadSize) {
            refuse(400);
            return false;
        }
        if (m_buffer.size() < end + 4 + requestBody)
            return false;
        m_buffer.remove(0, end + 4 + requestBody);

        const bool clientCloses = head->version == "HTTP/1.0"
            || head->headers.value("connection").compare("close", Qt::CaseInsensitive) == 0;
        respond(m_site->deliver({head->method, head->target, head->headers}), clientCloses);
        return m_phase == Phase::requests;
    }

    void respond(const FakeWebsite::Delivery &delivery, bool clientCloses)
    {
        const bool close = clientCloses || delivery.closeAfterBody;
        m_socket->write(responseHead(delivery, close));

        if (delivery.stalls()) {
            // The client is left waiting, with the connection open, until it gives up.
            m_socket->write(delivery.wireBody.left(*delivery.stallAfter));
            m_phase = Phase::silent;
            return;
        }
        m_socket->write(delivery.wireBody);
        if (close) {
            m_phase = Phase::silent;
            m_socket->disconnectFromHost(); // after the written bytes have gone out
        }
    }

    void refuse(int status)
    {
        m_socket->write(refusal(status));
        m_phase = Phase::silent;
        m_socket->disconnectFromHost();
    }

    FakeWebsiteServer *m_server;
    QSslSocket *m_socket;
    Phase m_phase = Phase::proxy;
    QByteArray m_buffer;
    FakeWebsite *m_site = nullptr; // the tunnelled host's
};

FakeWebsiteServer::ApplicationDefaults::ApplicationDefaults(QNetworkProxy previousProxy, QSslConfiguration previousTls)
    : m_previousProxy(std::move(previousProxy))
    , m_previousTls(std::move(previousTls))
{
}

FakeWebsiteServer::ApplicationDefaults::ApplicationDefaults(ApplicationDefaults &&other) noexcept
    : m_previousProxy(std::exchange(other.m_previousProxy, std::nullopt))
    , m_previousTls(other.m_previousTls)
{
}

FakeWebsiteServer::ApplicationDefaults::~ApplicationDefaults()
{
    if (!m_previousProxy)
        return;
    QNetworkProxy::setApplicationProxy(*m_previousProxy);
    QSslConfiguration::setDefaultConfiguration(m_previousTls);
    ReaderHTTP::session()->clearConnectionCache();
}

FakeWebsiteServer::FakeWebsiteServer(FakeWebsite &site, QObject *parent, quint16 port)
    : QObject(parent)
    , m_site(site)
    , m_certificates(TestCertificates::generate(websiteHost(), {dashboardHost(), countryLookupHost()}))
    , m_listener(new Listener([this](qintptr descriptor) { accept(descriptor); }, this))
{
    const auto serverTls = [](const QSslCertificate &certificate, const QSslKey &key) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        // HTTP/1.1 only: the server speaks no HTTP/2, so the client must not pick it.
        tls.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        return tls;
    };
    m_serverTls = serverTls(m_certificates.server, m_certificates.serverKey);
    m_dashboardTls = serverTls(m_certificates.others[0].certificate, m_certificates.others[0].key);
    m_countryLookupTls = serverTls(m_certificates.others[1].certificate, m_certificates.others[1].key);

    if (!m_listener->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error(
            "FakeWebsiteServer: cannot listen on 127.0.0.1: " + m_listener->errorString().toStdString());
}

FakeWebsiteServer::~FakeWebsiteServer()
{
    m_listener->close();
    // Connections first, while the site they answer from certainly still exists.
    const QSet<Connection *> connections = m_connections;
    qDeleteAll(connections);
}

QNetworkProxy FakeWebsiteServer::proxy() const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QHostAddress(QHostAddress::LocalHost).toString(), port());
}

quint16 FakeWebsiteServer::port() const
{
    return m_listener->serverPort();
}

QSslConfiguration FakeWebsiteServer::trustingConfiguration(QSslConfiguration tls) const
{
    tls.addCaCertificates(caCertificates());
    return tls;
}

FakeWebsiteServer::ApplicationDefaults FakeWebsiteServer::installAsApplicationDefaults() const
{
    ApplicationDefaults previous(QNetworkProxy::applicationProxy(), QSslConfiguration::defaultConfiguration());
    QNetworkProxy::setApplicationProxy(proxy());
    QSslConfiguration::setDefaultConfiguration(trustingConfiguration());
    ReaderHTTP::session()->clearConnectionCache();
    return previous;
}

int FakeWebsiteServer::openConnections() const
{
    return int(m_connections.size());
}

std::optional<FakeWebsiteServer::Tunnel> FakeWebsiteServer::tunnel(const QByteArray &target)
{
    if (target == websiteHost().toUtf8() + ":443")
        return Tunnel {&m_site, m_serverTls};
    if (target == dashboardHost().toUtf8() + ":443")
        return Tunnel {&m_dashboardSite, m_dashboardTls};
    if (target == countryLookupHost().toUtf8() + ":443")
        return Tunnel {&m_countryLookupSite, m_countryLookupTls};
    return std::nullopt;
}

void FakeWebsiteServer::accept(qintptr descriptor)
{
    new Connection(this, descriptor);
}

} // namespace nvl::testing
