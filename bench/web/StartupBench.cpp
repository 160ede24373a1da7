// Start-up, measured three ways, each side a process of its own (this program started
// again as a child), so that both pay for the process, the application object and the
// first window:
//
// - to the first painted window: Norvale started as "norvale --skip-opening" (the
//   program's own entry, composition and window over the bundled seed library) until its
//   window has painted, against two floors: a minimal program whose window is a
//   QWebEngineView loading a one-line page, until that page has loaded and the window
//   has painted, and a plain widget window showing one line of text, until it has
//   painted. The first floor starts the web engine before its first paint, which
//   Norvale does not (it pays at the first article); the second is what a reader waits
//   for from a plain window;
// - to the settled landing page: Norvale until the model has opened the library and its
//   first entry (no listing under way) and the window has painted after that, against
//   the plain widget window;
// - the first article opened, which starts the web engine: in a Norvale started and
//   settled as above, the time from opening the model's entry in the reading workspace
//   until its page has loaded, against a plain window that, once painted, makes a
//   QWebEngineView and loads the very HTML the reader built for that page (left in a
//   local file by Norvale's untimed first run) until it has loaded. Both report the
//   page's title, which must be the same (the console shows it as the benchmark's
//   label). Once over the bundled library and once over a bundle whose library is the
//   full-size package of the search benchmarks.
//
// The time of the first two runs from starting the process until it reports its painted
// window; the article's is measured inside each child. Both sides of a row report the
// size of their window (or the page's title), which must be the same. The two sides run
// in turns, in an order drawn at random for each turn; the table gives the medians of 5
// turns and their ratio (goal: at most 1.3 for every row).
//
// The children get temporary data, configuration and cache folders, so the runs touch
// no one's files and every turn after the first finds the reading state the first left.

#include "web/StartupBench.h"

#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "home/landing/DesktopLandingView.h"
#include "model/ReaderModel.h"
#include "platform/Bundle.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "shell/MainReaderView.h"
#include "shell/NorvaleMain.h"
#include "shell/ReaderWindow.h"
#include "web/SpinUntil.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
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
// Where the product's article child leaves the HTML of the page it opened, for the floor.
constexpr const char *articleFileVariable = "NVL_STARTUP_ARTICLE";

// Reports on standard output, once, when anything in the watched window has painted and
// `ready` holds, then quits the application. The report waits for the end of the paint
// pass, so the frame has been handed to the window system. (A window covered by its
// children, as one holding a web view is, gets no paint event of its own.)
// With `paintAfterReady`, only a paint after `ready` first held counts: the window is
// asked to paint again then.
class FirstPaint final : public QObject
{
public:
    FirstPaint(QWidget &window, std::function<bool()> ready, bool paintAfterReady = false)
        : m_window(window)
        , m_ready(std::move(ready))
        , m_paintAfterReady(paintAfterReady)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Called again when `ready` may have become true.
    void check()
    {
        if (m_reported || !m_ready())
            return;
        if (m_paintAfterReady && !m_armed) {
            m_armed = true;
            m_painted = false;
            m_window.update();
            return;
        }
        if (!m_painted)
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
        if (event->type() == QEvent::Paint && !m_painted && (!m_paintAfterReady || m_armed) && widget
            && widget->window() == &m_window) {
            m_painted = true;
            check();
        }
        return false;
    }

private:
    QWidget &m_window;
    std::function<bool()> m_ready;
    bool m_paintAfterReady = false;
    bool m_armed = false;
    bool m_painted = false;
    bool m_reported = false;
};

// The model of Norvale's window, which its landing page reads.
ReaderModel &modelOf(ReaderWindow &window)
{
    auto *landing = qobject_cast<DesktopLandingView *>(window.mainView().landingLayer());
    if (!landing)
        qFatal("the window has no landing page");
    return landing->model();
}

