/*
 * Drives a radio's apply steps directly or through single status lines, then checks its getters,
 * its lists, the log and the posted notifications. The fixture's jobs run on the radio queue and
 * the main queue is drained after them, so an assertion that follows sees both the stored values
 * and what was announced. Tests that bypass that helper drain the queues or poll for the result
 * themselves. The spot list is changed from the test's own thread instead, against a lock that a
 * second thread holds. The last test takes its line over TCP from a fake radio process.
 */
#include "sdr/radio/Radio.h"

#include "platform/DispatchQueue.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/objects/Equalizer.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusTokenTables.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace {

// The version is applied before the record is handed to Radio::create, so the radio knows it from
// the start.
std::shared_ptr<RadioInstance> applyTestRecord(int port)
{
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), port, QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    return record;
}

// Listening on port 0 lets the system pick a free port. The number is read while the server still
// listens; the server closes as it goes out of scope, so nothing of this process answers on that
// port afterwards.
quint16 unusedTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Every notification of the given names, in arrival order, with its object.
struct Observed
{
    // One observer is added for each name, but all append to the same vector, which keeps the
    // arrival order across names. The callbacks hold this object's address, so it must stay in
    // place while they are registered.
    explicit Observed(const QStringList &names)
    {
        for (const QString &name : names)
            tokens << SdrNotificationCenter::defaultCenter().addObserver(
                name, [this](const SdrNotification &note) { notes.push_back(note); });
    }
    // The observers go before the members are destroyed, since a later callback would write into a
    // freed vector.
    ~Observed()
    {
        for (const SdrNotificationCenter::Token token : tokens)
            SdrNotificationCenter::defaultCenter().removeObserver(token);
    }
    QList<SdrNotificationCenter::Token> tokens;
    std::vector<SdrNotification> notes;
};

// Sets just the two fields that the removals go by, the call and the number.
std::shared_ptr<const PanSpotObject> spot(const QString &call, qint64 index)
{
    auto made = std::make_shared<PanSpotObject>();
    made->combinedCallsign = call;
    made->spotIndex = index;
    return made;
}

// Writes a spot as call#number, so DL1XYZ with number 2 becomes "DL1XYZ#2" and one comparison
// checks content and order together. A spot without a call would give "#2".
QStringList spotCalls(const Radio::PanSpotList &spots)
{
    QStringList calls;
    for (const auto &listed : spots)
        calls << QStringLiteral("%1#%2").arg(listed->combinedCallsign.value_or(QString())).arg(listed->spotIndex);
    return calls;
}

} // namespace

// A radio whose connection was refused: the apply steps are called as the
// status parsers call them, on the radio queue.
class RadioStatusApplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        radio = Radio::create(applyTestRecord(4992), QStringLiteral("127.0.0.1"), unusedTcpPort(), {},
                              QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
    }
    // The order matters: closing comes first, then the radio queue, then the main queue, because
    // jobs on the radio queue can post to the main queue. Drained the other way round, such a post
    // could run during the next test.
    void TearDown() override
    {
        radio->close();
        radio->radioRunQueue()->drain();
        EXPECT_TRUE(DispatchQueue::main()->drain());
    }
    // The job may capture the test's locals by reference, since sync returns only after it has
    // run.
    void onRadioQueue(const std::function<void()> &job)
    {
        radio->radioRunQueue()->sync(job);
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }

    std::shared_ptr<Radio> radio;
};

