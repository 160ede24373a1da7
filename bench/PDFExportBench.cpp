// Exporting an article as PDF: DesktopPDFExport::make on a generated article of 2,000
// blocks with 20 images (read from the library package, as the reader's export reads
// them) against the floor of `chromium --headless --print-to-pdf` printing the same
// article's reader page (the same page HTML, with the same 20 images as local files).
// Both sides produce a finished PDF of the article; the set-up checks that both files are
// PDFs with 20 images whose text holds the article's first and last blocks, and stops the
// benchmark when they do not. The two sides run in turns, in an order drawn at random for
// each turn; the table gives the medians of both and their ratio (goal: at most a third).
//
// The export lays pages out on the main thread and gives it back before every 24th
// block; reading the body and completing the tags run on a worker. The counter stall_ms
// is the longest time the main thread went without a turn of its event loop during one
// export, the median over the exports of the run; stall_max_ms is the longest of all;
// blocks_ms is the median of each export's longest stretch between two yields. Wall
// time, so a busy machine adds to them. Goal: at most 100 ms.
//
// chromium is not part of the machine's set-up: scripts/bench installs it when it is
// missing. Run it from a Release build (scripts/bench --benchmark_filter=PDFExport).

#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "model/Copy.h"
#include "reader/ReaderDocument.h"
#include "reader/pdf/DesktopPDFExport.h"
#include "reader/pdf/DesktopPDFHTML.h"
#include "web/ArticleOpenBenchPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <exception>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype blockCount = 2000;
constexpr int imageCount = nvl::bench::openArticleImageCount;
constexpr double stallLimit = 0.100;

// Short enough to stay on one line in both files, so that pdftotext gives each whole.
const QString firstBlockText = u"The first block of the generated article."_s;
const QString lastBlockText = u"The last block of the generated article."_s;

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The export needs an event loop for its yields; the benchmark program has none.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "nvl_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

const QStringList &words()
{
    static const QStringList list
        = u"the of and to in is that for it as with was on be by this are from at or an have not which but they "
          "reading notes habit book chapter slow craft attention model task focus learning feedback loop delay skill "
          "decision journal review judgement principle reason assumption question example limit morning routine "
          "quiet street travel walk pace careful world small start middle ending honest patience quality tool"_s.split(
              u' ');
    return list;
}

QString sentences(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    std::uniform_int_distribution<int> sentenceLength(8, 22);
    QString text;
    for (int sentence = 0; sentence < count; ++sentence) {
        const int length = sentenceLength(random);
        for (int word = 0; word < length; ++word) {
            QString next = words().at(pick(random));
            if (word == 0)
                next[0] = next[0].toUpper();
            if (word == 3 && sentence % 2 == 0)
                next = u"<em>"_s + next + u"</em>"_s;
            if (word == 5 && sentence % 3 == 1)
                next = u"<a href=\"https://norvale.example/en/notes/"_s + next + u"/\">"_s + next + u"</a>"_s;
            if (word == 7 && sentence % 4 == 2)
                next = u"<code>"_s + next + u"</code>"_s;
            text += next;
            text += word + 1 == length ? u". "_s : u" "_s;
        }
    }
    return text.trimmed();
}

// Every hundredth stretch of the body: a heading, paragraphs, a list of three items, a
// quotation, a code sample and one figure with its caption, the rest paragraphs.
// `paragraphs` is the number of plain paragraphs in the whole body.
QString articleBody(const QList<nvl::package::PackageAsset> &images, int paragraphs)
{
    std::mt19937 random(42);
    QString body = u"<p>"_s + firstBlockText + u"</p>\n"_s;
    const int perStretch = paragraphs / imageCount;
    for (int stretch = 0; stretch < imageCount; ++stretch) {
        body += u"<h2 id=\"part-%1\">Part %1</h2>\n"_s.arg(stretch + 1);
        const int count = stretch + 1 == imageCount ? paragraphs - perStretch * (imageCount - 1) : perStretch;
        for (int paragraph = 0; paragraph < count; ++paragraph) {
            body += u"<p>"_s + sentences(random, 3) + u"</p>\n"_s;
            if (paragraph == count / 4) {
                body += u"<ul><li>"_s + sentences(random, 1) + u"</li><li>"_s + sentences(random, 1) + u"</li><li>"_s
                    + sentences(random, 1) + u"</li></ul>\n"_s;
                body += u"<blockquote><p>"_s + sentences(random, 2) + u"</p></blockquote>\n"_s;
            }
            if (paragraph == count / 2) {
                const nvl::package::PackageAsset &image = images.at(stretch);
                body += u"<figure><img src=\"nvl://asset/"_s + image.id + u"\" alt=\"Figure "_s
                    + QString::number(stretch + 1) + u"\"><figcaption>Figure "_s + QString::number(stretch + 1)
                    + u"</figcaption></figure>\n"_s;
            }
            if (paragraph == 3 * count / 4)
                body += u"<pre><code>for note in notes:\n    review(note)\n    keep(note)</code></pre>\n"_s;
        }
    }
    body += u"<p>"_s + lastBlockText + u"</p>\n"_s;
    return body;
}

