#pragma once

#include "library/Language.h"
#include "platform/Clock.h"
#include "platform/Url.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QBuffer;
class QIODevice;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoSink;

namespace nvl {

class ScenePhaseWatch;
class UpdateTransport;

// The film's media player as the film block uses it, so that tests can stand a fake in its
// place: it plays from a device that holds the whole film.
class FilmPlayer : public QObject
{
    Q_OBJECT

public:
    enum class Status { loading, ready, failed };

    using QObject::QObject;

    // Where the frames go; null sends them nowhere.
    virtual void setVideoSink(QVideoSink *sink) = 0;
    virtual void setSourceDevice(QIODevice *device) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 milliseconds) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual Status status() const = 0;

Q_SIGNALS:
    void statusChanged(nvl::FilmPlayer::Status status);
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    void playingChanged(bool playing);
};

// The film played by Qt Multimedia from memory. Qt's FFmpeg backend (the program's choice)
// does not verify an https certificate, so the player never gets the address; the film
// block reads the bytes over the website's transport and hands them over as a device.
// Sound goes to an audio output only where the desktop has one: opening one without a
// device crashes Qt's players, so elsewhere the picture plays silently.
class MediaFilmPlayer final : public FilmPlayer
{
    Q_OBJECT

public:
    explicit MediaFilmPlayer(QObject *parent = nullptr);
    ~MediaFilmPlayer() override;

    static std::unique_ptr<FilmPlayer> make();

    void setVideoSink(QVideoSink *sink) override;
    void setSourceDevice(QIODevice *device) override;
    void play() override;
    void pause() override;
    void seek(qint64 milliseconds) override;
    bool isPlaying() const override;
    qint64 position() const override;
    qint64 duration() const override;
    Status status() const override { return m_status; }
    bool hasAudioOutput() const;

private:
    void report(Status status);

    QMediaPlayer *m_player;
    Status m_status = Status::loading;
};

class VideoSurface;

// The about page's personal film: a poster with a play label until the reader presses it,
// then the player with a loading badge, a time-out, failure detection and a retry. Nothing
// is fetched before the press. The film is read whole over the website's transport and
// played from memory.
class DesktopProfileFilm final : public QWidget
{
    Q_OBJECT

public:
    enum class PlaybackState { poster, loading, ready, failed };

    static constexpr std::chrono::seconds loadingLimit {20};
    static constexpr qint64 byteLimit = qint64(256) * 1024 * 1024;

    using PlayerFactory = std::function<std::unique_ptr<FilmPlayer>()>;

    struct Services
    {
        // Reads the film; without one every start fails.
        std::shared_ptr<UpdateTransport> transport;
        // Makes the player of an attempt; without one every start fails once the film is read.
        PlayerFactory makePlayer;
        // Times the loading limit; the system's when null. Must outlive the block.
        Clock *clock = nullptr;
        // The poster picture; the bundle's "Profile/poster.jpg" when empty.
        QString posterPath;
    };

    // `onPlay` runs first on every start.
    DesktopProfileFilm(
        Language language, Url url, std::function<void()> onPlay, Services services, QWidget *parent = nullptr);
    ~DesktopProfileFilm() override;

    // The bundle's poster, "Profile/poster.jpg".
    static QString bundlePosterPath();

    Language language() const { return m_language; }
    void setLanguage(Language language);
    const Url &url() const { return m_url; }
    PlaybackState state() const { return m_state; }
    FilmPlayer *player() const { return m_player.get(); }
    VideoSurface *surface() const { return m_surface; }
    // Whether a read of the film is under way.
    bool fetching() const { return m_fetching; }

    // The poster's label and its symbol in the present state.
    QString labelText() const;
    QString labelSymbol() const;
    // The poster picture, read from disk on every call; none when missing or unreadable.
    std::optional<QImage> posterImage() const;

    // While set, hiding the block (moving it into a rebuilt page) keeps its attempt.
    void setHoldAttempt(bool hold) { m_holdAttempt = hold; }

    // Starts an attempt (the poster's press, in the states poster and failed).
    void start();
    // Pauses the player, drops it and its read, and shows the retry poster.
    void failPlayback();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void stateChanged(nvl::DesktopProfileFilm::PlaybackState state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend struct FilmFetch;
    void fetched(int generation, std::optional<QByteArray> bytes);
    void setState(PlaybackState state);
    void dropAttempt();
    void pausePlayer();
    void placeControls();
    void updateControls();
    QRectF filmRect() const;
    void paintPoster(QPainter &painter, const QRectF &area);

    Language m_language;
    Url m_url;
    std::function<void()> m_onPlay;
    Services m_services;
    Clock &m_clock;
    ScenePhaseWatch *m_phase;
    PlaybackState m_state = PlaybackState::poster;
    // Counts attempts: signals and reads of an earlier attempt carry an older number.
    int m_generation = 0;
    bool m_fetching = false;
    // Requested when the attempt is dropped: aborts its read of the film.
    std::stop_source m_fetchStop;
    bool m_holdAttempt = false;
    std::unique_ptr<FilmPlayer> m_player;
    QBuffer *m_buffer = nullptr;
    std::unique_ptr<Clock::Timer> m_timeout;
    VideoSurface *m_surface;
    QWidget *m_badge;
    QWidget *m_controls;
    QToolButton *m_playPause;
    QSlider *m_seek;
    QLabel *m_times;
};

QString raw(DesktopProfileFilm::PlaybackState state);

} // namespace nvl
