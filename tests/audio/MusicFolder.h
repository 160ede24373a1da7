#pragma once

#include "audio/DesktopMusicCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

namespace nvl::testing {

// A music folder in a temporary directory: a catalogue file and the files it names.
class MusicFolder
{
public:
    const QString &path() const { return m_path; }

    // A catalogue of tracks with these ids ("<id>.ogg" each, no cover), all present,
    // and one playlist listing them in this order.
    static QJsonObject catalogue(const QStringList &ids)
    {
        QJsonArray tracks;
        for (const QString &id : ids) {
            tracks.append(QJsonObject {
                {QStringLiteral("id"), id},
                {QStringLiteral("title"), QString(QStringLiteral("Title ") + id)},
                {QStringLiteral("artist"), QStringLiteral("Artist")},
                {QStringLiteral("album"), QStringLiteral("Album")},
                {QStringLiteral("audio"), QString(id + QStringLiteral(".ogg"))},
            });
        }
        return QJsonObject {{QStringLiteral("tracks"), tracks}, {QStringLiteral("playlists"), QJsonArray()}};
    }

    void writeCatalogue(const QJsonObject &document) const
    {
        write(QStringLiteral("library.json"), QJsonDocument(document).toJson());
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_path + u'/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // Writes the catalogue and an empty file for every track's audio.
    DesktopMusicCatalog withTracks(const QStringList &ids) const
    {
        writeCatalogue(catalogue(ids));
        for (const QString &id : ids)
            write(id + QStringLiteral(".ogg"), "sound");
        return DesktopMusicCatalog::load(m_path);
    }

private:
    QTemporaryDir m_directory;
    QString m_path = m_directory.path();
};

} // namespace nvl::testing
