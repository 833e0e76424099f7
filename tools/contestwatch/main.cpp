// contestwatch: shows the main program's contest-logger XML broadcasts as
// they arrive.

#include "tools/contestwatch/ContestDisplay.h"
#include "tools/contestwatch/ContestWatchWindow.h"
#include "tools/listener/UdpPacketListener.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("contestwatch"));
    // Declared before the listener, so that the display and window, which the lambda holds by
    // reference, are destroyed after it.
    ContestDisplay display;
    ContestWatchWindow window;
    UdpPacketListener listener(12060, UdpPacketListener::Form::bare);
    QObject::connect(&listener, &UdpPacketListener::messageReceived, &window, [&](const QString &text) {
        // The display must take the text first, because the next line reads its result back.
        display.messsageReceived(text, QDateTime::currentDateTimeUtc());
        window.setStatus(display.statusField());
    });
    QObject::connect(&listener, &UdpPacketListener::statusChanged, &window, &ContestWatchWindow::setStatus);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &listener,
                     &UdpPacketListener::stopListeningForPacket);
    window.show();
    // Started after the connections are made: the start itself emits statusChanged, which nobody
    // would hear earlier.
    listener.startListeningForPacket();
    return application.exec();
}
