#include "home/landing/LandingGrid.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace nvl {

namespace {

// Cells are built this far beyond the visible area, so that a scroll of one screen
// meets built cards.
constexpr int buildAhead = 900;

int cellHeight(const QWidget *cell, int width)
{
    if (cell->hasHeightForWidth())
        return cell->heightForWidth(width);
    return std::max(cell->sizeHint().height(), cell->minimumHeight());
}

} // namespace

LandingGrid::LandingGrid(
    qsizetype count, Build build, int minimumColumnWidth, int rowSpacing, int columnSpacing, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_rowSpacing(rowSpacing)
    , m_columnSpacing(columnSpacing)
    , m_cells(count, nullptr)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The first cell gives the height of the rows that are not built yet.
    if (count > 0) {
        m_cells[0] = m_build(0);
        m_cells[0]->setParent(this);
        m_estimate = cellHeight(m_cells[0], minimumColumnWidth);
    }
}

int LandingGrid::columnsAt(int width) const
{
    return std::max(1, (width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing));
}

int LandingGrid::columnWidth(int width) const
{
    const int columns = columnsAt(width);
    return std::max(0, (width - (columns - 1) * m_columnSpacing) / columns);
}

qsizetype LandingGrid::builtCount() const
{
    return std::count_if(m_cells.begin(), m_cells.end(), [](const QWidget *cell) { return cell != nullptr; });
}

QList<int> LandingGrid::rowHeights(int width) const
{
    const int columns = columnsAt(width);
    const int cellWidth = columnWidth(width);
    QList<int> heights;
    int last = m_estimate;
    for (qsizetype first = 0; first < m_cells.size(); first += columns) {
        int height = -1;
        for (qsizetype index = first; index < std::min(first + columns, m_cells.size()); ++index) {
            if (m_cells[index])
                height = std::max(height, cellHeight(m_cells[index], cellWidth));
        }
        if (height < 0)
            height = last;
        last = height;
        heights.append(height);
    }
    return heights;
}

int LandingGrid::heightForWidth(int width) const
{
    const QList<int> heights = rowHeights(width);
    if (heights.isEmpty())
        return 0;
    int total = int(heights.size() - 1) * m_rowSpacing;
    for (const int height : heights)
        total += height;
    return total;
}

QSize LandingGrid::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : m_minimumColumnWidth;
    return {m_minimumColumnWidth, heightForWidth(width)};
}

QSize LandingGrid::minimumSizeHint() const
{
    return {0, 0};
}

bool LandingGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::ParentChange:
        followScrolling();
        scheduleBuild();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LandingGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size hint follows the width: tell the layout when the width changed.
    if (event->oldSize().width() != width())
        updateGeometry();
    placeCells();
    scheduleBuild();
}

void LandingGrid::placeCells()
{
    const int columns = columnsAt(width());
    const int cellWidth = columnWidth(width());
    const QList<int> heights = rowHeights(width());
    int top = 0;
    for (qsizetype row = 0; row < heights.size(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const qsizetype index = row * columns + column;
            if (index >= m_cells.size() || !m_cells[index])
                continue;
            QWidget *cell = m_cells[index];
            cell->setGeometry(column * (cellWidth + m_columnSpacing), top, cellWidth, cellHeight(cell, cellWidth));
        }
        top += heights[row] + m_rowSpacing;
    }
}

// The scroll view's position changes what is visible without moving the grid within its
// page: follow the scroll bar of the nearest scroll view around it.
void LandingGrid::followScrolling()
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor)) {
            QScrollBar *bar = area->verticalScrollBar();
            if (bar != m_followed) {
                if (m_followed)
                    disconnect(m_followed, nullptr, this, nullptr);
                m_followed = bar;
                connect(bar, &QScrollBar::valueChanged, this, &LandingGrid::scheduleBuild);
            }
            return;
        }
    }
}

// Visibility settles only after the layout has placed the grid: look once the events
// that placed it have run, and only once for a burst of them.
void LandingGrid::scheduleBuild()
{
    if (m_buildScheduled || builtCount() == m_cells.size())
        return;
    m_buildScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_buildScheduled = false;
            buildVisibleRows();
        },
        Qt::QueuedConnection);
}

void LandingGrid::buildVisibleRows()
{
    if (!isVisible())
        return;
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    const QRect wanted = visible.adjusted(0, -buildAhead, 0, buildAhead);
    const int columns = columnsAt(width());
    const QList<int> heights = rowHeights(width());
    bool built = false;
    int top = 0;
    for (qsizetype row = 0; row < heights.size() && top <= wanted.bottom(); ++row) {
        if (top + heights[row] >= wanted.top()) {
            for (qsizetype index = row * columns; index < std::min((row + 1) * columns, m_cells.size()); ++index) {
                if (m_cells[index])
                    continue;
                m_cells[index] = m_build(index);
                m_cells[index]->setParent(this);
                m_cells[index]->show();
                built = true;
            }
        }
        top += heights[row] + m_rowSpacing;
    }
    if (built) {
        m_estimate = rowHeights(width()).value(0, m_estimate);
        updateGeometry();
        placeCells();
        // The built rows may be shorter than the estimate: more may have come into view.
        scheduleBuild();
    }
}

} // namespace nvl
