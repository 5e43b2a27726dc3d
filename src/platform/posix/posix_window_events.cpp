/*
 * Turns SIGTERM into a "shouldTerminate" call on the event-loop thread. The signal handler only
 * writes a byte to one end of a socket pair; a QSocketNotifier on the other end wakes the event
 * loop, and onSignal drains the bytes and calls the handler. Setting a handler installs the signal
 * action; clearing it or destroying the object restores the default action. The socket pair is
 * process-wide, created once and never closed.
 */
#include "platform/posix/posix_window_events.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace ovra {
namespace {

int g_signalPipe[2] = {-1, -1};

// If the write fails because the socket is full, unread bytes are already waiting, so the notifier
// still fires.
extern "C" void onTerminateSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here: the notifier wakes the event loop.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

void restoreDefaultAction()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

PosixWindowEvents::PosixWindowEvents() = default;

PosixWindowEvents::~PosixWindowEvents()
{
    if (m_notifier)
        restoreDefaultAction();
}

void PosixWindowEvents::setMethodCallHandler(MethodCallHandler handler)
{
    m_handler = std::move(handler);
    if (!m_handler) {
        if (m_notifier)
            restoreDefaultAction();
        return;
    }
    if (!m_notifier) {
        // When the socket pair cannot be made, no signal action is installed and SIGTERM keeps
        // ending the process.
        if (g_signalPipe[0] < 0 &&
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
            return;
        m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PosixWindowEvents::onSignal);
    }
    struct sigaction action
    {
    };
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void PosixWindowEvents::onSignal()
{
    char buffer[16];
    // Draining every pending byte folds several signals into one call and stops the notifier
    // firing again for bytes already handled.
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_handler)
        m_handler(QStringLiteral("shouldTerminate"), QVariant());
}

std::shared_ptr<WindowEvents> createPlatformWindowEvents()
{
    return std::make_shared<PosixWindowEvents>();
}

} // namespace ovra
