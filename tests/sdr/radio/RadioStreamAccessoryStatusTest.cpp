/*
 * Feeds status lines about audio streams, transverters, notch filters, spots, USB cables and
 * memories to a Radio, then checks its tables, its lists, the posted notifications and the log.
 * Most tests use the fixture whose connection was refused: feed() parses on the radio's queue and
 * drains the main queue, so the expectations behind it read settled values. A status line carries
 * a client handle, and SetUp has given the radio its own handle first, so the tests can tell what
 * this client's lines do from what another client's do. The last test sends such lines through a
 * socket instead and therefore has to poll for their results.
 */
#include "tests/sdr/radio/RadioStatusTestFixture.h"

#include "sdr/audio/Cwx.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/objects/Equalizer.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"

#include <thread>

// Named, not anonymous: the test sources are compiled together in batches.
namespace stream_status_test {

// The digits must equal those of the H line fed in SetUp. If only one of the two is changed, these
// lines count as another client's and the handlers that own lines should make are missing.
const QString own = QStringLiteral("S12345678|");
const QString other = QStringLiteral("S87654321|");

// A stream handler that keeps what the radio handed it.
class RecordingStream : public PlainStreamObject
{
public:
    // Both lists grow under one lock, so entry n of flags belongs to entry n of statuses. The
    // tests read them without the lock, but only after feed() has returned and the parsing is
    // done.
    void statusParser(const QString &status, bool selfStatus) override
    {
        std::lock_guard lock(mutex);
        statuses << status;
        flags.push_back(selfStatus);
    }
    // Only leaves a mark, so that a test can tell a handler that was told of its removal from one
    // that merely vanished from the table.
    void willRemoveStreamProcessor() override { removed = true; }
    std::mutex mutex;
    QStringList statuses;
    std::vector<bool> flags;
    // Atomic because the mutex does not cover it.
    std::atomic<bool> removed{false};
};

// The names the radio announces (did-change) while it lives.
struct AnnouncedNamesGuard
{
    // The lambda keeps a pointer to this guard, so the guard has to stay where it was built.
    // Connected without a context object, it runs directly on the thread that announces, and names
    // has no lock: read it once feed() has returned.
    explicit AnnouncedNamesGuard(Radio &radio)
    {
        connection = QObject::connect(&radio, &RadioStateModel::propertyDidChange,
                                      [this](const QString &name) { names << name; });
    }
    // The fixture's radio outlives a guard that is local to a test; without the disconnect its
    // next announcement would write into a destroyed list.
    ~AnnouncedNamesGuard() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
    QStringList names;
};

// Gives "call#index" for each spot in list order, such as "K1ABC#3", so one comparison covers
// calls, indexes and order. A spot without a call would show up as "#4" and not be hidden.
QStringList listedSpotCalls(const Radio::PanSpotList &spots)
{
    QStringList calls;
    for (const auto &listed : spots)
        calls << QStringLiteral("%1#%2").arg(listed->combinedCallsign.value_or(QString())).arg(listed->spotIndex);
    return calls;
}

} // namespace stream_status_test

using namespace stream_status_test;

class RadioStreamStatusTest : public RadioStatusTest
{
protected:
    // The base has to run first, since feed() needs the radio it creates. The H line must come
    // before any S line whose owner matters.
    void SetUp() override
    {
        RadioStatusTest::SetUp();
        feed(QStringLiteral("H12345678"));
    }
    // A reference to the radio's own table, not a copy, so what a test inserts here is what the
    // parser finds.
    StreamTable<RadioStreamObject> &dax() { return radio->streamTables()->daxAudioStreamToStreamHandler; }
    // The id is both the handler's own and its key in the table, so pass it in the full form, "0x"
    // and eight upper-case digits, that the lookups use. The handler is attached before it is
    // inserted, so it knows its radio when a line finds it. The returned pointer keeps it alive
    // for checks after the table has dropped it.
    std::shared_ptr<RecordingStream> addDax(const QString &id)
    {
        auto stream = std::make_shared<RecordingStream>();
        stream->attachedRadio(radio, id);
        dax().insert(id, stream);
        return stream;
    }
};