// The model has opened the library and its first entry, and lists nothing.
bool settled(const ReaderModel &model)
{
    return model.active().has_value() && !model.listing();
}

int runProduct(const char *program)
{
    char skipOpening[] = "--skip-opening";
    char *arguments[] = {const_cast<char *>(program), skipOpening, nullptr};
    int count = 2;
    std::unique_ptr<FirstPaint> watch;
    return runNorvale(count, arguments,
        [&watch](ReaderWindow &window) { watch = std::make_unique<FirstPaint>(window, [] { return true; }); });
}

int runProductSettled(const char *program)
{
    char skipOpening[] = "--skip-opening";
    char *arguments[] = {const_cast<char *>(program), skipOpening, nullptr};
    int count = 2;
    std::unique_ptr<FirstPaint> watch;
    return runNorvale(count, arguments, [&watch](ReaderWindow &window) {
        ReaderModel &model = modelOf(window);
        watch = std::make_unique<FirstPaint>(
            window, [&model] { return settled(model); }, true);
        QObject::connect(&model, &ReaderModel::changed, &window, [&watch] { watch->check(); });
        watch->check();
    });
}

// Opens the model's entry in the reading workspace once the start has settled and reports
// the seconds until its page has loaded, with the page's title; leaves the page's HTML in
// the file the environment names.
int runProductArticle(const char *program)
{
    char skipOpening[] = "--skip-opening";
    char *arguments[] = {const_cast<char *>(program), skipOpening, nullptr};
    int count = 2;
    bool opened = false;
    bool reported = false;
    QElapsedTimer clock;
    return runNorvale(count, arguments, [&](ReaderWindow &window) {
        ReaderModel &model = modelOf(window);
        const auto open = [&] {
            if (opened || !settled(model))
                return;
            opened = true;
            // Out of the model's signal, as a click would come.
            QTimer::singleShot(0, &window, [&] {
                clock.start();
                window.mainView().openEntry(*model.active());
                auto *workspace = qobject_cast<ReaderWorkspaceView *>(window.mainView().routePage());
                if (!workspace)
                    qFatal("the entry did not open the reading workspace");
                ArticleWidget &article = workspace->articleWidget();
                const auto report = [&, &article = article] {
                    const ArticleViewCoordinator &coordinator = article.coordinator();
                    QWebEngineView *web = article.webView();
                    if (reported || !web || !coordinator.loaded() || coordinator.entryKey() != model.active()->key)
                        return;
                    reported = true;
                    const double seconds = double(clock.nsecsElapsed()) / 1e9;
                    if (const QString path = qEnvironmentVariable(articleFileVariable); !path.isEmpty()) {
                        QFile file(path);
                        if (!file.open(QIODevice::WriteOnly)
                            || file.write(coordinator.html()) != coordinator.html().size())
                            qFatal("cannot write the article's HTML");
                    }
                    QTextStream(stdout) << "article " << seconds << ' ' << web->title() << Qt::endl;
                    QCoreApplication::quit();
                };
                QObject::connect(&article.coordinator(), &ArticleViewCoordinator::pageReady, workspace, report);
                report();
            });
        };
        QObject::connect(&model, &ReaderModel::changed, &window, open);
        open();
    });
}

// A plain widget window of the same size showing one line, until it has painted.
int runPlain(const char *program)
{
    char *arguments[] = {const_cast<char *>(program), nullptr};
    int count = 1;
    QApplication app(count, arguments);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(u"Norvale"_s, &window));
    window.resize(ReaderWindow::defaultSize);
    FirstPaint watch(window, [] { return true; });
    window.show();
    return QApplication::exec();
}

