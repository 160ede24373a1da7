#include "home/collections/CollectionChipButton.h"

#include "home/landing/LandingFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal verticalPadding = 10;
constexpr qreal countSpacing = 6;
constexpr qreal barHeight = 2;

QFont countFont()
{
    return LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced);
}

} // namespace

CollectionChipButton::CollectionChipButton(
    CollectionChip chip, bool selected, QColor accent, QColor primary, QColor secondary, QWidget *parent)
    : QAbstractButton(parent)
    , m_chip(std::move(chip))
    , m_selected(selected)
    , m_accent(std::move(accent))
    , m_primary(std::move(primary))
    , m_secondary(std::move(secondary))
{
    setObjectName(u"collection-chip-"_s + (m_chip.shelf ? raw(*m_chip.shelf) : u"all"_s));
    setAccessibleName(m_chip.label + u' ' + QString::number(m_chip.count));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont CollectionChipButton::nameFont() const
{
    return LandingFonts::font(13, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize CollectionChipButton::sizeHint() const
{
    const QFontMetricsF name(nameFont());
    const QFontMetricsF count(countFont());
    const qreal width
        = name.horizontalAdvance(m_chip.label) + countSpacing + count.horizontalAdvance(QString::number(m_chip.count));
    return {int(std::ceil(width)), int(std::ceil(name.height() + 2 * verticalPadding))};
}

void CollectionChipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.6);
    const QFont name = nameFont();
    const QFontMetricsF nameMetrics(name);
    const qreal baseline = verticalPadding + nameMetrics.ascent();
    painter.setFont(name);
    painter.setPen(m_primary);
    painter.drawText(QPointF(0, baseline), m_chip.label);

    const QFont count = countFont();
    const QFontMetricsF countMetrics(count);
    painter.setFont(count);
    painter.setPen(m_secondary);
    // Centred on the name's line.
    const qreal countBaseline
        = verticalPadding + (nameMetrics.height() - countMetrics.height()) / 2 + countMetrics.ascent();
    painter.drawText(QPointF(nameMetrics.horizontalAdvance(m_chip.label) + countSpacing, countBaseline),
        QString::number(m_chip.count));
    if (m_selected) {
        painter.setOpacity(1);
        painter.fillRect(QRectF(0, height() - barHeight, width(), barHeight), m_accent);
    }
}

} // namespace nvl
