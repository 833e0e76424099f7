#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <initializer_list>
#include <utility>

// A VITA-49 packet as the radio sends it: stream id (types 1 and 3 only),
// class id, both timestamps, no trailer; the size field counts the
// datagram's words.
inline QByteArray radioPacket(std::uint32_t packetType, std::uint16_t packetClass, std::uint32_t streamId,
                              const QByteArray &payload, std::uint32_t oui = 0x001C2D)
{
    QByteArray padded = payload;
    padded.append(QByteArray((4 - payload.size() % 4) % 4, '\0'));
    const bool withStreamId = packetType == 1 || packetType == 3;
    const int headerWords = withStreamId ? 7 : 6;
    const std::uint32_t words = std::uint32_t(headerWords) + std::uint32_t(padded.size() / 4);
    const std::uint32_t header = packetType << 28 | 1u << 27 | 3u << 22 | 1u << 20 | words;
    QByteArray bytes(headerWords * 4, '\0');
    int index = 0;
    qToBigEndian<quint32>(header, bytes.data() + 4 * index++);
    if (withStreamId)
        qToBigEndian<quint32>(streamId, bytes.data() + 4 * index++);
    qToBigEndian<quint32>(oui, bytes.data() + 4 * index++);
    qToBigEndian<quint32>(0x534C0000u | packetClass, bytes.data() + 4 * index++);
    return bytes + padded;
}

// A meter payload: (number, raw value) entries, 16 bits each, big-endian.
inline QByteArray meterPayload(std::initializer_list<std::pair<qint16, qint16>> entries)
{
    QByteArray bytes;
    for (const auto &[number, value] : entries) {
        char entry[4];
        qToBigEndian<qint16>(number, entry);
        qToBigEndian<qint16>(value, entry + 2);
        bytes.append(entry, 4);
    }
    return bytes;
}
