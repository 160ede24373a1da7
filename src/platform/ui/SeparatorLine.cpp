#include "platform/ui/SeparatorLine.h"

#include <QPainter>

namespace nvl {

SeparatorLine::SeparatorLine(Direction direction, QWidget *parent)
    : QWidget(parent)
{
    if (direction == Direction::horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.14f);
    painter.fillRect(rect(), line);
}

} // namespace nvl