// A plain window that, once painted, loads the HTML the product's article child left (a
// local file, the quickest way into a web view) in a QWebEngineView made then, and
// reports the seconds from making the view until the page has loaded, with its title.
int runFloorArticle(const char *program)
{
    const QString path = qEnvironmentVariable(articleFileVariable);
    if (!QFile::exists(path))
        return 3;
    char *arguments[] = {const_cast<char *>(program), nullptr};
    int count = 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, arguments);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(ReaderWindow::defaultSize);
    QElapsedTimer clock;
    bool started = false;
    // The paint report is the floor's start, not its end: it is swallowed here.
    class PaintWatch final : public QObject
    {
    public:
        explicit PaintWatch(std::function<void()> painted)
            : m_painted(std::move(painted))
        {
        }

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                m_painted();
            return false;
        }

    private:
        std::function<void()> m_painted;
    };
    PaintWatch paints([&] {
        if (started)
            return;
        started = true;
        QTimer::singleShot(0, &window, [&] {
            clock.start();
            auto *view = new QWebEngineView(&window);
            layout->addWidget(view);
            QObject::connect(view, &QWebEngineView::loadFinished, &window, [&, view](bool ok) {
                if (!ok) {
                    QCoreApplication::exit(4);
                    return;
                }
                const double seconds = double(clock.nsecsElapsed()) / 1e9;
                QTextStream(stdout) << "article " << seconds << ' ' << view->title() << Qt::endl;
                QCoreApplication::quit();
            });
            view->load(QUrl::fromLocalFile(path));
        });
    });
    window.installEventFilter(&paints);
    window.show();
    return QApplication::exec();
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

// Starts this program as the article child `side`, waits for it to end and returns the
// seconds it measured, with the title it reported.
double runArticleChild(const QString &side, const QProcessEnvironment &environment, QString &title)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFlag), side});
    QByteArray output;
    spinUntil([&] {
        output += child.readAllStandardOutput();
        return child.state() == QProcess::NotRunning;
    });
    output += child.readAllStandardOutput();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    const QString report = QString::fromUtf8(output).trimmed();
    const qsizetype space = report.indexOf(u' ', 8);
    bool number = false;
    const double seconds
        = report.startsWith(u"article "_s) && space > 0 ? report.sliced(8, space - 8).toDouble(&number) : 0;
    if (!number || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the " + side.toStdString() + " side did not report an opened article");
    title = report.sliced(space + 1);
    return seconds;
}

QProcessEnvironment childEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    environment.insert(QString::fromLatin1(articleFileVariable), home.filePath(u"article.html"_s));
    return environment;
}

