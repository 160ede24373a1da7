#include "audio/DesktopMusicCatalog.h"
#include "audio/SoundFilePlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

using namespace nvl;
using namespace Qt::StringLiterals;

namespace {

// A mono 16-bit WAV of `seconds` of a 440 Hz tone.
void writeTone(const QString &path, double seconds, int sampleRate = 8000)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(std::size_t(seconds * sampleRate));
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = short(8000 * std::sin(2 * M_PI * 440 * double(index) / sampleRate));
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

TEST(SoundFilePlayer, OpensWithItsDurationAndAPositionToRestore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tone.wav"_s);
    writeTone(path, 1.0);
    const std::unique_ptr<MusicPlayer> player = SoundFilePlayer::open(path);
    EXPECT_NEAR(player->duration(), 1.0, 0.01);
    EXPECT_EQ(player->currentTime(), 0.0);
    player->setCurrentTime(0.5);
    EXPECT_NEAR(player->currentTime(), 0.5, 0.001);
}

TEST(SoundFilePlayer, RefusesCorruptMissingAndEmptyFiles)
{
    QTemporaryDir folder;
    const QString corrupt = folder.filePath(u"corrupt.wav"_s);
    writeTone(corrupt, 1.0);
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(44, 'x')); // the header is gone
    file.close();
    const QString empty = folder.filePath(u"empty.wav"_s);
    writeTone(empty, 0.0);

    for (const QString &path : {corrupt, empty, folder.filePath(u"missing.wav"_s)})
        EXPECT_THROW(SoundFilePlayer::open(path), MusicPlayerError) << path.toStdString();
}

TEST(SoundFilePlayer, DecodesTheBundledVorbisTracks)
{
    const QList<DesktopMusicTrack> tracks = DesktopMusicCatalog::bundled().playableTracks();
    ASSERT_FALSE(tracks.isEmpty());
    for (const DesktopMusicTrack &track : tracks)
        EXPECT_NEAR(SoundFilePlayer::open(*track.audioPath())->duration(), 25.0, 0.05) << track.id.toStdString();
}

TEST(SoundFilePlayer, StartsOnlyWithAnAudioOutput)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tone.wav"_s);
    writeTone(path, 1.0);
    const std::unique_ptr<MusicPlayer> player = SoundFilePlayer::open(path);
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio output; the smoke test below covers it";
    player->setCurrentTime(0.25);
    EXPECT_FALSE(player->play());
    EXPECT_NEAR(player->currentTime(), 0.25, 0.001);
}

TEST(SoundFilePlayer, PlaysToTheEndOnAnAudioOutput)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no audio output on this machine";
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tone.wav"_s);
    writeTone(path, 0.3);
    const std::unique_ptr<MusicPlayer> player = SoundFilePlayer::open(path);
    bool ended = false;
    QObject::connect(player.get(), &MusicPlayer::finished, [&ended](bool successfully) { ended = successfully; });
    ASSERT_TRUE(player->play());
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(ended);
}

} // namespace
