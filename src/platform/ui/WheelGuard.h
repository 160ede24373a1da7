#pragma once

#include <QObject>

class QWidget;

namespace nvl {

// Keeps the scroll wheel from changing a control the reader has not chosen. A combo box
// or a slider in a scrolling page takes every wheel turn that passes over it, so reading
// down a page would change the setting under the pointer. Under the guard the control
// takes focus only from a click or the keyboard (Qt::StrongFocus), and while it has no
// focus a wheel turn over it scrolls the nearest scroll area around it instead (without
// one, the turn goes on to the control's parent). With focus the control takes the
// wheel as usual.
class WheelGuard final : public QObject
{
    Q_OBJECT

public:
    // Guards `control` for as long as it exists.
    static void install(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QWidget *control);
};

} // namespace nvl
