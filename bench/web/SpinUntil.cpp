/*
 * Waits for a condition by running the event loop, with a one-shot timer as the limit.
 */
#include "web/SpinUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace nvl::bench {

bool spinUntil(const std::function<bool()> &condition)
{
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { expired = true; });
    deadline.start(20000);
    while (!condition()) {
        if (expired)
            return false;
        // Without other events, only the deadline timer's timeout wakes this blocking call.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace nvl::bench
