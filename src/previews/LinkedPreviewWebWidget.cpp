#include "previews/LinkedPreviewWebWidget.h"

#include "previews/LinkedPreviewCoordinator.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace nvl {

LinkedPreviewWebWidget::LinkedPreviewWebWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

LinkedPreviewWebWidget::~LinkedPreviewWebWidget()
{
    // Order matters: the page goes with the view before the profile goes with the coordinator.
    if (m_view) {
        LinkedPreviewWebView::dismantleView(*m_view, *m_coordinator);
        delete m_view;
        m_view = nullptr;
    }
    m_coordinator.reset();
}

void LinkedPreviewWebWidget::setPreviewView(const LinkedPreviewWebView &view)
{
    if (!m_view) {
        m_coordinator = view.makeCoordinator();
        m_view = view.makeView(*m_coordinator, this);
        layout()->addWidget(m_view);
    }
    view.updateView(*m_view, *m_coordinator);
}

} // namespace nvl
