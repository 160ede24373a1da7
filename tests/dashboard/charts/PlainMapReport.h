/*
 * Joins the regions reported by one or more websites into rows, sorts the rows and picks out those
 * that can be played on the map. A region's code and country pass through plainKey and the
 * geography's aliases to one id; regions of the same id share a row, where their values add up
 * site by site. Sorting comes before the last pass, so playable keeps the order of rows.
 */
#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "library/LocalizedOrder.h"

#include <QHash>
#include <algorithm>

namespace nvl::testing {

// The world map's join written as plainly as its rule reads, without indexes, caches or
// shortcuts: the report must give exactly this.

// NFKD, lower case, then only a–z, 0–9 and U+3400…U+9FFF.
inline QString plainKey(const QString &text)
{
    // NFKD splits an accented letter into a base letter and a mark, and the filter drops the mark:
    // "Côte d'Ivoire" gives "cotedivoire". Full-width "ＵＳ" gives "us", and kana alone gives an
    // empty key.
    QString key;
    for (const char32_t c : text.normalized(QString::NormalizationForm_KD).toLower().toUcs4()) {
        // The highest code point let through is U+9FFF, so the cast to one UTF-16 unit loses
        // nothing.
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0x3400 && c <= 0x9FFF))
            key.append(QChar(char16_t(c)));
    }
    return key;
}

inline DesktopDashboardMapReport plainMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    using Report = DesktopDashboardMapReport;
    // Without sites, the regions count as those of a single site with an empty id; with sites, the
    // regions argument is ignored.
    const QList<DesktopDashboardWorldMapSite> sources
        = sites.isEmpty() ? QList {DesktopDashboardWorldMapSite {{}, {}, {}, regions}} : sites;
    QList<Report::Row> rows;
    for (const DesktopDashboardWorldMapSite &site : sources) {
        for (const DesktopDashboardWorldMapRegion &region : site.regions) {
            const QString codeKey = plainKey(region.code);
            const QString countryKey = plainKey(region.country);
            QString id = codeKey.isEmpty() ? countryKey : codeKey;
            // An alias of the code wins over one of the country. With neither, the key itself is
            // the id, so unknown names still get a row.
            if (geography.aliases.contains(codeKey))
                id = geography.aliases.value(codeKey);
            else if (geography.aliases.contains(countryKey))
                id = geography.aliases.value(countryKey);
            // A region with no usable code or country makes no row and does not count as
            // unlocated.
            if (id.isEmpty())
                continue;
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Report::Row &row) { return row.id == id; });
            if (row == rows.end()) {
                Report::Row made;
                made.id = id;
                // The first spelling to reach an id names the row; later ones only add values.
                made.country = region.country;
                if (byID.contains(id)) {
                    made.regionCode = byID.value(id).code;
                    made.point = byID.value(id).point;
                    made.representative = byID.value(id).representative;
                }
                rows.append(made);
                // Appending may move the list's storage, so the iterator is taken again.
                row = rows.end() - 1;
            }
            // A negative value counts as absent, not as zero.
            const std::optional<qint64> value = region.value && *region.value >= 0 ? region.value : std::nullopt;
            auto existing = std::find_if(
                row->values.begin(), row->values.end(), [&](const Report::Value &v) { return v.siteID == site.id; });
            if (existing == row->values.end()) {
                row->values.append({site.id, site.name, value});
            } else {
                qint64 sum = 0;
                // An absent or overflowing part makes the sum absent for good: 5, absent, 3 stays
                // absent. The tests for presence must come before the dereferences.
                existing->value = existing->value && value && !__builtin_add_overflow(*existing->value, *value, &sum)
                    ? std::optional(sum)
                    : std::nullopt;
            }
        }
    }
    const QCollator collator = localizedCollator();
    std::stable_sort(rows.begin(), rows.end(), [&](const Report::Row &left, const Report::Row &right) {
        if (Report::total(left) != Report::total(right))
            return Report::total(left) > Report::total(right);
        if (const int order = collator.compare(left.country, right.country); order != 0)
            return order < 0;
        // Ids are unique among the rows, so this last comparison leaves no ties.
        return left.id.toUcs4() < right.id.toUcs4();
    });
    Report report;
    report.rows = rows;
    for (const Report::Row &row : rows) {
        if (!row.point) {
            ++report.unlocated;
            continue;
        }
        // An absent value compares as less than 0, so a row needs one site with a real count above
        // zero.
        const bool positive
            = std::any_of(row.values.begin(), row.values.end(), [](const Report::Value &v) { return v.value > 0; });
        if (!positive)
            continue;
        report.playable.append(row);
        // The maximum is that of a single site's value, not of a row's total: sites with 5 and 7
        // give 7, not 12.
        for (const Report::Value &value : row.values) {
            if (value.value)
                report.maximum = std::max(report.maximum, double(*value.value));
        }
    }
    return report;
}

} // namespace nvl::testing
