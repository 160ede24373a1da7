/*
 * Turns a list of source, website and sessions links into the geometry of a flow chart. Flow's
 * constructor groups the links into sorted rows, lists the websites present and fixes the height;
 * its other methods only read that state. forEachCurve picks the curves that may touch a band of
 * rows, and flattened turns one such curve into a polyline kept to a band, so both take the band
 * in the same canvas coordinates.
 */
#include "dashboard/charts/SourceFlowModel.h"

#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "library/Site.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl::SourceFlowModel {

Hosts Hosts::configured()
{
    return {dashboardHost(), unionWebsiteHost()};
}

QString sourceName(const QString &key, DesktopDashboardLanguage language, const Hosts &hosts)
{
    if (key == u"直接或来源不明")
        return language.text(key, u"Direct / unknown"_s);
    if (key == u"Google自然搜索")
        return language.text(u"Google 自然搜索"_s, u"Google organic search"_s);
    if (key == u"其他来源")
        return language.text(key, u"Other sources"_s);
    for (const QString &host : {hosts.dashboard, hosts.unionSite}) {
        // An empty host is skipped, since the bare suffix would then match as a key and give a
        // label without a host.
        if (!host.isEmpty() && key == host + u"引荐"_s)
            return language.text(key, host + u" referral"_s);
    }
    return key;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Overflow needs both operands on the same side of zero, so the sign of b alone tells which
    // limit was crossed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

Columns columns(double width)
{
    Columns c;
    // At width 400 the columns are 144 and 108 wide, so curves run from 144 to 292 with both
    // control points at 218. The fixed minimums take over in narrow charts.
    c.left = std::max(95.0, 0.36 * width);
    c.right = std::max(83.0, 0.27 * width);
    c.start = c.left;
    c.end = width - c.right;
    c.control = (c.start + c.end) / 2;
    return c;
}

Flow::Flow(QList<DesktopDashboardSourceLink> links, bool accessibilitySize)
    : m_rowHeight(accessibilitySize ? accessibilityRowHeight : rowHeight)
{
    // Holds positions in m_rows, which are right only until the sort below reorders the rows.
    QHash<QString, qsizetype> rowOfSource;
    for (DesktopDashboardSourceLink &link : links) {
        // m_largest starts at 1, so it stays a valid divisor for strokeWidth even when no link has
        // sessions.
        m_largest = std::max(m_largest, link.sessions);
        auto found = rowOfSource.constFind(link.source);
        if (found == rowOfSource.cend()) {
            found = rowOfSource.insert(link.source, m_rows.size());
            m_rows.append(Row {link.source, {}, 0});
        }
        Row &row = m_rows[*found];
        row.total = saturatingAdd(row.total, link.sessions);
        // The move comes last because the source and sessions of the link are read above.
        row.links.append(std::move(link));
    }
    // Stable: equal totals keep the order of first appearance.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.total > b.total; });

    // Websites follow siteOrder, not the input, so their vertical order does not change with the
    // data.
    for (const QString &id : DesktopDashboardSnapshot::siteOrder()) {
        const bool named = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) {
            return std::any_of(row.links.cbegin(), row.links.cend(), [&](const auto &link) { return link.site == id; });
        });
        if (named)
            m_sites.append(id);
    }
    // Built after the sort so that entry i belongs to m_rows[i]. indexOf gives -1 for a website
    // outside siteOrder, the same mark as for a link without sessions.
    m_linkSites.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows)) {
        QList<int> sites;
        sites.reserve(row.links.size());
        for (const DesktopDashboardSourceLink &link : row.links)
            sites.append(link.sessions > 0 ? int(m_sites.indexOf(link.site)) : -1);
        m_linkSites.append(std::move(sites));
    }
    // Ten thousand sources at 82 points stay far inside a widget's largest height.
    m_height = int(std::max<qint64>(minimumHeight, qint64(m_rows.size()) * m_rowHeight));
}

qsizetype Flow::rowOf(const QString &source) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].source == source)
            return i;
    }
    return -1;
}

double Flow::siteCentre(int site) const
{
    // The websites share the height evenly: three of them in 180 points have their centres at 30,
    // 90 and 150. The divisor is held at 1 or more for a flow without websites.
    return (double(site) + 0.5) * double(m_height) / double(std::max<qsizetype>(1, m_sites.size()));
}

double Flow::strokeWidth(qint64 sessions) const
{
    // With a largest link of 200 sessions, one of 100 is 100 × 13 ÷ 200 + 1 = 7.5 wide.
    return double(sessions) * 13.0 / double(m_largest) + 1.0;
}

