#include "dashboard/kit/DashboardUnshownLayout.h"

#include <QCoreApplication>
#include <QHash>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <utility>

namespace nvl {

namespace {

// `widget` and the widgets inside it that share its window, each before those inside it.
void collectInside(QWidget &widget, QList<QPointer<QWidget>> &widgets)
{
    widgets.append(&widget);
    for (QObject *child : widget.children()) {
        auto *inner = qobject_cast<QWidget *>(child);
        if (inner && !inner->isWindow())
            collectInside(*inner, widgets);
    }
}

// The move and resize a hidden widget keeps for its show, sent now as the show would send
// them: a widget lays out its layout and whatever it derives from its size on the resize.
// Whether a new size reached it: a hidden widget that was never shown keeps a resize for
// its show whenever it is given a size, its own included, and `sizes` holds what each one
// was sent last (guarded: a widget made meanwhile may take a gone one's address).
using SentSizes = QHash<const QWidget *, std::pair<QPointer<QWidget>, QSize>>;
bool sendKeptGeometry(QWidget &widget, SentSizes &sizes)
{
    if (widget.testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent move(widget.pos(), widget.pos());
        QCoreApplication::sendEvent(&widget, &move);
        widget.setAttribute(Qt::WA_PendingMoveEvent, false);
    }
    if (!widget.testAttribute(Qt::WA_PendingResizeEvent))
        return false;
    const auto sent = sizes.constFind(&widget);
    const bool resized = sent == sizes.cend() || sent->first != &widget || sent->second != widget.size();
    if (resized) {
        sizes.insert(&widget, {&widget, widget.size()});
        QResizeEvent resize(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &resize);
    }
    widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    return resized;
}

} // namespace

void layOutUnshown(QWidget &widget, QSize size)
{
    // Polished first, as showing would: a style may change a widget's font or margins.
    widget.ensurePolished();
    widget.resize(size);
    // A layout that runs tells the layout around it that its size hints may have changed,
    // and that one runs on the next pass; a widget may make what is inside it when it learns
    // its size. The passes end when no layout was left to run and no widget got a new size,
    // one per level of nesting at most. A widget whose size hints follow its own size could
    // go on for ever: the first show does what is left.
    constexpr int mostPasses = 16;
    SentSizes sizes;
    bool ran = true;
    for (int pass = 0; ran && pass < mostPasses; ++pass) {
        ran = false;
        // Guarded: a widget may replace what is inside it when it learns its size.
        QList<QPointer<QWidget>> widgets;
        collectInside(widget, widgets);
        for (const QPointer<QWidget> &each : std::as_const(widgets)) {
            if (!each)
                continue;
            ran = sendKeptGeometry(*each, sizes) || ran;
            if (QLayout *layout = each->layout())
                ran = layout->activate() || ran;
        }
    }
}

} // namespace nvl
