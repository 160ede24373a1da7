#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>
#include <optional>

namespace nvl {

// The process's cache of decoded cover images: at most `limit` of them, the least
// recently used evicted first; an evicted cover is simply read again when asked for.
// Safe to use from any thread.
class DesktopMusicCovers
{
public:
    static constexpr int limit = 9;

    static DesktopMusicCovers &shared();

    std::optional<QImage> image(const QString &key) const;
    void insert(const QString &key, const QImage &image);
    int count() const;
    void clear();

private:
    DesktopMusicCovers();

    mutable QMutex m_mutex;
    // QCache's lookup moves an entry to the front, so even reading changes it.
    mutable QCache<QString, QImage> m_images;
};

} // namespace nvl
