#pragma once

#include "platform/FilePanels.h"

#include <QPointer>
#include <QWidget>

namespace nvl {

// File panels made with QFileDialog, window-modal over `parent` (application-modal
// without one) and opened with open(), so the event loop keeps running while the user
// chooses. Each panel deletes itself when it closes. Needs a QApplication.
class DesktopFilePanels final : public FilePanels
{
public:
    explicit DesktopFilePanels(QWidget *parent = nullptr);

    void chooseFileToOpen(const OpenRequest &request, QObject *context, Answer answer) override;
    void chooseSaveLocation(const SaveRequest &request, QObject *context, Answer answer) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace nvl
