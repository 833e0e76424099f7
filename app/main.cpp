// Vellumar: the station logging program.

#include "app/AppController.h"
#include "maps/web/WebEngineSandbox.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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
    // Queued, so an end asked for before the event loop runs still ends it.
    controller.setTerminateHandler([](int status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    });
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
