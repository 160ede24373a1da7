#pragma once

#include "audio/DesktopMusicTrack.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

namespace nvl {

// The centrepiece of the music page: the loaded track's cover on a tinted sleeve, a
// record drawn half out from behind it, and the track's place in the playlist in the top
// trailing corner. Purely a drawing: it takes no input.
class DesktopRecordSleeve final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal sleeveHeight = 238;
    static constexpr qreal coverMaximum = 190;
    static constexpr qreal coverInset = 16;
    static constexpr qreal counterInset = 13;

    // Where the cover and the record lie in a sleeve `width` wide.
    struct Geometry
    {
        qreal coverSide = 0;
        // How far the record is moved right from the leading edge.
        qreal recordOffset = 0;
        QRectF cover;
        QRectF record;

        static Geometry forWidth(qreal width);
        bool operator==(const Geometry &) const = default;
    };

    // "03 / 09": the track's place among the playable tracks (1 when it is not one of
    // them) and their number, two digits each.
    static QString counter(const DesktopMusicTrack &track, const QList<DesktopMusicTrack> &playable);

    explicit DesktopRecordSleeve(QWidget *parent = nullptr);

    void setContent(const QString &counter, const std::optional<QImage> &cover);
    const QString &counterText() const { return m_counter; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCover(QPainter &painter, const QRectF &frame, const QColor &accent);

    QString m_counter;
    std::optional<QImage> m_cover;
};

} // namespace nvl
