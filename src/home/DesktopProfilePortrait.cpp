#include "home/DesktopProfilePortrait.h"

#include "platform/Bundle.h"
#include "platform/ui/SymbolIcons.h"

#include <QFileInfo>
#include <QImageReader>
#include <future>
#include <system_error>

using namespace Qt::StringLiterals;

namespace nvl::DesktopProfilePortrait {

namespace {

QString bundledPath()
{
    const QString directory = Bundle::resourceDirectory();
    return directory.isEmpty() ? QString() : directory + u"/Profile/orlen-portrait.png"_s;
}

// The read prefetch() began, until halfLength() takes its picture.
std::future<std::optional<QImage>> &prefetched()
{
    static std::future<std::optional<QImage>> read;
    return read;
}

bool halfLengthIsKept = false;

} // namespace

const std::optional<QImage> &halfLength()
{
    static const std::optional<QImage> portrait = []() -> std::optional<QImage> {
        halfLengthIsKept = true;
        if (prefetched().valid())
            return prefetched().get();
        const QString path = bundledPath();
        return path.isEmpty() ? std::nullopt : read(path);
    }();
    return portrait;
}

void prefetch()
{
    if (halfLengthIsKept || prefetched().valid())
        return;
    const QString path = bundledPath();
    if (path.isEmpty())
        return;
    try {
        prefetched() = std::async(std::launch::async, [path] { return read(path); });
    } catch (const std::system_error &) {
        // No thread to spare: the first use reads it.
    }
}

std::optional<QImage> read(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    return cut(picture);
}

std::optional<QImage> cut(const QImage &picture)
{
    const QRect visible = crop.intersected(picture.rect());
    if (visible.isEmpty())
        return std::nullopt;
    QImage part = picture.copy(visible);
    // A picture smaller than the frame still fills the whole slot the pages give it.
    if (part.size() != size)
        part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    part.setDevicePixelRatio(1);
    return part;
}

QPixmap image(const QColor &symbolColor)
{
    return imageOf(halfLength(), symbolColor);
}

QPixmap imageOf(const std::optional<QImage> &portrait, const QColor &symbolColor)
{
    if (portrait)
        return QPixmap::fromImage(*portrait);
    return SymbolIcons::pixmap(u"person.crop.rectangle"_s, symbolColor, size);
}

} // namespace nvl::DesktopProfilePortrait
