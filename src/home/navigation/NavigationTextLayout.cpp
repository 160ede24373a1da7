/*
 * Breaks a text into lines once, in the constructor, and keeps them, so that the height reported
 * and the lines drawn always agree.
 */
#include "home/navigation/NavigationTextLayout.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace nvl {

NavigationTextLayout::NavigationTextLayout(const QString &text, const QFont &font, qreal width, qreal lineSpacing)
    : m_layout(std::make_unique<QTextLayout>(text, font))
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    qreal y = 0;
    bool first = true;
    while (true) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        // Keeps the line width positive when the caller has no room left.
        line.setLineWidth(std::max<qreal>(1, width));
        // Space goes between lines only: three lines of 16 with a spacing of 3 make 54, not 57.
        if (!first)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        if (first)
            m_firstBaseline = line.ascent();
        first = false;
        y += line.height();
    }
    m_layout->endLayout();
    m_height = y;
}

void NavigationTextLayout::draw(QPainter &painter, QPointF topLeft, const QColor &color) const
{
    painter.setPen(color);
    m_layout->draw(&painter, topLeft);
}

} // namespace nvl
