/*
 * Plays a sound file by letting a QAudioSink pull 16-bit samples from a stream that decodes
 * through libsndfile. The stream's byte position is the shared state: duration, current time and
 * seeking are all worked out from it and the format's bytes per second. The sink exists from
 * play() until stop(), while the stream lasts as long as the player. Changes of the sink's state
 * lead to the end and failure signals.
 */
#include "audio/SoundFilePlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <sndfile.h>

namespace nvl {

namespace {

struct SoundFileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};

using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

} // namespace

// The track as 16-bit frames, decoded a piece at a time as the sink asks for them, so
// that opening a track costs only its header and a seek only a jump in the file.
class SoundFilePlayer::Stream final : public QIODevice
{
public:
    // m_size is computed from m_frameBytes, which must therefore stay declared before it. 44100
    // stereo frames of 4 bytes give a size of 176400.
    Stream(SoundFile file, qint64 frames, int channels)
        : m_file(std::move(file))
        , m_frameBytes(qint64(channels) * qint64(sizeof(short)))
        , m_size(frames * m_frameBytes)
    {
        // Without QIODevice's read-ahead, pos() and the decoder's frame move together, as readData
        // needs.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool failed() const { return m_failed; }

    bool seek(qint64 position) override
    {
        // Rounds down to a whole frame: byte 10 with 4-byte frames becomes frame 2, byte 8.
        const qint64 frame = std::clamp<qint64>(position, 0, m_size) / m_frameBytes;
        if (sf_seek(m_file.get(), frame, SEEK_SET) < 0)
            return false;
        return QIODevice::seek(frame * m_frameBytes);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Whole frames alone are handed out: room for 10 bytes takes 2 stereo frames, 8 bytes.
        const qint64 wanted = std::min(maxSize, m_size - pos()) / m_frameBytes;
        if (wanted <= 0)
            return 0;
        const sf_count_t frames = sf_readf_short(m_file.get(), reinterpret_cast<short *>(data), wanted);
        if (frames < wanted) {
            // Short of the end the header announced: the rest of the file does not decode.
            m_failed = true;
            // pos() is still the start of this read, so the track now ends at its last decoded
            // frame and duration() shrinks with it.
            m_size = pos() + std::max<sf_count_t>(frames, 0) * m_frameBytes;
        }
        return std::max<sf_count_t>(frames, 0) * m_frameBytes;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SoundFile m_file;
    const qint64 m_frameBytes;
    qint64 m_size;
    bool m_failed = false;
};

std::unique_ptr<MusicPlayer> SoundFilePlayer::open(const QString &path)
{
    // libsndfile expects a zeroed format field when opening for reading.
    SF_INFO info {};
    const QByteArray encodedPath = QFile::encodeName(path);
    SoundFile file(sf_open(encodedPath.constData(), SFM_READ, &info));
    if (!file)
        throw MusicPlayerError(sf_strerror(nullptr));
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0)
        throw MusicPlayerError("the file holds no sound");
    // setCurrentTime() and stop() both move the stream.
    if (!info.seekable)
        throw MusicPlayerError("the file cannot be played from a chosen position");

    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    format.setChannelCount(info.channels);
    // Must match the shorts that readData writes.
    format.setSampleFormat(QAudioFormat::Int16);
    return std::unique_ptr<MusicPlayer>(
        new SoundFilePlayer(std::make_unique<Stream>(std::move(file), info.frames, info.channels), format));
}

SoundFilePlayer::SoundFilePlayer(std::unique_ptr<Stream> stream, QAudioFormat format)
    : m_stream(std::move(stream))
    , m_format(format)
{
}

SoundFilePlayer::~SoundFilePlayer()
{
    // The sink reads from m_stream, so it has to go first.
    stop();
}

double SoundFilePlayer::duration() const
{
    return double(m_stream->size()) / double(bytesPerSecond());
}

double SoundFilePlayer::currentTime() const
{
    // What the sink has taken but not yet played is still ahead of the listener.
    qint64 position = m_stream->pos();
    // With 176400 bytes read, 17640 of them unplayed, at 176400 bytes per second, the time is 0.9
    // seconds.
    if (m_sink)
        position -= m_sink->bufferSize() - m_sink->bytesFree();
    return double(std::max<qint64>(position, 0)) / double(bytesPerSecond());
}

void SoundFilePlayer::setCurrentTime(double seconds)
{
    const qint64 frameBytes = m_format.bytesPerFrame();
    // Rounds to the nearest frame: 1.5 seconds at 44100 Hz is frame 66150. Negative times become
    // 0, and the next line holds late ones at the end.
    const qint64 frame = std::llround(std::max(seconds, 0.0) * m_format.sampleRate());
    m_stream->seek(std::min(frame * frameBytes, m_stream->size()));
}

bool SoundFilePlayer::play()
{
    // A paused sink still holds its unplayed buffer, so it is resumed rather than replaced.
    if (m_sink && m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
        return m_sink->error() == QAudio::NoError;
    }
    // Opening an output where the desktop has none is what crashes Qt's players.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format))
        return false;
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &SoundFilePlayer::sinkStateChanged);
    m_sink->start(m_stream.get());
    if (m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        return false;
    }
    return true;
}

void SoundFilePlayer::pause()
{
    if (m_sink && m_sink->state() == QAudio::ActiveState)
        m_sink->suspend();
}

void SoundFilePlayer::stop()
{
    if (!m_sink)
        return;
    // The position the listener heard is kept; the sink's unplayed buffer is not.
    const double heard = currentTime();
    // Disconnected first, because stopping changes the sink's state and would call
    // sinkStateChanged() again.
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink.reset();
    // The stream had read ahead of the listener; moving it back lets the next play() begin where
    // the sound broke off.
    setCurrentTime(heard);
}

void SoundFilePlayer::sinkStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    // Checked before the end of the stream, since a failed read cuts the size and so looks like an
    // end too. An idle sink with neither condition has merely run short of data and is left alone.
    if (state == QAudio::IdleState && m_stream->failed()) {
        stop();
        Q_EMIT decodeFailed();
    } else if (state == QAudio::IdleState && m_stream->atEnd()) {
        // Stopped before the signal goes out, so a slot finds no sink and may call play() again.
        stop();
        Q_EMIT finished(true);
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        stop();
        Q_EMIT finished(false);
    }
}

qint64 SoundFilePlayer::bytesPerSecond() const
{
    return qint64(m_format.bytesPerFrame()) * m_format.sampleRate();
}

} // namespace nvl
