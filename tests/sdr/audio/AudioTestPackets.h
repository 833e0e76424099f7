#pragma once

#include "sdr/link/VITA.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>

// Received stream packets as the radio sends them: a 28-byte header (stream
// id, class id, both time stamps) in front of the payload.
inline QByteArray audioDatagram(std::uint16_t packetClass, std::uint32_t streamId, int count, const QByteArray &payload)
{
    VITA record;
    record.buffer = QByteArray(28, '\0') + payload;
    record.packetType = 3;
    record.classIdPresent = true;
    record.tsi = 3;
    record.tsf = 1;
    record.streamId = streamId;
    record.oui = VITA::flexRadioOui;
    record.informationClassCode = 0x534C;
    record.packetClassCode = packetClass;
    record.packetCount = std::uint16_t(count);
    record.packetSize = std::uint16_t(record.buffer.size() / 4);
    VITA::encodeVitaPacket(record);
    return record.buffer;
}

inline VITA audioPacket(std::uint16_t packetClass, int count, const QByteArray &payload = QByteArray(8, '\1'))
{
    return VITA(audioDatagram(packetClass, 0x4000008, count, payload));
}

inline std::uint32_t wordAt(const QByteArray &datagram, int word)
{
    return qFromBigEndian<quint32>(datagram.constData() + word * 4);
}
