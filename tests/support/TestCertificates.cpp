#include "support/TestCertificates.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>

namespace nvl::testing {

namespace {

template<auto Free> struct Deleter
{
    template<typename T> void operator()(T *p) const { Free(p); }
};

using KeyPointer = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertificatePointer = std::unique_ptr<X509, Deleter<X509_free>>;
using ExtensionPointer = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using BioPointer = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using BignumPointer = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

[[noreturn]] void fail(const char *step)
{
    std::string message = std::string("Test certificates: ") + step + " failed";
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += std::string(" (") + reason + ')';
    }
    ERR_clear_error();
    throw std::runtime_error(message);
}

void check(int result, const char *step)
{
    if (result <= 0)
        fail(step);
}

KeyPointer makeKey()
{
    KeyPointer key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key)
        fail("EC key generation");
    return key;
}

// A random positive 127-bit serial, so two runs never issue the same serial for the
// same names (clients may cache by issuer and serial).
void setRandomSerial(X509 *certificate)
{
    BignumPointer serial(BN_new());
    if (!serial)
        fail("serial allocation");
    check(BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial generation");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) != nullptr ? 1 : 0, "serial encoding");
}

X509_NAME *commonName(const char *name)
{
    X509_NAME *result = X509_NAME_new();
    if (!result)
        fail("name allocation");
    if (X509_NAME_add_entry_by_txt(
            result, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(name), -1, -1, 0)
        <= 0) {
        X509_NAME_free(result);
        fail("name entry");
    }
    return result;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const std::string &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    ExtensionPointer extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension)
        fail("extension encoding");
    check(X509_add_ext(certificate, extension.get(), -1), "extension");
}

// The fields every certificate here shares: version 3, a random serial, validity from
// an hour ago (clock differences) to a day ahead, the subject and its public key.
CertificatePointer startCertificate(EVP_PKEY *subjectKey, const std::string &subjectName)
{
    CertificatePointer certificate(X509_new());
    if (!certificate)
        fail("certificate allocation");
    check(X509_set_version(certificate.get(), X509_VERSION_3), "version");
    setRandomSerial(certificate.get());
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60 * 60)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 60 * 60))
        fail("validity");
    X509_NAME *name = commonName(subjectName.c_str());
    const int named = X509_set_subject_name(certificate.get(), name);
    X509_NAME_free(name);
    check(named, "subject");
    check(X509_set_pubkey(certificate.get(), subjectKey), "public key");
    return certificate;
}

CertificatePointer makeAuthority(EVP_PKEY *key)
{
    CertificatePointer authority = startCertificate(key, "Norvale Test Authority");
    check(X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get())), "issuer");
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(authority.get(), key, EVP_sha256()), "authority signature");
    return authority;
}

CertificatePointer makeServer(EVP_PKEY *key, X509 *authority, EVP_PKEY *authorityKey, const std::string &host)
{
    CertificatePointer server = startCertificate(key, host);
    check(X509_set_issuer_name(server.get(), X509_get_subject_name(authority)), "issuer");
    addExtension(server.get(), authority, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority, NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority, NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority, NID_subject_alt_name, "DNS:" + host + ",DNS:www." + host);
    addExtension(server.get(), authority, NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), authorityKey, EVP_sha256()), "server signature");
    return server;
}

QByteArray takeBio(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

QSslCertificate toQt(X509 *certificate)
{
    BioPointer bio(BIO_new(BIO_s_mem()));
    if (!bio)
        fail("buffer allocation");
    check(PEM_write_bio_X509(bio.get(), certificate), "certificate export");
    QSslCertificate result(takeBio(bio.get()), QSsl::Pem);
    if (result.isNull())
        throw std::runtime_error("Test certificates: Qt could not read the generated certificate");
    return result;
}

QSslKey toQt(EVP_PKEY *key)
{
    BioPointer bio(BIO_new(BIO_s_mem()));
    if (!bio)
        fail("buffer allocation");
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "key export");
    QSslKey result(takeBio(bio.get()), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (result.isNull())
        throw std::runtime_error("Test certificates: Qt could not read the generated key");
    return result;
}

} // namespace

TestCertificates TestCertificates::generate(const QString &host, const QStringList &otherHosts)
{
    const std::string hostName = host.toStdString();
    const KeyPointer authorityKey = makeKey();
    const CertificatePointer authority = makeAuthority(authorityKey.get());
    const KeyPointer serverKey = makeKey();
    const CertificatePointer server = makeServer(serverKey.get(), authority.get(), authorityKey.get(), hostName);
    QList<Issued> others;
    for (const QString &other : otherHosts) {
        const KeyPointer key = makeKey();
        const CertificatePointer certificate
            = makeServer(key.get(), authority.get(), authorityKey.get(), other.toStdString());
        others.append({other, toQt(certificate.get()), toQt(key.get())});
    }
    return {toQt(authority.get()), toQt(server.get()), toQt(serverKey.get()), others};
}

} // namespace nvl::testing