TEST_F(RadioStreamStatusTest, DaxAudioLinesFindTheirHandlerByCanonicalIdAndRemoveIt)
{
    HeardStatusNotes notes({QStringLiteral("AudioStreamDeleted")});
    const auto receive = addDax(QStringLiteral("0x0400000A"));
    const auto transmit = addDax(QStringLiteral("0x0400000B"));
    LogCapture log;
    // "400000a" and "0X0400000A" both have to find the handler stored as 0x0400000A: the prefix
    // may be missing, the digits are padded to eight and case does not count. 0x0400000C has no
    // handler to remove, and "zz12" gives no id at all, so that line is logged and dropped.
    feed({other + QStringLiteral("audio_stream 400000a dax=1 slice=0"),
          own + QStringLiteral("audio_stream 0X0400000A dax=2"),
          other + QStringLiteral("audio_stream 0x0400000C in_use=0"),
          other + QStringLiteral("audio_stream zz12 in_use=0"),
          other + QStringLiteral("tx_audio_stream 0x0400000B"),
          own + QStringLiteral("tx_audio_stream 0x400000b in_use=1 dax_tx=1 ip=10.0.0.2 port=4991")});
    // The handler gets the rest of the line behind the id with its leading space, and a flag that
    // is true for this client's own line only.
    EXPECT_EQ(receive->statuses, (QStringList{QStringLiteral(" dax=1 slice=0"), QStringLiteral(" dax=2")}));
    EXPECT_EQ(receive->flags, (std::vector<bool>{false, true}));
    EXPECT_EQ(transmit->statuses, QStringList{QString()}) << "the transmit walk has read the keys already";
    EXPECT_EQ(dax().size(), 2) << "another client's transmit line and an unknown id change nothing";
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseAudioStreamToken:no stream id, line dropped")));

    // The two kinds end differently. An audio_stream goes with in_use=0, even on another client's
    // line; a tx_audio_stream goes with an own line that lacks in_use, while the earlier own line
    // with in_use=1 kept it.
    feed({other + QStringLiteral("audio_stream 0x400000A in_use=0"), own + QStringLiteral("tx_audio_stream 400000B")});
    EXPECT_EQ(dax().size(), 0);
    EXPECT_TRUE(receive->removed && transmit->removed);
    EXPECT_EQ(notes.heard, (QStringList{QStringLiteral("AudioStreamDeleted"), QStringLiteral("AudioStreamDeleted")}));
    // any_cast needs the exact type that was stored, so the base class pointer is named here and
    // not RecordingStream; another type would throw.
    EXPECT_EQ(std::any_cast<std::shared_ptr<RadioStreamObject>>(notes.objects.front()), receive);
}

