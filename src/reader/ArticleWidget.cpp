#include "reader/ArticleWidget.h"

#include "reader/ArticleViewCoordinator.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace nvl {

ArticleWidget::ArticleWidget(QWidget *parent)
    : QWidget(parent)
    , m_coordinator(ArticleView().makeCoordinator())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

ArticleWidget::~ArticleWidget()
{
    // Order matters: the view is cut off first, then the page goes with the view, and
    // only then the coordinator with the profile the page was made from.
    if (m_view) {
        ArticleView::dismantleView(*m_view, *m_coordinator);
        delete m_view;
        m_view = nullptr;
    }
    m_coordinator.reset();
}

void ArticleWidget::setArticleView(const ArticleView &view)
{
    if (!m_view) {
        m_view = view.makeView(*m_coordinator, this);
        layout()->addWidget(m_view);
    }
    view.updateView(*m_view, *m_coordinator);
}

QWebEngineView *ArticleWidget::webView() const
{
    return m_view;
}

ArticleViewCoordinator &ArticleWidget::coordinator() const
{
    return *m_coordinator;
}

} // namespace nvl
