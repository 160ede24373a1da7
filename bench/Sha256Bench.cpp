#include "PeerRatio.h"
#include "library/ReaderBytes.h"
#include "platform/AtomicFile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The program's one digest routine on a 256 MiB buffer, against the openssl command on
// the same bytes. The printed ratio is the command's time over ours, that is our
// throughput as a multiple of OpenSSL's; it should stay at 0.9 or above.

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype bufferBytes = qsizetype(256) * 1024 * 1024;

const QByteArray &buffer()
{
    static const QByteArray bytes = [] {
        QByteArray data(bufferBytes, Qt::Uninitialized);
        QRandomGenerator generator(256);
        generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / qsizetype(sizeof(quint32)));
        return data;
    }();
    return bytes;
}

// Written once, on first use, and removed with the folder at exit.
const QString &bufferFile()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(u"buffer.bin"_s);
        nvl::AtomicFile::write(file, buffer());
        return file;
    }();
    return path;
}

// "SHA2-256(<file>)= <hex>" (or "SHA256(...)= " from older versions): the hex after "= ".
QString commandDigest(const QByteArray &output)
{
    const qsizetype separator = output.lastIndexOf("= ");
    return separator < 0 ? QString() : QString::fromLatin1(output.sliced(separator + 2).trimmed());
}

void BM_ReaderBytesDigest(benchmark::State &state)
{
    const QByteArray &bytes = buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(nvl::ReaderBytes::digest(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_OpenSslDgstCommand(benchmark::State &state)
{
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
    if (openssl.isEmpty()) {
        state.SkipWithError("the openssl command is not installed");
        return;
    }
    const QString file = bufferFile();
    const QString expected = nvl::ReaderBytes::digest(buffer());
    for (auto _ : state) {
        QProcess process;
        process.start(openssl, {u"dgst"_s, u"-sha256"_s, file});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("openssl dgst failed");
            break;
        }
        // A peer that computed something else would make the ratio meaningless.
        if (commandDigest(process.readAllStandardOutput()) != expected) {
            state.SkipWithError("openssl dgst gave another digest");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bufferBytes);
}

} // namespace

// Real time decides: the command's work is done by another process. The settings
// become part of the names the ratio refers to.
BENCHMARK(BM_ReaderBytesDigest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OpenSslDgstCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

[[maybe_unused]] static const bool ratiosRegistered = nvl::bench::registerPeerRatio(
    "BM_OpenSslDgstCommand/min_time:2.000/real_time", "BM_ReaderBytesDigest/min_time:2.000/real_time");
