#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test program runs inside a QCoreApplication, with the standard locations
// moved to a test folder so no test touches the real home. Started as a child process
// of one of its own tests (see ChildProcess.h), it runs that child instead.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    if (const std::optional<int> childResult = nvl::testing::runChildIfAsked(app.arguments()))
        return *childResult;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
