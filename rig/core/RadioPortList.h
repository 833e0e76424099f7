#pragma once

#include <QString>
#include <QStringList>

// The serial ports offered in the radio, PTT and echo port pop-ups. A USB
// device is offered by its /dev/serial/by-id link where it has one, since
// that name survives replugging into another socket; otherwise by its
// ttyUSB or ttyACM node. The pseudo-terminals named in
// "qb_virtual_serial_port" (comma-separated) follow, for programs that
// emulate a radio.
class RadioPortList
{
public:
    // devRoot is "/dev" outside tests.
    static QStringList findPorts(const QString &devRoot, const QString &virtualPorts);
    static QStringList virtualPortEntries(const QString &virtualPorts);
};
