#pragma once

#include "dashboard/charts/DesktopDashboardChartPoint.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace nvl {

class TrendLegend;
class TrendPlot;

// The overview's daily line chart: every website's sessions per day as lines over faint
// areas, one per run of days, on one UTC time axis. Hovering over the plot focuses the
// nearest day with data: a dashed rule, larger points, the day in a row under the plot and
// each website's value of that day in the legend. The only state is the hovered instant.
class DesktopDashboardTrendChart final : public QWidget
{
    Q_OBJECT

public:
    DesktopDashboardTrendChart(QList<DesktopDashboardChartPoint> points, QStringList sites,
        DesktopDashboardLanguage language, QWidget *parent = nullptr);
    ~DesktopDashboardTrendChart() override;

    const QList<DesktopDashboardChartPoint> &points() const { return m_points; }
    // The hovered instant (milliseconds since the epoch); none while the pointer is off the plot.
    std::optional<qint64> cursor() const { return m_cursor; }
    void setCursor(std::optional<qint64> cursor);
    std::optional<QDateTime> focusDate() const;

    // The plot ("dashboard-trend-chart"), 226 high.
    QWidget *plot() const;
    // The plotting rectangle inside plot(), between the axis labels.
    QRectF plotArea() const;
    // The focus row's text ("Mar 2"); empty while no day is focused.
    QString focusText() const;
    // The legend's value of a site ("1,234", "—"); empty while no day is focused or for a
    // site without an entry.
    QString legendValue(const QString &site) const;
    bool hasLegendEntry(const QString &site) const;

private:
    void refresh();

    QList<DesktopDashboardChartPoint> m_points;
    QStringList m_sites;
    DesktopDashboardLanguage m_language;
    std::optional<qint64> m_cursor;
    TrendPlot *m_plot = nullptr;
    QWidget *m_focusRow = nullptr;
    QLabel *m_focusLabel = nullptr;
    TrendLegend *m_legend = nullptr;
    QList<QLabel *> m_values;
};

} // namespace nvl
