/*
 * Translates between VITA-49 datagrams and packet fields. The constructor walks the optional
 * header words in their fixed order, moving an offset past each one present, and remembers where
 * it stops; payload later turns that offset into a pointer. encodeVitaPacket writes the words back
 * in the same order and relies on the caller having set the fields, the packet size and the
 * buffer's length beforehand.
 */
#include "sdr/link/VITA.h"

#include <QtEndian>

namespace {

// Does no bounds check: the caller makes sure that offset + 4 lies within the bytes.
std::uint32_t wordAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// A word that would run past the end is dropped; the buffer never grows. data() detaches a shared
// buffer, so other copies of it keep their bytes.
void putWord(QByteArray &bytes, qsizetype wordIndex, std::uint32_t value)
{
    const qsizetype offset = wordIndex * 4;
    if (offset + 4 > bytes.size())
        return;
    qToBigEndian<quint32>(value, bytes.data() + offset);
}

} // namespace

VITA::VITA(const QByteArray &datagram) : buffer(datagram)
{
    if (datagram.size() < minimumDecodedBytes)
        return;
    const std::uint32_t header = wordAt(datagram, 0);
    packetType = std::int32_t(header >> 28);
    classIdPresent = (header >> 27) & 1;
    trailerPresent = (header >> 26) & 1;
    tsi = (header >> 22) & 0x3;
    tsf = (header >> 20) & 0x3;
    packetCount = (header >> 16) & 0xF;
    packetSize = header & 0xFFFF;

    // 28 bytes hold the longest header, so every read below stays inside.
    qsizetype offset = 4;
    if (carriesStreamId(packetType)) {
        streamIdPresent = true;
        streamId = wordAt(datagram, offset);
        offset += 4;
    }
    if (classIdPresent) {
        oui = wordAt(datagram, offset);
        const std::uint32_t classWord = wordAt(datagram, offset + 4);
        informationClassCode = classWord >> 16;
        packetClassCode = classWord & 0xFFFF;
        offset += 8;
    }
    if (tsi != 0) {
        integerTimestamp = wordAt(datagram, offset);
        offset += 4;
    }
    if (tsf != 0) {
        fracTimeStamp0 = wordAt(datagram, offset);
        fracTimeStamp1 = wordAt(datagram, offset + 4);
        offset += 8;
    }
    m_payloadOffset = offset;

    // The trailer is the packet's last word by its own size field; a size that
    // points outside the datagram leaves it 0.
    if (trailerPresent && packetSize > 0 && qsizetype(packetSize) * 4 <= datagram.size())
        trailer = wordAt(datagram, (qsizetype(packetSize) - 1) * 4);

    // Measured from the datagram, not from packetSize. A 28-byte datagram with a full header and
    // the trailer bit set gives 28 - 28 - 4 = -4, which is held to 0.
    const qsizetype length = datagram.size() - offset - (trailerPresent ? 4 : 0);
    payloadLength = std::uint32_t(qMax<qsizetype>(0, length));
}

// A type 3 packet with a class identifier and both timestamps gives 1 + 1 + 2 + 1 + 2 = 7 words,
// or 28 bytes.
int VITA::headerWords() const
{
    int words = 1;
    if (carriesStreamId(packetType))
        ++words;
    if (classIdPresent)
        words += 2;
    if (tsi != 0)
        ++words;
    if (tsf != 0)
        words += 2;
    return words;
}

const char *VITA::payload() const
{
    if (m_payloadOffset < 0)
        return nullptr;
    return buffer.constData() + m_payloadOffset;
}

void VITA::encodeVitaPacket(VITA &packet)
{
    const std::uint32_t header = (std::uint32_t(packet.packetType) & 0xF) << 28
        | std::uint32_t(packet.classIdPresent) << 27 | std::uint32_t(packet.trailerPresent) << 26
        | (std::uint32_t(packet.tsi) & 0x3) << 22 | (std::uint32_t(packet.tsf) & 0x3) << 20
        | (std::uint32_t(packet.packetCount) & 0xF) << 16 | packet.packetSize;
    QByteArray &bytes = packet.buffer;
    putWord(bytes, 0, header);
    // Outgoing packets always carry a stream identifier.
    putWord(bytes, 1, packet.streamId);
    qsizetype index = 2;
    if (packet.classIdPresent) {
        putWord(bytes, 2, packet.oui);
        putWord(bytes, 3, std::uint32_t(packet.informationClassCode) << 16 | packet.packetClassCode);
        index = 4;
    }
    if (packet.tsi != 0)
        putWord(bytes, index++, packet.integerTimestamp);
    if (packet.tsf != 0) {
        putWord(bytes, index++, packet.fracTimeStamp0);
        putWord(bytes, index++, packet.fracTimeStamp1);
    }
    // Here payloadLength counts words: with index 7 and 128 payload words the trailer goes to word
    // 135, byte 540.
    if (packet.trailerPresent)
        putWord(bytes, index + packet.payloadLength, packet.trailer);
}
