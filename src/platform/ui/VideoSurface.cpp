#include "shell/DesktopOpeningSurface.h"
#include "shell/OpeningPlayer.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace nvl {

namespace {

// Y'CbCr to RGB in 16.16 fixed point: the luma scale and offset, and the chroma factors
// of R (Cr), G (Cb, Cr) and B (Cb).
struct YuvMatrix
{
    int luma;
    int lumaOffset;
    int redFromV;
    int greenFromU;
    int greenFromV;
    int blueFromU;
};

constexpr int fixed(double value)
{
    return int(value * 65536 + (value < 0 ? -0.5 : 0.5));
}

YuvMatrix matrixFor(const QVideoFrameFormat &format)
{
    // Untagged clips (ours among them) are BT.601 in video range, as ffmpeg writes them.
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    if (format.colorRange() == QVideoFrameFormat::ColorRange_Full) {
        return bt709 ? YuvMatrix {fixed(1), 0, fixed(1.5748), fixed(-0.1873), fixed(-0.4681), fixed(1.8556)}
                     : YuvMatrix {fixed(1), 0, fixed(1.402), fixed(-0.344136), fixed(-0.714136), fixed(1.772)};
    }
    return bt709
        ? YuvMatrix {fixed(1.164384), 16, fixed(1.792741), fixed(-0.213249), fixed(-0.532909), fixed(2.112402)}
        : YuvMatrix {fixed(1.164384), 16, fixed(1.596027), fixed(-0.391762), fixed(-0.812968), fixed(2.017232)};
}

uchar clampByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// A mapped frame of planar or semi-planar 4:2:0 Y'CbCr as RGB.
QImage imageFrom420(const QVideoFrame &frame, QVideoFrameFormat::PixelFormat format)
{
    const int width = frame.width();
    const int height = frame.height();
    const YuvMatrix m = matrixFor(frame.surfaceFormat());
    QImage image(width, height, QImage::Format_RGB32);
    const bool semiPlanar = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    // Where Cb and Cr are: their planes, and the step between two samples of one row.
    const uchar *uPlane = nullptr;
    const uchar *vPlane = nullptr;
    int chromaLine = 0;
    int step = 1;
    if (semiPlanar) {
        const uchar *chroma = frame.bits(1);
        const bool vFirst = format == QVideoFrameFormat::Format_NV21;
        uPlane = chroma + (vFirst ? 1 : 0);
        vPlane = chroma + (vFirst ? 0 : 1);
        chromaLine = frame.bytesPerLine(1);
        step = 2;
    } else {
        const bool vFirst = format == QVideoFrameFormat::Format_YV12;
        uPlane = frame.bits(vFirst ? 2 : 1);
        vPlane = frame.bits(vFirst ? 1 : 2);
        chromaLine = frame.bytesPerLine(1);
    }
    const uchar *yPlane = frame.bits(0);
    const int yLine = frame.bytesPerLine(0);
    for (int y = 0; y < height; ++y) {
        const uchar *luma = yPlane + y * yLine;
        const uchar *u = uPlane + (y / 2) * chromaLine;
        const uchar *v = vPlane + (y / 2) * chromaLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int c = (luma[x] - m.lumaOffset) * m.luma;
            const int d = u[(x / 2) * step] - 128;
            const int e = v[(x / 2) * step] - 128;
            out[x] = qRgb(clampByte((c + m.redFromV * e + 32768) >> 16),
                clampByte((c + m.greenFromU * d + m.greenFromV * e + 32768) >> 16),
                clampByte((c + m.blueFromU * d + 32768) >> 16));
        }
    }
    return image;
}

// The frame as an image, converted on the processor. (QVideoFrame::toImage() converts
// through the GPU where there is one, which on a software OpenGL takes a third of a
// second a frame on the main thread.)
QImage convertFrame(QVideoFrame frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    const bool yuv420 = format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12
        || format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    if ((imageFormat == QImage::Format_Invalid && !yuv420) || !frame.map(QVideoFrame::ReadOnly))
        return frame.toImage();
    QImage image;
    if (imageFormat != QImage::Format_Invalid) {
        image = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), imageFormat).copy();
    } else {
        image = imageFrom420(frame, format);
    }
    frame.unmap();
    if (frame.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop)
        image = image.mirrored();
    return image;
}

} // namespace

QImage VideoSurface::imageOf(const QVideoFrame &frame)
{
    return convertFrame(frame);
}

VideoSurface::VideoSurface(QWidget *parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoSurface::takeFrame);
}

VideoSurface::~VideoSurface() = default;

void VideoSurface::takeFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QImage image = imageOf(frame);
    if (image.isNull())
        return;
    m_frame = image;
    m_frameTime = frame.startTime();
    update();
    Q_EMIT frameChanged();
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    if (m_frame.isNull())
        return;
    // Aspect fit: the whole frame, as large as the surface allows, centred.
    QSizeF size = m_frame.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

} // namespace nvl
