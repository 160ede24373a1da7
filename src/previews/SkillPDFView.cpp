/*
 * Turns pages from two sides, a caller and the wheel, through one path: goTo jumps the navigator,
 * whose change signal reaches pageDidChange. m_pageIndex tells the two apart. show() stores the
 * index before jumping, so the deferred check finds it equal and emits nothing, while a wheel turn
 * leaves it behind, so the check stores the new page and emits.
 */
#include "previews/SkillPDFView.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace nvl {

SkillPDFView::SkillPDFView(QWidget *parent)
    : QPdfView(parent)
{
    setPageMode(PageMode::SinglePage);
    setZoomMode(ZoomMode::FitInView);
    connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &SkillPDFView::pageDidChange);
}

void SkillPDFView::show(QPdfDocument *pdf, int pageIndex)
{
    if (document() != pdf)
        setDocument(pdf);
    // Stored even when the document lacks that page; only the jump below depends on the range.
    m_pageIndex = pageIndex;
    if (pdf && pageIndex >= 0 && pageIndex < pdf->pageCount() && pageNavigator()->currentPage() != pageIndex)
        goTo(pageIndex);
}

void SkillPDFView::setPageIndex(int pageIndex)
{
    show(document(), pageIndex);
}

void SkillPDFView::goTo(int page)
{
    // Passing the current zoom back keeps the jump from changing it.
    pageNavigator()->jump(page, QPointF(), pageNavigator()->currentZoom());
}

void SkillPDFView::pageDidChange(int page)
{
    QPdfDocument *pdf = document();
    if (!pdf || page < 0 || page >= pdf->pageCount())
        return;
    // Guarded pointers cover a view or document deleted before the timer fires. If the wheel goes
    // from page 3 to 4 and 5 within one turn, the report for 4 finds 5 current and is dropped, so
    // only 5 is emitted.
    QTimer::singleShot(0, this, [self = QPointer<SkillPDFView>(this), pdf = QPointer<QPdfDocument>(pdf), page] {
        if (!self || !pdf || self->document() != pdf || self->pageNavigator()->currentPage() != page)
            return;
        if (self->m_pageIndex == page)
            return;
        self->m_pageIndex = page;
        Q_EMIT self->pageIndexChanged(page);
    });
}

void SkillPDFView::wheelEvent(QWheelEvent *event)
{
    QPdfDocument *pdf = document();
    const int dy = event->angleDelta().y();
    const QScrollBar *bar = verticalScrollBar();
    if (pdf && dy != 0) {
        const int page = pageNavigator()->currentPage();
        // A page that fits entirely has equal minimum and maximum, so both edge tests hold and any
        // vertical wheel step turns the page. On the last of 10 pages, 9 + 1 is not below 10 and
        // the event goes to the base class.
        if (dy < 0 && bar->value() >= bar->maximum() && page + 1 < pdf->pageCount()) {
            goTo(page + 1);
            event->accept();
            return;
        }
        if (dy > 0 && bar->value() <= bar->minimum() && page > 0) {
            goTo(page - 1);
            event->accept();
            return;
        }
    }
    QPdfView::wheelEvent(event);
}

} // namespace nvl
