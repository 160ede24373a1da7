/*
 * Wraps one expanded preview surface in a parentless top-level window that fills itself with it.
 * The surface's close callback and the window's own close button both end in closeEvent(), the one
 * place that emits closing().
 */
#include "previews/PreviewImageWindow.h"

#include "previews/LinkedContentView.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace nvl {

PreviewImageWindow::PreviewImageWindow(const ReaderDestination &destination, const Copy &copy, const QString &title,
    std::shared_ptr<PreviewEnvironment> environment)
    : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(title);
    setMinimumSize(620, 460);
    resize(960, 680);

    // Done and Escape take the window's own close path, so closing() is heard.
    const QPointer<PreviewImageWindow> self(this);
    m_content = new LinkedContentView(
        LinkedContentView::Expanded {}, destination, copy,
        [self] {
            if (self)
                self->close();
        },
        std::move(environment), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

PreviewImageWindow::~PreviewImageWindow() = default;

void PreviewImageWindow::closeEvent(QCloseEvent *event)
{
    // The signal goes out while this handler is still running, so a listener must defer deleting
    // the window.
    event->accept();
    Q_EMIT closing();
}

} // namespace nvl
