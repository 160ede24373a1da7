#include "platform/ui/SymbolIcons.h"

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qsizetype maxKeptIcons = 512;

} // namespace

const QStringList &SymbolIcons::namesInUse()
{
    static const QStringList names {
        // Shelves.
        u"square.grid.2x2"_s,
        u"text.book.closed"_s,
        u"doc.text.magnifyingglass"_s,
        u"books.vertical"_s,
        u"newspaper"_s,
        u"sparkle"_s,
        u"briefcase"_s,
        u"square.stack.3d.up"_s,
        u"wrench.and.screwdriver"_s,
        u"bookmark"_s,
        u"clock.arrow.circlepath"_s,
        u"chart.bar.xaxis"_s,
        u"person.crop.circle"_s,
        // Reader.
        u"magnifyingglass"_s,
        u"xmark"_s,
        u"chevron.left"_s,
        u"chevron.right"_s,
        u"textformat.size"_s,
        u"square.and.arrow.up"_s,
        // The site-page listing's header and the settings' language card.
        u"globe"_s,
        // Landing entry cards and rows.
        u"arrow.up.right"_s,
        u"bookmark.fill"_s,
        // The discover page's settings button and its link to the offline library.
        u"gearshape"_s,
        u"arrow.down.to.line"_s,
        // The author's portrait when the picture is missing.
        u"person.crop.rectangle"_s,
        // Save results.
        u"checkmark.circle"_s,
        // Link and figure previews.
        u"link"_s,
        u"photo"_s,
        u"arrow.clockwise"_s,
        u"minus.magnifyingglass"_s,
        u"plus.magnifyingglass"_s,
        u"arrow.up.left.and.arrow.down.right"_s,
        u"arrow.up.right.square"_s,
        u"text.page"_s,
        u"exclamationmark.circle"_s,
        // Article contents.
        u"pin"_s,
        u"pin.fill"_s,
        // Reading list.
        u"xmark.circle.fill"_s,
        u"line.3.horizontal.decrease"_s,
        // Reader pane and find bar.
        u"chevron.up"_s,
        u"chevron.down"_s,
        u"arrow.up"_s,
        u"book"_s,
        u"exclamationmark.triangle"_s,
        // Article toolbar.
        u"list.bullet"_s,
        u"arrow.left"_s,
        u"list.bullet.rectangle"_s,
        u"sidebar.left"_s,
        u"pause.circle"_s,
        u"speaker.wave.2"_s,
        u"doc.on.doc"_s,
        u"photo.badge.arrow.down"_s,
        u"arrow.down.right.and.arrow.up.left"_s,
        u"square.and.pencil"_s,
        u"ellipsis.circle"_s,
        // Sidebar.
        u"sparkles"_s,
        u"safari"_s,
        u"clock"_s,
        u"arrow.down.circle"_s,
        u"slider.horizontal.3"_s,
        // Top bar.
        u"circle.lefthalf.filled"_s,
        u"moon"_s,
        u"sun.max"_s,
        // Playback bar.
        u"waveform"_s,
        u"music.note"_s,
        u"play.fill"_s,
        u"pause.fill"_s,
        // Music page.
        u"shuffle"_s,
        u"backward.end.fill"_s,
        u"forward.end.fill"_s,
        u"repeat"_s,
        u"repeat.1"_s,
        u"checkmark"_s,
        u"play"_s,
        // Settings sheet.
        u"arrow.triangle.2.circlepath"_s,
        u"plus"_s,
        u"minus"_s,
        u"checkmark.circle.fill"_s,
        u"circle"_s,
        // Collection pages.
        u"arrow.uturn.forward"_s,
        u"line.3.horizontal"_s,
        u"rectangle.grid.1x2"_s,
        // The explore page's reflections card.
        u"leaf"_s,
        u"arrow.right"_s,
        // The about page's motion toggle, explore button and film.
        u"pause"_s,
        u"arrow.down"_s,
        u"play.circle.fill"_s,
        u"arrow.clockwise.circle.fill"_s,
        // The dashboard's terminal cards.
        u"iphone"_s,
        u"laptopcomputer"_s,
        u"desktopcomputer"_s,
        // The dashboard screen.
        u"circle.fill"_s,
        u"chart.xyaxis.line"_s,
        u"rectangle.split.2x2"_s,
        u"person.2"_s,
        u"laptopcomputer.and.iphone"_s,
        u"globe.asia.australia"_s,
        // The dashboard's overview: its key figures and the trend's focus row.
        u"waveform.path"_s,
        u"rectangle.stack"_s,
        u"chart.line.uptrend.xyaxis"_s,
        u"scope"_s,
    };
    return names;
}

