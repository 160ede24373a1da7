#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test program runs inside a QCoreApplication, with the standard locations
// moved to a test folder so no test touches the real home.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
