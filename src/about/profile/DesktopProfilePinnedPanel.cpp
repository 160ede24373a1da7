/*
 * Stacks rows under a spacer in a layout and moves a visual over them by hand, so that it seems to
 * stick while the page scrolls. The visual is not in the layout; the spacer holds its place.
 * Scrolling, resizes, moves and layout requests lead to refresh, which measures the viewport and
 * the visual, places the visual, then maps the rows and emits metricsChanged if the result
 * differs. The order matters, as the later steps read the heights the earlier ones stored. Without
 * a scroll area the metrics hold no row frames.
 */
#include "about/profile/DesktopProfilePinnedPanel.h"

#include "about/profile/DesktopProfileChapterKit.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace nvl {

namespace Geometry = DesktopProfileScrollGeometry;

namespace {

// A widget without a layout hints a height of -1; refusing that, zero and non-finite lengths keeps
// the last good height in place.
bool usable(qreal length)
{
    return std::isfinite(length) && length > 0;
}

} // namespace

DesktopProfilePinnedPanel::DesktopProfilePinnedPanel(QWidget *visual, qreal visualHeight, QWidget *parent)
    : QWidget(parent)
    , m_visual(visual)
    , m_spacer(new QWidget(this))
    , m_column(new QVBoxLayout(this))
    , m_visualHeight(visualHeight)
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_spacer->setFixedHeight(qRound(m_visualHeight));
    m_spacer->setAccessibleName(QString());
    m_column->addWidget(m_spacer);
    m_visual->setParent(this);
    m_visual->installEventFilter(this);
    m_visual->raise();
}

void DesktopProfilePinnedPanel::addRow(QWidget *body)
{
    auto *row = new QWidget(this);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *anchor = new QWidget(row);
    anchor->setFixedHeight(1);
    column->addWidget(anchor);
    body->setParent(row);
    column->addWidget(body);
    m_column->addWidget(row);
    m_rows.append(row);
    m_anchors.append(anchor);
    // A new row is stacked above its older siblings, so the visual is lifted over it again.
    m_visual->raise();
}

void DesktopProfilePinnedPanel::attach(QScrollArea *scroll)
{
    m_scroll = scroll;
    if (!scroll)
        return;
    scroll->viewport()->installEventFilter(this);
    // The filter goes on the page set at this moment, so the scroll area needs its widget before
    // attach for the page's resizes to be followed.
    if (scroll->widget())
        scroll->widget()->installEventFilter(this);
    // Connected after the scroll area's own handler, so the page has moved when this runs.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &DesktopProfilePinnedPanel::refresh);
    refresh();
}

bool DesktopProfilePinnedPanel::pins() const
{
    return Geometry::canPin(m_viewportHeight, m_visualHeight, DesktopProfileChapterKit::accessibilitySize());
}

qreal DesktopProfilePinnedPanel::focusLine() const
{
    return Geometry::focusLine(m_viewportHeight, m_visualHeight, pins());
}

int DesktopProfilePinnedPanel::visualOffset() const
{
    return visualOffset(pins());
}

int DesktopProfilePinnedPanel::visualOffset(bool pins) const
{
    if (!m_scroll || !pins)
        return 0;
    const int top = mapTo(m_scroll->viewport(), QPoint(0, 0)).y();
    // With a panel 1000 tall and a visual of 300, a top of -150 gives 150, and a top of -900 stops
    // at 700, where the lower edges meet. A panel shorter than its visual gives 0.
    return std::min(std::max(0, -top), std::max(0, height() - m_visual->height()));
}

DesktopProfileMethodMetrics DesktopProfilePinnedPanel::measure() const
{
    return measure(pins());
}

DesktopProfileMethodMetrics DesktopProfilePinnedPanel::measure(bool pins) const
{
    DesktopProfileMethodMetrics result;
    if (m_scroll) {
        for (int i = 0; i < m_rows.size(); ++i) {
            QWidget *row = m_rows[i];
            result.frames.insert(i, QRectF(QRect(row->mapTo(m_scroll->viewport(), QPoint(0, 0)), row->size())));
        }
    }
    result.focus = Geometry::focusLine(m_viewportHeight, m_visualHeight, pins);
    result.viewport = m_viewportHeight;
    return result;
}

void DesktopProfilePinnedPanel::scrollAnchorTo(int index, qreal anchor)
{
    QWidget *target = m_anchors.value(index);
    if (!m_scroll || !target || !m_scroll->widget())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = target->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // The 1-point anchor has to fit inside the viewport even at 1, hence the - 1. In a viewport of
    // 801, 0.25 is 200 down, so an anchor at 1200 in the page scrolls to 1000.
    const qreal place = anchor * std::max<qreal>(0, m_viewportHeight - 1);
    bar->setValue(std::clamp(int(std::lround(top - place)), bar->minimum(), bar->maximum()));
}

void DesktopProfilePinnedPanel::refresh()
{
    // Placing the visual or resizing the spacer sends events back here.
    if (m_refreshing)
        return;
    m_refreshing = true;
    measureViewport();
    measureVisual();
    // Whether it pins, once for the pass: the text size is read from the environment.
    const bool pinned = pins();
    placeVisual(pinned);
    DesktopProfileMethodMetrics next = measure(pinned);
    if (!(next == m_metrics)) {
        m_metrics = std::move(next);
        Q_EMIT metricsChanged(m_metrics);
    }
    m_refreshing = false;
}

void DesktopProfilePinnedPanel::measureViewport()
{
    if (!m_scroll)
        return;
    const qreal height = m_scroll->viewport()->height();
    if (usable(height) && std::abs(height - m_viewportHeight) > 0.5)
        m_viewportHeight = height;
}

void DesktopProfilePinnedPanel::measureVisual()
{
    const int width = this->width();
    const qreal height
        = m_visual->hasHeightForWidth() ? m_visual->heightForWidth(width) : m_visual->sizeHint().height();
    // Half a point or less is no change: no relayout for it.
    if (!usable(height) || std::abs(height - m_visualHeight) <= 0.5)
        return;
    m_visualHeight = height;
    // The rows shift only when the layout acts on this; the LayoutRequest then brings another
    // refresh, which reports their new frames.
    m_spacer->setFixedHeight(qRound(height));
}

void DesktopProfilePinnedPanel::placeVisual(bool pins)
{
    // Resized first, because visualOffset takes its lower limit from the visual's actual height.
    m_visual->resize(width(), qRound(m_visualHeight));
    const QRect place(0, visualOffset(pins), width(), qRound(m_visualHeight));
    if (m_visual->geometry() != place)
        m_visual->setGeometry(place);
}

// Move counts as well as LayoutRequest: when content above the panel grows, the panel shifts in
// the page and the row frames change though nothing scrolled.
bool DesktopProfilePinnedPanel::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The layout has placed the rows by the time the request reaches the panel itself.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Move)
        refresh();
    return handled;
}

bool DesktopProfilePinnedPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_scroll && (watched == m_scroll->viewport() || watched == m_scroll->widget()) && type == QEvent::Resize)
        refresh();
    else if (watched == m_visual && type == QEvent::LayoutRequest)
        refresh();
    // The filter only listens: the base's answer lets the watched widget still handle its event.
    return QWidget::eventFilter(watched, event);
}

void DesktopProfilePinnedPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace nvl
