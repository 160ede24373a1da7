#pragma once

#include <QMap>
#include <QRectF>
#include <optional>

namespace nvl {

// What the rows of one pinned chapter report after a scroll, resize or layout change:
// each row's frame in the page's visible-area coordinates (origin at the top-left corner
// of the scroll area's viewport, y down), the chapter's focus line and the viewport height.
struct DesktopProfileMethodMetrics
{
    QMap<int, QRectF> frames;
    qreal focus = 0;
    qreal viewport = 0;

    // Takes `next`'s frames over this value's, `next` winning for an index in both; the
    // focus line and the viewport stay this value's.
    void merge(const DesktopProfileMethodMetrics &next);

    bool operator==(const DesktopProfileMethodMetrics &other) const
    {
        return frames == other.frames && focus == other.focus && viewport == other.viewport;
    }
};

// The rules that pin a chapter's visual over its rows, pick the active row and measure the
// travel through the journeys. Pure functions of measured lengths; unmeasurable input
// (not finite, zero or negative) gives the neutral answer: no pin, a line at 0, no index.
namespace DesktopProfileScrollGeometry {

// A visual pins when the viewport is at least 460 high, the visual is measured and at
// least 220 points remain under it, and no accessibility text size is in use.
bool canPin(qreal viewport, qreal visual, bool accessibility);

// The line in the visible area whose row counts as active: 35 % of the way down the space
// under a pinned visual, else 36 % of the viewport.
qreal focusLine(qreal viewport, qreal visual, bool pinned);

// The row that should be active: the nearest visible row containing the focus line, else
// the nearest visible row; the current row holds for 2 more points either way. None when
// no row is visible or the input cannot be measured.
std::optional<int> activeMethod(const QMap<int, QRectF> &frames, qreal focus, qreal viewport, int current);

// The travel through `count` journeys in row-index units: the index interpolated between
// the centres of the two rows around the focus line.
std::optional<qreal> experienceProgress(const QMap<int, QRectF> &frames, qreal focus, int count);

// Where a jump puts a row's 1-point anchor, as a fraction of (viewport − 1) from the top of
// the visible area: the row's middle on the focus line where there is room, its top never
// under the pinned visual's lower edge + 12. `rowHeight` of a row never measured is not
// usable and counts as 310.
qreal jumpAnchor(qreal viewport, qreal visual, qreal rowHeight, bool pinned);

} // namespace DesktopProfileScrollGeometry

} // namespace nvl
