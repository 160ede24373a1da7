#include "home/landing/DesktopLandingView.h"
#include "model/ReaderModel.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "shell/MainReaderView.h"
#include "shell/NorvaleMain.h"
#include "shell/ReaderWindow.h"
#include "support/BuildTree.h"
#include "support/ChildProcess.h"
#include "support/TaskOutcome.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace nvl::shelltest {

namespace {

// Whether the process has a handler of its own for `signal`, from the kernel's record of
// it: the program installs its quit handlers right after its application object, before
// the window, whose event loop then reads the signal.
bool handles(qint64 pid, int signal)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caught & (1ULL << (signal - 1))) != 0;
    }
    return false;
}

struct QuitCase
{
    const char *name;
    int signal;
};

void PrintTo(const QuitCase &quitCase, std::ostream *out)
{
    *out << quitCase.name;
}

class NorvaleProgramQuit : public ::testing::TestWithParam<QuitCase>
{
};

TEST_P(NorvaleProgramQuit, QuitsCleanlyAndKeepsWhatItWrites)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(u"config"_s);
    const QString data = home.filePath(u"data"_s);
    const QString defaultsPath = config + u'/' + Bundle::identifier() + u"/UserDefaults.json"_s;
    const QString readingStatePath = data + u'/' + Bundle::identifier() + u"/ReadingState.json"_s;
    {
        UserDefaults before(defaultsPath);
        before.set(u"quitTest.kept"_s, u"written before the program started"_s);
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    environment.insert(u"XDG_DATA_HOME"_s, data);
    environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // A test started as a background job inherits SIGINT ignored, which the program keeps.
    program.setChildProcessModifier([] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    });
    program.start(nvl::testing::norvaleProgram(), {u"--skip-opening"_s});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return handles(pid, GetParam().signal); }, std::chrono::minutes(1)));
    // Nothing written yet: what follows comes from the quit.
    EXPECT_FALSE(QFileInfo::exists(readingStatePath));

    ASSERT_EQ(::kill(static_cast<pid_t>(pid), GetParam().signal), 0);
    ASSERT_TRUE(program.waitForFinished(60'000));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The reading state is written when the application quits.
    EXPECT_TRUE(QFileInfo::exists(readingStatePath));
    const UserDefaults after(defaultsPath);
    EXPECT_EQ(after.value(u"quitTest.kept"_s).toString(), u"written before the program started"_s);
}

INSTANTIATE_TEST_SUITE_P(Signals, NorvaleProgramQuit,
    ::testing::Values(QuitCase {"Terminate", SIGTERM}, QuitCase {"Interrupt", SIGINT}),
    [](const ::testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

// The program in a child process: once it has opened its first article (the web engine
// runs), it hands the thread pool a piece of work that waits on its standard input, as a
// network request waits out its deadline, asks for a setting to be written in the
// background, says "quitting" and quits.
int quitWhileWorkWaits(const QStringList &)
{
    char program[] = "norvale";
    char skipOpening[] = "--skip-opening";
    char *arguments[] = {program, skipOpening, nullptr};
    int count = 2;
    bool opened = false;
    bool quitting = false;
    return runNorvale(count, arguments, [&](ReaderWindow &window) {
        auto *landing = qobject_cast<DesktopLandingView *>(window.mainView().landingLayer());
        if (!landing)
            qFatal("the window has no landing page");
        ReaderModel &model = landing->model();
        const auto open = [&, &model = model] {
            if (opened || !model.active() || model.listing())
                return;
            opened = true;
            QTimer::singleShot(0, &window, [&] {
                window.mainView().openEntry(*model.active());
                auto *workspace = qobject_cast<ReaderWorkspaceView *>(window.mainView().routePage());
                if (!workspace)
                    qFatal("the entry did not open the reading workspace");
                QObject::connect(
                    &workspace->articleWidget().coordinator(), &ArticleViewCoordinator::pageReady, workspace, [&] {
                        if (quitting)
                            return;
                        quitting = true;
                        QThreadPool::globalInstance()->start([] {
                            char byte = 0;
                            [[maybe_unused]] const ssize_t read = ::read(STDIN_FILENO, &byte, 1);
                        });
                        UserDefaults::standard().setInBackground(u"quitTest.written"_s, u"on the way out"_s);
                        QTextStream(stdout) << "quitting" << Qt::endl;
                        QCoreApplication::quit();
                    });
            });
        };
        QObject::connect(&model, &ReaderModel::changed, &window, open);
        open();
    });
}

const bool quitChildRegistered = nvl::testing::registerChild(u"quitWhileWorkWaits"_s, quitWhileWorkWaits);

// A quit ends the process once what it writes is written, however long other work of
// the process would still take; a program started meanwhile starts as usual.
TEST(NorvaleQuit, EndsOnceWrittenWithoutWaitingForWorkThatWritesNothing)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(u"config"_s);
    const QString data = home.filePath(u"data"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    environment.insert(u"XDG_DATA_HOME"_s, data);
    environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));

    QProcess first;
    first.setProcessEnvironment(environment);
    nvl::testing::startChild(first, u"quitWhileWorkWaits"_s);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(nvl::testing::spinUntil(
        [&] { return first.canReadLine() || first.state() == QProcess::NotRunning; }, std::chrono::minutes(2)));
    ASSERT_EQ(first.readLine().trimmed(), "quitting");

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(nvl::testing::norvaleProgram(), {u"--skip-opening"_s});
    ASSERT_TRUE(second.waitForStarted());

    // The work in the first program's thread pool waits as long as its input stays open,
    // which this test keeps open.
    ASSERT_TRUE(first.waitForFinished(60'000)) << "the quit waited for work that writes nothing";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(data + u'/' + Bundle::identifier() + u"/ReadingState.json"_s));
    const UserDefaults written(config + u'/' + Bundle::identifier() + u"/UserDefaults.json"_s);
    EXPECT_EQ(written.value(u"quitTest.written"_s).toString(), u"on the way out"_s)
        << "a setting handed to the background writer was lost";

    const qint64 pid = second.processId();
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return handles(pid, SIGTERM); }, std::chrono::minutes(1)))
        << "the second program did not start";
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(second.exitCode(), 0);
}

} // namespace

} // namespace nvl::shelltest