// Paragraphs are one block each: the body is written once, counted, and written again
// with as many paragraphs as make the count exact.
QString bodyOfExactlyBlockCount(const QList<nvl::package::PackageAsset> &images, const QUrl &source)
{
    constexpr int guess = 1500;
    const qsizetype counted = nvl::DesktopPDFHTML::blocks(articleBody(images, guess), source).size();
    const QString body = articleBody(images, int(guess + blockCount - counted));
    if (nvl::DesktopPDFHTML::blocks(body, source).size() != blockCount)
        throw std::runtime_error("the generated body does not have 2,000 blocks");
    return body;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(QString(program + u" failed"_s).toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The article in the library package, read back as the reader opens it, and its reader
// page written as a file beside its images for chromium.
class Setup
{
public:
    Setup()
    {
        ensureApplication();
        if (!m_directory.isValid())
            throw std::runtime_error("no temporary folder");
        m_chromium = QStandardPaths::findExecutable(u"chromium"_s);
        if (m_chromium.isEmpty())
            throw std::runtime_error("chromium is missing (scripts/bench installs it)");

        nvl::bench::OpenArticle article = nvl::bench::openArticle();
        const QString path = nvl::bench::openArticlePath(0);
        const QUrl source(u"https://"_s + nvl::websiteHost() + u"/en"_s + path);
        article.body = bodyOfExactlyBlockCount(article.images, source);
        article.headingsJson = u"[]"_s;
        const QString package = m_directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(package, nvl::bench::openArticlePackage({article}));
        m_database = std::make_shared<const nvl::LibraryDatabase>(QUrl::fromLocalFile(package), false);

        const nvl::RecordKey key {nvl::Language::en, path};
        const std::optional<nvl::Entry> entry = m_database->entry(key);
        if (!entry)
            throw std::runtime_error("the package lacks the article");
        m_entry = *entry;
        m_article = m_database->article(key).withoutRepeatedTitle(m_entry.title);
        writeReaderPage(article.images);
    }

    const nvl::Entry &entry() const { return m_entry; }
    const nvl::Article &article() const { return m_article; }
    const std::shared_ptr<const nvl::LibraryDatabase> &database() const { return m_database; }
    const nvl::Copy &copy() const { return m_copy; }
    QString filePath(const QString &name) const { return m_directory.filePath(name); }
    const QString &chromium() const { return m_chromium; }
    QString page() const { return QUrl::fromLocalFile(filePath(u"article.html"_s)).toString(); }

private:
    // The page the reader shows, with each "nvl://asset/<digest>" a file of those bytes
    // and the page's image policy admitting local files in place of the private scheme.
    void writeReaderPage(const QList<nvl::package::PackageAsset> &images) const
    {
        nvl::ReaderDocument document;
        document.entry = m_entry;
        document.article = m_article;
        document.copy = m_copy;
        QString html = document.html(18.0);
        if (!html.contains(u"img-src nvl:"_s))
            throw std::runtime_error("the reader page's image policy changed");
        html.replace(u"img-src nvl:"_s, u"img-src file:"_s);
        for (const nvl::package::PackageAsset &image : images) {
            const QString name = image.id + (image.mime == u"image/png"_s ? u".png"_s : u".jpg"_s);
            writeFile(filePath(name), image.body);
            html.replace(u"nvl://asset/"_s + image.id, name);
        }
        writeFile(filePath(u"article.html"_s), html.toUtf8());
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the chromium side's files");
    }

    QTemporaryDir m_directory;
    QString m_chromium;
    std::shared_ptr<const nvl::LibraryDatabase> m_database;
    nvl::Entry m_entry;
    nvl::Article m_article;
    nvl::Copy m_copy {nvl::Language::en};
};

// One export, with the longest time the main thread went without a turn of its event
// loop (a zero-interval timer beats whenever the loop runs, so the gap between beats is
// how long the export held the thread, wherever it did: reading the body, between two
// yields, closing the document) and the longest time between two yields (24 blocks). In
// seconds.
struct Export
{
    QByteArray bytes;
    double longestHold = 0;
    double blocksHold = 0;
};

// Awaits the export and notes the moment it ends (a coroutine resumes its awaiter at once).
QCoro::Task<> awaitExport(QCoro::Task<QByteArray> task, std::optional<QByteArray> &bytes, std::exception_ptr &error,
    Clock::time_point &ended, QEventLoop &loop)
{
    try {
        bytes = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    ended = Clock::now();
    loop.quit();
}

Export exportArticle(const Setup &setup)
{
    Export result;
    Clock::time_point lastCheck {};
    Clock::time_point lastResume {};
    nvl::DesktopPDFExport::Control control;
    // The check before a yield is the last thing the export does before it gives the
    // thread back; the yielded callback the first thing after it has it again.
    control.checking = [&lastCheck] { lastCheck = Clock::now(); };
    control.yielded = [&](qsizetype offset) {
        if (offset > 0)
            result.blocksHold = std::max(result.blocksHold, seconds(lastCheck - lastResume));
        lastResume = Clock::now();
    };

    Clock::time_point lastBeat = Clock::now();
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        result.longestHold = std::max(result.longestHold, seconds(now - lastBeat));
        lastBeat = now;
    });

    std::optional<QByteArray> bytes;
    std::exception_ptr error;
    Clock::time_point ended {};
    QEventLoop loop;
    lastResume = Clock::now();
    lastBeat = lastResume;
    heartbeat.start();
    QCoro::Task<> waiting = awaitExport(nvl::DesktopPDFExport::make(setup.entry(), setup.article(), setup.database(),
                                            setup.copy(), {}, std::move(control)),
        bytes, error, ended, loop);
    if (!bytes && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    heartbeat.stop();
    result.longestHold = std::max(result.longestHold, seconds(ended - lastBeat));
    result.bytes = std::move(*bytes);
    return result;
}

void printWithChromium(const Setup &setup, const QString &output)
{
    QFile::remove(output);
    // As root chromium refuses its sandbox; the page is our own file either way.
    runTool(setup.chromium(),
        {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--no-pdf-header-footer"_s,
            u"--user-data-dir="_s + setup.filePath(u"chromium-profile"_s), u"--print-to-pdf="_s + output,
            setup.page()});
    if (!QFile::exists(output))
        throw std::runtime_error("chromium wrote no PDF");
}

// The file is a PDF (pdftotext and pdfimages read it) with the article's 20 images and
// its first and last blocks, first before last.
void checkArticlePDF(const QString &path, const char *side)
{
    const QString text = runTool(u"pdftotext"_s, {path, u"-"_s}).simplified();
    const qsizetype first = text.indexOf(firstBlockText);
    const qsizetype last = text.lastIndexOf(lastBlockText);
    if (first < 0 || last < first)
        throw std::runtime_error(std::string(side) + "'s PDF lacks the article's first or last block");
    // The listing has two header lines, then one line per image.
    const qsizetype images = runTool(u"pdfimages"_s, {u"-list"_s, path}).trimmed().count(u'\n') - 1;
    if (images != imageCount)
        throw std::runtime_error(std::string(side) + "'s PDF holds " + std::to_string(images) + " images, not 20");
}

void checkSameArticle(const Setup &setup)
{
    const QString exported = setup.filePath(u"exported.pdf"_s);
    QFile file(exported);
    const QByteArray bytes = exportArticle(setup).bytes;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the exported PDF");
    file.close();
    checkArticlePDF(exported, "the export");
    const QString printed = setup.filePath(u"printed.pdf"_s);
    printWithChromium(setup, printed);
    checkArticlePDF(printed, "chromium");
}

void BM_PDFExportAgainstChromium(benchmark::State &state)
{
    std::optional<Setup> setup;
    try {
        setup.emplace();
        checkSameArticle(*setup);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    nvl::bench::Turns turns;
    std::vector<double> stalls;
    std::vector<double> blocksHolds;
    const QString printed = setup->filePath(u"printed.pdf"_s);
    for (auto _ : state) {
        try {
            state.SetIterationTime(turns.run(
                [&] {
                    const auto start = Clock::now();
                    const Export result = exportArticle(*setup);
                    const double time = seconds(Clock::now() - start);
                    benchmark::DoNotOptimize(result.bytes.size());
                    stalls.push_back(result.longestHold);
                    blocksHolds.push_back(result.blocksHold);
                    return time;
                },
                [&] { return nvl::bench::Turns::timed([&] { printWithChromium(*setup, printed); }); }));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    turns.report(state);
    if (!stalls.empty()) {
        state.counters["stall_ms"] = nvl::bench::median(stalls) * 1000;
        state.counters["stall_max_ms"] = *std::max_element(stalls.begin(), stalls.end()) * 1000;
        state.counters["blocks_ms"] = nvl::bench::median(blocksHolds) * 1000;
    }
    state.counters["blocks"] = double(blockCount);
}

} // namespace

BENCHMARK(BM_PDFExportAgainstChromium)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] static const bool pdfExportRatiosRegistered
    = nvl::bench::registerTurnsRatio("BM_PDFExportAgainstChromium/iterations:5/manual_time",
          nvl::bench::Goal::timeAtMost(1 / 3.0), "Export a 2,000-block article with 20 images as PDF")
    && nvl::bench::registerLimit("BM_PDFExportAgainstChromium/iterations:5/manual_time", "stall_ms", stallLimit,
        "PDF export: longest hold of the main thread (between two turns of its event loop), median of the exports")
    && nvl::bench::registerLongestLimit("BM_PDFExportAgainstChromium/iterations:5/manual_time", "stall_max_ms",
        stallLimit, "PDF export: longest hold of the main thread, longest of all exports")
    && nvl::bench::registerLimit("BM_PDFExportAgainstChromium/iterations:5/manual_time", "blocks_ms", stallLimit,
        "PDF export: longest hold between two yields (24 blocks)");
