#include "audio/DesktopMusicTrack.h"

#include "audio/DesktopMusicCovers.h"
#include "platform/Bundle.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace nvl {

QString DesktopMusicTrack::bundleFolder()
{
    return Bundle::resourcePath(u"Music"_s);
}

std::optional<QString> DesktopMusicTrack::resource(const QString &name, const QString &folder)
{
    if (name.isEmpty() || folder.isEmpty())
        return std::nullopt;
    // Only a name that is its own last path component is looked up ("sub/song.ogg",
    // "../song.ogg" and "song.ogg/" are not).
    if (QFileInfo(name).fileName() != name)
        return std::nullopt;
    if (name.startsWith(u'.'))
        return std::nullopt;
    const QString path = folder + u'/' + name;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> DesktopMusicTrack::audioPath(const QString &folder) const
{
    return resource(audio, folder);
}

std::optional<QImage> DesktopMusicTrack::artwork(const QString &folder) const
{
    if (!cover)
        return std::nullopt;
    DesktopMusicCovers &covers = DesktopMusicCovers::shared();
    // Keyed by folder and name: the bundle's covers are keyed by their names alone in
    // effect, while a test's folder never sees the bundle's images.
    const QString key = folder + u'/' + *cover;
    if (std::optional<QImage> cached = covers.image(key))
        return cached;
    const std::optional<QString> path = resource(*cover, folder);
    if (!path)
        return std::nullopt;
    QImage image(*path);
    if (image.isNull())
        return std::nullopt;
    covers.insert(key, image);
    return image;
}

} // namespace nvl
