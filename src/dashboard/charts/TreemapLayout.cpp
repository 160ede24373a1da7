/*
 * Divides a rectangle into tiles with areas in proportion to their views. layout filters and sorts
 * the tiles, then partition cuts the sorted range and the rectangle together until each part holds
 * one tile. siteMap runs layout twice: over the website totals, then over each website's own tiles
 * inside its block.
 */
#include "dashboard/charts/TreemapLayout.h"

#include "dashboard/data/DesktopDashboardSnapshot.h"

#include <algorithm>
#include <limits>

namespace nvl::TreemapLayout {

QList<Placed> layout(const QList<DesktopDashboardContentTile> &tiles, const QRectF &rect)
{
    QList<DesktopDashboardContentTile> sorted;
    for (const DesktopDashboardContentTile &tile : tiles) {
        if (tile.views > 0)
            sorted.append(tile);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const DesktopDashboardContentTile &a, const DesktopDashboardContentTile &b) { return a.views > b.views; });
    return partition(sorted, 0, sorted.size(), rect);
}

QList<Placed> partition(
    const QList<DesktopDashboardContentTile> &sorted, qsizetype lo, qsizetype hi, const QRectF &rect)
{
    if (hi <= lo)
        return {};
    if (hi - lo == 1)
        return {Placed {sorted[lo], rect}};
    double total = 0;
    for (qsizetype i = lo; i < hi; ++i)
        total += double(sorted[i].views);
    // The cut goes before the first tile whose midpoint lies past half the total. Views 5, 3, 2
    // cut after the 5, as 5 + 1.5 exceeds 5. split stays within lo + 1 and hi - 1, so neither part
    // is empty and the recursion ends.
    qsizetype split = hi - 1;
    double head = double(sorted[lo].views);
    bool found = false;
    for (qsizetype i = lo + 1; i <= hi - 2; ++i) {
        if (head + double(sorted[i].views) * 0.5 > total * 0.5) {
            split = i;
            found = true;
            break;
        }
        head += double(sorted[i].views);
    }
    // Without such a cut the last tile stands alone, and head becomes the sum of everything before
    // it.
    if (!found) {
        head = 0;
        for (qsizetype i = lo; i < hi - 1; ++i)
            head += double(sorted[i].views);
    }
    const double fraction = total > 0 ? head / total : 0.5;
    QRectF first = rect, rest = rect;
    if (rect.width() >= rect.height()) {
        first.setWidth(fraction * rect.width());
        // The rest begins at the edge of the first part, so the two meet without a gap or overlap.
        rest.setLeft(first.right());
    } else {
        first.setHeight(fraction * rect.height());
        rest.setTop(first.bottom());
    }
    QList<Placed> placed = partition(sorted, lo, split, first);
    placed += partition(sorted, split, hi, rest);
    return placed;
}

SiteMap siteMap(const QList<DesktopDashboardContentTile> &tiles, const QSizeF &size)
{
    QList<DesktopDashboardContentTile> blocks;
    for (const QString &site : DesktopDashboardSnapshot::siteOrder()) {
        qint64 total = 0;
        for (const DesktopDashboardContentTile &tile : tiles) {
            // The plain sum, views of 0 or less included, held at the limits.
            if (tile.site == site && __builtin_add_overflow(total, tile.views, &total))
                total = tile.views > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
        // A website whose sum is 0 or less gets no block, and so none of its tiles are placed,
        // even those with views.
        if (total > 0)
            blocks.append(DesktopDashboardContentTile {site, QString(), QString(), total});
    }
    SiteMap map;
    map.blocks = layout(blocks, QRectF(QPointF(0, 0), size));
    for (const Placed &block : std::as_const(map.blocks)) {
        const QRectF inner = block.rect.adjusted(2, 2, -2, -2);
        // A block 100 high is 96 after the inset; with a 21-point header, 75 remain for its
        // sections.
        const double header = map.blocks.size() >= 2 && inner.height() > 26 ? 21 : 0;
        QList<DesktopDashboardContentTile> own;
        for (const DesktopDashboardContentTile &tile : tiles) {
            if (tile.site == block.tile.site)
                own.append(tile);
        }
        // A block less than 4 points wide or high would give a negative size after the inset, so
        // both are held at 0.
        const QRectF area(
            inner.left(), inner.top() + header, std::max(0.0, inner.width()), std::max(0.0, inner.height() - header));
        map.sections += layout(own, area);
    }
    return map;
}

} // namespace nvl::TreemapLayout
