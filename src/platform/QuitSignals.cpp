#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace nvl {

namespace {

// Written by the handler, read by the main loop; -1 while no QuitSignals exists.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void forwardSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a quit request; nothing more to say.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

// Installs the forwarding handler for `signal` unless the process was started with it
// ignored; keeps what was there in `previous`.
bool install(int signal, QuitSignals::SignalAction &previous)
{
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return false;
    QuitSignals::SignalAction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal while the quit is under way ends the process as it would
    // have without this handler.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    return ::sigaction(signal, &action, nullptr) == 0;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (writeEnd >= 0)
        throw std::logic_error("QuitSignals: one at a time");
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("QuitSignals: no pipe");
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    m_interruptInstalled = install(SIGINT, m_previousInterrupt);
    m_terminateInstalled = install(SIGTERM, m_previousTerminate);
}

QuitSignals::~QuitSignals()
{
    if (m_interruptInstalled)
        ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
    if (m_terminateInstalled)
        ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
    writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitSignals::readPipe()
{
    unsigned char number = 0;
    bool any = false;
    while (::read(m_pipe[0], &number, 1) == 1)
        any = true;
    if (any)
        QCoreApplication::quit();
}

} // namespace nvl
