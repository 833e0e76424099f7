#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

// What the rotor controller needs of the program around it: the compass and
// maps told of a read-back, the two UDP rotor reports, notifications, and
// what turning the beam reads (station position, band, distance text).
// app/ implements it; tests record the calls.
class RotorHost
{
public:
    virtual ~RotorHost() = default;
    // Whole degrees; 2147483647 removes the rotor marker.
    virtual void displayRotor(double azimuth, double elevation) = 0;
    virtual void udpRotorStatusReport(const QString &status) = 0;
    virtual void udpRotorReport(double bearing, bool longPath, double distance) = 0;
    virtual void showNotification(const QString &title, const QString &informativeText) = 0;

    // "%@ km" or "%@ mi" by the operator's unit.
    virtual QString distanceString(double kilometres) const { return QStringLiteral("%1 km").arg(qRound(kilometres)); }
    // The radio's receive band when a radio is connected, else the entry panel's.
    virtual QString currentBand() const { return QString(); }
    virtual double stationLatitude() const { return 0.0; }
    virtual double stationLongitude() const { return 0.0; }
    // The compass's click: the delegate turns the beam on its current band.
    virtual void compassBeam(double bearing) = 0;
    virtual QFont myHelvetica(int size) const
    {
        QFont font;
        font.setPointSize(size);
        return font;
    }
    // "float_bearing_display": the bearing panel stays up while the program is inactive.
    virtual bool floatBearingDisplay() const { return false; }
    // The operator closed the bearing panel: it is not reopened at the next start.
    virtual void bearingPanelClosed() {}
    // The bearing panel's frame ("vellumar_bearing_panel_frame"), kept from
    // one run to the next; empty when none was kept.
    virtual QByteArray bearingPanelFrame() const { return {}; }
    virtual void saveBearingPanelFrame(const QByteArray &frame) { Q_UNUSED(frame); }
    virtual void beep() {}
};
