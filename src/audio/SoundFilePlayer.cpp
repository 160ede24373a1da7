#include "audio/SoundFilePlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <cmath>
#include <sndfile.h>

namespace nvl {

namespace {

struct SoundFileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};

} // namespace

std::unique_ptr<MusicPlayer> SoundFilePlayer::open(const QString &path)
{
    SF_INFO info {};
    const QByteArray encodedPath = QFile::encodeName(path);
    const std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open(encodedPath.constData(), SFM_READ, &info));
    if (!file)
        throw MusicPlayerError(sf_strerror(nullptr));
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0)
        throw MusicPlayerError("the file holds no sound");

    QByteArray samples;
    samples.resize(qsizetype(info.frames) * info.channels * qsizetype(sizeof(short)));
    const sf_count_t read = sf_readf_short(file.get(), reinterpret_cast<short *>(samples.data()), info.frames);
    if (read != info.frames)
        throw MusicPlayerError("the file could not be decoded to its end");

    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    format.setChannelCount(info.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return std::unique_ptr<MusicPlayer>(new SoundFilePlayer(std::move(samples), format));
}

SoundFilePlayer::SoundFilePlayer(QByteArray samples, QAudioFormat format)
    : m_samples(std::move(samples))
    , m_format(format)
{
    m_stream.setData(m_samples);
    m_stream.open(QIODevice::ReadOnly);
}

SoundFilePlayer::~SoundFilePlayer()
{
    stop();
}

double SoundFilePlayer::duration() const
{
    return double(m_samples.size()) / double(bytesPerSecond());
}

double SoundFilePlayer::currentTime() const
{
    // What the sink has taken but not yet played is still ahead of the listener.
    qint64 position = m_stream.pos();
    if (m_sink)
        position -= m_sink->bufferSize() - m_sink->bytesFree();
    return double(std::max<qint64>(position, 0)) / double(bytesPerSecond());
}

void SoundFilePlayer::setCurrentTime(double seconds)
{
    const qint64 frameBytes = m_format.bytesPerFrame();
    const qint64 frame = std::llround(std::max(seconds, 0.0) * m_format.sampleRate());
    m_stream.seek(std::min(frame * frameBytes, qint64(m_samples.size())));
}

bool SoundFilePlayer::play()
{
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
    m_sink->start(&m_stream);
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
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink.reset();
    setCurrentTime(heard);
}

void SoundFilePlayer::sinkStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::IdleState && m_stream.atEnd()) {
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
