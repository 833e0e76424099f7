/*
 * Feeds status lines to a radio and checks what they leave behind: slices in numbered slots,
 * panadapters, waterfalls and meters in the stream tables, and the notifications posted about
 * them. Most tests hand lines to the fixture's radio with feed() and read the result afterwards;
 * where work continues on another queue, they drain it or wait for the note first. Lines that are
 * dropped are told apart by their log texts. The last test sends similar lines from a fake radio
 * process over a connection, so it has to wait for the script's final line before it reads
 * anything.
 */
#include "sdr/link/RadioStreamTables.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/radio/RadioStatusTestFixture.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"

namespace {

// Each field repeats the meter's number. Together 7.src=SLC and 7.num=0 tie meter 7 to slice 0,
// and 7.nam is the name the slice finds it by.
const QString sliceMeterLine =
    QStringLiteral("S0|meter 7.src=SLC#7.num=0#7.nam=LEVEL#7.low=-150.0#7.hi=20.0#7.desc=Signal#7.unit=dBm#7.fps=10#");

std::shared_ptr<Meter> meterNumbered(Radio &radio, const QString &number)
{
    // The cast gives null for a missing number and also for an entry of another type, so a null
    // result means only that no Meter is stored under that number.
    return std::dynamic_pointer_cast<Meter>(radio.streamTables()->meters.find(number));
}

} // namespace

TEST_F(RadioStatusTest, SliceLinesCreateFeedAndRemoveTheSlice)
{
    HeardStatusNotes notes({QStringLiteral("SliceCreated"), QStringLiteral("SliceDeleted")}, radio);
    QString frequencyWhenAnnounced;
    // The frequency is read inside the callback, which shows that the values of the creating line
    // were already in the slice when it was announced.
    const auto token = SdrNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("SliceCreated"), [&](const SdrNotification &note) {
            // The notification centre is shared by the whole process, so slices of other radios
            // are ignored here.
            if (const std::shared_ptr<Slice> created = note.objectAs<Slice>(); created->radio() == radio)
                frequencyWhenAnnounced = created->sliceFrequency().toString();
        });
    std::optional<QString> readAtOnce;
    // Parsing and reading share one block, with no wait between them. A slice that took its first
    // values later, on its own queue, would fail here.
    radio->radioRunQueue()->sync([&] {
        radio->parseRadioStream(QStringLiteral("S0|slice 0 in_use=1 RF_frequency=14.074000 mode=USB"));
        readAtOnce = radio->sliceObjectAt(0)->sliceFrequency().toString();
    });
    EXPECT_EQ(readAtOnce, QStringLiteral("14.074000")); // the first line is applied before the parser goes on
    const std::shared_ptr<Slice> slice = radio->sliceObjectAt(0);
    ASSERT_TRUE(slice);
    ASSERT_TRUE(TestWait::until([&] { return notes.heard.contains(QStringLiteral("SliceCreated")); }));
    // std::any keeps the exact pointer type, and observers must ask for that same type. Slices
    // travel as Slice pointers, panadapters further down as pointers to their base type.
    EXPECT_EQ(notes.objects.front().type(), typeid(std::shared_ptr<Slice>));
    EXPECT_EQ(frequencyWhenAnnounced, QStringLiteral("14.074000"));
    SdrNotificationCenter::defaultCenter().removeObserver(token);

    // Later lines wait their turn on the slice's own queue.
    feed(QStringLiteral("S0|slice 0 RF_frequency=7.100000"));
    // The slice's queue goes first because its work may hand something on to the main queue;
    // draining main first could miss that.
    slice->sliceRunQueue()->drain();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(slice->sliceFrequency().toString(), QStringLiteral("7.100000"));

    // The second line arrives after the slot was emptied. Without in_use=1 it must not bring the
    // slice back, so the slot stays null and no second SliceCreated is heard.
    feed({QStringLiteral("S0|slice 0 in_use=0"), QStringLiteral("S0|slice 0 RF_frequency=3.5")});
    EXPECT_EQ(radio->sliceObjectAt(0), nullptr);
    EXPECT_EQ(notes.heard, (QStringList{QStringLiteral("SliceCreated"), QStringLiteral("SliceDeleted")}));
}

