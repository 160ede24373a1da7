// Start-up to the first painted window: Norvale started as "norvale --skip-opening" (the
// program's own entry, composition and window over the bundled seed library) until its
// window has painted, against the floor of a minimal program whose window is a
// QWebEngineView loading a one-line page, until that page has loaded and the window has
// painted. Each side is a process of its own (this program started again as a child), so
// both pay for the process, the application object and the first window; the time runs
// from starting the process until it reports its painted window. Both report the size of
// that window, which must be the same. The two sides run in turns, in an order drawn at
// random for each turn; the table gives the medians of 5 turns and their ratio (goal: at
// most 1.3).
//
// Both children get temporary data, configuration and cache folders, so the runs touch
// no one's files and every turn after the first finds the reading state the first left.

#include "web/StartupBench.h"

#include "PeerRatio.h"
#include "shell/NorvaleMain.h"
#include "shell/ReaderWindow.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace nvl::bench {

namespace {

constexpr const char *childFlag = "--startup-child";

// Reports on standard output, once, when anything in the watched window has painted and
// `ready` holds, then quits the application. The report waits for the end of the paint
// pass, so the frame has been handed to the window system. (A window covered by its
// children, as one holding a web view is, gets no paint event of its own.)
class FirstPaint final : public QObject
{
public:
    FirstPaint(QWidget &window, std::function<bool()> ready)
        : m_window(window)
        , m_ready(std::move(ready))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Called again when `ready` may have become true.
    void check()
    {
        if (!m_painted || m_reported || !m_ready())
            return;
        m_reported = true;
        QTimer::singleShot(0, this, [this] {
            QTextStream(stdout) << "painted " << m_window.width() << 'x' << m_window.height() << Qt::endl;
            QCoreApplication::quit();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_painted && widget && widget->window() == &m_window) {
            m_painted = true;
            check();
        }
        return false;
    }

private:
    QWidget &m_window;
    std::function<bool()> m_ready;
    bool m_painted = false;
    bool m_reported = false;
};

int runProduct(const char *program)
{
    char skipOpening[] = "--skip-opening";
    char *arguments[] = {const_cast<char *>(program), skipOpening, nullptr};
    int count = 2;
    std::unique_ptr<FirstPaint> watch;
    return runNorvale(count, arguments,
        [&watch](ReaderWindow &window) { watch = std::make_unique<FirstPaint>(window, [] { return true; }); });
}

int runFloor(const char *program)
{
    char *arguments[] = {const_cast<char *>(program), nullptr};
    int count = 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, arguments);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QWebEngineView(&window);
    layout->addWidget(view);
    window.resize(ReaderWindow::defaultSize);
    bool loaded = false;
    FirstPaint watch(window, [&loaded] { return loaded; });
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) {
        loaded = ok;
        watch.check();
    });
    view->setHtml(u"<p>Norvale</p>"_s);
    window.show();
    return QApplication::exec();
}

// Starts this program as the child `side` and returns the seconds until it reported its
// painted window, with the report.
double startChild(const QString &side, const QProcessEnvironment &environment, QString &report)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFlag), side});
    QByteArray output;
    const bool reported = spinUntil([&] {
        output += child.readAllStandardOutput();
        return output.contains('\n') || child.state() == QProcess::NotRunning;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!reported || !output.startsWith("painted ")) {
        child.kill();
        child.waitForFinished();
        throw std::runtime_error("the " + side.toStdString() + " side did not report a painted window");
    }
    report = QString::fromUtf8(output).trimmed();
    if (!child.waitForFinished(30'000) || child.exitCode() != 0)
        throw std::runtime_error("the " + side.toStdString() + " side did not end cleanly");
    return seconds;
}

void BM_StartupAgainstFloor(benchmark::State &state)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    Turns turns;
    try {
        // One untimed start of each side: both windows must come out alike, and the files
        // both read are in the system's cache from then on.
        QString product;
        QString floor;
        startChild(u"product"_s, environment, product);
        startChild(u"floor"_s, environment, floor);
        if (product != floor)
            throw std::runtime_error("the windows differ: " + product.toStdString() + " and " + floor.toStdString());
        for (auto _ : state) {
            QString report;
            state.SetIterationTime(turns.run([&] { return startChild(u"product"_s, environment, report); },
                [&] { return startChild(u"floor"_s, environment, report); }));
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
}

BENCHMARK(BM_StartupAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] const bool ratios = registerTurnsRatio("BM_StartupAgainstFloor/iterations:5/manual_time",
    Goal::timeAtMost(1.3), "Start-up to the first painted window (web view floor)");

} // namespace

std::optional<int> runStartupChildIfAsked(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], childFlag) != 0)
        return std::nullopt;
    if (std::strcmp(argv[2], "product") == 0)
        return runProduct(argv[0]);
    if (std::strcmp(argv[2], "floor") == 0)
        return runFloor(argv[0]);
    return 2;
}

} // namespace nvl::bench
