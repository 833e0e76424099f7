// Vellumar: the station logging program.

#include "app/AppController.h"
#include "maps/web/WebEngineSandbox.h"
#include "platform/DebugLog.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Once the quit has its final answer (or its fallback fired) the log is
// closed; what is left (the event loop's end, the controllers' teardown)
// may take this long before the process ends without it.
constexpr std::chrono::seconds quitEndGrace{5};

// A main thread caught in a loop of its own (a socket notifier complaining
// without end) would otherwise keep the program, and its debug log, growing.
void endTheQuitWithin(std::chrono::seconds grace, int status)
{
    static std::once_flag armed;
    std::call_once(armed, [grace, status] {
        std::thread([grace, status] {
            std::this_thread::sleep_for(grace);
            debugLog(QStringLiteral("main:the quit did not end in %1 seconds, ending the process").arg(grace.count()));
            std::fflush(nullptr);
            std::_Exit(status);
        }).detach();
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Avahi's DNS-SD compatibility layer (the peer server) would otherwise warn
    // on standard error that the program uses it; set before any thread starts.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    // The web map's engine reads its sandbox switch once, at its start.
    WebEngineSandbox::prepareForThisUser();
    // The web map's engine shares its drawing contexts with the program's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quenbrysoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellumar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    // The main window's close ends the run through the controller's answer,
    // not by closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    AppController controller;
    controller.setTerminateHandler([](int status) {
        endTheQuitWithin(quitEndGrace, status);
        // At once when the event loop runs (the jobs it still has queued are
        // of no use now), queued for an end asked for before it runs.
        QCoreApplication::exit(status);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    });
    controller.setHangingQuitHandler([](int status) { endTheQuitWithin(quitEndGrace, status); });
    // SIGTERM and SIGINT ask to quit as the menu does, so the controllers
    // stop in order and the log file is closed.
    TerminationSignals::watch(&controller, [&controller] { controller.quitRequested(); });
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
