/*
 * Keeps images under string keys in one QCache shared by the process, each access made under the
 * same mutex.
 */
#include "audio/DesktopMusicCovers.h"

#include <QMutexLocker>

namespace nvl {

DesktopMusicCovers &DesktopMusicCovers::shared()
{
    static DesktopMusicCovers covers;
    return covers;
}

DesktopMusicCovers::DesktopMusicCovers()
    : m_images(limit)
{
}

std::optional<QImage> DesktopMusicCovers::image(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    // The cache owns the pointer and a later insert may delete it, so the image is copied out
    // before the lock is released.
    if (const QImage *image = m_images.object(key))
        return *image;
    return std::nullopt;
}

// The cache takes ownership of the new QImage; an image already under the key is replaced.
void DesktopMusicCovers::insert(const QString &key, const QImage &image)
{
    const QMutexLocker lock(&m_mutex);
    // Every cover costs one, so the cache's total cost is its count.
    m_images.insert(key, new QImage(image), 1);
}

int DesktopMusicCovers::count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_images.count());
}

void DesktopMusicCovers::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_images.clear();
}

} // namespace nvl