// Splitting "Default^Contest 2^" at the carets leaves an empty last piece, which is dropped, and
// two names stay. "A^B" loses B in the same way, as no caret closes it. An empty text stores an
// empty list.
TEST_F(RadioStatusApplyTest, ProfileListsDropWhatFollowsTheLastCaret)
{
    onRadioQueue([&] {
        radio->applyProfileList(Radio::ProfileKind::Global, QStringLiteral("Default^Contest 2^"));
        radio->applyProfileList(Radio::ProfileKind::Transmit, QStringLiteral("A^B"));
        radio->applyProfileList(Radio::ProfileKind::Mic, QString());
    });
    EXPECT_EQ(radio->globalProfiles(), (QStringList{QStringLiteral("Default"), QStringLiteral("Contest 2")}));
    EXPECT_EQ(radio->txProfiles(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(radio->micProfiles(), QStringList());
}

TEST_F(RadioStatusApplyTest, NotchFiltersAndTransvertersKeepTheirListsAndAnnounceEachStatus)
{
    // Both names go to one observer, so the notes hold two notch announcements followed by four
    // for transverters.
    Observed observed({QStringLiteral("com.quenbrysoftware.flex.tnf_created"), QStringLiteral("xvtrAdded")});
    onRadioQueue([&] {
        radio->applyTnfStatus(TNF::fromStatus(u"3 freq=14.07 depth=2"));
        radio->applyTnfStatus(TNF::fromStatus(u"3 freq=14.07 depth=3"));
        radio->applyXvtrStatus(Xvtr::fromStatus(u"0 name=2m rf_freq=144.0"));
        radio->applyXvtrStatus(Xvtr::fromStatus(u"1 name=70cm rf_freq=432.0"));
        // Index 0 is listed already, so this record replaces the older one, unlike a repeated
        // notch, which is appended.
        radio->applyXvtrStatus(Xvtr::fromStatus(u"0 name=2m-new rf_freq=144.0"));
        // "01" removes the entry that came as "1": the index is matched as a number and not by its
        // spelling.
        radio->applyXvtrStatus(Xvtr::fromStatus(u"01 in_use=0"));
    });
    ASSERT_EQ(radio->tnfs().size(), 2) << "a repeated status appends another record";
    EXPECT_EQ(radio->tnfs().at(1).depth, 3);
    ASSERT_EQ(radio->xvtrs().size(), 1);
    EXPECT_EQ(radio->xvtrs().front().name, QStringLiteral("2m-new"));
    EXPECT_FALSE(radio->xvtrForKey(QStringLiteral("1")).has_value());
    ASSERT_EQ(observed.notes.size(), 6u);
    EXPECT_EQ(observed.notes.at(1).objectAs<TNF>()->depth, 3);
    const std::shared_ptr<Xvtr> gone = observed.notes.back().objectAs<Xvtr>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->in_use, 0.0) << "a transverter that went is announced as well";
}

// A line for an unknown equalizer is only logged. The first line for a known one creates it and is
// applied later, while a second line for the same one finds it present and is applied without that
// delay.
TEST_F(RadioStatusApplyTest, EqualizerStatusCreatesEachOnceAndTheFirstLineArrivesLate)
{
    QStringList announced;
    QObject::connect(radio.get(), &RadioStateModel::propertyDidChange, [&](const QString &name) { announced << name; });
    LogCapture log;
    radio->testStatusMessage(QStringLiteral("S0|eq apf mode=1"));
    radio->testStatusMessage(QStringLiteral("S0|eq rxsc mode=1 63Hz=3"));
    radio->testStatusMessage(QStringLiteral("S0|eq rxsc 63Hz=5"));
    radio->testStatusMessage(QStringLiteral("S0|eq txsc 8000Hz=-4"));
    radio->radioRunQueue()->drain();
    // Draining the radio queue is enough for both objects to exist, though their first values may
    // still be on the way.
    const std::shared_ptr<Equalizer> receive = radio->equalizer(Radio::ReceiveEqualizer);
    const std::shared_ptr<Equalizer> transmit = radio->equalizer(Radio::TransmitEqualizer);
    ASSERT_TRUE(receive && transmit);
    EXPECT_EQ(transmit->eqType(), QStringLiteral("tx"));
    EXPECT_TRUE(log.contains(QStringLiteral("parseEqToken:apf")));
    // The second line is applied at once, the first 25 ms after it came.
    ASSERT_TRUE(TestWait::until([&] { return receive->eqEnabled(); }));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // 3 comes from the first line, which was applied last and overwrote the 5 of the second.
    // Waiting for the enabled flag works because only the first line carries mode=1.
    EXPECT_EQ(receive->eqBandValue(0), 3.0);
    ASSERT_TRUE(TestWait::until([&] { return transmit->eqBandValue(7) == -4.0; }));
    EXPECT_TRUE(log.contains(QStringLiteral("parseEqToken:first parse for  rx")));
    // Two announcements for four lines: one for each equalizer created, none for the repeated rxsc
    // line or for apf.
    EXPECT_EQ(announced.count(QStringLiteral("equalizers")), 2);
}

TEST_F(RadioStatusApplyTest, TheSpotListChangesUnderItsLockAndSkipsAChangeThatWaitsTooLong)
{
    EXPECT_TRUE(radio->appendRadioSpot(spot(QStringLiteral("K1ABC"), 1)));
    EXPECT_TRUE(radio->appendRadioSpot(spot(QStringLiteral("DL1XYZ"), 2)));
    EXPECT_TRUE(radio->appendRadioSpot(spot(QStringLiteral("K1ABC"), 3)));
    // The copy is taken with three spots listed, before the removal takes out both spots of K1ABC,
    // numbers 1 and 3.
    const Radio::PanSpotList before = radio->radioSpots();
    EXPECT_TRUE(radio->removeRadioSpotsOfCall(QStringLiteral("K1ABC")));
    EXPECT_EQ(spotCalls(radio->radioSpots()), QStringList{QStringLiteral("DL1XYZ#2")});
    EXPECT_EQ(before.size(), 3) << "a snapshot taken earlier stays as it was";
    // The result tells whether the lock was obtained, not whether a spot was found.
    EXPECT_TRUE(radio->removeRadioSpotAtIndex(99)) << "an unknown number changes nothing";
    EXPECT_EQ(radio->radioSpots().size(), 1);

    LogCapture log;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // A second thread takes the lock, so that the changes tried on this thread find it held by
    // someone else.
    std::thread holder([&] {
        std::lock_guard lock(radio->radio_spots_lock());
        held.store(true);
        while (!release.load())
            std::this_thread::yield();
    });
    // Without this wait the changes could be tried before the lock is taken, and would succeed.
    while (!held.load())
        std::this_thread::yield();
    EXPECT_EQ(radio->radioSpots().size(), 1) << "readers never wait for the lock";
    EXPECT_FALSE(radio->appendRadioSpot(spot(QStringLiteral("JA1AA"), 4)));
    EXPECT_FALSE(radio->removeRadioSpotAtIndex(2));
    EXPECT_FALSE(radio->removeRadioSpotsOfCall(QStringLiteral("DL1XYZ")));
    release.store(true);
    holder.join();
    EXPECT_TRUE(log.contains(QStringLiteral("parseSpotToken:failed to lock radio_spots during newPanSpot")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseSpotToken:failed to lock radio_spots during remove_token")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseSpotToken:failed to lock radio_spots during call_sign_token")));
    // The three refused changes are given up for good: none is made up for once the lock is free.
    EXPECT_EQ(spotCalls(radio->radioSpots()), QStringList{QStringLiteral("DL1XYZ#2")});
    EXPECT_TRUE(radio->removeRadioSpotAtIndex(2));
    EXPECT_TRUE(radio->radioSpots().isEmpty());
}

