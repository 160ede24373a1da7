#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>

namespace nvl {

class DesktopSVGExport;

// The object the SVG export's script world posts its outcome through, published on the
// export page's web channel as DesktopSVGExport::bridgeName. It declares one call and
// nothing else, so the page side can do nothing but hand over a message for the export
// to check. It holds the export weakly: an export that is gone drops the message.
class DesktopSVGExportBridge final : public QObject
{
    Q_OBJECT

public:
    DesktopSVGExportBridge(DesktopSVGExport *exporter, QObject *parent);

    Q_INVOKABLE void post(const QJsonValue &body);

    // Cuts the bridge off from the export once it has finished.
    void detach();

private:
    QPointer<DesktopSVGExport> m_export;
};

} // namespace nvl
