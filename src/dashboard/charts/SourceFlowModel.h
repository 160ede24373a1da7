#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <functional>

namespace nvl {

// One (traffic source, website) pair of the source flow and the sessions it brought.
struct DesktopDashboardSourceLink
{
    QString source;
    QString site;
    qint64 sessions = 0;

    bool operator==(const DesktopDashboardSourceLink &) const = default;
};

// What the source flow derives from its links, and where it draws: plain values, so that
// the widget only paints what this says.
namespace SourceFlowModel {

// The two hosts the source names mention: the dashboard data host and the union website's.
struct Hosts
{
    QString dashboard;
    QString unionSite;

    // The configured ones: dashboardHost() and unionWebsiteHost().
    static Hosts configured();
};

// The display name of a source key in `language`: the few sources the analytics data
// names itself have a label in every language; any other key is shown as it stands.
QString sourceName(const QString &key, DesktopDashboardLanguage language, const Hosts &hosts = Hosts::configured());

// a + b, held at the 64-bit limits instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b);

// One source: its links in input order and their total.
struct Row
{
    QString source;
    QList<DesktopDashboardSourceLink> links;
    qint64 total = 0;

    bool operator==(const Row &) const = default;
};

// Where a link is drawn: the 0-based index of its website among the present ones, or -1
// when it draws no curve (no sessions, or a website that is not drawn).
struct Placed
{
    qsizetype row = 0;
    qsizetype link = 0;
    int site = -1;
};

// The columns at a width: curves run from `start` (the source column's width) to `end` (the
// width less the website column's), both control points at `control`.
struct Columns
{
    double left = 0;
    double right = 0;
    double start = 0;
    double end = 0;
    double control = 0;
};
Columns columns(double width);

// One curve: a cubic from `from` to `to` with control points at (control, from.y) and
// (control, to.y).
struct Curve
{
    QPointF from;
    QPointF to;
    double control = 0;
    double width = 1;
    QString site;
    qsizetype row = 0;
};

// Everything derived from one list of links.
class Flow
{
public:
    static constexpr int rowHeight = 48;
    static constexpr int accessibilityRowHeight = 82;
    static constexpr int minimumHeight = 180;

    Flow(QList<DesktopDashboardSourceLink> links, bool accessibilitySize);

    // Grouped by source, ordered by total, largest first; equal totals keep the order in
    // which their sources first appear.
    const QList<Row> &rows() const { return m_rows; }
    // The ids of siteOrder that some link names, whatever its sessions.
    const QStringList &sites() const { return m_sites; }
    int rowHeightPoints() const { return m_rowHeight; }
    int height() const { return m_height; }
    // The largest sessions of any link, at least 1.
    qint64 largest() const { return m_largest; }
    // The row of a source, or -1.
    qsizetype rowOf(const QString &source) const;

    // A row's centre, where its curves start.
    double rowCentre(qsizetype row) const { return (double(row) + 0.5) * m_rowHeight; }
    // A website's centre, where its curves end.
    double siteCentre(int site) const;
    // sessions × 13 ÷ largest + 1: the largest link is 14 wide.
    double strokeWidth(qint64 sessions) const;

    // The curves that may reach the band of rows [top, bottom] (canvas coordinates), in
    // drawing order (row, then link), with their geometry at `width`. The rows are
    // found from the band, not by testing every row: a curve meets the band when its source
    // or its website lies in it or the band lies between them.
    void forEachCurve(double width, double top, double bottom, const std::function<void(const Curve &)> &visit) const;

private:
    QList<Row> m_rows;
    QStringList m_sites;
    // Per row, the site index of each of its links (-1: no curve).
    QList<QList<int>> m_linkSites;
    int m_rowHeight;
    int m_height;
    qint64 m_largest = 1;
};

// The curve as a polyline flat to a tenth of a point, cut to the part whose points may
// stroke the band [top, bottom] (half `reach` is added on each side). The cuts follow one
// subdivision of the whole curve, so the band's pixels are the same whichever band is asked.
QPolygonF flattened(const Curve &curve, double top, double bottom, double reach);

} // namespace SourceFlowModel

} // namespace nvl