TEST_F(RadioStatusApplyTest, StatusValuesConvertAsTheirFormsSay)
{
    const StatusTokenTable &states = radio->tokenTables().statusInterlockStateTokens;
    EXPECT_EQ(StatusKeyWalk::codeValue(states, u"TRANSMITTING"), 5);
    EXPECT_FALSE(StatusKeyWalk::codeValue(states, u"ON_FIRE").has_value());
    EXPECT_TRUE(StatusKeyWalk::flagFromText(u"2"));
    EXPECT_FALSE(StatusKeyWalk::flagFromText(u"0"));
    // The leading space is skipped and the number is held at 2147483647, the largest 32-bit value,
    // instead of wrapping. In "-7x" below, reading stops at the x and keeps -7.
    EXPECT_EQ(StatusKeyWalk::integerFromText(u" 99999999999"), std::numeric_limits<qint32>::max());
    EXPECT_EQ(StatusKeyWalk::integerFromText(u"-7x"), -7);
    // The first entry names std::pair and so fixes the element type, which lets the others be
    // plain braces. " +007" counts as true: space, sign and leading zeros are passed over and 7 is
    // not zero.
    for (const auto &[word, flag] : {std::pair{u"Yes", true}, {u"No", false}, {u"0", false}, {u" +007", true}})
        EXPECT_EQ(StatusKeyWalk::boolValue(word), flag);
    EXPECT_EQ(StatusKeyWalk::iambicModeChoice(0), QStringLiteral("A"));
    EXPECT_EQ(StatusKeyWalk::iambicModeChoice(2), QStringLiteral("B"));
    EXPECT_FALSE(radio->dropsPowerStatus());
    radio->storeTuneEnabled(true);
    EXPECT_TRUE(radio->dropsPowerStatus()) << "rfpower and tunepower wait while tuning";
}

