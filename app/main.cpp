// Vellumar: the station logging program.

#include "app/AppController.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int terminationSignalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationSignalPipe[0], &signalled, 1);
}

// SIGTERM and SIGINT ask to quit as the menu does, so the controllers stop
// in order and the log file is closed.
void watchTerminationSignals(AppController &controller)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationSignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationSignalPipe[1], QSocketNotifier::Read, &controller);
    QObject::connect(notifier, &QSocketNotifier::activated, &controller, [&controller] {
        char signalled = 0;
        [[maybe_unused]] const ssize_t read = ::read(terminationSignalPipe[1], &signalled, 1);
        controller.quitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Avahi's DNS-SD compatibility layer (the peer server) would otherwise warn
    // on standard error that the program uses it; set before any thread starts.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quenbrysoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellumar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    // The main window's close ends the run through the controller's answer,
    // not by closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    AppController controller;
    // Queued, so an end asked for before the event loop runs still ends it.
    controller.setTerminateHandler([](int status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    });
    watchTerminationSignals(controller);
    if (controller.start()) {
        // What the desktop hands over at start ("vellumar file.adi",
        // "vellumar vlmr://tune?freq=7.030"): after the launch has begun, so
        // a log given here replaces the one the launch opens, an ADIF file
        // is offered a second later and a tune waits for the radio.
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        QTimer::singleShot(0, &controller, [&controller, arguments] {
            if (controller.shuttingDown())
                return;
            controller.applicationDidFinishLaunching();
            controller.openLaunchArguments(arguments);
        });
    }
    const int status = application.exec();
    // A stop that hung past the fallback still holds the delegate: end
    // without waiting for it.
    if (controller.shutDownJobRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
