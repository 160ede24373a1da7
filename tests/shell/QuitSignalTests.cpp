#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/BuildTree.h"
#include "support/TaskOutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>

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

} // namespace

} // namespace nvl::shelltest
