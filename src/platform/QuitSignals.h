#pragma once

#include <QObject>
#include <signal.h>
#include <memory>

class QSocketNotifier;

namespace nvl {

// Turns SIGINT and SIGTERM into an ordinary quit of the application's event loop, so
// that a process stopped by its session, a terminal or `kill` writes what a quit from
// the menu writes (aboutToQuit, then every destructor) and ends with exit code 0.
//
// The handlers only write the signal's number to a pipe; the main loop reads it and
// calls QCoreApplication::quit(). Each handler serves once: a second signal of the same
// kind, while the quit runs, ends the process the default way. A signal the process was
// started with ignored (a background job's SIGINT) stays ignored. One at a time, made
// on the main thread after the application object; the destructor puts back the
// handlers it found.
class QuitSignals : public QObject
{
public:
    using SignalAction = struct sigaction;

    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

private:
    void readPipe();

    int m_pipe[2] {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    SignalAction m_previousInterrupt {};
    SignalAction m_previousTerminate {};
    bool m_interruptInstalled = false;
    bool m_terminateInstalled = false;
};

} // namespace nvl
