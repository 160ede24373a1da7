#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

namespace nvl {

class OpeningPlayer;

// The video layer of the opening: the frames of its player, painted from a video sink
// and scaled to fit, centred. Where there is no frame yet it paints nothing, so whatever
// lies under it (the poster) shows through. (A QVideoWidget is a native window that
// cannot be layered over painted widgets.)
class DesktopOpeningSurface final : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopOpeningSurface(QWidget *parent = nullptr);
    // Detaches the player from the surface's sink.
    ~DesktopOpeningSurface() override;

    OpeningPlayer *player() const { return m_player; }
    // Sends `player`'s frames here (and the previous player's nowhere); null detaches.
    void setPlayer(OpeningPlayer *player);

    QVideoSink *videoSink() const { return m_sink; }
    // The frame painted now (null before the first), and its start time in the clip.
    const QImage &frame() const { return m_frame; }
    qint64 frameTime() const { return m_frameTime; }

Q_SIGNALS:
    // A new frame has been taken from the sink and will be painted.
    void frameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeFrame(const QVideoFrame &frame);

    QVideoSink *m_sink;
    QPointer<OpeningPlayer> m_player;
    QImage m_frame;
    qint64 m_frameTime = -1;
};

} // namespace nvl
