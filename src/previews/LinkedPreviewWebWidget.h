#pragma once

#include "previews/LinkedPreviewWebView.h"

#include <QWidget>
#include <memory>

class QWebEngineView;

namespace nvl {

// The widget a preview surface embeds for one destination: the first set of values
// makes the coordinator and its web view, every later set updates them, and they are
// torn down in order when the widget goes: the view is dismantled, the page deleted
// with the view, then the coordinator with its profile. A new destination needs a new
// widget.
class LinkedPreviewWebWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit LinkedPreviewWebWidget(QWidget *parent = nullptr);
    ~LinkedPreviewWebWidget() override;

    // Called after every recomputation of the surface.
    void setPreviewView(const LinkedPreviewWebView &view);

    // Null before the first values.
    QWebEngineView *webView() const { return m_view; }
    LinkedPreviewCoordinator *coordinator() const { return m_coordinator.get(); }

private:
    std::unique_ptr<LinkedPreviewCoordinator> m_coordinator;
    QWebEngineView *m_view = nullptr;
};

} // namespace nvl
