#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace nvl {

// The small monochrome pictures the views show, named by platform symbol names
// ("magnifyingglass", "books.vertical"). Each name is an SVG in the bundle's
// "symbols" folder; the picture's own colours are ignored and it is painted in
// the colour asked for, so one file serves light and dark windows alike.
class SymbolIcons
{
public:
    // Every symbol name the views use; each has a file in the bundle.
    static const QStringList &namesInUse();

    // The bundle file of `name`; empty when there is none.
    static QString path(const QString &name);

    // `name` drawn in `color`, fitted into `size` device-independent pixels at
    // `devicePixelRatio`, on a transparent background. A name without a file
    // gives a null pixmap and a warning.
    static QPixmap pixmap(const QString &name, const QColor &color, QSize size, qreal devicePixelRatio = 1.0);

    // The same as an icon; null for a name without a file.
    static QIcon icon(const QString &name, const QColor &color, QSize size);
};

} // namespace nvl
