/*
 * Feeds hand-built datagrams to DiscoveryDatagram::parse and checks the radio record that comes
 * back. Two layouts are covered: a VITA packet whose payload is text of key=value pieces, and a
 * legacy record with fields at fixed offsets. The tests keep three results apart: no record at
 * all, a record whose fields have no value, and fields that hold an empty value. The second
 * argument of parse is the sender's address, which serves as the radio's address in the legacy
 * layout, while an ip key in the text wins over it.
 */
#include "sdr/radio/DiscoveryDatagram.h"

#include "tests/sdr/radio/DiscoveryTestPackets.h"

#include <gtest/gtest.h>

using DiscoveryTestPackets::legacyAnnouncement;
using DiscoveryTestPackets::vitaAnnouncement;

namespace {

// Callers dereference the result directly, so this suits payloads that are expected to give a
// record.
std::shared_ptr<RadioInstance> parsed(const QByteArray &payload)
{
    return DiscoveryDatagram::parse(vitaAnnouncement(payload), QStringLiteral("192.0.2.9"));
}

} // namespace

TEST(DiscoveryDatagramTest, AnAnnouncementFillsTheRecordKeyByKey)
{
    const auto record = parsed("serial=A-B-C-D nickname= version=3.3.28.0 ip=127.0.0.1 port=4992 status=Available "
                               "model=FLEX-6700 callsign=K1ABC discovery_protocol_version=3.0.0.1 "
                               "available_slices=3 max_slices=4 available_panadapters=x gui_client_hosts=h "
                               "gui_client_ips=1.2.3.4,5.6.7.8 gui_client_stations=s gui_client_programs= "
                               "requires_additional_license=1 fpc_mac=00:1c turf_region=EU abc a=b=c");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->serialNum, QStringLiteral("A-B-C-D"));
    // The empty nickname is replaced by the last two groups of the serial, A-B-C-D giving C-D.
    EXPECT_EQ(record->name, QStringLiteral("C-D"));
    EXPECT_EQ(record->ipAddress, QStringLiteral("127.0.0.1")) << "not the sender's address";
    EXPECT_EQ(record->port, 4992);
    EXPECT_EQ(record->status, QStringLiteral("Available"));
    EXPECT_EQ(record->model, QStringLiteral("FLEX-6700"));
    EXPECT_EQ(record->callsign, QStringLiteral("K1ABC"));
    EXPECT_DOUBLE_EQ(record->fversion, 3.3);
    EXPECT_TRUE(record->supportsNewPan);
    EXPECT_DOUBLE_EQ(record->pversion, 3.0);
    EXPECT_EQ(record->availableSlices, 3);
    EXPECT_EQ(record->maxSlices, 4);
    EXPECT_EQ(record->availablePanadapters, 0) << "not a number reads 0";
    EXPECT_EQ(record->guiClientHosts, QStringList{QStringLiteral("h")});
    EXPECT_EQ(record->guiClientIps, (QStringList{QStringLiteral("1.2.3.4"), QStringLiteral("5.6.7.8")}));
    EXPECT_EQ(record->guiClientPrograms, QStringList()) << "an empty value gives an empty list";
    // The handles key is absent from the text, so the field has no value; the programs key above
    // is there but empty and gives an empty list.
    EXPECT_FALSE(record->guiClientHandles.has_value());
    EXPECT_EQ(record->requires_additional_license, 1);
    EXPECT_FALSE(record->wanRadio);
}

TEST(DiscoveryDatagramTest, NicknamesAndPiecesReadAsRadiosWriteThem)
{
    // Pieces are read from left to right. The empty nickname comes before the serial here, so the
    // name is set but empty; with no nickname piece, as below, it has no value.
    EXPECT_EQ(parsed("nickname= serial=A-B-C-D")->name, QString()) << "named from the serial known so far";
    // The value ends at a second "=", so "=2" is dropped.
    EXPECT_EQ(parsed("serial=A-B-C-D nickname=Shack=2")->name, QStringLiteral("Shack"));
    EXPECT_FALSE(parsed("serial=A-B-C-D")->name.has_value());
    EXPECT_EQ(parsed("serial=A-B-C-D  port=-7")->port, -7) << "an empty piece between two blanks is skipped";
    // A number too large for 32 bits stops at the largest int instead of wrapping.
    EXPECT_EQ(parsed("port=99999999999")->port, 2147483647);
}

