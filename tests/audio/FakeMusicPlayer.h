#pragma once

#include "audio/MusicPlayer.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <algorithm>

namespace nvl::testing {

class FakeMusicPlayers;

// A player that sounds nothing: time moves only when a test moves it, and the end of
// the track comes when a test calls finish().
class FakeMusicPlayer final : public MusicPlayer
{
public:
    FakeMusicPlayer(const FakeMusicPlayers &owner, QString fileName, double duration)
        : m_owner(owner)
        , m_fileName(std::move(fileName))
        , m_duration(duration)
    {
    }

    double duration() const override { return m_duration; }
    double currentTime() const override { return m_time; }
    void setCurrentTime(double seconds) override { m_time = std::clamp(seconds, 0.0, m_duration); }
    bool play() override;
    void pause() override { m_playing = false; }
    void stop() override { m_playing = false; }

    const QString &fileName() const { return m_fileName; }
    bool isPlaying() const { return m_playing; }
    // Moves the position on while playing, as sounding would.
    void play(double seconds)
    {
        if (m_playing)
            setCurrentTime(m_time + seconds);
    }
    void finish(bool successfully)
    {
        m_playing = false;
        Q_EMIT finished(successfully);
    }
    void failDecoding() { Q_EMIT decodeFailed(); }

private:
    const FakeMusicPlayers &m_owner;
    QString m_fileName;
    double m_duration;
    double m_time = 0;
    bool m_playing = false;
};

// Opens fake players by file name and keeps every one it made.
class FakeMusicPlayers
{
public:
    double duration = 300;
    QSet<QString> unopenable; // file names that fail to open
    bool canStart = true; // false: no audio device

    MusicPlayerOpener opener()
    {
        return [this](const QString &path) -> std::unique_ptr<MusicPlayer> {
            const QString name = QFileInfo(path).fileName();
            if (unopenable.contains(name))
                throw MusicPlayerError("unopenable");
            auto player = std::make_unique<FakeMusicPlayer>(*this, name, duration);
            m_opened.append(player.get());
            return player;
        };
    }

    // The player made last, while it lives.
    FakeMusicPlayer *current() const { return m_opened.isEmpty() ? nullptr : m_opened.last().data(); }
    qsizetype openedCount() const { return m_opened.size(); }

private:
    QList<QPointer<FakeMusicPlayer>> m_opened;
};

inline bool FakeMusicPlayer::play()
{
    if (!m_owner.canStart)
        return false;
    m_playing = true;
    return true;
}

} // namespace nvl::testing
