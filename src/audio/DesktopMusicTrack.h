#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace nvl {

// One track of the bundled music. Its audio and cover are file names inside a music
// folder: the bundle's "Music" folder, or another one a test hands in.
struct DesktopMusicTrack
{
    QString id;
    QString title;
    QString artist;
    QString album;
    QString audio;
    std::optional<QString> cover;

    // The bundle's "Music" folder.
    static QString bundleFolder();

    // The path of the file `name` in `folder`, when it names a file there. Names with a
    // folder part or a leading dot are never looked up, so a catalogue cannot reach
    // outside the music folder or at hidden files.
    static std::optional<QString> resource(const QString &name, const QString &folder = bundleFolder());

    std::optional<QString> audioPath(const QString &folder = bundleFolder()) const;
    // The cover image, through the shared cover cache; none without a cover or when it
    // cannot be read (a failure is not remembered, so the next call tries again).
    std::optional<QImage> artwork(const QString &folder = bundleFolder()) const;

    bool operator==(const DesktopMusicTrack &) const = default;
};

} // namespace nvl
