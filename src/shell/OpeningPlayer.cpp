#include "shell/OpeningPlayer.h"

#include <QMediaPlayer>
#include <QVideoSink>

namespace nvl {

MediaOpeningPlayer::MediaOpeningPlayer(const QUrl &clip, QObject *parent)
    : OpeningPlayer(parent)
    , m_player(new QMediaPlayer(this))
{
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT ended();
        else if (status == QMediaPlayer::InvalidMedia)
            Q_EMIT failed();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            Q_EMIT failed();
    });
    m_player->setSource(clip);
}

MediaOpeningPlayer::~MediaOpeningPlayer()
{
    m_player->stop();
    m_player->setVideoSink(nullptr);
}

void MediaOpeningPlayer::setVideoSink(QVideoSink *sink)
{
    m_player->setVideoSink(sink);
}

void MediaOpeningPlayer::play()
{
    m_player->play();
}

void MediaOpeningPlayer::pause()
{
    m_player->pause();
}

std::unique_ptr<OpeningPlayer> MediaOpeningPlayer::make(const QUrl &clip)
{
    return std::make_unique<MediaOpeningPlayer>(clip);
}

} // namespace nvl
