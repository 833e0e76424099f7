#pragma once

#include <QByteArray>
#include <QString>

class DXSpotObject;
class QDateTime;
class QSOObject;

// The texts of the UDP text broadcast: one line per event, "Type:" and then
// "Key:value" fields joined by ", ". Listeners split on those separators, so
// values go out as they are (a comma in a comment starts what they read as a
// further field); a missing text prints "(null)" and numbers always carry a
// "." whatever the operator's locale.
class UdpTextMessages
{
public:
    // With oneHertzDigit (the rig window shows the 1 Hz digit) the two
    // frequencies get six decimals instead of five.
    static QString radioReport(double rxMHz, double txMHz, const QString &band, const QString &mode, double power,
                               bool oneHertzDigit);
    // A spot the radio is sent to; without a split frequency both are its own.
    static QString spotTune(const DXSpotObject &spot);
    static QString spotReport(double rxMHz, double txMHz, const QString &band, const QString &mode,
                              const QString &call, const QString &spotter, const QString &dxccName,
                              const QString &comment);
    static QString logReport(const QSOObject &qso);
    static QString rotorStatusReport(const QString &status);
    static QString rotorReport(double bearing, bool longPath, double distance);
    static QString azElRotorReport(double azimuth, double elevation);
    static QString lookupReport(const DXSpotObject &spot);

    // "%08lld %@ [%@]": the packet number, the computer name, the message.
    static QByteArray envelope(qint64 packetNumber, const QString &computerName, const QString &message);
    // The platform's standard description of a date: "2024-03-01 18:04:00 +0000".
    static QString dateDescription(const QDateTime &date);
};
