#include "support/PlainWebServer.h"

#include "support/HttpWire.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <stdexcept>

namespace nvl::testing {

namespace {

// The site's key for a request target: the path and query of an absolute address, or
// an origin-form target as it stands.
QByteArray siteTarget(const QByteArray &target)
{
    if (target.startsWith('/'))
        return target;
    return FakeWebsite::targetOf(Url::fromQUrl(QUrl::fromEncoded(target, QUrl::StrictMode)));
}

} // namespace

// One accepted socket: requests one after the other on the same connection.
class PlainWebServer::Connection : public QObject
{
public:
    Connection(PlainWebServer *server, QTcpSocket *socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
    {
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readAvailable);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { m_socket->abort(); });
        m_server->m_connections.insert(this);
    }

    ~Connection() override
    {
        m_server->m_connections.remove(this);
        // Disconnect first: aborting emits signals this half-destroyed object must not see.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }

private:
    void readAvailable()
    {
        if (m_silent) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        while (!m_silent && readRequest()) { }
    }

    // Answers one complete request from the buffer; false when more bytes are needed.
    bool readRequest()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > maximumHeadSize)
                refuse(431);
            return false;
        }
        const QByteArray text = m_buffer.left(end);
        m_server->m_requestLines.append(text.left(text.indexOf("\r\n")));
        const std::optional<HttpHead> head = parseHttpHead(text);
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

        if (head->method == "CONNECT") {
            refuse(403);
            return false;
        }
        const bool clientCloses = head->version == "HTTP/1.0"
            || head->headers.value("connection").compare("close", Qt::CaseInsensitive) == 0
            || head->headers.value("proxy-connection").compare("close", Qt::CaseInsensitive) == 0;
        respond(m_server->m_site.deliver({head->method, siteTarget(head->target), head->headers}), clientCloses);
        return !m_silent;
    }

    void respond(const FakeWebsite::Delivery &delivery, bool clientCloses)
    {
        const bool close = clientCloses || delivery.closeAfterBody;
        m_socket->write(responseHead(delivery, close));
        if (delivery.stalls()) {
            // The client is left waiting, with the connection open, until it gives up.
            m_socket->write(delivery.wireBody.left(*delivery.stallAfter));
            m_silent = true;
            return;
        }
        m_socket->write(delivery.wireBody);
        if (close) {
            m_silent = true;
            m_socket->disconnectFromHost(); // after the written bytes have gone out
        }
    }

    void refuse(int status)
    {
        m_socket->write(refusal(status));
        m_silent = true;
        m_socket->disconnectFromHost();
    }

    PlainWebServer *m_server;
    QTcpSocket *m_socket;
    bool m_silent = false;
    QByteArray m_buffer;
};

PlainWebServer::PlainWebServer(FakeWebsite &site, QObject *parent)
    : QObject(parent)
    , m_site(site)
    , m_listener(new QTcpServer(this))
{
    if (!m_listener->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the plain web server cannot open a loopback port");
    connect(m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_listener->nextPendingConnection())
            new Connection(this, socket);
    });
}

PlainWebServer::~PlainWebServer()
{
    m_listener->close();
    // Each connection removes itself from the set as it goes.
    const QSet<Connection *> open = m_connections;
    qDeleteAll(open);
}

quint16 PlainWebServer::port() const
{
    return m_listener->serverPort();
}

QByteArray PlainWebServer::proxyAddress() const
{
    return "http://127.0.0.1:" + QByteArray::number(port());
}

} // namespace nvl::testing
