/*
 * Turns station events into broadcasts on two independent channels, one for numbered text and one
 * for XML. Each report method reads the channel's switch, has the message composed, and hands it
 * to the matching send method together with the current port. The send methods fetch the broadcast
 * address and let the channel do the sending. Switches, ports and the packet count are atomics,
 * while the address is a string and needs its own mutex. Debug flags, call sign and computer name
 * are asked for at the time of each report, so changes in their sources show up without a restart.
 */
#include "integration/broadcast/BroadcastReports.h"

#include "integration/broadcast/N1mmXmlDocuments.h"
#include "integration/broadcast/UdpTextMessages.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// Calling an empty std::function throws, so a source that was not supplied counts as false here
// and as a null text in the overload below.
bool ask(const std::function<bool()> &source)
{
    return source && source();
}

QString ask(const std::function<QString()> &source)
{
    return source ? source() : QString();
}

} // namespace

BroadcastReports::BroadcastReports(Sources sources)
    : m_sources(std::move(sources))
{
}

void BroadcastReports::setBroadcastIp(const QString &address)
{
    std::lock_guard lock(m_broadcastIpMutex);
    m_broadcastIp = address;
}

QString BroadcastReports::broadcastIp() const
{
    // The lock covers only the copy and is released before a channel takes its own lock, so the
    // two are not held together.
    std::lock_guard lock(m_broadcastIpMutex);
    return m_broadcastIp;
}

void BroadcastReports::setPorts(quint16 textPort, quint16 xmlPort)
{
    // The ports are two separate stores, and a channel that is already open goes on using the port
    // it opened with.
    m_textPort = textPort;
    m_xmlPort = xmlPort;
}

void BroadcastReports::setTextSwitch(bool on)
{
    m_textOn = on;
    // The count is reset inside close(), under the channel's lock, so it cannot fall between the
    // building of a datagram and the counting of it.
    if (!on)
        m_textChannel.close([this] { m_packetCount = 0; });
}

void BroadcastReports::setXmlSwitch(bool on)
{
    m_xmlOn = on;
    if (!on)
        m_xmlChannel.close();
}

bool BroadcastReports::rigDebug() const
{
    return ask(m_sources.rigDebug);
}

void BroadcastReports::sendBroadcastPacket(quint16 port, const QString &message, bool debug)
{
    // Both are filled in by the callbacks under the channel's lock, so the log line below shows
    // this datagram and its number even if another thread sends in the meantime.
    QByteArray datagram;
    qint64 number = 0;
    // Asked before the send, so the source's code does not run while the channel is locked.
    const QString computerName = ask(m_sources.computerName);
    const bool sent = m_textChannel.send(
        port, broadcastIp(),
        [&] {
            // Uses the next number without claiming it; the second callback claims it once the
            // datagram is out. With a count of 6 the datagram carries 7, and if sending fails the
            // next attempt carries 7 again.
            datagram = UdpTextMessages::envelope(m_packetCount.load() + 1, computerName, message);
            return datagram;
        },
        [&] { number = ++m_packetCount; });
    // The log pads the number to three digits and the datagram to eight: packet 7 is "007" here
    // and "00000007" on the network.
    if (sent && debug)
        debugLog(QStringLiteral("sendBroadcastPacket:port: %1, packet_no: %2, message: %3.")
                     .arg(port).arg(QString::asprintf("%03lld", static_cast<long long>(number)),
                                    QString::fromUtf8(datagram)));
}

void BroadcastReports::sendN1mmBroadcastPacket(const QByteArray &xml, quint16 port, bool debug)
{
    if (!m_xmlChannel.send(port, broadcastIp(), [&xml] { return xml; }))
        return;
    if (debug)
        debugLog(QStringLiteral("sendN1mmBroadcastPacket:on port %1 adifXMLDoc: [%2]").arg(port).arg(QString::fromUtf8(xml)));
}

void BroadcastReports::sendText(const QString &message, bool debug)
{
    sendBroadcastPacket(m_textPort.load(), message, debug);
}

void BroadcastReports::sendRadioInfo(const QString &mode, double rxMHz, double txMHz)
{
    sendN1mmBroadcastPacket(N1mmXmlDocuments::composeN1mmRadioXml(mode, ask(m_sources.computerName),
                                                                  ask(m_sources.stationCallSign), rxMHz, txMHz),
                            m_xmlPort.load(), rigDebug());
}

void BroadcastReports::udpRadioReport(double rxMHz, double txMHz, const QString &band, const QString &mode,
                                      double power, bool oneHertzDigit)
{
    if (m_textOn)
        sendText(UdpTextMessages::radioReport(rxMHz, txMHz, band, mode, power, oneHertzDigit), rigDebug());
    if (m_xmlOn)
        sendRadioInfo(mode, rxMHz, txMHz);
}

void BroadcastReports::spotTuneReport(const DXSpotObject &spot)
{
    if (m_textOn)
        sendText(UdpTextMessages::spotTune(spot), rigDebug());
    // A qsx_megahertz of 0 means no separate transmit frequency, so the spot's own frequency
    // serves for both. UdpTextMessages::spotTune applies the same rule, and the two must stay
    // alike for the text and XML reports to agree.
    if (m_xmlOn)
        sendRadioInfo(spot.mode, spot.megahertz, spot.qsx_megahertz != 0.0 ? spot.qsx_megahertz : spot.megahertz);
}

void BroadcastReports::udpSpotReport(double rxMHz, double txMHz, const QString &band, const QString &mode,
                                     const QString &call, const QString &spotter, const QString &dxccName,
                                     const QString &comment, const QDateTime &time)
{
    if (m_textOn)
        sendText(UdpTextMessages::spotReport(rxMHz, txMHz, band, mode, call, spotter, dxccName, comment), rigDebug());
    if (m_xmlOn)
        sendN1mmBroadcastPacket(
            N1mmXmlDocuments::spotXml(ask(m_sources.computerName), call, rxMHz, spotter, comment, time),
            m_xmlPort.load(), rigDebug());
}

void BroadcastReports::udpLogReport(const QSOObject &qso)
{
    if (m_textOn)
        sendText(UdpTextMessages::logReport(qso), rigDebug());
    if (m_xmlOn)
        sendN1mmBroadcastPacket(N1mmXmlDocuments::contactInfoXml(qso), m_xmlPort.load(), rigDebug());
}

void BroadcastReports::udpRotorStatusReport(const QString &status)
{
    // The rotor reports have no XML twin, and their logging follows the rotor flag instead of the
    // rig flag.
    if (m_textOn)
        sendText(UdpTextMessages::rotorStatusReport(status), ask(m_sources.rotorDebug));
}

void BroadcastReports::udpRotorReport(double bearing, bool longPath, double distance)
{
    if (m_textOn)
        sendText(UdpTextMessages::rotorReport(bearing, longPath, distance), ask(m_sources.rotorDebug));
}

void BroadcastReports::udpAzElRotorReport(double azimuth, double elevation)
{
    if (m_textOn)
        sendText(UdpTextMessages::azElRotorReport(azimuth, elevation), ask(m_sources.rotorDebug));
}

void BroadcastReports::udpLookupReport(const DXSpotObject &spot)
{
    if (m_textOn)
        sendText(UdpTextMessages::lookupReport(spot), rigDebug());
}
