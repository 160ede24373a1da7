#include "support/GuiScreenshots.h"
#include "support/BuildTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl::testing {

QString screensDirectory()
{
    QString folder = qEnvironmentVariable("NVL_SCREENS_DIR");
    if (folder.isEmpty())
        folder = nvl::testing::buildDirectory() + QStringLiteral("/screens");
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the screenshot folder " + folder.toStdString());
    return folder;
}

QString saveScreenshot(const QImage &image, const QString &name)
{
    if (image.isNull())
        throw std::runtime_error("screenshot " + name.toStdString() + " is empty");
    const QString path = QDir(screensDirectory()).filePath(name + u".png"_s);
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write the screenshot " + path.toStdString());
    return path;
}

QString saveScreenshot(QWidget &widget, const QString &name)
{
    // Laid out as the next frame will be: layouts a change asked for run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return saveScreenshot(widget.grab().toImage(), name);
}

QString saveWindowScreenshot(QWidget &widget, const QString &name)
{
    return saveScreenshot(screenImage(widget), name);
}

QImage screenImage(QWidget &widget)
{
    QScreen *screen = widget.screen();
    if (screen == nullptr)
        throw std::runtime_error("screen capture: the widget is on no screen");
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return screen->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height()).toImage();
}

} // namespace nvl::testing
