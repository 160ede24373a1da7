#pragma once

#include <QImage>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

namespace nvl {

// Video painted from a video sink, scaled to fit and centred. Frames are converted on the
// processor (Qt's own conversion goes through OpenGL, which on a software renderer blocks
// the main thread for a third of a second a frame). Where there is no frame yet it paints
// nothing, so whatever lies under it shows through. (A QVideoWidget is a native window
// that cannot be layered under or over painted widgets.) The opening and the about page's
// film both play into one.
class VideoSurface : public QWidget
{
    Q_OBJECT

public:
    explicit VideoSurface(QWidget *parent = nullptr);
    ~VideoSurface() override;

    // Where a player sends its frames.
    QVideoSink *videoSink() const { return m_sink; }
    // The frame painted now (null before the first), and its start time in the clip.
    const QImage &frame() const { return m_frame; }
    qint64 frameTime() const { return m_frameTime; }

    // A frame as an image, converted on the processor.
    static QImage imageOf(const QVideoFrame &frame);

Q_SIGNALS:
    // A new frame has been taken from the sink and will be painted.
    void frameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeFrame(const QVideoFrame &frame);

    QVideoSink *m_sink;
    QImage m_frame;
    qint64 m_frameTime = -1;
};

} // namespace nvl