// Runs `product` against `floor` (both child sides that report a painted window) in turns.
void startupTurns(benchmark::State &state, const QString &product, const QString &floor)
{
    QTemporaryDir home;
    const QProcessEnvironment environment = childEnvironment(home);
    Turns turns;
    try {
        // One untimed start of each side: both windows must come out alike, and the files
        // both read are in the system's cache from then on.
        QString productReport;
        QString floorReport;
        startChild(product, environment, productReport);
        startChild(floor, environment, floorReport);
        if (productReport != floorReport) {
            throw std::runtime_error(
                "the windows differ: " + productReport.toStdString() + " and " + floorReport.toStdString());
        }
        for (auto _ : state) {
            QString report;
            state.SetIterationTime(turns.run([&] { return startChild(product, environment, report); },
                [&] { return startChild(floor, environment, report); }));
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
}

void BM_StartupAgainstPlainWindow(benchmark::State &state)
{
    startupTurns(state, u"product"_s, u"plain"_s);
}

void BM_SettledLandingAgainstPlainWindow(benchmark::State &state)
{
    startupTurns(state, u"product-settled"_s, u"plain"_s);
}

// A bundle folder like the program's own, whose library is the full-size package the
// search benchmarks read (7 languages × 5,000 entries): every other resource is a link
// to the program's.
class FullSizeBundle
{
public:
    FullSizeBundle()
    {
        const QDir bundled(nvl::Bundle::resourceDirectory());
        for (const QString &name : bundled.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != u"Library.sqlite"_s && !QFile::link(bundled.filePath(name), m_folder.filePath(name)))
                throw std::runtime_error("cannot link the bundle's " + name.toStdString());
        }
        nvl::package::writePackage(m_folder.filePath(u"Library.sqlite"_s), generatedPackageContent());
    }

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

void firstArticleTurns(benchmark::State &state, const QString &bundle)
{
    QTemporaryDir home;
    QProcessEnvironment environment = childEnvironment(home);
    if (!bundle.isEmpty())
        environment.insert(u"NVL_RESOURCES"_s, bundle);
    Turns turns;
    try {
        // One untimed run of each side: the product leaves the page's HTML for the floor,
        // and both must show the same page.
        QString productTitle;
        QString floorTitle;
        runArticleChild(u"product-article"_s, environment, productTitle);
        runArticleChild(u"floor-article"_s, environment, floorTitle);
        if (productTitle != floorTitle || productTitle.isEmpty()) {
            throw std::runtime_error(
                "the pages differ: \"" + productTitle.toStdString() + "\" and \"" + floorTitle.toStdString() + '"');
        }
        state.SetLabel(productTitle.toStdString());
        for (auto _ : state) {
            QString title;
            state.SetIterationTime(turns.run([&] { return runArticleChild(u"product-article"_s, environment, title); },
                [&] { return runArticleChild(u"floor-article"_s, environment, title); }));
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
}

void BM_FirstArticleOpenAgainstFloor(benchmark::State &state)
{
    firstArticleTurns(state, QString());
}

void BM_FirstArticleOpenFullSizeAgainstFloor(benchmark::State &state)
{
    std::unique_ptr<FullSizeBundle> bundle;
    try {
        bundle = std::make_unique<FullSizeBundle>();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    firstArticleTurns(state, bundle->path());
}

void BM_StartupAgainstFloor(benchmark::State &state)
{
    startupTurns(state, u"product"_s, u"floor"_s);
}

BENCHMARK(BM_StartupAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK(BM_StartupAgainstPlainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SettledLandingAgainstPlainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FirstArticleOpenAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FirstArticleOpenFullSizeAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] const bool ratios = registerTurnsRatio("BM_StartupAgainstFloor/iterations:5/manual_time",
                                         Goal::timeAtMost(1.3), "Start-up to the first painted window (web view floor)")
    && registerTurnsRatio("BM_StartupAgainstPlainWindow/iterations:5/manual_time", Goal::timeAtMost(1.3),
        "Start-up to the first painted window (plain window floor)")
    && registerTurnsRatio("BM_SettledLandingAgainstPlainWindow/iterations:5/manual_time", Goal::timeAtMost(1.3),
        "Start-up to the settled landing page (plain window floor)")
    && registerTurnsRatio("BM_FirstArticleOpenAgainstFloor/iterations:5/manual_time", Goal::timeAtMost(1.3),
        "First article opened, starting the web engine (plain web view floor)")
    && registerTurnsRatio("BM_FirstArticleOpenFullSizeAgainstFloor/iterations:5/manual_time", Goal::timeAtMost(1.3),
        "First article opened on a full-size library, starting the web engine (plain web view floor)");

} // namespace

std::optional<int> runStartupChildIfAsked(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], childFlag) != 0)
        return std::nullopt;
    if (std::strcmp(argv[2], "product") == 0)
        return runProduct(argv[0]);
    if (std::strcmp(argv[2], "floor") == 0)
        return runFloor(argv[0]);
    if (std::strcmp(argv[2], "plain") == 0)
        return runPlain(argv[0]);
    if (std::strcmp(argv[2], "product-settled") == 0)
        return runProductSettled(argv[0]);
    if (std::strcmp(argv[2], "product-article") == 0)
        return runProductArticle(argv[0]);
    if (std::strcmp(argv[2], "floor-article") == 0)
        return runFloorArticle(argv[0]);
    return 2;
}

} // namespace nvl::bench