// The H line gives our handle without a 0x prefix, while client_handle carries one. Slice 2 must
// still count as ours, and slice 1, with handle 2, as another client's.
TEST_F(RadioStatusTest, AnotherClientsSliceIsKeptButNotAnnounced)
{
    radio->storeIsGui(true);
    HeardStatusNotes notes({QStringLiteral("SliceCreated"), QStringLiteral("SliceDeleted")}, radio);
    LogCapture log;
    // The handle counts from its own line on, before its publication has run.
    feed({QStringLiteral("H00000001"), QStringLiteral("S0|slice 1 in_use=1 client_handle=0x00000002"),
          QStringLiteral("S0|slice 2 in_use=1 client_handle=0x00000001")});
    EXPECT_TRUE(radio->sliceObjectAt(1));
    // Both announcements would come in line order: once ours is heard, theirs would have been.
    ASSERT_TRUE(TestWait::until([&] { return !notes.heard.isEmpty(); }));
    ASSERT_EQ(notes.objects.size(), 1u);
    EXPECT_EQ(std::any_cast<std::shared_ptr<Slice>>(notes.objects.front()), radio->sliceObjectAt(2));
    // Removing another client's slice empties its slot as usual, but only the log tells of it: the
    // one note heard stays the creation of slice 2.
    feed(QStringLiteral("S0|slice 1 in_use=0"));
    EXPECT_FALSE(radio->sliceObjectAt(1));
    EXPECT_TRUE(log.contains(QStringLiteral("parseSliceToken:delete slice - not ours")));
    EXPECT_EQ(notes.heard.size(), 1);
}

TEST_F(RadioStatusTest, SliceLinesWithoutAPlaceAreDropped)
{
    LogCapture log;
    feed({QStringLiteral("S0|slice 8 in_use=1"), QStringLiteral("S0|slice -1 in_use=1"),
          QStringLiteral("S0|slice x in_use=1"), QStringLiteral("S0|slice"), QStringLiteral("S0|slice 3 mode=USB")});
    for (int place = 0; place < SdrRadioLink::sliceSlotCount; ++place)
        EXPECT_FALSE(radio->sliceObjectAt(place)) << place;
    // Five lines but four messages: 8, -1, x and the missing number have no place from 0 to 7.
    // Slice 3 has a valid place and is dropped for another reason: nothing is there yet and the
    // line lacks in_use=1.
    EXPECT_EQ(log.count(QStringLiteral("parseSliceToken:no slice number 0 to 7")), 4);
}

TEST_F(RadioStatusTest, APanadapterIsAnnouncedOnceItsWaterfallCame)
{
    feed(QStringLiteral("H00000001"));
    HeardStatusNotes notes({QStringLiteral("PanafallCreated"), QStringLiteral("PanafallDeleted")});
    feed(QStringLiteral("S0|display pan 0x40000000 center=14.100000 waterfall=0x42000000 client_handle=0x00000001"));
    // The pan line already names its waterfall, but that stream has no line of its own yet, so the
    // announcement is held back. The center update that follows does not release it either.
    EXPECT_TRUE(notes.heard.isEmpty());
    feed(QStringLiteral("S0|display pan 0x40000000 center=14.2"));
    feed(QStringLiteral("S0|display waterfall 0x42000000 auto_black=1"));
    EXPECT_EQ(notes.heard, QStringList{QStringLiteral("PanafallCreated")});
    RadioStreamTables &tables = *radio->streamTables();
    const auto pan = std::dynamic_pointer_cast<PlainStreamObject>(tables.panafalls.find(QStringLiteral("0x40000000")));
    const std::shared_ptr<RadioStreamObject> waterfall = tables.waterfalls.find(QStringLiteral("0x42000000"));
    ASSERT_TRUE(pan && waterfall);
    EXPECT_EQ(pan->partner(), waterfall);
    // any_cast needs the exact stored type, here the base pointer, although the object itself is a
    // PlainStreamObject.
    EXPECT_EQ(std::any_cast<std::shared_ptr<RadioStreamObject>>(notes.objects.front()), pan);

    // A waterfall's removal is not announced; a panadapter's always is, ours or not.
    feed({QStringLiteral("S0|display waterfall 0x42000000 removed"),
          QStringLiteral("S0|display pan 0x40000001 client_handle=0x99"),
          QStringLiteral("S0|display pan 0x40000001 removed")});
    EXPECT_FALSE(tables.waterfalls.find(QStringLiteral("0x42000000")));
    EXPECT_FALSE(tables.panafalls.find(QStringLiteral("0x40000001")));
    // Panadapter 0x40000001 belongs to another handle and never got a waterfall, so its creation
    // was not announced, yet its removal is. The removed waterfall adds nothing, which leaves one
    // note of each kind.
    EXPECT_EQ(notes.heard, (QStringList{QStringLiteral("PanafallCreated"), QStringLiteral("PanafallDeleted")}));
}

