#pragma once

#include "about/profile/DesktopProfileScrollGeometry.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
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

Q_SIGNALS:
    // The rows' metrics changed.
    void metricsChanged(const DesktopProfileMethodMetrics &metrics);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measureViewport();
    void measureVisual();
    void placeVisual(bool pins);
    int visualOffset(bool pins) const;
    DesktopProfileMethodMetrics measure(bool pins) const;

    QWidget *m_visual;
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
