#pragma once

#include "reader/ArticleView.h"

#include <QWidget>
#include <memory>

class QWebEngineView;

namespace nvl {

// The widget the reading workspace embeds for the open entry: it owns one coordinator
// and the web view made for it, passes every new set of values on (the first one
// makes the view), and tears them down in order when it goes: the view is dismantled,
// the page deleted, then the coordinator with its profile.
class ArticleWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit ArticleWidget(QWidget *parent = nullptr);
    ~ArticleWidget() override;

    // Called after every recomputation of the reading workspace.
    void setArticleView(const ArticleView &view);

    // The web view, once the first values have made it; null before.
    QWebEngineView *webView() const;
    ArticleViewCoordinator &coordinator() const;

private:
    std::unique_ptr<ArticleViewCoordinator> m_coordinator;
    QWebEngineView *m_view = nullptr;
};

} // namespace nvl
