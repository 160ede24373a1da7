#pragma once

// Waits for what a window test needs of the window system: a window shown on the screen,
// the keyboard focus, an open popup. Each waits for its condition, never for a time, up to
// the tests' common limit, which only guards against a hang.
//
// Under X without a window manager the focus moves in steps that a busy machine can pull
// apart: Qt's xcb plugin counts the application inactive when a focus-out is not followed
// within 100 ms by a focus-in, and an inactive application closes every open popup. A popup
// opens with a keyboard grab, which sends exactly such a pair. So a popup can close again
// before a test looks at it, and a window can lose the focus it was just given; the focus
// comes back with the focus-in. These helpers ask again after such a turn.

#include "support/TaskOutcome.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace nvl::testing {

inline bool isExposed(const QWidget &window)
{
    return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed();
}

inline bool isActive(const QWidget &window)
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() == &window;
}

// Waits until the shown window stands on the screen.
inline ::testing::AssertionResult waitForExposed(QWidget *window)
{
    if (window == nullptr)
        return ::testing::AssertionFailure() << "no window to wait for";
    const std::string name = window->objectName().toStdString();
    const QPointer<QWidget> watched = window;
    if (spinUntil([&] { return watched.isNull() || isExposed(*watched); }) && !watched.isNull())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name
                                         << (watched.isNull() ? " was deleted" : " was never shown on the screen");
}

// Makes `window` the active window. A request for the focus can go unanswered without a
// window manager, or be answered and taken back (see above), so it is made again for as
// long as the window is not active.
inline ::testing::AssertionResult activateWindow(QWidget &window)
{
    const std::string name = window.objectName().toStdString();
    const QPointer<QWidget> watched = &window;
    const auto request = [&] {
        if (watched.isNull() || isActive(*watched))
            return;
        watched->raise();
        watched->activateWindow();
    };
    request();
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, request);
    again.start(std::chrono::milliseconds(250));
    const bool active = spinUntil([&] { return watched.isNull() || isActive(*watched); });
    if (active && !watched.isNull())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name
                                         << (watched.isNull() ? " was deleted" : " never became the active window");
}

// Opens a popup (a menu, a combo box's list) with `open` and waits until it stands on the
// screen. When the application turned inactive meanwhile and the popup was closed with it,
// the popup is opened again once the focus is back; a popup closed for any other reason
// fails at once. A popup that frees itself on closing could not be opened again, so it is
// refused whatever the focus does: the caller keeps it alive for the check.
inline ::testing::AssertionResult openPopup(QWidget &popup, const std::function<void()> &open)
{
    constexpr int attempts = 5;
    const std::string name = popup.objectName().toStdString();
    if (popup.testAttribute(Qt::WA_DeleteOnClose))
        return ::testing::AssertionFailure() << name << " is deleted when it closes; clear Qt::WA_DeleteOnClose first";
    const QPointer<QWidget> watched = &popup;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool deactivated = false;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QGuiApplication::applicationStateChanged, [&deactivated](Qt::ApplicationState state) {
                deactivated = deactivated || state != Qt::ApplicationActive;
            });
        open();
        spinUntil([&] { return watched.isNull() || isExposed(*watched) || !watched->isVisible(); });
        QObject::disconnect(watch);
        if (watched.isNull())
            return ::testing::AssertionFailure() << "the popup was deleted while it opened";
        if (isExposed(*watched))
            return ::testing::AssertionSuccess();
        if (watched->isVisible())
            return ::testing::AssertionFailure() << name << " was never shown";
        if (!deactivated)
            return ::testing::AssertionFailure() << name << " closed as it opened";
        // The focus goes back to the window the popup belongs to.
        QWidget *owner = watched->parentWidget() ? watched->parentWidget()->window() : nullptr;
        if (owner != nullptr) {
            if (const ::testing::AssertionResult active = activateWindow(*owner); !active)
                return active;
        } else if (!spinUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })) {
            return ::testing::AssertionFailure() << "the application stayed inactive after " << name << " closed";
        }
    }
    return ::testing::AssertionFailure() << name << " closed with the focus " << attempts << " times";
}

} // namespace nvl::testing