TEST(DiscoveryDatagramTest, PaddingBelongsToNoValue)
{
    // 3 + 13 bytes: the packet pads with three NULs, and radios may add more.
    const auto record = DiscoveryDatagram::parse(vitaAnnouncement(QByteArray("serial=A-B-C-D status=Available")
                                                                  + QByteArray(4, '\0')),
                                                 QString());
    // The text is 31 bytes and the test adds four NULs, so the packet builder adds one more to
    // reach 36. Status is the last key, and none of the five may end up in its value.
    EXPECT_EQ(record->status, QStringLiteral("Available"));
}

TEST(DiscoveryDatagramTest, WhatIsNoAnnouncementGivesNoRecord)
{
    const QByteArray announcement = vitaAnnouncement("serial=A-B-C-D");
    // The legacy tag sits in bytes 4 and 5, so fewer than six bytes cannot hold it.
    for (int size = 0; size < 6; ++size)
        EXPECT_FALSE(DiscoveryDatagram::parse(announcement.left(size), QString())) << size << " bytes";
    // The header built here takes 28 bytes. One byte less is no packet; exactly 28 is a packet
    // with an empty payload.
    EXPECT_FALSE(DiscoveryDatagram::parse(announcement.left(27), QString()));
    EXPECT_TRUE(DiscoveryDatagram::parse(announcement.left(28), QString())) << "an empty record: no serial yet";
    EXPECT_FALSE(DiscoveryDatagram::parse(vitaAnnouncement("serial=A-B-C-D", 0x8002), QString()));

    QByteArray withoutClassId = announcement;
    // Bit 0x08 of the first byte says that a class id is present; the rest of the packet stays as
    // it was.
    withoutClassId[0] = char(withoutClassId[0] & ~0x08);
    EXPECT_FALSE(DiscoveryDatagram::parse(withoutClassId, QString()));

    // The two escaped bytes are one UTF-8 letter. The serial is plain ASCII, yet it is given up
    // with the rest of the payload.
    const auto nonAscii = DiscoveryDatagram::parse(vitaAnnouncement("serial=A-B-C-D nickname=Z\xC3\xBCrich"), QString());
    ASSERT_TRUE(nonAscii);
    EXPECT_FALSE(nonAscii->serialNum.has_value()) << "a payload that is not ASCII gives an empty record";
}

TEST(DiscoveryDatagramTest, LegacyRecordsAreReadInsideTheDatagram)
{
    const auto record = DiscoveryDatagram::parse(legacyAnnouncement("FLEX-6500", "A-B-C-D", ""),
                                                 QStringLiteral("192.0.2.9"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->model, QStringLiteral("FLEX-6500"));
    EXPECT_EQ(record->serialNum, QStringLiteral("A-B-C-D"));
    EXPECT_EQ(record->name, QStringLiteral("C-D"));
    EXPECT_EQ(record->ipAddress, QStringLiteral("192.0.2.9"));
    EXPECT_EQ(record->port, 4992);
    EXPECT_FALSE(record->status.has_value());

    EXPECT_EQ(DiscoveryDatagram::parse(legacyAnnouncement("M", "S-1", "Shack"), QString())->name,
              QStringLiteral("Shack"));

    // Fields without a NUL end where the field or the datagram does.
    QByteArray unterminated = legacyAnnouncement(QByteArray(36, 'M'), QByteArray(36, 'S'), "");
    // Model fills bytes 16 to 51 and serial 52 to 87, so cutting at 88 removes the last NUL and
    // ends the datagram exactly with the serial.
    unterminated.truncate(88);
    const auto cut = DiscoveryDatagram::parse(unterminated, QString());
    EXPECT_EQ(cut->model, QString(36, u'M'));
    EXPECT_EQ(cut->serialNum, QString(36, u'S'));
    EXPECT_EQ(cut->name, QString());
    const auto tagOnly = DiscoveryDatagram::parse(unterminated.left(6), QString());
    ASSERT_TRUE(tagOnly) << "the tag alone still makes a (serial-less) record";
    EXPECT_EQ(tagOnly->serialNum, QString());
    // 60 - 52 leaves eight bytes of the serial.
    EXPECT_EQ(DiscoveryDatagram::parse(unterminated.left(60), QString())->serialNum, QStringLiteral("SSSSSSSS"));
}
