/*
 * Checks how a datagram is decoded into header fields, payload and trailer, and how the header is
 * written back into a buffer. Most packets are built from 32-bit words by two helpers, so a test
 * can cut one short or give it a size that disagrees with its real length. The last test decodes a
 * packet that a separate Python process sends over local UDP, so the decoder also meets bytes the
 * helpers did not make.
 */
#include "sdr/link/VITA.h"

#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 value : values) {
        char word[4];
        qToBigEndian(value, word);
        // The length is passed because the four bytes have no terminating zero and may contain
        // zeros themselves.
        bytes.append(word, 4);
    }
    return bytes;
}

// Type 3, class id, TSI 3, TSF 1: seven header words.
QByteArray fullHeader(bool trailer, quint16 packetSize)
{
    // From the top: four bits of type, the class and trailer flags, two bits each of TSI and TSF
    // from bits 22 and 20, a four-bit count and a 16-bit size in words. Without a trailer and with
    // size 7 this gives 0x38D20007. The size is taken as given, so callers can pass a wrong one.
    const quint32 header = 3u << 28 | 1u << 27 | quint32(trailer) << 26 | 3u << 22 | 1u << 20 | 2u << 16 | packetSize;
    return words({header, 0x40000001, 0x001C2D, 0x12348002, 111, 222, 333});
}

} // namespace

TEST(VITATest, DatagramsUnderTwentyEightBytesDecodeNothing)
{
    const QByteArray packet = fullHeader(false, 7);
    // One byte less than seven words of four. The type is present in those 27 bytes, yet the
    // fields keep their defaults; only the buffer holds what arrived.
    const VITA shortPacket(packet.left(27));
    EXPECT_EQ(shortPacket.packetType, 0);
    EXPECT_FALSE(shortPacket.classIdPresent);
    EXPECT_EQ(shortPacket.streamId, 0u);
    EXPECT_EQ(shortPacket.payload(), nullptr);
    EXPECT_EQ(shortPacket.payloadLength, 0u);
    EXPECT_EQ(shortPacket.buffer.size(), 27);

    const VITA decoded(packet);
    EXPECT_EQ(decoded.packetType, 3);
    EXPECT_TRUE(decoded.classIdPresent);
    EXPECT_TRUE(decoded.streamIdPresent);
    EXPECT_EQ(decoded.tsi, 3);
    EXPECT_EQ(decoded.tsf, 1);
    EXPECT_EQ(decoded.packetCount, 2);
    EXPECT_EQ(decoded.packetSize, 7);
    EXPECT_EQ(decoded.streamId, 0x40000001u);
    EXPECT_EQ(decoded.oui, 0x001C2Du);
    EXPECT_EQ(decoded.informationClassCode, 0x1234);
    EXPECT_EQ(decoded.packetClassCode, 0x8002);
    EXPECT_EQ(decoded.integerTimestamp, 111u);
    EXPECT_EQ(decoded.fracTimeStamp0, 222u);
    EXPECT_EQ(decoded.fracTimeStamp1, 333u);
    // With exactly 28 bytes the pointer is not null but stands at the end of the buffer, so
    // readers must go by the length.
    EXPECT_EQ(decoded.payload(), decoded.buffer.constData() + 28);
    EXPECT_EQ(decoded.payloadLength, 0u);
}

TEST(VITATest, PacketsWithoutStreamIdCarryTheirClassIdAtByteFour)
{
    // No stream identifier and no timestamps: one header word and two class words take 4 + 8 = 12
    // bytes, and the payload starts there.
    const quint32 header = 4u << 28 | 1u << 27;
    const VITA packet(words({header, 0x001C2D, 0x0000FFFF, 0, 0, 0, 0, 0x41424344}));
    EXPECT_FALSE(packet.streamIdPresent);
    EXPECT_EQ(packet.oui, 0x001C2Du);
    EXPECT_EQ(packet.packetClassCode, 0xFFFF);
    EXPECT_EQ(packet.payload(), packet.buffer.constData() + 12);
    EXPECT_EQ(packet.payloadLength, 20u);
}

