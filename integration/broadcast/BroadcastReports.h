#pragma once

#include "integration/broadcast/BroadcastChannel.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class DXSpotObject;
class QSOObject;

// The program's two UDP broadcasts to other station programs on the network:
// the numbered text reports (packetwatch shows them) and the contest-logger
// XML documents (contestwatch and contest loggers read them). Each report
// goes out at once on its caller's thread while its channel's switch is on;
// the text report and its XML twin are switched independently.
//
// The composition root sets the switches, the ports and the broadcast address
// (from the chosen interface) and says where the debug flags and the station
// call come from. Everything here may be called from any thread.
class BroadcastReports
{
public:
    struct Sources
    {
        std::function<bool()> rigDebug;
        std::function<bool()> rotorDebug;
        std::function<QString()> stationCallSign;
        std::function<QString()> computerName;
    };

    explicit BroadcastReports(Sources sources);

    // The destination of both channels; an open channel keeps the one it
    // opened with until its switch goes off.
    void setBroadcastIp(const QString &address);
    QString broadcastIp() const;
    void setPorts(quint16 textPort, quint16 xmlPort);
    quint16 textPort() const { return m_textPort.load(); }
    quint16 xmlPort() const { return m_xmlPort.load(); }

    // Switching a channel off closes its socket; the text channel's packets
    // are numbered from 1 again.
    void setTextSwitch(bool on);
    void setXmlSwitch(bool on);
    bool textSwitch() const { return m_textOn.load(); }
    bool xmlSwitch() const { return m_xmlOn.load(); }

    // The reports, with their XML twins where they have one.
    void udpRadioReport(double rxMHz, double txMHz, const QString &band, const QString &mode, double power,
                        bool oneHertzDigit);
    void spotTuneReport(const DXSpotObject &spot);
    void udpSpotReport(double rxMHz, double txMHz, const QString &band, const QString &mode, const QString &call,
                       const QString &spotter, const QString &dxccName, const QString &comment,
                       const QDateTime &time);
    void udpLogReport(const QSOObject &qso);
    void udpRotorStatusReport(const QString &status);
    void udpRotorReport(double bearing, bool longPath, double distance);
    void udpAzElRotorReport(double azimuth, double elevation);
    void udpLookupReport(const DXSpotObject &spot);

    // One numbered datagram on the text channel; the number advances only
    // when the datagram went out.
    void sendBroadcastPacket(quint16 port, const QString &message, bool debug);
    // One XML document on the XML channel.
    void sendN1mmBroadcastPacket(const QByteArray &xml, quint16 port, bool debug);

private:
    void sendText(const QString &message, bool debug);
    void sendRadioInfo(const QString &mode, double rxMHz, double txMHz);
    bool rigDebug() const;

    Sources m_sources;
    mutable std::mutex m_broadcastIpMutex;
    QString m_broadcastIp;
    std::atomic<quint16> m_textPort{9932};
    std::atomic<quint16> m_xmlPort{12060};
    std::atomic<bool> m_textOn{false};
    std::atomic<bool> m_xmlOn{false};
    std::atomic<qint64> m_packetCount{0};
    BroadcastChannel m_textChannel{BroadcastChannel::Kind::text};
    BroadcastChannel m_xmlChannel{BroadcastChannel::Kind::xml};
};
