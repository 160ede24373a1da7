#pragma once

#include "audio/DesktopMusicTrack.h"
#include "library/Language.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

// The music catalogue: the file "library.json" of a music folder with its tracks and
// playlists. Only the first playlist decides what plays, and in which order.
struct DesktopMusicCatalog
{
    struct Playlist
    {
        struct Translation
        {
            QString title;
            QString description;

            bool operator==(const Translation &) const = default;
        };

        QString id;
        QStringList tracks;
        // By language code ("zh", "en", ...).
        QHash<QString, Translation> translations;

        // The text in `language`, else the English one, else none.
        std::optional<Translation> translation(Language language) const;

        bool operator==(const Playlist &) const = default;
    };

    QList<DesktopMusicTrack> tracks;
    QList<Playlist> playlists;
    // The music folder the catalogue's file names are looked up in.
    QString folder;

    // The bundle's catalogue, read once per process (the first call may come from any thread).
    static const DesktopMusicCatalog &bundled();
    // The catalogue of `folder`; empty when its "library.json" is missing, unreadable
    // or has one key missing or of the wrong type anywhere: there is no partial catalogue.
    static DesktopMusicCatalog load(const QString &folder);
    // Decodes a catalogue file; throws json::JsonError.
    static DesktopMusicCatalog decode(const QByteArray &bytes);

    // The tracks that can be played, in play order; checks the folder on every call.
    QList<DesktopMusicTrack> playableTracks() const;

    bool operator==(const DesktopMusicCatalog &) const = default;
};

} // namespace nvl
