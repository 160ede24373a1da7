#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The about page's tests start as the program does: Qt's FFmpeg media backend unless the
// environment chose one, then a QApplication.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
