// packetwatch: shows the main program's UDP text broadcasts as they arrive.

#include "tools/listener/UdpPacketListener.h"
#include "tools/packetwatch/PacketDisplay.h"
#include "tools/packetwatch/PacketWatchWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("packetwatch"));
    // Outlives the listener, which is declared later and so destroyed first; the lambda below
    // refers to both display and window.
    PacketDisplay display;
    PacketWatchWindow window;
    // The sender form is needed here: PacketDisplay expects "msg:" in the second word and the
    // machine in the third.
    UdpPacketListener listener(9932, UdpPacketListener::Form::withSender);
    QObject::connect(&listener, &UdpPacketListener::messageReceived, &window, [&](const QString &text) {
        display.messsageReceived(text);
        window.showReport(display);
    });
    QObject::connect(&listener, &UdpPacketListener::statusChanged, &window, &PacketWatchWindow::setStatus);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &listener,
                     &UdpPacketListener::stopListeningForPacket);
    window.show();
    // Comes after the connections so that the status text emitted during the start reaches the
    // window.
    listener.startListeningForPacket();
    return application.exec();
}
