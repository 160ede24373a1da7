#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace nvl {

// A file that could not be opened as a track (missing, unreadable, not audio, empty).
class MusicPlayerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The player of one opened track. Opening is synchronous and starts nothing: the
// duration is known and the position can be set before anything sounds. Reports
// come as signals on the player's thread; the audio service hands them on to itself.
class MusicPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MusicPlayer() override = default;

    // In seconds.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;

    // Starts or resumes playback; false when the player cannot sound (no audio device).
    virtual bool play() = 0;
    virtual void pause() = 0;
    // Stops playback and lets go of the audio device; the position stays.
    virtual void stop() = 0;

Q_SIGNALS:
    // Playback reached the end of the track, or broke off (successfully false).
    void finished(bool successfully);
    void decodeFailed();
};

// Opens a track file; throws MusicPlayerError.
using MusicPlayerOpener = std::function<std::unique_ptr<MusicPlayer>(const QString &path)>;

} // namespace nvl
