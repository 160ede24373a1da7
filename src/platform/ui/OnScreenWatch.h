#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace nvl {

// Whether a widget is on screen: shown, and its frame meets the visible rectangle of
// its nearest scroll area (without one, shown is enough). Scrolling moves the scroll
// area's content rather than the widget, and a layout change can move any widget
// between the two, so the watch follows the scroll bars and every ancestor up to the
// scroll area's viewport, besides the widget's own showing, hiding, moves and resizes.
// A widget that was never shown is not on screen.
class OnScreenWatch final : public QObject
{
    Q_OBJECT

public:
    // The watch is a child of `widget` and ends with it. A window is hidden while it is
    // destroyed, after the destructors of its subclasses ran: a window that listens to
    // its own watch deletes the watch in its destructor.
    explicit OnScreenWatch(QWidget *widget);

    bool isOnScreen() const { return m_onScreen; }
    // The scroll area whose viewport is watched, if any.
    QAbstractScrollArea *scrollArea() const { return m_scrollArea; }

Q_SIGNALS:
    void onScreenChanged(bool onScreen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchScrollArea();
    void stopWatching();
    void check();
    void set(bool onScreen);

    QPointer<QWidget> m_widget;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QList<QPointer<QWidget>> m_watched;
    bool m_onScreen = false;
};

} // namespace nvl
