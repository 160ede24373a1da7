#pragma once

#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardWorldMapRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// The join of the websites' country values with the world geometry: one row per region,
// sorted by the sum of its values, with the rows the region playback visits, the largest
// value that scales the rings, and how many rows the map cannot place. A plain value,
// rebuilt from the map's inputs whenever they change.
struct DesktopDashboardMapReport
{
    struct Value
    {
        QString siteID;
        QString siteName;
        // The website's total for the row; none when an input value was missing or
        // negative, or the sum overflowed.
        std::optional<qint64> value;

        friend bool operator==(const Value &, const Value &) = default;
    };

    struct Row
    {
        // The region id: an alias value, or the input's own lookup key.
        QString id;
        // The name of the input region that created the row (the first one met).
        QString country;
        std::optional<QString> regionCode;
        std::optional<DesktopDashboardMapGeography::Point> point;
        bool representative = false;
        // At most one per website, in the order the websites first gave the row a value.
        QList<Value> values;

        friend bool operator==(const Row &, const Row &) = default;
    };

    QList<Row> rows;
    // The rows with a point and a present value above 0, in the order of `rows`.
    QList<Row> playable;
    // The largest present value of the playable rows, at least 1.
    double maximum = 1;
    // The rows without a point.
    qsizetype unlocated = 0;

    // Rows are sorted by total, larger first, a row with a missing value (total −1) after
    // every complete row; equal totals by `country` in the reader's name order, then by id
    // in code-point order.
    DesktopDashboardMapReport() = default;
    // The report of the shared geography. With no sites, `regions` are the values of one
    // nameless website; with sites, `regions` is ignored.
    DesktopDashboardMapReport(
        const QList<DesktopDashboardWorldMapRegion> &regions, const QList<DesktopDashboardWorldMapSite> &sites);
    // The same over a given geography and its index().
    DesktopDashboardMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
        const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
        const QHash<QString, DesktopDashboardMapGeography::Region> &byID);

    // The sum of the row's values; −1 when one is missing or the sum overflows; 0 without values.
    static qint64 total(const Row &row);

    friend bool operator==(const DesktopDashboardMapReport &, const DesktopDashboardMapReport &) = default;
};

} // namespace nvl
