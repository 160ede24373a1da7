#include "home/collections/CollectionList.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

int heightOf(const QWidget *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

CollectionList::CollectionList(Arrangement arrangement, qreal spacing, QWidget *parent)
    : QWidget(parent)
    , m_arrangement(arrangement)
    , m_spacing(arrangement == Arrangement::grid ? gridSpacing : spacing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CollectionList::addItem(QWidget *item)
{
    item->setParent(this);
    m_items.append(item);
    m_measuredWidth = -1;
    item->show();
    updateGeometry();
}

int CollectionList::columns(qreal width)
{
    return std::max(1, int(std::floor((width + gridSpacing) / (leastColumnWidth + gridSpacing))));
}

int CollectionList::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measuredHeight = place(width, false);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize CollectionList::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize CollectionList::minimumSizeHint() const
{
    return {0, 0};
}

void CollectionList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

int CollectionList::place(int width, bool apply) const
{
    const int spacing = int(m_spacing);
    int y = 0;
    if (m_arrangement == Arrangement::stack) {
        for (QWidget *item : m_items) {
            if (item != m_items.first())
                y += spacing;
            const int height = heightOf(item, width);
            if (apply)
                item->setGeometry(0, y, width, height);
            y += height;
        }
        return y;
    }
    const int count = columns(width);
    const qreal cellWidth = (width - (count - 1) * m_spacing) / count;
    for (qsizetype start = 0; start < m_items.size(); start += count) {
        if (start > 0)
            y += spacing;
        const qsizetype end = std::min(m_items.size(), start + count);
        int rowHeight = 0;
        for (qsizetype index = start; index < end; ++index)
            rowHeight = std::max(rowHeight, heightOf(m_items[index], int(cellWidth)));
        if (apply) {
            for (qsizetype index = start; index < end; ++index) {
                const int column = int(index - start);
                const int left = int(std::round(column * (cellWidth + m_spacing)));
                const int right = int(std::round(column * (cellWidth + m_spacing) + cellWidth));
                m_items[index]->setGeometry(left, y, right - left, rowHeight);
            }
        }
        y += rowHeight;
    }
    return y;
}

} // namespace nvl