TEST_F(RadioStreamStatusTest, OpusAndRemoteAudioHandlersAreMadeByOwnLinesOnly)
{
    std::vector<SdrNotification> notes;
    QList<SdrNotificationCenter::Token> tokens;
    // Observed directly because the test reads userInfo, which HeardStatusNotes does not keep.
    for (const QString &name : {QStringLiteral("com.quenbrysoftware.flex.opus_stream_created"),
                               QStringLiteral("com.quenbrysoftware.flex.remote_audio_stream_created")})
        tokens << SdrNotificationCenter::defaultCenter().addObserver(
            name, [&notes](const SdrNotification &note) { notes.push_back(note); });
    RadioStreamTables &tables = *radio->streamTables();
    LogCapture log;
    // Another client's line comes ahead of the own one for both 0x4B000001 and 0x0C000001, so a
    // handler made too early would show as an extra notification. The own lines then repeat each
    // id, which must give neither a second handler nor a second notification.
    feed({other + QStringLiteral("opus_stream 0x4B000001 rx_on=1"),
          own + QStringLiteral("opus_stream 0x4b000001 rx_on=1"),
          own + QStringLiteral("opus_stream 4B000001 rx_on=0"),
          other + QStringLiteral("stream 0x0C000001 type=remote_audio_rx compression=opus"),
          own + QStringLiteral("stream 0x0c000001 type=remote_audio_rx compression=opus ip=10.0.0.2 client_handle=0x1"),
          own + QStringLiteral("stream 0x0C000001 type=remote_audio_rx"),
          own + QStringLiteral("stream 0x0C000002 type=dax_iq pan=0x40000000"),
          own + QStringLiteral("stream 0x0C000003 compression=none"),
          own + QStringLiteral("mic_audio_stream 0x0D000001 in_use=1 ip=10.0.0.2 port=4991"),
          own + QStringLiteral("daxiq 0x0E000001 pan=0x40000000 rate=48 capacity=4 available=3")});
    ASSERT_EQ(tables.opusAudioStreamHandlers.size(), 1);
    ASSERT_TRUE(tables.opusAudioStreamHandlers.find(QStringLiteral("0x4B000001")));
    ASSERT_EQ(tables.remoteAudioStreamHandlers.size(), 1) << "a stream without a remote audio type makes nothing";
    ASSERT_EQ(notes.size(), 2u);
    // The sender entry names the parser that made the handler. The notifications come in the order
    // of the lines, opus first.
    EXPECT_EQ(notes.at(0).userInfo.value(QStringLiteral("sender")).toString(), QStringLiteral("Radio:parseOpusStreamToken"));
    EXPECT_EQ(notes.at(1).userInfo.value(QStringLiteral("sender")).toString(), QStringLiteral("Radio:parseStreamToken"));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseStreamToken:unknown type:[dax_iq]")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseStreamToken:could not create handler for [remote_audio_rx]")));
    EXPECT_EQ(tables.daxAudioStreamToStreamHandler.size(), 0) << "microphone and IQ lines change nothing";

    feed({other + QStringLiteral("stream 0x0C000001 removed"), own + QStringLiteral("stream c000001 removed")});
    EXPECT_EQ(tables.remoteAudioStreamHandlers.size(), 0);
    EXPECT_EQ(notes.size(), 2u) << "a removal is silent";
    // The observers write into the local vector by reference, so they have to go before it does;
    // otherwise a notification from a later test would reach a dead object.
    for (const auto token : tokens)
        SdrNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(RadioStreamStatusTest, TransvertersAndNotchFilters)
{
    HeardStatusNotes notes({QStringLiteral("xvtrAdded"), QStringLiteral("com.quenbrysoftware.flex.tnf_created")});
    LogCapture log;
    // Transverter lines count from any client, notch filter lines only from this one. By key, 0 is
    // added, 1 is added, 0 is replaced and 1 is removed, which leaves one record; the line without
    // a key is only logged. Of the tnf lines, the other client's and the one numbered "x3" make
    // nothing.
    feed({other + QStringLiteral("xvtr 0 name=2m rf_freq=144.0 if_freq=28.0 lo_error=0.0000125 rx_only=1 in_use=1"),
          own + QStringLiteral("xvtr 1 name=70cm rf_freq=432"),
          own + QStringLiteral("xvtr 0 name=2m-b rf_freq=144.1 max_power=x"),
          own + QStringLiteral("xvtr 1 in_use=0"),
          own + QStringLiteral("xvtr "),
          other + QStringLiteral("tnf 3 freq=14.07 depth=2"),
          own + QStringLiteral("tnf 3 freq=14.07 width=0.0001 depth=2 permanent=1"),
          own + QStringLiteral("tnf 3 freq=14.08 dep"),
          own + QStringLiteral("tnf x3 freq=14.09")});
    const QList<Xvtr> xvtrs = radio->xvtrs();
    ASSERT_EQ(xvtrs.size(), 1) << "a second line replaces the record of its key, in_use=0 removes it";
    EXPECT_EQ(xvtrs.front().name, QStringLiteral("2m-b"));
    EXPECT_DOUBLE_EQ(xvtrs.front().rf_freq, 144.1);
    // The unreadable "x" leaves this one value at 0; the name and frequency of the same line still
    // count.
    EXPECT_EQ(xvtrs.front().max_power, 0.0);
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseXvtrToken:value [x] of key [max_power] is not a number")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseXvtrToken:no transverter key")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseTnfToken:no number, line dropped")));
    // One for each line that has a key: the replacement and the removal are announced under this
    // name too.
    ASSERT_EQ(notes.heard.count(QStringLiteral("xvtrAdded")), 4);
    const auto first = std::any_cast<std::shared_ptr<Xvtr>>(notes.objects.at(0));
    // The line gives the error as a fraction and the record holds millionths: 0.0000125 * 1000000
    // = 12.5.
    EXPECT_DOUBLE_EQ(first->lo_error, 12.5);
    EXPECT_EQ(first->rx_only, 1.0);
    EXPECT_EQ(std::any_cast<std::shared_ptr<Xvtr>>(notes.objects.at(3))->in_use, 0.0);

    const QList<TNF> tnfs = radio->tnfs();
    ASSERT_EQ(tnfs.size(), 2) << "own lines only, one record per line";
    EXPECT_EQ(tnfs.at(0).tnf_id, 3);
    EXPECT_EQ(tnfs.at(0).permanent, 1);
    EXPECT_DOUBLE_EQ(tnfs.at(1).frequency, 14.08);
    // The line ends in "dep", a key without a value. The depth is 0 and not the 2 of the earlier
    // record with the same number, so nothing is carried over.
    EXPECT_EQ(tnfs.at(1).depth, 0);
    EXPECT_EQ(notes.heard.count(QStringLiteral("com.quenbrysoftware.flex.tnf_created")), 2);
}

