#pragma once

#include "dashboard/charts/DesktopDashboardChartPoint.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/pages/DashboardRoutes.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace nvl {

struct DashboardText;

// The dashboard's first page, in three blocks that the router places one below the other:
// the four key figures, the data brief (which website leads by sessions, shown only when one
// clearly does) and the two panels of the traffic trend and the visit quality with the last
// two months. Everything is built afresh from one report; the only thing the page changes is
// the screen's detail, through the comparison and monthly buttons.
class DashboardOverviewPage final
{
public:
    using DetailSetter = std::function<void(DashboardDetail)>;

    // The website that leads the brief and its share of the report's sessions.
    struct Leader
    {
        QString siteID;
        double share = 0;

        bool operator==(const Leader &) const = default;
    };

    DashboardOverviewPage(
        const DesktopDashboardReport &report, DesktopDashboardLanguage language, QString site, DetailSetter setDetail);

    // The key figures ("dashboard-kpis"): sessions, pageviews, active users and the
    // engagement rate as metric tiles.
    QWidget *kpis(bool wide, QWidget *parent) const;
    // The data brief ("dashboard-data-brief"), or nullptr when leader() has none.
    QWidget *dataBrief(QWidget *parent) const;
    // The trend and quality panels ("dashboard-overview"), side by side when wide.
    QWidget *overview(bool wide, QWidget *parent) const;

    // The figures behind the blocks.
    //
    // (Web page views + app screen views) ÷ sessions; none without views or without a
    // positive sessions total.
    static std::optional<double> viewsPerSession(const DesktopDashboardReport &report);
    // The website with the most sessions, the first in report order among equals; none
    // unless there are two or more websites, each with its sessions, a positive total, and
    // no tie for the most.
    static std::optional<Leader> leader(const DesktopDashboardReport &report);
    // The share bar's capsule widths in a bar `width` wide: the width left after the 3 px
    // gaps, split by each website's sessions over the report's total (0 where unknown).
    static QList<double> shareWidths(const DesktopDashboardReport &report, double width);
    // One chart point per trend day with sessions, in report order.
    static QList<DesktopDashboardChartPoint> chartPoints(const DesktopDashboardReport &report);
    // 1 at the accessibility text sizes, else 4 when wide and 2 when not.
    static int kpiColumns(bool wide, bool accessibilitySize);

private:
    QWidget *trendPanel(QWidget *parent) const;
    QWidget *qualityPanel(QWidget *parent) const;
    QWidget *qualityGrid(QWidget *parent) const;
    QWidget *monthsHeader(QWidget *parent) const;
    void addRecentMonths(QVBoxLayout *layout, QWidget *parent) const;
    QString text(const DashboardText &pair) const;

    const DesktopDashboardReport &m_report;
    DesktopDashboardLanguage m_language;
    QString m_site;
    DetailSetter m_setDetail;
};

} // namespace nvl
