#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace nvl {

// SHA-256 on OpenSSL's EVP interface. The hex form is always 64 lower-case digits.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    // The 32-byte digest; the object cannot be used afterwards.
    QByteArray finish();
    QString finishHex();

    static QByteArray digest(QByteArrayView bytes);
    static QString hex(QByteArrayView bytes);

    // True for exactly 64 lower-case hexadecimal digits.
    static bool isDigestHex(const QString &text);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace nvl
