/*
 * Checks that saveScreenshot writes a widget grab as a named PNG and throws on a null image. The
 * fixture points NVL_SCREENS_DIR into a temporary directory for the length of a test, so the
 * pictures go there and vanish with it.
 */
#include "support/GuiScreenshots.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class ScreensFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        saved = qgetenv("NVL_SCREENS_DIR");
        // The screens folder is named but not created here, so the grab test also needs
        // saveScreenshot to make it.
        qputenv("NVL_SCREENS_DIR", folder.filePath(u"screens"_s).toLocal8Bit());
    }
    void TearDown() override { qputenv("NVL_SCREENS_DIR", saved); }

    QTemporaryDir folder;
    QByteArray saved;
};

} // namespace

TEST_F(ScreensFolder, WidgetGrabIsSavedAsPngInTheScreensFolder)
{
    QWidget widget;
    widget.resize(120, 80);
    widget.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    widget.setPalette(palette);

    const QString path = nvl::testing::saveScreenshot(widget, u"green"_s);
    EXPECT_EQ(path, QDir(folder.filePath(u"screens"_s)).filePath(u"green.png"_s));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The grab is in device pixels: at a ratio of 2 the file is 240 × 160.
    EXPECT_EQ(image.size(), QSize(120, 80) * widget.devicePixelRatio());
    EXPECT_EQ(QColor(image.pixel(60, 40)), QColor(10, 200, 30));
}

TEST_F(ScreensFolder, EmptyImageIsAnError)
{
    EXPECT_THROW(nvl::testing::saveScreenshot(QImage(), u"empty"_s), std::runtime_error);
}
