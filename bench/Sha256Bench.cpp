#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "website/LibraryOffer.h"
#include "website/UpdateClient.h"
#include "website/UpdateTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// Verifying a downloaded library package of the largest size a download may have
// (230 MiB), the way the update client does it: the file read in blocks and digested on
// a worker thread, the caller resumed on its own event loop. The floor is the openssl
// command digesting the same file; both read it from the page cache, and both must give
// the digest the offer announces. The two run in turns, in a random order. The ratio is
// the command's time over ours, that is our throughput as a multiple of OpenSSL's; it
// should stay at 0.9 or above.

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

// "SHA2-256(<file>)= <hex>" (or "SHA256(...)= " from older versions): the hex after "= ".
QString commandDigest(const QByteArray &output)
{
    const qsizetype separator = output.lastIndexOf("= ");
    return separator < 0 ? QString() : QString::fromLatin1(output.sliced(separator + 2).trimmed());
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
    // Writes the file and takes its digest from the command; throws when the command
    // cannot run.
    Download()
    {
        ensureApplication();
        QByteArray bytes(downloadBytes, Qt::Uninitialized);
        QRandomGenerator generator(230);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
        m_path = m_folder.filePath(u"Library.sqlite"_s);
        nvl::AtomicFile::write(m_path, bytes);
        if (m_openssl.isEmpty())
            throw std::runtime_error("the openssl command is not installed");
        m_offer.releaseId = u"2026.12.16-verify-bench"_s;
        m_offer.download = {
            nvl::Url(nvl::website().text() + u"/downloads/macos/Library.sqlite"_s), digestByCommand(), downloadBytes};
        if (!m_offer.valid())
            throw std::runtime_error("the offer is not valid");
    }

    // The update client's verification of the file against the offer; throws what it
    // throws, UpdateError::integrity when the digest differs from the command's.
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

    // The command's digest of the file; throws when it fails or differs from the offer's.
    void verifyByCommand() const
    {
        if (digestByCommand() != m_offer.download.sha256)
            throw std::runtime_error("openssl dgst gave another digest");
    }

private:
    QString digestByCommand() const
    {
        QProcess process;
        process.start(m_openssl, {u"dgst"_s, u"-sha256"_s, m_path});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error("openssl dgst failed");
        return commandDigest(process.readAllStandardOutput());
    }

    QTemporaryDir m_folder;
    QString m_path;
    QString m_openssl = QStandardPaths::findExecutable(u"openssl"_s);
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
        // thread started, the command's binary loaded.
        download->verifyByClient();
        download->verifyByCommand();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    nvl::bench::Turns turns;
    for (auto _ : state) {
        try {
            state.SetIterationTime(
                turns.run([] { return nvl::bench::Turns::timed([] { download->verifyByClient(); }); },
                    [] { return nvl::bench::Turns::timed([] { download->verifyByCommand(); }); }));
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
        nvl::bench::Goal::throughputAtLeast(0.9), "Verify a 230 MiB download (SHA-256)");
