#pragma once

#include "audio/MusicPlayer.h"

#include <QAudioFormat>
#include <memory>

class QAudioSink;

namespace nvl {

// A track read with libsndfile: opening reads its header (so its length is known at
// once and its position can be set before anything sounds), and the sound is decoded
// as a QAudioSink plays it.
// The sink is made only when playback starts, and only when the desktop has an audio
// output: without one, play() refuses.
class SoundFilePlayer final : public MusicPlayer
{
    Q_OBJECT
public:
    // Reads only the header of the file; throws MusicPlayerError.
    static std::unique_ptr<MusicPlayer> open(const QString &path);
    ~SoundFilePlayer() override;

    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    bool play() override;
    void pause() override;
    void stop() override;

private:
    class Stream;

    SoundFilePlayer(std::unique_ptr<Stream> stream, QAudioFormat format);
    void sinkStateChanged();
    qint64 bytesPerSecond() const;

    std::unique_ptr<Stream> m_stream;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace nvl
