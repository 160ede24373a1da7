/*
 * Turns measured row frames and lengths into scroll decisions: whether a visual pins, where the
 * focus line lies, which row is active, how far the travel has gone and where a jump lands. The
 * pinned state is an argument of focusLine and jumpAnchor, so it has to be settled first.
 * activeMethod and experienceProgress both filter out unusable frames, sort the rest and compare
 * them with a focus in the same coordinates. No state is kept between calls, so the hold on the
 * current row depends on the index passed in.
 */
#include "about/profile/DesktopProfileScrollGeometry.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace nvl {

void DesktopProfileMethodMetrics::merge(const DesktopProfileMethodMetrics &next)
{
    for (auto entry = next.frames.cbegin(); entry != next.frames.cend(); ++entry)
        frames.insert(entry.key(), entry.value());
}

namespace DesktopProfileScrollGeometry {

namespace {

bool usableExtent(qreal length)
{
    return std::isfinite(length) && length > 0;
}

// A frame with a finite, non-empty extent.
bool usableFrame(const QRectF &frame)
{
    if (frame.isNull() || frame.isEmpty())
        return false;
    const QRectF normal = frame.normalized();
    return std::isfinite(normal.top()) && std::isfinite(normal.bottom()) && usableExtent(normal.width())
        && usableExtent(normal.height());
}

// The stricter rule for the progress: the stored extent itself must be positive and the
// edges and centre finite.
bool usableForProgress(const QRectF &frame)
{
    return usableFrame(frame) && frame.width() > 0 && frame.height() > 0 && std::isfinite(frame.left())
        && std::isfinite(frame.right()) && std::isfinite(frame.center().y());
}

struct Candidate
{
    int index;
    QRectF frame;
    qreal distance;
};

} // namespace

bool canPin(qreal viewport, qreal visual, bool accessibility)
{
    // A viewport of 700 pins a visual of 480, leaving exactly 220, but not one of 481.
    if (accessibility || !std::isfinite(viewport) || !std::isfinite(visual))
        return false;
    return viewport >= 460 && visual > 0 && viewport - visual >= 220;
}

qreal focusLine(qreal viewport, qreal visual, bool pinned)
{
    if (!usableExtent(viewport))
        return 0;
    // With a viewport of 800 and a visual of 300 the line is 300 + 0.35 × 500 = 475. A visual
    // taller than the viewport puts it on the viewport's bottom edge.
    if (pinned && usableExtent(visual))
        return std::min(viewport, visual + 0.35 * std::max<qreal>(0, viewport - visual));
    return 0.36 * viewport;
}

std::optional<int> activeMethod(const QMap<int, QRectF> &frames, qreal focus, qreal viewport, int current)
{
    if (!std::isfinite(focus) || !usableExtent(viewport))
        return std::nullopt;

    QList<Candidate> visible;
    for (auto entry = frames.cbegin(); entry != frames.cend(); ++entry) {
        const QRectF frame = entry.value().normalized();
        // The stored frame is tested, not the normalized one, so a negative size is rejected
        // instead of being flipped. A row that only touches an edge, with its bottom at 0 or its
        // top at the viewport height, is not visible.
        if (entry.key() < 0 || !usableFrame(entry.value()) || !(frame.top() < viewport) || !(frame.bottom() > 0))
            continue;
        visible.append({entry.key(), frame, std::abs(frame.center().y() - focus)});
    }
    if (visible.isEmpty())
        return std::nullopt;
    // The map iterates by index, so a stable sort keeps the smaller index first on ties.
    std::stable_sort(
        visible.begin(), visible.end(), [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });

    const auto currentRow = std::find_if(
        visible.cbegin(), visible.cend(), [current](const Candidate &row) { return row.index == current; });
    const bool currentVisible = currentRow != visible.cend();

    // The list is sorted by distance, so the first match is the nearest. The bottom edge is
    // excluded, so a focus on a shared edge belongs to the lower row.
    const auto containing = std::find_if(visible.cbegin(), visible.cend(),
        [focus](const Candidate &row) { return row.frame.top() <= focus && focus < row.frame.bottom(); });
    if (containing != visible.cend()) {
        // If the current row spans 100 to 200, a focus of 201 keeps it although the next row
        // contains the line; at 202 the next row wins.
        if (currentVisible && currentRow->frame.top() - 2 <= focus && focus < currentRow->frame.bottom() + 2)
            return current;
        return containing->index;
    }
    if (currentVisible && currentRow->distance <= visible.first().distance + 2)
        return current;
    return visible.first().index;
}

std::optional<qreal> experienceProgress(const QMap<int, QRectF> &frames, qreal focus, int count)
{
    if (count <= 0 || !std::isfinite(focus))
        return std::nullopt;

    struct Centre
    {
        int index;
        qreal y;
    };
    QList<Centre> centres;
    for (auto entry = frames.cbegin(); entry != frames.cend(); ++entry) {
        if (entry.key() >= 0 && entry.key() < count && usableForProgress(entry.value()))
            centres.append({entry.key(), entry.value().center().y()});
    }
    if (centres.isEmpty())
        return std::nullopt;
    std::stable_sort(centres.begin(), centres.end(), [](const Centre &a, const Centre &b) { return a.y < b.y; });

    // Outside the outermost centres the progress stays at that row's index, which need not be 0 or
    // count − 1 when end rows are unmeasured.
    if (centres.first().y >= focus)
        return centres.first().index;
    if (focus >= centres.last().y)
        return centres.last().index;
    for (qsizetype i = 1; i < centres.size(); ++i) {
        const Centre &a = centres[i - 1];
        const Centre &b = centres[i];
        if (b.y < focus)
            continue;
        // Scaled so that far-away coordinates keep their precision in the subtraction.
        const qreal scale = std::max({qreal(1), std::abs(a.y), std::abs(b.y)});
        const qreal span = b.y / scale - a.y / scale;
        if (!std::isfinite(span) || span <= 0)
            return b.index;
        const qreal t = std::clamp((focus / scale - a.y / scale) / span, qreal(0), qreal(1));
        // Rows 1 and 2 centred at 100 and 300 give 1.25 for a focus of 150. If row 2 is
        // unmeasured, rows 1 and 3 are joined directly.
        const qreal value = a.index + (b.index - a.index) * t;
        return std::clamp(value, qreal(0), qreal(count - 1));
    }
    return centres.last().index;
}

qreal jumpAnchor(qreal viewport, qreal visual, qreal rowHeight, bool pinned)
{
    if (!std::isfinite(viewport) || !(viewport > 1))
        return 0;
    const qreal line = focusLine(viewport, visual, pinned);
    // A NaN visual passes through both std::max calls here and ends at the NaN check below, before
    // the clamp.
    const qreal top = pinned ? std::max<qreal>(visual + 12, 12) : 12;
    const qreal half = usableExtent(rowHeight) ? rowHeight / 2 : 155;
    // Viewport 801, pinned visual 300 and row height 200 give (475.35 − 100) / 800, about 0.47. A
    // row of 400 would start at 275.35, so the limit of 312 applies and gives 0.39.
    const qreal result = std::max(top, line - half) / (viewport - 1);
    if (std::isnan(result))
        return 0;
    return std::clamp(result, qreal(0), qreal(1));
}

} // namespace DesktopProfileScrollGeometry

} // namespace nvl
