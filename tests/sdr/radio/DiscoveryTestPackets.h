#pragma once

#include "sdr/link/VITA.h"

#include <QByteArray>
#include <QtEndian>

namespace DiscoveryTestPackets {

// A VITA-49 discovery announcement as radios send it: type 3, class id with
// packet class 0xFFFF, both timestamps, the payload padded to whole words.
inline QByteArray vitaAnnouncement(const QByteArray &payload, quint16 packetClass = 0xFFFF)
{
    QByteArray padded = payload;
    padded.append(QByteArray(-padded.size() & 3, '\0'));
    VITA packet;
    packet.buffer = QByteArray(28, '\0') + padded;
    packet.packetType = 3;
    packet.classIdPresent = true;
    packet.tsi = 3;
    packet.tsf = 1;
    packet.packetSize = quint16(packet.buffer.size() / 4);
    packet.oui = VITA::flexRadioOui;
    packet.informationClassCode = 0x534C;
    packet.packetClassCode = packetClass;
    VITA::encodeVitaPacket(packet);
    return packet.buffer;
}

// The legacy fixed layout: tag 0x8013 little-endian at byte 4, model at 16,
// serial at 52, name from 88.
inline QByteArray legacyAnnouncement(const QByteArray &model, const QByteArray &serial, const QByteArray &name)
{
    QByteArray datagram(88, '\0');
    datagram[4] = char(0x13);
    datagram[5] = char(0x80);
    datagram.replace(16, model.size(), model);
    datagram.replace(52, serial.size(), serial);
    return datagram + name + QByteArray(1, '\0');
}

} // namespace DiscoveryTestPackets
