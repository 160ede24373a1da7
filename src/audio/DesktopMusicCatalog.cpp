/*
 * Reads a music folder's "library.json" into tracks and playlists and works out which tracks can
 * be played. load finds the file and hands its bytes to decode, which builds the catalogue through
 * the two helpers below and throws on bad input; load turns that into an empty catalogue.
 * playableTracks checks file names against folder, which load fills in and decode leaves empty.
 */
#include "audio/DesktopMusicCatalog.h"

#include "platform/Json.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The cover alone is read as optional, so a track without one still decodes.
DesktopMusicTrack decodeTrack(const json::Object &object)
{
    return DesktopMusicTrack {
        .id = object.string(u"id"_s),
        .title = object.string(u"title"_s),
        .artist = object.string(u"artist"_s),
        .album = object.string(u"album"_s),
        .audio = object.string(u"audio"_s),
        .cover = object.optionalString(u"cover"_s),
    };
}

DesktopMusicCatalog::Playlist decodePlaylist(const json::Object &object)
{
    DesktopMusicCatalog::Playlist playlist;
    playlist.id = object.string(u"id"_s);
    const json::Array tracks = object.array(u"tracks"_s);
    // The ids are not checked against the document's tracks here; playableTracks drops those it
    // cannot match.
    for (qsizetype index = 0; index < tracks.size(); ++index)
        playlist.tracks.append(tracks.string(index));
    const json::Object translations = object.object(u"translations"_s);
    for (const QString &code : translations.keys()) {
        const json::Object translation = translations.object(code);
        playlist.translations.insert(code, {translation.string(u"title"_s), translation.string(u"description"_s)});
    }
    return playlist;
}

} // namespace

std::optional<DesktopMusicCatalog::Playlist::Translation> DesktopMusicCatalog::Playlist::translation(
    Language language) const
{
    // A playlist with "zh" and "en" texts gives the English one when asked for Japanese; with "zh"
    // alone it gives none.
    if (const auto found = translations.constFind(raw(language)); found != translations.constEnd())
        return *found;
    if (const auto english = translations.constFind(u"en"_s); english != translations.constEnd())
        return *english;
    return std::nullopt;
}

// A failed load is kept as well: the catalogue then stays empty until the process ends.
const DesktopMusicCatalog &DesktopMusicCatalog::bundled()
{
    // A function-local static is built once even when two threads ask first together.
    static const DesktopMusicCatalog catalog = load(DesktopMusicTrack::bundleFolder());
    return catalog;
}

DesktopMusicCatalog DesktopMusicCatalog::load(const QString &folder)
{
    // A broken catalogue is not reported: the music page shows its empty state.
    DesktopMusicCatalog empty;
    // Even an empty catalogue names its folder, and since operator== compares that too, the empty
    // catalogues of two folders are not equal.
    empty.folder = folder;
    const std::optional<QString> path = DesktopMusicTrack::resource(u"library.json"_s, folder);
    if (!path)
        return empty;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return empty;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error without reporting it, so the error is
    // checked before the bytes are decoded.
    if (file.error() != QFileDevice::NoError)
        return empty;
    try {
        DesktopMusicCatalog catalog = decode(bytes);
        catalog.folder = folder;
        return catalog;
    } catch (const json::JsonError &) {
        return empty;
    }
}

DesktopMusicCatalog DesktopMusicCatalog::decode(const QByteArray &bytes)
{
    const json::Object document(json::parse(bytes));
    DesktopMusicCatalog catalog;
    const json::Array tracks = document.array(u"tracks"_s);
    for (qsizetype index = 0; index < tracks.size(); ++index)
        catalog.tracks.append(decodeTrack(tracks.object(index)));
    const json::Array playlists = document.array(u"playlists"_s);
    for (qsizetype index = 0; index < playlists.size(); ++index)
        catalog.playlists.append(decodePlaylist(playlists.object(index)));
    return catalog;
}

// First keeps the tracks whose audio file is present, then puts them in the order of the first
// playlist. With tracks a, b, c, no file for b and a first playlist of c, b, a, the result is c,
// a; without any playlist it is a, c. A first playlist that lists nothing gives nothing.
QList<DesktopMusicTrack> DesktopMusicCatalog::playableTracks() const
{
    QList<DesktopMusicTrack> present;
    for (const DesktopMusicTrack &track : tracks) {
        if (track.audioPath(folder))
            present.append(track);
    }
    if (playlists.isEmpty())
        return present;
    QList<DesktopMusicTrack> ordered;
    for (const QString &id : playlists.first().tracks) {
        const auto track = std::find_if(
            present.cbegin(), present.cend(), [&id](const DesktopMusicTrack &candidate) { return candidate.id == id; });
        if (track != present.cend())
            ordered.append(*track);
    }
    return ordered;
}

} // namespace nvl
