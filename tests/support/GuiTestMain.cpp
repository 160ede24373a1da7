#include "support/ChildProcess.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main() of test programs that make widgets: the same as TestMain.cpp but
// inside a QApplication (a child process of a test gets one too).
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (const std::optional<int> childResult = nvl::testing::runChildIfAsked(app.arguments()))
        return *childResult;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