TEST_F(RadioStatusTest, DisplayLinesWithoutAStreamIdAreDropped)
{
    LogCapture log;
    feed({QStringLiteral("S0|display pan"), QStringLiteral("S0|display pan  center=1"),
          QStringLiteral("S0|display waterfall zz removed"), QStringLiteral("S0|display panafall 0x40000002 x=1")});
    EXPECT_EQ(radio->streamTables()->panafalls.size(), 0);
    EXPECT_EQ(radio->streamTables()->waterfalls.size(), 0);
    // The first three lines lack a usable id: none at all, an empty place left by the double
    // space, and zz. The fourth says panafall instead of pan, so it is dropped without this
    // message.
    EXPECT_EQ(log.count(QStringLiteral("parseDisplayToken:no stream id")), 3);
}

TEST_F(RadioStatusTest, MetersMeetTheirSliceWhicheverComesFirst)
{
    // The meter comes before its slice exists. It has to wait in the table until the creation of
    // slice 0 picks it up.
    feed({sliceMeterLine, QStringLiteral("S0|slice 0 in_use=1")});
    const std::shared_ptr<Meter> level = meterNumbered(*radio, QStringLiteral("7"));
    ASSERT_TRUE(level);
    EXPECT_EQ(radio->sliceObjectAt(0)->meterNamed(QStringLiteral("LEVEL")), level);
    EXPECT_EQ(radio->streamTables()->metersByShortName.find(QStringLiteral("LEVEL")), level);

    // Defined once: a second definition changes nothing.
    feed(QStringLiteral("S0|meter 7.src=RAD#7.num=0#7.nam=OTHER#"));
    // The same object must still be there, not an equal one, because the slice and the short-name
    // table point to it too.
    EXPECT_EQ(meterNumbered(*radio, QStringLiteral("7")), level);
    EXPECT_EQ(level->shortName(), QStringLiteral("LEVEL"));

    // Defined after the slice: attached at once. Removed with the slice there: gone everywhere.
    feed(QStringLiteral("S0|meter 9.src=SLC#9.num=0#9.nam=SWR9#"));
    const std::shared_ptr<Meter> late = meterNumbered(*radio, QStringLiteral("9"));
    ASSERT_TRUE(late);
    EXPECT_EQ(radio->sliceObjectAt(0)->meterNamed(QStringLiteral("SWR9")), late);
    feed(QStringLiteral("S0|meter 9 removed"));
    // A removed slice meter has to leave three places: the table by number, the table by short
    // name, and the slice itself.
    EXPECT_FALSE(meterNumbered(*radio, QStringLiteral("9")));
    EXPECT_FALSE(radio->streamTables()->metersByShortName.find(QStringLiteral("SWR9")));
    EXPECT_FALSE(radio->sliceObjectAt(0)->meterNamed(QStringLiteral("SWR9")));

    // Only slice meters are removed, and only while their slice exists.
    LogCapture log;
    // The order matters: slice 0 goes before the removal of meter 7, so that removal finds no
    // slice, is only logged, and leaves the meter in the table. Meter 8 stays because its source
    // is RAD.
    feed({QStringLiteral("S0|meter 8.src=RAD#8.num=0#8.nam=PATEMP#"), QStringLiteral("S0|meter 8 removed"),
          QStringLiteral("S0|slice 0 in_use=0"), QStringLiteral("S0|meter 7 removed")});
    EXPECT_TRUE(meterNumbered(*radio, QStringLiteral("8")));
    EXPECT_EQ(meterNumbered(*radio, QStringLiteral("7")), level);
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseMeterToken:thisSlice:thisMeter.sliceNum:0 is null")));
}

