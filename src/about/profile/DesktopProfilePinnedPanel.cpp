#include "about/profile/DesktopProfilePinnedPanel.h"

#include "about/profile/DesktopProfileChapterKit.h"

#include <QChildEvent>
#include <QEvent>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace nvl {

namespace Geometry = DesktopProfileScrollGeometry;

namespace {

bool usable(qreal length)
{
    return std::isfinite(length) && length > 0;
}

// What a part of the visual may draw differently after: it moved or resized, showed or
// hid, took or lost focus, or its palette, font, style, state or screen changed.
bool changesLook(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
    case QEvent::LanguageChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::Polish:
    case QEvent::ScreenChangeInternal:
    case QEvent::ThemeChange:
        return true;
    default:
        return false;
    }
}

} // namespace

// The cover over the visual. It lies above the visual and the rows, opaque, so Qt paints
// neither the visual's parts nor what lies beneath; it lays the kept picture instead, taken
// by rendering the visual and its parts as Qt paints them, in the pixels of the device it
// paints on.
class DesktopProfilePinnedPanel::KeptVisual final : public QWidget
{
public:
    KeptVisual(QWidget *visual, QWidget *parent)
        : QWidget(parent)
        , m_visual(visual)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
        watch(visual);
    }

    const QPixmap &picture() const { return m_picture; }
    int taken() const { return m_taken; }

    // `part` (the visual or a part of it) draws differently: take its rectangle anew.
    void partChanged(QWidget *part) { areaChanged(area(part)); }

    void changed()
    {
        m_dirty = m_visual->rect();
        update();
    }

    void drawAnewWhile(QWidget *part, std::function<bool()> live) { m_live.append({part, std::move(live)}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                watch(child);
        }
        if (!changesLook(type) || !watched->isWidgetType())
            return QWidget::eventFilter(watched, event);
        auto *part = static_cast<QWidget *>(watched);
        if (part == m_visual) {
            // The visual's own moves only carry the picture along with the cover.
            if (type != QEvent::Move)
                changed();
        } else if (type == QEvent::ZOrderChange || type == QEvent::ChildRemoved || type == QEvent::ParentChange) {
            changed();
        } else {
            // A part draws only within its rectangle: where it is, and where it was.
            QRect was = area(part);
            if (type == QEvent::Move)
                was.moveTopLeft(was.topLeft() - part->pos() + static_cast<QMoveEvent *>(event)->oldPos());
            else if (type == QEvent::Resize)
                was.setSize(static_cast<QResizeEvent *>(event)->oldSize());
            areaChanged(area(part).united(was));
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // In the pixels of the device the cover paints on (a window's backing store, or the
        // picture of a grab), where the visual's parts would paint.
        const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        const qreal ratio = device ? device->devicePixelRatioF() : devicePixelRatioF();
        const QSize pixels = m_visual->size() * ratio;
        if (pixels.isEmpty())
            return;
        if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
            m_picture = QPixmap(pixels);
            m_picture.setDevicePixelRatio(ratio);
            m_dirty = m_visual->rect();
        }
        for (const auto &[part, live] : m_live) {
            if (part && live())
                m_dirty += QRect(part->mapTo(m_visual, QPoint(0, 0)), part->size()) & m_visual->rect();
        }
        if (!m_dirty.isEmpty()) {
            // render() lays the region's bounding rectangle's corner at the offset given.
            m_visual->render(&m_picture, m_dirty.boundingRect().topLeft(), m_dirty, QWidget::DrawChildren);
            m_dirty = QRegion();
            ++m_taken;
        }
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    // `part`'s rectangle in the visual.
    QRect area(QWidget *part) const
    {
        return part == m_visual ? m_visual->rect() : QRect(part->mapTo(m_visual, QPoint(0, 0)), part->size());
    }

    void areaChanged(QRect area)
    {
        area &= m_visual->rect();
        if (area.isEmpty())
            return;
        m_dirty += area;
        update(area);
    }

    void watch(QObject *object)
    {
        object->installEventFilter(this);
        for (QObject *child : object->children()) {
            if (child->isWidgetType())
                watch(child);
        }
    }

    QWidget *m_visual;
    QPixmap m_picture;
    // What is to be taken anew, in the visual's coordinates.
    QRegion m_dirty;
    int m_taken = 0;
    QList<std::pair<QPointer<QWidget>, std::function<bool()>>> m_live;
};

DesktopProfilePinnedPanel::DesktopProfilePinnedPanel(QWidget *visual, qreal visualHeight, QWidget *parent)
    : QWidget(parent)
    , m_visual(visual)
    , m_kept(nullptr)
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
    m_kept = new KeptVisual(m_visual, this);
    m_kept->setVisible(m_visual->testAttribute(Qt::WA_OpaquePaintEvent));
    m_kept->raise();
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
    m_visual->raise();
    m_kept->raise();
}

void DesktopProfilePinnedPanel::attach(QScrollArea *scroll)
{
    m_scroll = scroll;
    if (!scroll)
        return;
    scroll->viewport()->installEventFilter(this);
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
    m_spacer->setFixedHeight(qRound(height));
}

void DesktopProfilePinnedPanel::placeVisual(bool pins)
{
    m_visual->resize(width(), qRound(m_visualHeight));
    const QRect place(0, visualOffset(pins), width(), qRound(m_visualHeight));
    if (m_visual->geometry() != place)
        m_visual->setGeometry(place);
    if (m_kept->geometry() != place)
        m_kept->setGeometry(place);
}

void DesktopProfilePinnedPanel::redraw(QWidget *widget)
{
    widget->update();
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *panel = qobject_cast<DesktopProfilePinnedPanel *>(parent)) {
            if (panel->m_kept && (widget == panel->m_visual || panel->m_visual->isAncestorOf(widget)))
                panel->m_kept->partChanged(widget);
            return;
        }
    }
}

void DesktopProfilePinnedPanel::drawAnewWhile(QWidget *part, std::function<bool()> live)
{
    m_kept->drawAnewWhile(part, std::move(live));
}

void DesktopProfilePinnedPanel::setKeepsVisualPicture(bool keeps)
{
    const bool shown = keeps && m_visual->testAttribute(Qt::WA_OpaquePaintEvent);
    if (shown == m_kept->isVisibleTo(this))
        return;
    m_kept->setVisible(shown);
    m_kept->changed();
}

bool DesktopProfilePinnedPanel::keepsVisualPicture() const
{
    return m_kept->isVisibleTo(this);
}

const QPixmap &DesktopProfilePinnedPanel::visualPicture() const
{
    return m_kept->picture();
}

int DesktopProfilePinnedPanel::visualPicturesTaken() const
{
    return m_kept->taken();
}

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
    return QWidget::eventFilter(watched, event);
}

void DesktopProfilePinnedPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace nvl
