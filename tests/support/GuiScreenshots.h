#pragma once

#include <QString>

class QWidget;
class QImage;

namespace nvl::testing {

// The folder screenshots go to for a person to look at: $NVL_SCREENS_DIR, else
// "screens" in the build tree. Created when missing.
QString screensDirectory();

// Saves `image` as <screens>/<name>.png and returns the file's path. Throws
// std::runtime_error when it cannot be written.
QString saveScreenshot(const QImage &image, const QString &name);

// The widget as it draws itself (works offscreen).
QString saveScreenshot(QWidget &widget, const QString &name);

// What the screen shows in the widget's window: the way to capture web content,
// which draws outside the widget painting (needs a real X server such as Xvfb).
QString saveWindowScreenshot(QWidget &widget, const QString &name);

// What the screen shows over the widget's area, for pixel checks (the capture behind
// saveWindowScreenshot). Throws std::runtime_error when the widget is on no screen.
QImage screenImage(QWidget &widget);

} // namespace nvl::testing
