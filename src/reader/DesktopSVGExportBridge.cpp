/*
 * Passes each posted message to the export's scriptAnswered() until detach() or the export's
 * destruction clears the weak pointer; later posts are dropped.
 */
#include "reader/DesktopSVGExportBridge.h"

#include "reader/DesktopSVGExport.h"

namespace nvl {

DesktopSVGExportBridge::DesktopSVGExportBridge(DesktopSVGExport *exporter, QObject *parent)
    : QObject(parent)
    , m_export(exporter)
{
}

void DesktopSVGExportBridge::post(const QJsonValue &body)
{
    if (m_export)
        m_export->scriptAnswered(body);
}

void DesktopSVGExportBridge::detach()
{
    m_export.clear();
}

} // namespace nvl