TEST_F(RadioStreamStatusTest, SpotLinesKeepOneSpotPerCallAndWaitForTheListAtMostATenthOfASecond)
{
    // Spots 1 and 3 share a call: the later one takes the place of the earlier and stands at the
    // end, behind DL1XYZ. Removing the unknown spot 99, the index "x" and spot 4, which has no
    // call, leave the list as it is.
    feed({other + QStringLiteral("spot 1 callsign=K1ABC rx_freq=14.025 mode=CW"),
          own + QStringLiteral("spot 2 callsign=DL1XYZ rx_freq=7.010 tx_freq=7.015 spotter_callsign=W1AW "
                               "timestamp=1700000000 comment=cq trigger_action=tune background_color=#FF00FF00 "
                               "color=#FFFFFFFF source=cluster lifetime_seconds=300 priority=5"),
          own + QStringLiteral("spot 3 rx_freq=21.0 mode=SSB callsign=K1ABC comment=again"),
          own + QStringLiteral("spot 99 removed"),
          own + QStringLiteral("spot x callsign=BAD1"),
          own + QStringLiteral("spot 4 rx_freq=1.8")});
    const Radio::PanSpotList spots = radio->radioSpots();
    ASSERT_EQ(listedSpotCalls(spots), (QStringList{QStringLiteral("DL1XYZ#2"), QStringLiteral("K1ABC#3")}));
    const PanSpotObject &dl = *spots.at(0);
    // The transmit frequency lands here, 7.015 and not the 7.010 of rx_freq.
    EXPECT_DOUBLE_EQ(dl.qsx_megahertz, 7.015);
    EXPECT_EQ(dl.dxde, QStringLiteral("W1AW"));
    EXPECT_EQ(dl.timestamp->toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(dl.comments, QStringLiteral("cq"));
    EXPECT_EQ(dl.trigger_action, QStringLiteral("tune"));
    EXPECT_EQ(dl.background_color, QColor(QStringLiteral("#FF00FF00")));
    // Keys are read from left to right and the spot exists only from callsign on, so rx_freq and
    // mode are lost and the comment is kept. The empty mode also shows that the CW of spot 1 was
    // not inherited.
    const PanSpotObject &k1 = *spots.at(1);
    EXPECT_EQ(k1.megahertz, 0.0) << "keys before the call have no spot to act on";
    EXPECT_EQ(k1.mode, std::nullopt);
    EXPECT_EQ(k1.comments, QStringLiteral("again"));

    feed(own + QStringLiteral("spot 2 removed"));
    EXPECT_EQ(listedSpotCalls(radio->radioSpots()), QStringList{QStringLiteral("K1ABC#3")});

    LogCapture log;
    {
        // The lock is held while sync() waits for the parse. A parser that waited for it without
        // limit would never let sync() return; it gives up instead, logs that, and spot 5 is lost.
        // The braces let the lock go before the list is read again.
        std::lock_guard held(radio->radio_spots_lock());
        radio->radioRunQueue()->sync([&] { radio->parseRadioStream(own + QStringLiteral("spot 5 callsign=JA1AA")); });
    }
    EXPECT_TRUE(log.contains(QStringLiteral("parseSpotToken:failed to lock radio_spots during newPanSpot")));
    EXPECT_EQ(listedSpotCalls(radio->radioSpots()), QStringList{QStringLiteral("K1ABC#3")});
}

TEST_F(RadioStreamStatusTest, UsbCableIsRecordedAndMemoryLinesAreOnlyLogged)
{
    // Set before the guard exists, so that anything this call might announce is not counted among
    // the names.
    radio->setDebugLogLevel(Radio::traceLogLevel);
    AnnouncedNamesGuard announced(*radio);
    LogCapture log;
    // The second line comes from another client and still updates the same cable: speed goes from
    // 9600 to 19200, flow_control is added, and type stays "cat" from the first line. The unknown
    // key bogus does not stop the others from being read.
    feed({own + QStringLiteral("usb_cable A1B2 type=cat enable=1 plugged_in=1 name=Amp speed=9600 bogus=1"),
          other + QStringLiteral("usb_cable A1B2 speed=19200 flow_control=none"),
          own + QStringLiteral("memory 3 owner=W1AW group= freq=14.070000 name=FT8 mode=DIGU repeater=SIMPLEX")});
    const std::optional<USBCable> cable = radio->usbCable();
    ASSERT_TRUE(cable);
    EXPECT_EQ(cable->handle, QStringLiteral("A1B2"));
    EXPECT_EQ(cable->type, QStringLiteral("cat"));
    EXPECT_EQ(cable->speed, QStringLiteral("19200"));
    EXPECT_EQ(cable->flow_control, QStringLiteral("none"));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseUsbCableStatusToken:handle:[A1B2], type:[cat], enable:[1]")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseMemoryStatusToken:number:[3] owner:[W1AW] freq:[14.070000]")));
    EXPECT_TRUE(announced.names.isEmpty()) << "neither line announces a change of the radio";
}

