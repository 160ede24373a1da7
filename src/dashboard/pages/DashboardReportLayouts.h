#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/charts/SourceFlowModel.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/pages/DashboardWorldSites.h"

#include <QList>
#include <QObject>
#include <QSemaphore>
#include <atomic>
#include <memory>

namespace nvl {

// What the pages derive from one report that is plain data and takes long with the largest
// snapshots: the audience page's source flow (ten thousand sources grouped and ordered) and
// the world page's sites and map report (thirty thousand country values joined with the
// geometry). Made once per report, language and text size, off the window's thread.
struct DashboardReportLayouts
{
    std::shared_ptr<const SourceFlowModel::Flow> sourceFlow;
    QList<DashboardWorldSite> worldSites;
    DesktopDashboardMapReport worldMap;

    static DashboardReportLayouts make(
        const DesktopDashboardReport &report, DesktopDashboardLanguage language, bool accessibilitySize);
};

// The layouts of one report, being made on a thread of the pool. Whoever comes first makes
// them: a worker that starts before the window needs them, or the window itself when the
// worker has not started yet, so that the window never waits for work queued behind other
// work. made() tells when they are made; sent from the thread that made them, it reaches a
// receiver on the window's thread there.
class DashboardPreparedLayouts final : public QObject
{
    Q_OBJECT

public:
    DashboardPreparedLayouts(std::shared_ptr<const DesktopDashboardReport> report, DesktopDashboardLanguage language,
        bool accessibilitySize);

    // Starts making them on a thread of the global pool. The last owner may be that thread:
    // the object is then deleted on its own thread, later.
    static std::shared_ptr<DashboardPreparedLayouts> start(std::shared_ptr<const DesktopDashboardReport> report,
        DesktopDashboardLanguage language, bool accessibilitySize);

    // Makes them here unless a worker has begun; then waits for it.
    const DashboardReportLayouts &layouts();
    // Whether they are made: layouts() then returns at once.
    bool isMade() const { return m_taken || m_made.available() > 0; }

    bool isFor(const DesktopDashboardReport *report, DesktopDashboardLanguage language, bool accessibilitySize) const
    {
        return m_report.get() == report && m_language == language && m_accessibilitySize == accessibilitySize;
    }

Q_SIGNALS:
    // They are made: isMade() holds from now on. Sent once, by whoever made them.
    void made();

private:
    // Makes the layouts unless someone else has begun; true when this call made them.
    bool make();

    std::shared_ptr<const DesktopDashboardReport> m_report;
    DesktopDashboardLanguage m_language;
    bool m_accessibilitySize;
    std::atomic<bool> m_claimed = false;
    QSemaphore m_made;
    bool m_taken = false;
    DashboardReportLayouts m_layouts;
};

} // namespace nvl
