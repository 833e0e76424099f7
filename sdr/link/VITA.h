#pragma once

#include <QByteArray>
#include <cstdint>

// One VITA-49 packet as the radio's UDP streams carry it. Decoding a datagram
// reads its header words (all big-endian) and marks where the payload starts;
// the payload is never copied. Encoding writes the header fields into the
// front of a buffer the sender has already filled with the payload.
//
// The fields are plain public members: the stream objects build outgoing
// packets field by field.
class VITA
{
public:
    // The smallest datagram that is decoded; shorter ones leave every field 0.
    static constexpr qsizetype minimumDecodedBytes = 28;
    // The OUI that the radio's own packets carry.
    static constexpr std::uint32_t flexRadioOui = 0x001C2D;

    VITA() = default;
    // Decodes the datagram; never fails.
    explicit VITA(const QByteArray &datagram);

    // Writes the packet's header (and its trailer, when it has one) into its
    // own buffer, which must be large enough for header, payload and trailer.
    static void encodeVitaPacket(VITA &packet);

    // Header words before the payload that the header fields announce.
    int headerWords() const;
    // The first payload byte inside buffer, or nullptr when nothing was decoded.
    const char *payload() const;

    QByteArray buffer;
    std::int32_t packetType = 0;
    bool classIdPresent = false;
    bool trailerPresent = false;
    bool streamIdPresent = false;
    std::uint16_t tsi = 0;
    std::uint16_t tsf = 0;
    std::uint16_t packetCount = 0;
    std::uint16_t packetSize = 0;
    std::uint16_t informationClassCode = 0;
    std::uint16_t packetClassCode = 0;
    std::uint32_t integerTimestamp = 0;
    std::uint32_t fracTimeStamp0 = 0;
    std::uint32_t fracTimeStamp1 = 0;
    std::uint32_t oui = 0;
    std::uint32_t streamId = 0;
    // Decoded: the payload's length in bytes. To encode: its length in words,
    // which places the trailer.
    std::uint32_t payloadLength = 0;
    std::uint32_t trailer = 0;
    // The radio's firmware version, stamped by the receiver so payload readers
    // can pick their layout.
    double fversion = 0.0;

private:
    static bool carriesStreamId(std::int32_t type) { return type == 1 || type == 3; }

    qsizetype m_payloadOffset = -1;
};
