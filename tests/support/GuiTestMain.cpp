#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main() of test programs that make widgets: the same as TestMain.cpp but
// inside a QApplication.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