void Flow::forEachCurve(double width, double top, double bottom, const std::function<void(const Curve &)> &visit) const
{
    // Past this point there is at least one row and one website, so last is 0 or more and the
    // clamps below have ordered limits.
    if (m_rows.isEmpty() || m_sites.isEmpty())
        return;
    // Half the widest stroke and a point more.
    constexpr double pad = 8;
    const double a = top - pad;
    const double b = bottom + pad;
    const qsizetype last = m_rows.size() - 1;
    const double h = m_rowHeight;
    // Rows whose centre lies at or below a, and at or above b.
    const qsizetype firstBelowA = std::clamp<qsizetype>(qsizetype(std::ceil(a / h - 0.5)), 0, last + 1);
    // With 48-point rows and the band 100 to 200, a is 92 and b is 208. Row 2 (centre 120) is then
    // the first at or below a, and row 3 (centre 168) the last at or above b.
    const qsizetype lastAboveB = std::clamp<qsizetype>(qsizetype(std::floor(b / h - 0.5)), -1, last);
    struct Range
    {
        qsizetype first;
        qsizetype last;
    };
    QList<Range> ranges;
    qsizetype from = last + 1;
    qsizetype to = -1;
    for (int k = 0; k < m_sites.size(); ++k) {
        // A website above the band can only be joined across it by rows from a downwards, one
        // below the band only by rows down to b, and one inside it by any row.
        const double y = siteCentre(k);
        // A curve spans the rows between its two ends.
        Range range = y < a ? Range {firstBelowA, last} : y > b ? Range {0, lastAboveB} : Range {0, last};
        ranges.append(range);
        // Empty ranges must not widen the span of rows to visit. If every range is empty, from
        // stays above to and the loop below does not run.
        if (range.first <= range.last) {
            from = std::min(from, range.first);
            to = std::max(to, range.last);
        }
    }
    const Columns c = columns(width);
    for (qsizetype i = from; i <= to; ++i) {
        const Row &row = m_rows[i];
        const QList<int> &sites = m_linkSites[i];
        for (qsizetype l = 0; l < row.links.size(); ++l) {
            const int k = sites[l];
            // from and to cover the ranges of all websites together, so each link is still tested
            // against the range of its own website.
            if (k < 0 || i < ranges[k].first || i > ranges[k].last)
                continue;
            visit(Curve {QPointF(c.start, rowCentre(i)), QPointF(c.end, siteCentre(k)), c.control,
                strokeWidth(row.links[l].sessions), m_sites[k], i});
        }
    }
}

namespace {

struct Cubic
{
    QPointF p0, p1, p2, p3;
};

double distanceFromChord(const QPointF &point, const QPointF &a, const QPointF &b)
{
    // The cross product of the chord and the offset from a, divided by the chord's length, is the
    // distance to the line. Coinciding ends have no line, so the distance to that point is used.
    const QPointF chord = b - a;
    const double length = std::hypot(chord.x(), chord.y());
    if (length == 0)
        return std::hypot(point.x() - a.x(), point.y() - a.y());
    return std::abs(chord.x() * (point.y() - a.y()) - chord.y() * (point.x() - a.x())) / length;
}

// Halves the cubic by de Casteljau's construction and recurses, first half first, so points are
// appended in curve order. The band only decides which pieces are dropped; where the curve is cut
// depends on the piece alone.
void subdivide(const Cubic &c, int depth, double low, double high, QPolygonF &out)
{
    const double minY = std::min({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    const double maxY = std::max({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    // The curve lies inside its control points' hull.
    if (maxY < low || minY > high)
        return;
    constexpr double tolerance = 0.1;
    // Pieces at most this tall: drawing a band then costs what the band holds (the
    // rasteriser works along a stroke's whole height), and every band cuts at the same points.
    constexpr double tallest = 128;
    constexpr int deepest = 24;
    // The depth limit ends the recursion even for a piece that never passes the size and flatness
    // tests.
    if (depth >= deepest
        || (maxY - minY <= tallest && distanceFromChord(c.p1, c.p0, c.p3) <= tolerance
            && distanceFromChord(c.p2, c.p0, c.p3) <= tolerance)) {
        // Only the first kept piece adds its start, as each later one begins where the previous
        // ended. That holds because y runs one way along these curves, so the kept pieces are
        // contiguous.
        if (out.isEmpty())
            out.append(c.p0);
        out.append(c.p3);
        return;
    }
    const QPointF p01 = (c.p0 + c.p1) / 2;
    const QPointF p12 = (c.p1 + c.p2) / 2;
    const QPointF p23 = (c.p2 + c.p3) / 2;
    const QPointF p012 = (p01 + p12) / 2;
    const QPointF p123 = (p12 + p23) / 2;
    const QPointF middle = (p012 + p123) / 2;
    subdivide({c.p0, p01, p012, middle}, depth + 1, low, high, out);
    subdivide({middle, p123, p23, c.p3}, depth + 1, low, high, out);
}

} // namespace

QPolygonF flattened(const Curve &curve, double top, double bottom, double reach)
{
    QPolygonF out;
    const Cubic cubic {
        curve.from, QPointF(curve.control, curve.from.y()), QPointF(curve.control, curve.to.y()), curve.to};
    // The whole of reach is added on each side: for the band 100 to 200 and a reach of 14, pieces
    // touching 86 to 214 are kept. A curve wholly outside gives an empty polygon.
    const double low = top - reach;
    const double high = bottom + reach;
    subdivide(cubic, 0, low, high, out);
    return out;
}

} // namespace nvl::SourceFlowModel