TEST_F(RadioStatusTest, MeterLinesThatCannotBeDefinedAreDropped)
{
    LogCapture log;
    feed({QStringLiteral("S0|meter 12.src=SLC#12.num=9#12.nam=LEVEL#"), QStringLiteral("S0|meter abc"),
          QStringLiteral("S0|meter"), QStringLiteral("S0|meter 13 src SLC nam"), QStringLiteral("S0|meter 99 removed")});
    // Slice 9 lies outside 0 to 7, so meter 12 is not stored even though its fields are well
    // formed.
    EXPECT_FALSE(meterNumbered(*radio, QStringLiteral("12")));
    EXPECT_FALSE(meterNumbered(*radio, QStringLiteral("13")));
    EXPECT_FALSE(meterNumbered(*radio, QStringLiteral("99")));
    // Meter 13 has words but no key=value fields and so no name; nothing may be filed under an
    // empty name.
    EXPECT_FALSE(radio->streamTables()->metersByShortName.find(QString()));
    // Counts the lines with abc and with nothing after the word meter. Removing the unknown meter
    // 99 is not among them.
    EXPECT_EQ(log.count(QStringLiteral("Radio:parseMeterToken:no meter number")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("names slice 9, which cannot be")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseMeterToken:meter 13 has no name, dropped")));
}

// The running path: the radio's lines arrive over its command port and reach
// the radio's properties, objects and notifications.
TEST(RadioStatusWithFakeRadio, ScriptedStatusLinesReachTheRadio)
{
    // The port range is set before the radio is created. A result of zero counts as no free range
    // found.
    const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
    ASSERT_NE(first, 0);
    VitaManager::setFirstLocalPortForTests(first);
    QStringList arguments;
    // The H line comes first so that the client, slice and display lines carrying 0x12345678 are
    // ours. Each line ends in a backslash and an n, not in a real line break, when it is passed as
    // an argument.
    for (const char *line :
         {"H12345678", "S12345678|radio slices=4 panadapters=2 callsign=W1AW",
          "S12345678|transmit rfpower=77 iambic_mode=1", "S12345678|interlock state=READY reason=BAD_MODE",
          "S12345678|client 0x12345678 connected program=Vellumar",
          "S0|meter 3.src=SLC#3.num=0#3.nam=LEVEL#3.unit=dBm#",
          "S12345678|slice 0 in_use=1 RF_frequency=14.074000 client_handle=0x12345678",
          "S12345678|display pan 0x40000000 waterfall=0x42000000 client_handle=0x12345678",
          "S12345678|display waterfall 0x42000000", "S0|profile global list=Default^Contest^",
          "S0|wan enabled=1"})
        arguments << QStringLiteral("--line") << QString::fromLatin1(line) + QStringLiteral("\\n");
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), arguments);
    ASSERT_TRUE(fake.isRunning());
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), fake.port(), QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    auto delegate = std::make_shared<StatusTestDelegate>();
    const std::shared_ptr<Radio> radio =
        Radio::create(record, QStringLiteral("127.0.0.1"), quint16(fake.port()), delegate, QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    HeardStatusNotes notes({QStringLiteral("SliceCreated"), QStringLiteral("PanafallCreated"),
                            QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed")},
                           radio);
    // The wan line is the last of the script, so once its value is visible the lines before it
    // have been parsed and can be read directly.
    ASSERT_TRUE(TestWait::until([&] { return radio->wan_enabled() == std::optional<qint64>(1); }));
    EXPECT_EQ(radio->availableSlices(), 4);
    EXPECT_EQ(radio->radioCallsign(), QStringLiteral("W1AW"));
    EXPECT_EQ(radio->rfPowerLevel(), 77);
    // Words and numbers are translated on the way in: iambic_mode=1 reads back as B, and the state
    // READY as 2, while the reason stays text.
    EXPECT_EQ(radio->cwIambicMode(), QStringLiteral("B"));
    EXPECT_EQ(radio->interlockState(), 2);
    EXPECT_EQ(radio->interlockReason(), QStringLiteral("BAD_MODE"));
    // The list ends with a separator, which must not produce a third, empty profile.
    EXPECT_EQ(radio->globalProfiles(), (QStringList{QStringLiteral("Default"), QStringLiteral("Contest")}));
    ASSERT_EQ(radio->guiClients().size(), 1);
    EXPECT_EQ(radio->guiClients().front().program, QStringLiteral("Vellumar"));
    const std::shared_ptr<Slice> slice = radio->sliceObjectAt(0);
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->meterNamed(QStringLiteral("LEVEL")), meterNumbered(*radio, QStringLiteral("3")));
    ASSERT_TRUE(TestWait::until([&] { return notes.heard.contains(QStringLiteral("SliceCreated")); }));
    // Three notes and three different names: each was heard exactly once.
    EXPECT_EQ(notes.heard.size(), 3);
    EXPECT_TRUE(notes.heard.contains(QStringLiteral("PanafallCreated")));
    EXPECT_TRUE(notes.heard.contains(QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed")));
    radio->close();
    // The first port is a static setting that outlives this test, so it is put back for the tests
    // that follow.
    VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
}
