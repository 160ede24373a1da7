#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace nvl {

// The error of update and skill fetching. what() is the fixed English description:
// "The server returned HTTP 404.", "The update information is invalid.",
// "The downloaded file failed verification."
class UpdateError : public std::exception
{
public:
    enum class Kind { http, invalid, integrity };

    static UpdateError http(int status) { return UpdateError(Kind::http, status); }
    static UpdateError invalid() { return UpdateError(Kind::invalid, 0); }
    static UpdateError integrity() { return UpdateError(Kind::integrity, 0); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // the HTTP status of an `http` error, else 0
    const char *what() const noexcept override { return m_description.constData(); }
    QString errorDescription() const { return QString::fromUtf8(m_description); }

    bool operator==(const UpdateError &other) const { return m_kind == other.m_kind && m_status == other.m_status; }

private:
    UpdateError(Kind kind, int status);

    Kind m_kind;
    int m_status;
    QByteArray m_description;
};

} // namespace nvl