QString SymbolIcons::path(const QString &name)
{
    // Names come from our own views, but a name must never reach outside the folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return {};
    const QString file = Bundle::resourcePath(u"symbols/"_s + name + u".svg"_s);
    return QFileInfo(file).isFile() ? file : QString();
}

namespace {

QPixmap drawn(const QString &name, const QColor &color, QSize size, qreal devicePixelRatio)
{
    const QString file = SymbolIcons::path(name);
    if (file.isEmpty()) {
        qWarning("SymbolIcons: no symbol named \"%s\"", qUtf8Printable(name));
        return {};
    }
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        qWarning("SymbolIcons: symbol \"%s\" is not a readable SVG (%s)", qUtf8Printable(name), qUtf8Printable(file));
        return {};
    }
    if (size.isEmpty())
        return {};

    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);

    // Keep the drawing's proportions, centred in the requested box.
    QSizeF fitted = renderer.viewBoxF().size();
    if (fitted.isEmpty())
        fitted = renderer.defaultSize();
    fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0), fitted);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    // The theme's own colours are replaced: the shape keeps its coverage, the colour is ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    painter.end();
    return result;
}

// The pictures are kept in the window's pixmap cache, which only the GUI thread uses.
bool keepsPictures()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// One key for a symbol in a colour and size, shared by the kept pictures and icons.
QString symbolKey(const QString &name, const QColor &color, QSize size)
{
    return name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size.width()) + u'x'
        + QString::number(size.height());
}

} // namespace

// Relabelling or recolouring a window asks for the same few pictures again and again;
// reading and drawing the SVG each time held the window for tens of milliseconds, so the
// pictures drawn are kept (shared: a caller painting on its copy changes only that
// copy). A name without a file is not kept: its warning shows each time.
QPixmap SymbolIcons::pixmap(const QString &name, const QColor &color, QSize size, qreal devicePixelRatio)
{
    if (!keepsPictures())
        return drawn(name, color, size, devicePixelRatio);
    const QString key = u"nvl-symbol|"_s + symbolKey(name, color, size) + u'|' + QString::number(devicePixelRatio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = drawn(name, color, size, devicePixelRatio);
    if (!result.isNull())
        QPixmapCache::insert(key, result);
    return result;
}

QIcon SymbolIcons::icon(const QString &name, const QColor &color, QSize size)
{
    // Views rebuild their rows often (the reader's toolbar with every article opened and
    // every step of its progress). A button that paints an icon files the icon's pixmap
    // in the application's pixmap cache under that pixmap's own key, so a new icon for
    // every rebuild left megabytes there; the same icon each time is filed once.
    // Like the pictures, the icons are kept only by the GUI thread.
    static QHash<QString, QIcon> made;
    const bool keeps = keepsPictures();
    const QString key = symbolKey(name, color, size);
    if (keeps) {
        if (const auto found = made.constFind(key); found != made.cend())
            return *found;
    }

    const QPixmap normal = pixmap(name, color, size);
    if (normal.isNull())
        return {};
    QIcon result(normal);
    // Sharp on high-density screens too.
    result.addPixmap(pixmap(name, color, size, 2.0));
    // A handful of symbols in a few colours and sizes; the bound only guards against a
    // caller that asks for ever new colours.
    if (!keeps)
        return result;
    if (made.size() >= maxKeptIcons)
        made.clear();
    made.insert(key, result);
    return result;
}

} // namespace nvl
