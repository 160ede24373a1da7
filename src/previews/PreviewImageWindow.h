#pragma once

#include "library/ReaderDestination.h"
#include "model/Copy.h"

#include <QWidget>
#include <memory>

namespace nvl {

class LinkedContentView;
struct PreviewEnvironment;

// The full-screen figure window: a top-level window whose whole content is the expanded
// preview surface of one figure, with its own state. Closing it (its close button, the
// surface's Done or Escape) does not delete it: it announces closing() and whoever keeps
// it decides.
class PreviewImageWindow final : public QWidget
{
    Q_OBJECT

public:
    PreviewImageWindow(const ReaderDestination &destination, const Copy &copy, const QString &title,
        std::shared_ptr<PreviewEnvironment> environment);
    ~PreviewImageWindow() override;

    LinkedContentView &content() const { return *m_content; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    LinkedContentView *m_content = nullptr;
};

} // namespace nvl
