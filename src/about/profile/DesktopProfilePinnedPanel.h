#pragma once

#include "about/profile/DesktopProfileScrollGeometry.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
class QPixmap;
class QVBoxLayout;

namespace nvl {

// The rows of a pinned chapter under their visual. The panel begins with a clear spacer as
// tall as the visual, so the rows start under the visual's resting place; the visual lies
// over the panel, above the rows, and while the panel's top is scrolled above the visible
// area it stays at the top of the visible area until its lower edge meets the panel's end.
//
// Qt has no preference values: after every scroll, resize or layout change the panel maps
// each row (its 1-point anchor and its body) into the scroll area's viewport, whose origin
// is the top-left corner of the visible area, and reports the rows with the chapter's focus
// line when anything changed.
//
// A pinned visual repaints on every scroll step, and Qt paints each of its parts anew each
// time. The panel therefore lays a cover over an opaque visual that shows the visual as one
// kept picture: the visual's own painting, taken in the painter's pixels, so that a step
// lays one image. The cover takes no clicks or focus, which reach the visual beneath. The
// picture is taken anew where the visual changes: a part of it moves, resizes, shows,
// hides, gains or loses focus, or changes palette, font, style or state; a part that draws
// something new tells the panel through redraw(); a part that draws anew on every paint
// (a running animation) is taken anew on every paint while it runs.
class DesktopProfilePinnedPanel final : public QWidget
{
    Q_OBJECT

public:
    // `visual` becomes the panel's child; `visualHeight` is its height until measured.
    DesktopProfilePinnedPanel(QWidget *visual, qreal visualHeight, QWidget *parent = nullptr);

    // Appends a row holding a 1-point anchor over `body`.
    void addRow(QWidget *body);
    int rowCount() const { return int(m_rows.size()); }
    QWidget *row(int index) const { return m_rows.value(index); }
    QWidget *anchor(int index) const { return m_anchors.value(index); }
    QWidget *visual() const { return m_visual; }

    // Follows `scroll`'s scrolling, its viewport's height and its page's layout.
    void attach(QScrollArea *scroll);
    QScrollArea *scrollArea() const { return m_scroll; }

    qreal viewportHeight() const { return m_viewportHeight; }
    qreal visualHeight() const { return m_visualHeight; }
    // Whether the visual pins at the present viewport, visual height and text size.
    bool pins() const;
    qreal focusLine() const;
    // The visual's offset from the panel's top.
    int visualOffset() const;
    // The rows' frames in the visible area, with the focus line and viewport height.
    DesktopProfileMethodMetrics measure() const;
    const DesktopProfileMethodMetrics &metrics() const { return m_metrics; }

    // Scrolls without animation so that row `index`'s anchor lands `anchor` × (viewport − 1)
    // below the top of the visible area, within the scroll range.
    void scrollAnchorTo(int index, qreal anchor);

    // Measures and places everything now.
    void refresh();

    // Updates `widget` and, when it lies in a pinned panel's visual, that part of the
    // panel's kept picture: for what a widget draws that no event announces.
    static void redraw(QWidget *widget);
    // `part` of the visual draws anew on every paint while `live` holds.
    void drawAnewWhile(QWidget *part, std::function<bool()> live);
    // Whether the visual shows through its kept picture (on by default; an opaque visual
    // only), and the picture kept now (null before the first paint).
    void setKeepsVisualPicture(bool keeps);
    bool keepsVisualPicture() const;
    const QPixmap &visualPicture() const;
    // How many times the panel has taken the visual's picture, whole or in part.
    int visualPicturesTaken() const;

Q_SIGNALS:
    // The rows' metrics changed.
    void metricsChanged(const DesktopProfileMethodMetrics &metrics);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class KeptVisual;

    void measureViewport();
    void measureVisual();
    void placeVisual(bool pins);
    int visualOffset(bool pins) const;
    DesktopProfileMethodMetrics measure(bool pins) const;

    QWidget *m_visual;
    KeptVisual *m_kept;
    QWidget *m_spacer;
    QVBoxLayout *m_column;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_anchors;
    QPointer<QScrollArea> m_scroll;
    qreal m_viewportHeight = 0;
    qreal m_visualHeight;
    DesktopProfileMethodMetrics m_metrics;
    bool m_refreshing = false;
};

} // namespace nvl
