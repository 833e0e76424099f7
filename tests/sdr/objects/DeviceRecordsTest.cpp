/*
 * Checks that status lines from the radio fill the device records, and that records survive being
 * archived and read back. A status begins with the record's key, number or handle, followed mostly
 * by key=value words. fromStatus builds a new record, while applyStatus updates an existing one.
 * Reading an archive yields an empty optional when the bytes, the class or a field's type do not
 * fit.
 */
#include "platform/KeyedArchive.h"
#include "sdr/objects/MemorySlot.h"
#include "sdr/objects/RadioDeviceRecords.h"
#include "sdr/objects/Xvtr.h"

#include <QCborValue>
#include <gtest/gtest.h>

TEST(DeviceRecordsTest, StatusesFillTheRecordsFields)
{
    const Xvtr xvtr = Xvtr::fromStatus(u"2 name=2m rf_freq=144.0 if_freq=28.0 lo_error=0.00001 rx_only=5 "
                                       u"is_valid=1 in_use=0 junk order=3");
    EXPECT_EQ(xvtr.key, QStringLiteral("2"));
    EXPECT_EQ(xvtr.name, QStringLiteral("2m"));
    EXPECT_DOUBLE_EQ(xvtr.rf_freq, 144.0);
    EXPECT_DOUBLE_EQ(xvtr.lo_error, 10.0) << "the oscillator error is kept times 1,000,000";
    EXPECT_EQ(xvtr.rx_only, 1.0) << "flags are 0 or 1";
    EXPECT_EQ(xvtr.in_use, 0.0);
    EXPECT_EQ(xvtr.order, 3.0) << "a word without \"=\" loses only itself";
    EXPECT_EQ(Xvtr::fromStatus(u"4").in_use, 1.0) << "in use until the status says otherwise";

    // Neither permanent nor width is in the status, so both stay 0.
    const TNF tnf = TNF::fromStatus(u"7 freq=14.0741 depth=2");
    EXPECT_EQ(tnf.tnf_id, 7);
    EXPECT_DOUBLE_EQ(tnf.frequency, 14.0741);
    EXPECT_EQ(tnf.depth, 2);
    EXPECT_EQ(tnf.permanent, 0);
    EXPECT_EQ(tnf.width, 0.0);

    const Client bare = Client::fromStatus(u"0x1A2B connected");
    EXPECT_EQ(bare.clientHandle, QStringLiteral("0x1A2B"));
    EXPECT_EQ(bare.clientStatus, QStringLiteral("connected"));
    // The text fields are optionals, so a word that never came can be told from one that came
    // empty.
    EXPECT_FALSE(bare.program || bare.station || bare.clientId);
    EXPECT_FALSE(bare.forced || bare.wanValidationFailed || bare.duplicateClientId || bare.localPtt);
    const Client full = Client::fromStatus(u"0x1A2B connected client_id=AB-12 program=SmartSDR-Win station=Desk "
                                           u"local_ptt=1 forced=0");
    EXPECT_EQ(full.program, QStringLiteral("SmartSDR-Win"));
    EXPECT_TRUE(full.localPtt);
    EXPECT_FALSE(full.forced);

    Amplifier amplifier;
    amplifier.applyStatus(u"0x10 model=PGXL serial_num=1234 ant=ANT1 state=IDLE");
    // The handle is replaced without being compared with the old one, so the caller has to pick
    // the record a status belongs to.
    amplifier.applyStatus(u"0x11 state=OPERATE");
    EXPECT_EQ(amplifier.handle, QStringLiteral("0x11"));
    EXPECT_EQ(amplifier.model, QStringLiteral("PGXL")) << "a later status overwrites only what it carries";
    EXPECT_EQ(amplifier.state, QStringLiteral("OPERATE"));
    USBCable cable;
    cable.applyStatus(u"A1B2 type=cat enable=1 band=20");
    EXPECT_EQ(cable.handle, QStringLiteral("A1B2"));
    EXPECT_EQ(cable.band, QStringLiteral("20"));
    EXPECT_FALSE(cable.speed.has_value());

    const MemorySlot memory = MemorySlot::fromStatus(u"3 owner=K1ABC freq=14.2 repeater=SIMPLEX rf_power=50");
    EXPECT_EQ(memory.number, QStringLiteral("3"));
    // The status word repeater fills offset_direction; the field does not share its name.
    EXPECT_EQ(memory.offset_direction, QStringLiteral("SIMPLEX"));
    EXPECT_FALSE(memory.rf_power.has_value()) << "no status carries the power";
}

