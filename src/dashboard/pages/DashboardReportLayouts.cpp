/*
 * Derives the slow, plain-data layouts of one report and hands them from the thread that made them
 * to the window. start() queues make() on the global pool, layouts() runs the same make() if it
 * gets there first, and an atomic flag lets only one caller do the work. A semaphore marks the
 * result as finished, so layouts() returns it only once it is written.
 */
#include "dashboard/pages/DashboardReportLayouts.h"

#include "dashboard/pages/DashboardAudiencePage.h"

#include <QThread>
#include <QThreadPool>

namespace nvl {

DashboardReportLayouts DashboardReportLayouts::make(
    const DesktopDashboardReport &report, DesktopDashboardLanguage language, bool accessibilitySize)
{
    DashboardReportLayouts made;
    made.sourceFlow = std::make_shared<const SourceFlowModel::Flow>(
        DashboardAudience::links(report.sourceFlows), accessibilitySize);
    made.worldSites = dashboardWorldSites(report, language);
    // The map report is built from the sites joined above, so worldSites has to be filled first.
    made.worldMap = DesktopDashboardMapReport({}, made.worldSites);
    return made;
}

DashboardPreparedLayouts::DashboardPreparedLayouts(
    std::shared_ptr<const DesktopDashboardReport> report, DesktopDashboardLanguage language, bool accessibilitySize)
    : m_report(std::move(report))
    , m_language(language)
    , m_accessibilitySize(accessibilitySize)
{
}

std::shared_ptr<DashboardPreparedLayouts> DashboardPreparedLayouts::start(
    std::shared_ptr<const DesktopDashboardReport> report, DesktopDashboardLanguage language, bool accessibilitySize)
{
    const std::shared_ptr<DashboardPreparedLayouts> prepared(
        new DashboardPreparedLayouts(std::move(report), language, accessibilitySize),
        [](DashboardPreparedLayouts *made) {
            if (made->thread() == QThread::currentThread())
                delete made;
            else
                made->deleteLater();
        });
    // The job holds its own copy of the pointer, which keeps the object alive until make() returns
    // even if the window lets go of it meanwhile.
    QThreadPool::globalInstance()->start([prepared] { prepared->make(); });
    return prepared;
}

bool DashboardPreparedLayouts::make()
{
    if (m_claimed.exchange(true))
        return false;
    m_layouts = DashboardReportLayouts::make(*m_report, m_language, m_accessibilitySize);
    // Released after m_layouts is written and before the signal, so that a receiver of made()
    // already finds isMade() true.
    m_made.release();
    Q_EMIT made();
    return true;
}

const DashboardReportLayouts &DashboardPreparedLayouts::layouts()
{
    if (!m_taken) {
        if (!make())
            m_made.acquire();
        // The semaphore is released a single time, so a second acquire() would wait for ever; the
        // flag lets later calls skip it.
        m_taken = true;
    }
    return m_layouts;
}

} // namespace nvl
