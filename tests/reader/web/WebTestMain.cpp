#include "reader/ReaderScheme.h"
#include "support/ChildProcess.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main() of the web-view tests: the private scheme is registered before the
// QApplication exists (the web engine reads registrations once, when it starts).
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display and no web engine.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // A test's child process (support/ChildProcess.h) runs instead of the tests, before
    // anything of the tests' set-up: it may start the application as the program does.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    if (const std::optional<int> childResult = nvl::testing::runChildIfAsked(arguments))
        return *childResult;

    QStandardPaths::setTestModeEnabled(true);
    nvl::ReaderScheme::registerScheme();
    // Web views in widgets share their GL context with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Every http and https request of the web engine goes to a closed local port, so a
    // link that escaped the reader's navigation rule could never reach the network (the
    // engine resolves no host names for a proxied request). The engine reads its switches
    // from this variable when it is set, and ignores the application's arguments then.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --proxy-server=http://127.0.0.1:9");

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