TEST(DeviceRecordsTest, MemorySlotArchivesItsTwentyOneTextFields)
{
    MemorySlot slot;
    slot.number = QStringLiteral("9");
    int counter = 0;
    // The order of this list fixes the numbers: owner is v1, rf_power v11 and digu_offset v21.
    // Distinct values expose two fields swapped in the archive. A new archived text field belongs
    // here too, with the count below raised.
    for (std::optional<QString> *field :
         {&slot.owner, &slot.group, &slot.freq, &slot.name, &slot.mode, &slot.step, &slot.offset_direction,
          &slot.repeater_offset, &slot.tone_mode, &slot.tone_value, &slot.rf_power, &slot.rx_filter_low,
          &slot.rx_filter_high, &slot.highlight, &slot.highlight_color, &slot.squelch, &slot.squelch_level,
          &slot.rtty_mark, &slot.rtty_shift, &slot.digl_offset, &slot.digu_offset})
        *field = QStringLiteral("v%1").arg(++counter);
    ASSERT_EQ(counter, 21);
    // These two, like the number above, get values other than their defaults so that the checks at
    // the end can show they are not archived.
    slot.marker_x = 4.0;
    slot.label_rect = QRectF(1, 2, 3, 4);
    const std::optional<MemorySlot> back = MemorySlot::fromArchivedData(slot.archivedData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, QStringLiteral("v1"));
    EXPECT_EQ(back->rf_power, QStringLiteral("v11"));
    EXPECT_EQ(back->digu_offset, QStringLiteral("v21"));
    EXPECT_EQ(back->toArchive(), slot.toArchive()) << "every archived field comes back";
    EXPECT_FALSE(back->number.has_value());
    EXPECT_EQ(back->marker_x, 0.0);
    EXPECT_TRUE(back->label_rect.isNull());
}

TEST(DeviceRecordsTest, ArchivesOfTheWrongKindAreRefused)
{
    Xvtr xvtr = Xvtr::fromStatus(u"1 name=70cm rf_freq=432.0 lo_error=0.000002");
    const std::optional<Xvtr> back = Xvtr::fromArchivedData(xvtr.archivedData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("70cm"));
    // The archive holds the error already multiplied: 0.000002 becomes 2. Multiplying again on
    // reading would give 2000000.
    EXPECT_DOUBLE_EQ(back->lo_error, 2.0);
    EXPECT_EQ(back->in_use, 1.0);

    QCborMap textFrequency = xvtr.toArchive();
    // Text that spells a valid number is still refused, not converted, and the error must name the
    // key.
    textFrequency.insert(QStringLiteral("rf_freq"), QStringLiteral("432.0"));
    QString error;
    EXPECT_FALSE(Xvtr::fromArchivedData(KeyedArchive::encode(QCborValue(textFrequency)), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("rf_freq"))) << error.toStdString();

    QCborMap numberName = MemorySlot().toArchive();
    // The opposite mismatch: a number where the slot expects text.
    numberName.insert(QStringLiteral("name"), 5);
    EXPECT_FALSE(MemorySlot::fromArchive(numberName));
    // This archive is well formed and differs only in its class, whereas the bytes below are no
    // archive at all.
    EXPECT_FALSE(Xvtr::fromArchivedData(MemorySlot().archivedData())) << "another class is refused";
    EXPECT_FALSE(Xvtr::fromArchivedData(QByteArray("not an archive")));
}