TEST(VITATest, TheTrailerIsTheLastWordByThePacketsOwnSize)
{
    const QByteArray payload = words({0xAAAAAAAA, 0xBBBBBBBB});
    const VITA plain(fullHeader(false, 9) + payload);
    EXPECT_EQ(plain.payloadLength, 8u);
    EXPECT_EQ(plain.trailer, 0u);

    // Ten words are seven of header, two of payload and the trailer, which therefore starts at
    // byte 9 × 4 = 36.
    const VITA withTrailer(fullHeader(true, 10) + payload + words({0xCAFEF00D}));
    EXPECT_EQ(withTrailer.trailer, 0xCAFEF00Du);
    EXPECT_EQ(withTrailer.payloadLength, 8u) << "datagram length less 32";
    EXPECT_EQ(qFromBigEndian<quint32>(withTrailer.payload()), 0xAAAAAAAAu);

    // The datagram really has 10 words. Size 0 has no last word, 11 puts it at byte 40, just past
    // the end, and 0xFFFF far beyond; each must give 0 instead of a read outside the buffer.
    for (const quint16 size : {quint16(0), quint16(11), quint16(0xFFFF)}) {
        const VITA outside(fullHeader(true, size) + payload + words({0xCAFEF00D}));
        EXPECT_EQ(outside.trailer, 0u) << "packet size " << size;
    }
    // A trailer flag on a header-only datagram gives no negative length.
    EXPECT_EQ(VITA(fullHeader(true, 7)).payloadLength, 0u);
}

TEST(VITATest, EncodingWritesTheHeaderWordsBigEndian)
{
    VITA packet;
    // The caller sizes the buffer beforehand: 28 bytes of header, 8 of payload and 4 for a
    // trailer.
    packet.buffer = QByteArray(7 * 4 + 8 + 4, '\0');
    packet.buffer.replace(28, 8, words({0x01020304, 0x05060708}));
    packet.packetType = 1;
    packet.classIdPresent = true;
    packet.tsi = 3;
    packet.tsf = 1;
    packet.packetCount = 5;
    packet.packetSize = 300;
    packet.streamId = 0x84000000;
    packet.oui = 0x001C2D;
    packet.informationClassCode = 0x534C;
    packet.packetClassCode = 0x03E3;
    packet.integerTimestamp = 7;
    packet.fracTimeStamp0 = 8;
    packet.fracTimeStamp1 = 9;
    VITA::encodeVitaPacket(packet);
    // In the first word, type 1 and the class flag give 18, TSI 3 and TSF 1 give d, the count
    // gives 5, and 300 is 012c.
    EXPECT_EQ(packet.buffer.left(28).toHex(' '),
              QByteArray("18 d5 01 2c 84 00 00 00 00 00 1c 2d 53 4c 03 e3 00 00 00 07 00 00 00 08 00 00 00 09"));
    EXPECT_EQ(packet.buffer.mid(28, 8), words({0x01020304, 0x05060708})) << "the payload is left alone";

    // The count has four bits, so 17 is written as 1 and the second byte becomes d1. The trailer
    // flag turns 18 into 1c.
    packet.packetCount = 17;
    packet.trailerPresent = true;
    packet.trailer = 0x11223344;
    packet.payloadLength = 2;
    VITA::encodeVitaPacket(packet);
    EXPECT_EQ(packet.buffer.left(4).toHex(' '), QByteArray("1c d1 01 2c"));
    // Byte 36 is the 28 of the header plus two payload words of four bytes.
    EXPECT_EQ(packet.buffer.mid(36, 4), words({0x11223344}));
    // Size 300 would put the trailer at byte 1196, while the buffer has 40.
    EXPECT_EQ(VITA(packet.buffer).trailer, 0u) << "size 300 lies outside this buffer";
}

TEST(VITATest, TheFakeRadiosMeterPacketsDecode)
{
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port. Binding comes before the radio starts because the
    // radio needs the number and its first packets must find the socket open.
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    PythonTestServer radio(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                           {QStringLiteral("--vita-port"), QString::number(receiver.localPort())});
    ASSERT_TRUE(radio.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return receiver.hasPendingDatagrams(); }));
    const VITA packet(receiver.receiveDatagram().data());
    EXPECT_EQ(packet.packetType, 3);
    EXPECT_EQ(packet.oui, VITA::flexRadioOui);
    EXPECT_EQ(packet.packetClassCode, 0x8002);
    EXPECT_EQ(packet.streamId, 0x700u);
    ASSERT_EQ(packet.payloadLength, 8u);
    EXPECT_EQ(qFromBigEndian<quint16>(packet.payload()), 1);
    // The values are signed: read as unsigned, -200 would be 65336.
    EXPECT_EQ(qFromBigEndian<qint16>(packet.payload() + 2), -200);
    EXPECT_EQ(qFromBigEndian<qint16>(packet.payload() + 6), 1000);
}
