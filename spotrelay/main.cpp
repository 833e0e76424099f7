// spotrelay: keeps one cluster node and three web spot services, and hands
// every spot to the running main program.

#include "platform/TerminationSignals.h"
#include "spotrelay/AppDelegate.h"
#include "spotrelay/DBusVellumarLink.h"
#include "spotrelay/SpotRelayDebugLog.h"
#include "spotrelay/SpotRelayWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quenbrysoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("spotrelay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    const QString debugLogFilePath = SpotRelayDebugLog::redirect();

    DBusVellumarLink link;
    AppDelegate delegate(link);
    SpotRelayWindow window;
    window.setDebugLogFilePath(debugLogFilePath);
    QObject::connect(&delegate, &AppDelegate::echo, &window, &SpotRelayWindow::appendText);
    QObject::connect(&delegate, &AppDelegate::settingsLoaded, &window, &SpotRelayWindow::showSettings);
    QObject::connect(&delegate, &AppDelegate::connectedChanged, &window, &SpotRelayWindow::setConnected);
    QObject::connect(&delegate, &AppDelegate::vellumarRunning, &window, &SpotRelayWindow::setVellumarRunning);
    QObject::connect(&window, &SpotRelayWindow::settingsEdited, &delegate,
                     [&](bool save) { delegate.settingsEdited(window.settings(delegate.settings()), save); });
    QObject::connect(&window, &SpotRelayWindow::connectedPressed, &delegate, &AppDelegate::connectedPressed);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    // A logout or kill ends the run as Quit does, so the settings are saved
    // and the node hears "quit"; no window is closed, so no question is asked
    // that nobody is left to answer.
    TerminationSignals::watch(&application, [] { QCoreApplication::exit(0); });

    window.show();
    delegate.applicationDidFinishLaunching();
    return application.exec();
}
