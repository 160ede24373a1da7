/*
 * Computes SHA-256 incrementally: the constructor starts an OpenSSL context, add() feeds it any
 * number of times, and finish() closes it once. The static helpers run that sequence on a single
 * buffer. Misuse after finishing throws logic_error, and a failure in OpenSSL throws
 * runtime_error.
 */
#include "platform/Sha256.h"

#include "platform/Patterns.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace nvl {

struct Sha256::State
{
    struct ContextDeleter
    {
        void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context;
    bool finished = false;
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    m_state->context.reset(EVP_MD_CTX_new());
    if (!m_state->context || EVP_DigestInit_ex(m_state->context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256: the digest could not be started");
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    if (m_state->finished)
        throw std::logic_error("SHA-256: bytes added after the digest was finished");
    if (bytes.isEmpty())
        return;
    if (EVP_DigestUpdate(m_state->context.get(), bytes.data(), size_t(bytes.size())) != 1)
        throw std::runtime_error("SHA-256: the digest could not be updated");
}

QByteArray Sha256::finish()
{
    if (m_state->finished)
        throw std::logic_error("SHA-256: the digest was already finished");
    // Set before the final call, so that a failed finish also leaves the object closed to further
    // use.
    m_state->finished = true;
    // Room for the largest digest OpenSSL makes; the length it reports, 32 here, then cuts the
    // array down.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length) != 1)
        throw std::runtime_error("SHA-256: the digest could not be finished");
    digest.truncate(qsizetype(length));
    return digest;
}

QString Sha256::finishHex()
{
    return QString::fromLatin1(finish().toHex());
}

QByteArray Sha256::digest(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.finish();
}

QString Sha256::hex(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.finishHex();
}

bool Sha256::isDigestHex(const QString &text)
{
    // Two digits for each of the 32 bytes; upper-case digits are refused, matching what
    // finishHex() writes.
    return patterns::isLowerHex(text, 64);
}

} // namespace nvl
