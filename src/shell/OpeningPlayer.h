#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QMediaPlayer;
class QVideoSink;

namespace nvl {

// The player of the opening clip, as the opening view uses it: frames go to a video
// sink, and it reports the end of its own clip and a failure to play it. Signals of one
// player say nothing about any other.
class OpeningPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Where the frames go; null sends them nowhere.
    virtual void setVideoSink(QVideoSink *sink) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;

Q_SIGNALS:
    // The clip played to its end.
    void ended();
    // The clip cannot be played (to its end).
    void failed();
};

// The clip played by Qt Multimedia, muted: no audio output is ever attached (none is
// needed, and opening one where the desktop has none is what crashes Qt's players).
// The program chooses Qt's FFmpeg backend in main(), which decodes the H.264 clips.
class MediaOpeningPlayer final : public OpeningPlayer
{
    Q_OBJECT

public:
    explicit MediaOpeningPlayer(const QUrl &clip, QObject *parent = nullptr);
    ~MediaOpeningPlayer() override;

    void setVideoSink(QVideoSink *sink) override;
    void play() override;
    void pause() override;

    static std::unique_ptr<OpeningPlayer> make(const QUrl &clip);

private:
    QMediaPlayer *m_player;
};

} // namespace nvl
