#include "home/research/UpdateRecordRows.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nvl {

UpdateRecordRows::UpdateRecordRows(QWidget &page, QVBoxLayout &layout, qsizetype count, Build build)
    : QObject(&page)
    , m_page(page)
    , m_layout(layout)
    , m_count(count)
    , m_build(std::move(build))
{
    addRows(firstBatch);
    // The page is built before it joins its column: look for the scroll view once shown.
    m_page.installEventFilter(this);
}

bool UpdateRecordRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_page && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        watchScrolling();
        scheduleRows();
    }
    return QObject::eventFilter(watched, event);
}

void UpdateRecordRows::addRows(qsizetype count)
{
    for (qsizetype added = 0; added < count && m_built < m_count; ++added)
        m_layout.addWidget(m_build(m_built++));
}

QScrollArea *UpdateRecordRows::scrollArea() const
{
    for (QWidget *ancestor = m_page.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

// Scrolling, and the column growing or shrinking under the visible area, may bring the
// end of the built rows into view.
void UpdateRecordRows::watchScrolling()
{
    QScrollArea *area = scrollArea();
    if (!area || area == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched->verticalScrollBar(), nullptr, this, nullptr);
    m_watched = area;
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &UpdateRecordRows::scheduleRows);
    connect(bar, &QScrollBar::rangeChanged, this, &UpdateRecordRows::scheduleRows);
}

// The scroll bar reports from inside a layout pass: the next batch waits for the next
// turn of the event loop, which also gives every batch a turn of its own.
void UpdateRecordRows::scheduleRows()
{
    if (m_scheduled || pendingCount() == 0)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            addRowsNearTheEnd();
        },
        Qt::QueuedConnection);
}

void UpdateRecordRows::addRowsNearTheEnd()
{
    if (pendingCount() == 0 || !m_page.isVisible() || !m_watched)
        return;
    // Rows added to a shown page show on a later turn and are placed after that; the
    // column then grows, and the scroll range's change asks again.
    QWidget *last = m_layout.itemAt(m_layout.count() - 1)->widget();
    if (!last || !last->isVisible())
        return;
    const int builtBottom = last->mapTo(m_watched->widget(), QPoint(0, last->height())).y();
    const int visibleBottom = m_watched->verticalScrollBar()->value() + m_watched->viewport()->height();
    if (builtBottom - visibleBottom < m_watched->viewport()->height()) {
        addRows(batch);
        scheduleRows();
    }
}

} // namespace nvl
