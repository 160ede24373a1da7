/*
 * Draws the check box indicator from the palette and leaves other primitives to the base style.
 * install() ties one style object to one box. drawPrimitive() then paints the rounded box first
 * and a tick or dash over it.
 */
#include "shell/settings/DesktopCheckBoxStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>

namespace nvl {

void DesktopCheckBoxStyle::install(QWidget &box)
{
    // Without a base, the proxy follows the application style and does not own it.
    auto *style = new DesktopCheckBoxStyle;
    // setStyle() does not take ownership, so this parent link is what deletes the style along with
    // the box.
    style->setParent(&box);
    box.setStyle(style);
}

void DesktopCheckBoxStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette &colours = option->palette;
    // The partly checked state fills the box too; further down it gets a dash instead of a tick.
    const bool checked = option->state & (State_On | State_NoChange);
    const bool enabled = option->state & State_Enabled;
    // WindowPalette sets no Highlight for the Disabled group, so the Active one is read and a
    // disabled box shows it at half alpha.
    QColor tint = colours.color(QPalette::Active, QPalette::Highlight);
    if (!enabled)
        tint.setAlphaF(0.5f);
    // The inset leaves room for the outline: a 16-pixel indicator gives a box from 1 to 15, and
    // the pen reaches 0.5 to 15.5.
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(checked ? QPen(tint, 1) : QPen(colours.color(QPalette::PlaceholderText), 1));
    painter->setBrush(checked ? tint : colours.color(QPalette::Base));
    painter->drawRoundedRect(box, 3, 3);
    if (checked) {
        QPen mark(colours.color(QPalette::Active, QPalette::HighlightedText), 1.6);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const QRectF inner
            = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
        QPainterPath path;
        if (option->state & State_NoChange) {
            path.moveTo(inner.left(), inner.center().y());
            path.lineTo(inner.right(), inner.center().y());
        } else {
            path.moveTo(inner.left(), inner.top() + inner.height() * 0.55);
            path.lineTo(inner.left() + inner.width() * 0.38, inner.bottom());
            path.lineTo(inner.right(), inner.top());
        }
        painter->drawPath(path);
    }
    painter->restore();
}

} // namespace nvl
