#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace nvl {

// A failure of the transfer itself (no connection, a stall or deadline, a TLS
// failure, a cancelled request), passed to callers unchanged by the fetching code.
class TransferError : public std::runtime_error
{
public:
    TransferError(QNetworkReply::NetworkError code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

} // namespace nvl