// The second cable line has no type, so "cat" stays while the speed changes. The amplifier record
// is a single one whatever the handle: 0x11 takes over the record of 0x10 and keeps its model.
TEST_F(RadioStatusApplyTest, RecordsOfTheUsbCableAndAmplifierAreMadeOnceAndOverwritten)
{
    onRadioQueue([&] {
        radio->applyUsbCableStatus(QStringLiteral("A1 type=cat speed=9600"));
        radio->applyUsbCableStatus(QStringLiteral("A1 speed=19200"));
        radio->applyAmplifierStatus(QStringLiteral("0x10 model=PGXL state=IDLE"));
        radio->applyAmplifierStatus(QStringLiteral("0x11 state=OPERATE"));
    });
    EXPECT_EQ(radio->usbCable()->type, QStringLiteral("cat"));
    EXPECT_EQ(radio->usbCable()->speed, QStringLiteral("19200"));
    EXPECT_EQ(radio->amplifier()->handle, QStringLiteral("0x11"));
    EXPECT_EQ(radio->amplifier()->model, QStringLiteral("PGXL"));
}

TEST(RadioNotificationTableTest, NamesExtrasAndDelaysComeFromOneTable)
{
    EXPECT_EQ(radioNotificationRow(RadioNotification::SliceCreated).delay, std::chrono::milliseconds(100));
    EXPECT_EQ(radioNotificationRow(RadioNotification::SliceDeleted).delay, std::chrono::milliseconds(0));
    EXPECT_EQ(QString(radioNotificationRow(RadioNotification::XvtrAdded).name), QStringLiteral("xvtrAdded"));
    Observed observed({QStringLiteral("com.quenbrysoftware.flex.remote_audio_stream_created")});
    // Only the kind and the object are passed here, so the "sender" text checked below must come
    // from the table's row.
    postRadioNotification(RadioNotification::RemoteAudioStreamCreated, QStringLiteral("0x0A000001"));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_EQ(observed.notes.size(), 1u);
    EXPECT_EQ(observed.notes.front().userInfo.value(QStringLiteral("sender")).toString(),
              QStringLiteral("Radio:parseStreamToken"));
}

TEST(RadioStatusApplyOnFakeTest, TheRadiosEqualizerLinesReachTheEqualizers)
{
    // The script receives the line's end as two characters, a backslash and an n, not as a line
    // break.
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--line"), QStringLiteral("S0|eq rx mode=1 63Hz=13 125Hz=10\\n")});
    ASSERT_TRUE(fake.isRunning());
    const auto radio = Radio::create(applyTestRecord(fake.port()), QStringLiteral("127.0.0.1"), quint16(fake.port()),
                                     {}, QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    // The equalizer is missing until the line has arrived, so the pointer is tested before the
    // flag.
    ASSERT_TRUE(TestWait::until([&] {
        const std::shared_ptr<Equalizer> receive = radio->equalizer(Radio::ReceiveEqualizer);
        return receive && receive->eqEnabled();
    }));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // For the type "rx" 10 is taken off the level, so 13 is stored as 3, whereas "rxsc" levels are
    // stored as they come.
    EXPECT_EQ(radio->equalizer(Radio::ReceiveEqualizer)->eqBandValue(0), 3.0) << "without \"sc\" levels come 10 higher";
    radio->close();
    radio->radioRunQueue()->drain();
    EXPECT_TRUE(DispatchQueue::main()->drain());
}
