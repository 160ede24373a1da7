#pragma once

#include "audio/MusicPlayer.h"

#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <memory>

class QAudioSink;

namespace nvl {

// A track decoded with libsndfile when it is opened (so its length is known at once
// and its position can be set before anything sounds), played through a QAudioSink.
// The sink is made only when playback starts, and only when the desktop has an audio
// output: without one, play() refuses.
class SoundFilePlayer final : public MusicPlayer
{
    Q_OBJECT
public:
    // Decodes the whole file into memory; throws MusicPlayerError.
    static std::unique_ptr<MusicPlayer> open(const QString &path);
    ~SoundFilePlayer() override;

    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    bool play() override;
    void pause() override;
    void stop() override;

private:
    SoundFilePlayer(QByteArray samples, QAudioFormat format);
    void sinkStateChanged();
    qint64 bytesPerSecond() const;

    QByteArray m_samples;
    QAudioFormat m_format;
    QBuffer m_stream;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace nvl
