#include "reader/ReaderScheme.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main() of the window tests: the application starts as the program does, with the
// private scheme registered before the QApplication exists.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    QStandardPaths::setTestModeEnabled(true);
    nvl::ReaderScheme::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
