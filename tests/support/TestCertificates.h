#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace nvl::testing {

// A certificate authority and one server certificate signed by it, made fresh in
// memory for each test run. Nothing is stored on disk and no system store trusts
// the authority, so a client reaches a server using them only when a test adds the
// authority to the client's configuration.
struct TestCertificates
{
    // A server certificate of another host, issued by the same authority.
    struct Issued
    {
        QString host;
        QSslCertificate certificate;
        QSslKey key;

        bool operator==(const Issued &other) const = default;
    };

    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
    QList<Issued> others; // one for each of `otherHosts`, in their order

    // EC P-256 keys; the authority is a CA:TRUE root, the server certificate names
    // `host` and "www." + `host` as DNS subject alternative names. Both are valid
    // from an hour ago to a day from now. Throws std::runtime_error when OpenSSL fails.
    static TestCertificates generate(const QString &host, const QStringList &otherHosts = {});

    bool operator==(const TestCertificates &other) const = default;
};

} // namespace nvl::testing
