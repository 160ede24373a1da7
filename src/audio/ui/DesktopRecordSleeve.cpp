#include "audio/ui/DesktopRecordSleeve.h"

#include "audio/ui/DesktopMusicAccent.h"
#include "audio/ui/DesktopMusicArtwork.h"
#include "audio/ui/DesktopRecordEtching.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TextStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal sleeveRadius = 9;
constexpr qreal coverRadius = 4;

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QPainterPath roundedRect(const QRectF &rectangle, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rectangle, radius, radius);
    return path;
}

} // namespace

DesktopRecordSleeve::Geometry DesktopRecordSleeve::Geometry::forWidth(qreal width)
{
    Geometry result;
    result.coverSide = std::min(0.65 * width, coverMaximum);
    const qreal side = result.coverSide;
    // When the box is wide enough the record ends one inset before the trailing edge;
    // in a very narrow box the offset goes negative and the record hides behind the cover.
    result.recordOffset = std::min(0.48 * side, width - side - coverInset);
    const qreal top = (sleeveHeight - side) / 2;
    result.cover = QRectF(coverInset, top, side, side);
    result.record = QRectF(result.recordOffset, top, side, side);
    return result;
}

QString DesktopRecordSleeve::counter(const DesktopMusicTrack &track, const QList<DesktopMusicTrack> &playable)
{
    const auto found = std::find_if(playable.begin(), playable.end(),
        [&track](const DesktopMusicTrack &candidate) { return candidate.id == track.id; });
    const qsizetype position = found == playable.end() ? 1 : found - playable.begin() + 1;
    return u"%1 / %2"_s.arg(position, 2, 10, QChar(u'0')).arg(playable.size(), 2, 10, QChar(u'0'));
}

DesktopRecordSleeve::DesktopRecordSleeve(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(int(sleeveHeight));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopRecordSleeve::setContent(const QString &counter, const std::optional<QImage> &cover)
{
    // The page hands the content over on every report of the service, four times a
    // second while music plays; only a change is drawn again.
    const auto key = [](const std::optional<QImage> &image) { return image ? image->cacheKey() : 0; };
    if (counter == m_counter && key(cover) == key(m_cover))
        return;
    m_counter = counter;
    m_cover = cover;
    update();
}

QSize DesktopRecordSleeve::sizeHint() const
{
    return QSize(286, int(sleeveHeight));
}

void DesktopRecordSleeve::paintEvent(QPaintEvent *)
{
    const QColor accent = desktopMusicAccent(Appearance::schemeOf(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The sleeve, with its border stroked along the inside of the edge.
    const QRectF box = rect();
    painter.fillPath(roundedRect(box, sleeveRadius), faded(accent, 0.055));
    painter.setPen(QPen(faded(accent, 0.22), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), sleeveRadius - 0.5));

    const Geometry geometry = Geometry::forWidth(box.width());
    DesktopRecordEtching::paint(painter, geometry.record, accent);
    paintCover(painter, geometry.cover, accent);

    QFont counterFont = TextStyles::font(TextStyle::caption2);
    counterFont.setStyleHint(QFont::Monospace);
    painter.setFont(counterFont);
    painter.setPen(accent);
    painter.drawText(box.adjusted(0, counterInset, -counterInset, 0), Qt::AlignTop | Qt::AlignRight, m_counter);
}

void DesktopRecordSleeve::paintCover(QPainter &painter, const QRectF &frame, const QColor &accent)
{
    // The shadow: black at 0.14, blurred over about 6 points, 3 right and 3 down. A few
    // widening rings of falling opacity stand in for the blur.
    constexpr int blurSteps = 6;
    painter.setPen(Qt::NoPen);
    for (int step = blurSteps; step >= 1; --step) {
        const qreal spread = step;
        painter.fillPath(
            roundedRect(frame.translated(3, 3).adjusted(-spread, -spread, spread, spread), coverRadius + spread),
            faded(Qt::black, 0.14 / blurSteps));
    }

    const QPainterPath shape = roundedRect(frame, coverRadius);
    painter.save();
    painter.setClipPath(shape);
    DesktopMusicArtwork::paint(painter, frame, m_cover, accent, devicePixelRatioF());
    painter.restore();

    painter.setPen(QPen(faded(palette().color(QPalette::WindowText), 0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), coverRadius - 0.5));
}

} // namespace nvl
