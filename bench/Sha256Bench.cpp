#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "website/LibraryOffer.h"
#include "website/UpdateClient.h"
#include "website/UpdateTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

// Verifying a downloaded library package of the largest size a download may have
// (230 MiB), the way the update client does it: the file read in blocks and digested on
// a worker thread, the caller resumed on its own event loop. The floor is OpenSSL's
// SHA-256 in this process over the same reads: the file read with read(2) in blocks of
// the client's size and each block handed to EVP_DigestUpdate, on the calling thread,
// with nothing around it. Both read the file from the page cache, and both must give the
// digest the offer announces. The two run in turns, in a random order. The ratio is the
// floor's time over ours, that is our throughput as a multiple of OpenSSL's; it should
// stay at 0.9 or above.

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 downloadBytes = nvl::LibraryDatabase::sizeLimit;

// The verification's program needs an event loop; the benchmark program has no
// application object.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "nvl_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A transport whose download has already happened: it hands over the file.
class DownloadedFile final : public nvl::UpdateTransport
{
public:
    explicit DownloadedFile(QString path)
        : m_path(std::move(path))
    {
    }

    QCoro::Task<QByteArray> data(nvl::Url, qint64) override
    {
        throw std::logic_error("the benchmark fetches nothing but the package");
        co_return {};
    }

    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the
    // member after the first download.
    QCoro::Task<QString> download(nvl::Url, qint64) override { co_return QString(m_path); }

private:
    QString m_path;
};

// OpenSSL's SHA-256 of the file at `path`, read in blocks of `blockBytes` as the update
// client reads it, as 64 lower-case hex digits; throws when the file cannot be read or
// the digest fails.
QString opensslDigest(const QByteArray &path, size_t blockBytes)
{
    const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        throw std::runtime_error("cannot open the package");
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    std::vector<unsigned char> block(blockBytes);
    while (ok) {
        const ssize_t read = ::read(file, block.data(), block.size());
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        ok = EVP_DigestUpdate(context, block.data(), size_t(read)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    ::close(file);
    if (!ok)
        throw std::runtime_error("OpenSSL's digest of the package failed");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// How a verification ended; `loop` is the caller's, left when it ends.
struct VerifyOutcome
{
    QEventLoop *loop = nullptr;
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<> verify(nvl::UpdateClient client, nvl::LibraryOffer offer, VerifyOutcome &outcome)
{
    try {
        co_await client.downloadLibrary(offer);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    outcome.loop->quit();
}

class Download
{
public:
    // Writes the file and takes its digest from OpenSSL.
    Download()
    {
        ensureApplication();
        QByteArray bytes(downloadBytes, Qt::Uninitialized);
        QRandomGenerator generator(230);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
        m_path = m_folder.filePath(u"Library.sqlite"_s);
        nvl::AtomicFile::write(m_path, bytes);
        m_offer.releaseId = u"2026.12.16-verify-bench"_s;
        m_offer.download = {
            nvl::Url(nvl::website().text() + u"/downloads/macos/Library.sqlite"_s), digestByOpenSsl(), downloadBytes};
        if (!m_offer.valid())
            throw std::runtime_error("the offer is not valid");
    }

    // The update client's verification of the file against the offer; throws what it
    // throws, UpdateError::integrity when the digest differs from OpenSSL's.
    void verifyByClient() const
    {
        VerifyOutcome outcome;
        QEventLoop loop;
        outcome.loop = &loop;
        const QCoro::Task<> task = verify(m_client, m_offer, outcome);
        if (!outcome.done)
            loop.exec();
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    }

    // OpenSSL's digest of the file; throws when it fails or differs from the offer's.
    void verifyByOpenSsl() const
    {
        if (digestByOpenSsl() != m_offer.download.sha256)
            throw std::runtime_error("OpenSSL gave another digest");
    }

private:
    QString digestByOpenSsl() const
    {
        return opensslDigest(QFile::encodeName(m_path), size_t(nvl::UpdateClient::verificationBlockBytes));
    }

    QTemporaryDir m_folder;
    QString m_path;
    nvl::LibraryOffer m_offer;
    nvl::UpdateClient m_client {std::make_shared<DownloadedFile>(m_folder.filePath(u"Library.sqlite"_s))};
};

void BM_VerifyDownloadAgainstOpenSsl(benchmark::State &state)
{
    static std::unique_ptr<Download> download;
    try {
        if (!download)
            download = std::make_unique<Download>();
        // Both sides once before the timing: the file in the page cache, the worker
        // thread started. The client's check against the offer, whose digest is
        // OpenSSL's, shows that both sides give the same digest of the same bytes.
        download->verifyByClient();
        download->verifyByOpenSsl();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    nvl::bench::Turns turns;
    for (auto _ : state) {
        try {
            state.SetIterationTime(
                turns.run([] { return nvl::bench::Turns::timed([] { download->verifyByClient(); }); },
                    [] { return nvl::bench::Turns::timed([] { download->verifyByOpenSsl(); }); }));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    turns.report(state);
    state.SetBytesProcessed(state.iterations() * downloadBytes);
}

} // namespace

BENCHMARK(BM_VerifyDownloadAgainstOpenSsl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerTurnsRatio("BM_VerifyDownloadAgainstOpenSsl/iterations:20/manual_time",
        nvl::bench::Goal::throughputAtLeast(0.9), "Verify a 230 MiB download (SHA-256, OpenSSL in process)");
