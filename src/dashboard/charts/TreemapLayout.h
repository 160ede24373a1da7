#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace nvl {

// One section's page views, as the content treemap takes it.
struct DesktopDashboardContentTile
{
    QString site;
    QString section;
    QString title;
    qint64 views = 0;

    // "site/section".
    QString id() const { return site + QLatin1Char('/') + section; }
    bool operator==(const DesktopDashboardContentTile &) const = default;
};

namespace TreemapLayout {

struct Placed
{
    DesktopDashboardContentTile tile;
    QRectF rect;
};

// The tiles with views above 0, largest first (equal views in input order), partitioned
// in `rect`.
QList<Placed> layout(const QList<DesktopDashboardContentTile> &tiles, const QRectF &rect);

// The weighted two-way split of sorted[lo, hi) in `rect`: the range is cut where the running
// sum passes half the total, and the rectangle across its longer side (x when square) in the
// same proportion; both parts are split again.
QList<Placed> partition(
    const QList<DesktopDashboardContentTile> &sorted, qsizetype lo, qsizetype hi, const QRectF &rect);

// The two-level map of a panel: one block per website of siteOrder with views, then each
// website's sections inside its block inset by 2, below a 21-point header when there are two
// blocks or more and the inset block is taller than 26.
struct SiteMap
{
    // The website blocks (tile: site id, empty section and title, the website's total).
    QList<Placed> blocks;
    // The sections of all blocks, in block order.
    QList<Placed> sections;
};
SiteMap siteMap(const QList<DesktopDashboardContentTile> &tiles, const QSizeF &size);

// Whether a section tile's rectangle is large enough for its title and number.
inline bool showsText(const QRectF &rect)
{
    return rect.width() >= 52 && rect.height() >= 33;
}
// Whether a website block carries its name at the top.
inline bool showsHeader(const QRectF &block)
{
    return block.height() > 26;
}

} // namespace TreemapLayout
} // namespace nvl
