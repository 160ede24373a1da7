#include "shell/DesktopOpeningSurface.h"

#include "shell/OpeningPlayer.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace nvl {

DesktopOpeningSurface::DesktopOpeningSurface(QWidget *parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setObjectName(QStringLiteral("desktop-opening-surface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &DesktopOpeningSurface::takeFrame);
}

DesktopOpeningSurface::~DesktopOpeningSurface()
{
    setPlayer(nullptr);
}

void DesktopOpeningSurface::setPlayer(OpeningPlayer *player)
{
    if (player == m_player)
        return;
    if (m_player)
        m_player->setVideoSink(nullptr);
    m_player = player;
    if (m_player)
        m_player->setVideoSink(m_sink);
}

void DesktopOpeningSurface::takeFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_frame = image;
    m_frameTime = frame.startTime();
    update();
    Q_EMIT frameChanged();
}

void DesktopOpeningSurface::paintEvent(QPaintEvent *)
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