// Connected to the fake radio: its status lines arrive over the socket and
// reach the radio's tables; the DAX stream is made by this client's own
// request and removed by the line the radio sends behind the reply.
TEST(RadioStreamStatusOnFakeTest, TheRadiosStreamAndAccessoryLinesReachTheRadio)
{
    // The command to answer stands before "=>", the answer behind it. The answer holds the new
    // stream's id 4000008 and right after it the line that removes this stream, there written
    // 0x04000008. The doubled backslash leaves "\n" as two characters in the argument.
    QStringList arguments{QStringLiteral("--answer"), QStringLiteral("--reply"),
                          QStringLiteral("stream create dax=1=>4000008\\nS12345678|audio_stream 0x04000008 in_use=0\\n")};
    // The handle line has to stay first, or the opus, stream and tnf lines would not count as own.
    // The usb_cable line has to stay behind those checked below, because the test waits for it.
    for (const char *line : {"H12345678", "S12345678|opus_stream 0x4B000001 rx_on=1",
                             "S12345678|stream 0x0C000001 type=remote_audio_rx compression=opus",
                             "S12345678|xvtr 0 name=2m rf_freq=144.0 lo_error=0.000002",
                             "S12345678|tnf 1 freq=14.1 depth=2", "S12345678|spot 3 callsign=K1ABC rx_freq=14.025",
                             "S12345678|eq rxsc mode=1 63Hz=4", "S12345678|cwx wpm=27",
                             "S12345678|usb_cable A1 type=cat", "S12345678|memory 1 owner=W1AW freq=7.0"})
        arguments << QStringLiteral("--line") << QString::fromLatin1(line) + QStringLiteral("\\n");
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), arguments);
    ASSERT_TRUE(fake.isRunning());
    // Observing starts before the radio is created, since its first notifications may come as soon
    // as it is connected.
    HeardStatusNotes notes({QStringLiteral("AudioStreamCreated"), QStringLiteral("AudioStreamDeleted"),
                            QStringLiteral("com.quenbrysoftware.flex.opus_stream_created"),
                            QStringLiteral("com.quenbrysoftware.flex.remote_audio_stream_created"),
                            QStringLiteral("xvtrAdded"), QStringLiteral("com.quenbrysoftware.flex.tnf_created")});
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), fake.port(), QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    const auto radio = Radio::create(record, QStringLiteral("127.0.0.1"), quint16(fake.port()), {},
                                     QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    ASSERT_TRUE(TestWait::until([&] { return radio->usbCable().has_value(); })) << "the script has arrived";
    // Has to produce the very command scripted above, "stream create dax=1", or the fake has no
    // such answer to give.
    radio->cmdNewAudioStream(1);
    // The observers are heard on the main queue, which this thread has to run itself, so each
    // round of the wait drains it.
    ASSERT_TRUE(TestWait::until([&] {
        DispatchQueue::main()->drain();
        return notes.heard.contains(QStringLiteral("AudioStreamDeleted"));
    }));
    // The equalizer may not be there yet, hence the null check; mode=1 in the eq line is what
    // enables it.
    ASSERT_TRUE(TestWait::until([&] {
        const std::shared_ptr<Equalizer> receive = radio->equalizer(Radio::ReceiveEqualizer);
        return receive && receive->eqEnabled();
    }));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    for (const QString &name : {QStringLiteral("AudioStreamCreated"), QStringLiteral("AudioStreamDeleted"),
                               QStringLiteral("com.quenbrysoftware.flex.opus_stream_created"),
                               QStringLiteral("com.quenbrysoftware.flex.remote_audio_stream_created"),
                               QStringLiteral("xvtrAdded"), QStringLiteral("com.quenbrysoftware.flex.tnf_created")})
        EXPECT_EQ(notes.heard.count(name), 1) << name.toStdString();
    const RadioStreamTables &tables = *radio->streamTables();
    EXPECT_TRUE(tables.opusAudioStreamHandlers.find(QStringLiteral("0x4B000001")));
    EXPECT_TRUE(tables.remoteAudioStreamHandlers.find(QStringLiteral("0x0C000001")));
    // "AudioStreamDeleted" is posted before the handler is removed.
    EXPECT_TRUE(TestWait::until([&] { return tables.daxAudioStreamToStreamHandler.size() == 0; }));
    ASSERT_EQ(radio->xvtrs().size(), 1);
    // 0.000002 in the line is 2 millionths.
    EXPECT_DOUBLE_EQ(radio->xvtrs().front().lo_error, 2.0);
    ASSERT_EQ(radio->tnfs().size(), 1);
    EXPECT_EQ(listedSpotCalls(radio->radioSpots()), QStringList{QStringLiteral("K1ABC#3")});
    EXPECT_EQ(radio->cwx()->speed(), 27);
    EXPECT_EQ(radio->usbCable()->type, QStringLiteral("cat"));
    // The radio's queue is drained before the main queue, because its last jobs may still put work
    // on the main one. Both happen while the observers and the fake still exist.
    radio->close();
    radio->radioRunQueue()->drain();
    EXPECT_TRUE(DispatchQueue::main()->drain());
}
