/*
 * Carries a byte from the signal handler through a socket pair to a QSocketNotifier, whose slot
 * runs onSignal in the event loop of the context's thread.
 */
#include "platform/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &signalled, 1);
}

} // namespace

bool TerminationSignals::watch(QObject *context, std::function<void()> onSignal)
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        // One byte is read per activation, so two signals make two calls.
        char signalled = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &signalled, 1);
        onSignal();
    });
    // Handlers are installed last, so they cannot run before the pair they write to and its
    // notifier exist.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}
