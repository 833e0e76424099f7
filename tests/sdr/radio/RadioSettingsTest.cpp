/*
 * Checks that the radio's setters and cmd methods store their value, announce the change and send
 * the expected command text. The fixture connects a Radio to a fake radio process that writes each
 * line it receives to a file; the tests read that file, cut off the start-up commands and compare
 * the rest in order. A marker sent last shows when everything before it has arrived. Tests of
 * stored records and of concurrent stores need no peer and use a radio whose connection was
 * refused. The last test opens the radio through FlexRadioConnection instead.
 */
#include "sdr/radio/Radio.h"

#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamObjects.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

// Keeps the reported connection states in order; refusedRadio() waits for the first one to know
// that the connection attempt is over.
class ConnectedDelegate : public RadioDelegate
{
public:
    void radioConnectionStateChange(Radio &, int state) override { states.push_back(state); }
    std::vector<int> states;
};

namespace {

std::shared_ptr<RadioInstance> settingsTestRecord(int port)
{
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), port, QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    return record;
}

// Records each note as name:text, so one list comparison checks names, objects and order. The
// observers hold a pointer to this object, so it must not be copied or moved while they are
// registered.
struct HeardNames
{
    explicit HeardNames(const QStringList &names)
    {
        for (const QString &name : names)
            tokens << SdrNotificationCenter::defaultCenter().addObserver(name, [this](const SdrNotification &note) {
                // The pointer form of any_cast gives null instead of throwing when the object is
                // not a QString; such a note is recorded with nothing after the colon.
                const QString *text = std::any_cast<QString>(&note.object);
                heard << note.name + QLatin1Char(':') + (text ? *text : QString());
            });
    }
    ~HeardNames()
    {
        // Without this the centre would go on calling lambdas that point to a destroyed object.
        for (const SdrNotificationCenter::Token token : tokens)
            SdrNotificationCenter::defaultCenter().removeObserver(token);
    }
    QList<SdrNotificationCenter::Token> tokens;
    QStringList heard;
};

// A stream object that only knows its identifier.
struct NamedStream : RadioStreamObject
{
    explicit NamedStream(QString id) : id(std::move(id)) {}
    // The test that uses this stream needs only its id, as a table key and in the remove command,
    // so the other overrides do nothing.
    void attachedRadio(std::weak_ptr<SdrRadioLink>, const QString &) override {}
    QString streamId() const override { return id; }
    void linkPartner(const std::shared_ptr<RadioStreamObject> &) override {}
    void streamHandler(const VITA &) override {}
    QString id;
};

// A radio whose connection was refused: its socket has finished, so it ends cleanly.
std::shared_ptr<Radio> refusedRadio()
{
    auto delegate = std::make_shared<ConnectedDelegate>();
    // The connection goes to port 1, where nothing is expected to listen, and not to the record's
    // 4992.
    auto radio = Radio::create(settingsTestRecord(4992), QStringLiteral("127.0.0.1"), 1, delegate,
                               QStringLiteral("Vellumar"));
    // The first state ends the wait, whatever its value. If none comes in time the result is null,
    // so callers assert on the pointer before using it.
    if (radio && !TestWait::until([&] { return !delegate->states.empty(); }))
        return nullptr;
    return radio;
}

} // namespace

// A radio connected to the fake radio, which records every command line; the
// tests read the commands' texts after the start-up sequence.
class RadioSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port range is chosen before the radio is created, so that its search for a local
        // port starts in a range found free.
        const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        VitaManager::setFirstLocalPortForTests(first);
        // A new directory for each test means the file holds only the lines of this test's radio.
        record = TestEnvironment::makeTempDir(QStringLiteral("radio-settings")) + QStringLiteral("/received.txt");
        fake = std::make_unique<PythonTestServer>(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                                                  QStringList{QStringLiteral("--record"), record,
                                                              QStringLiteral("--answer"),
                                                              QStringLiteral("--silent-pings")});
        ASSERT_TRUE(fake->isRunning());
        radio = Radio::create(settingsTestRecord(fake->port()), QStringLiteral("127.0.0.1"), quint16(fake->port()), delegate,
                              QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // The start-up sequence ends with "profile mic info".
        ASSERT_TRUE(TestWait::until([&] { return allCommands().contains(QStringLiteral("profile mic info")); }));
        // Commands up to here belong to the start-up sequence and are skipped by count, so a test
        // may only begin once that sequence is complete.
        startUpCount = allCommands().size();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no radio yet.
        if (radio)
            radio->close();
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
    }
    // Every command text received, in order, pings left out.
    QStringList allCommands() const
    {
        QFile file(record);
        // While the fake has not written the file yet the answer is an empty list, so callers that
        // poll just try again.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Cuts everything up to the first bar: "C7|cw wpm 5" gives "cw wpm 5". Without a bar,
            // indexOf gives -1 and mid(0) keeps the whole line.
            const QString text = line.mid(line.indexOf(QLatin1Char('|')) + 1);
            if (text != QLatin1String("ping"))
                texts << text;
        }
        return texts;
    }
    // The commands after the start-up sequence, once the last expected one arrived.
    QStringList commandsUntil(const QString &last)
    {
        // Setters leave their commands to the radio queue; once it is drained they have been
        // handed on, and only their arrival in the file is left to wait for.
        radio->radioRunQueue()->drain();
        // An ASSERT cannot be used in a function that returns a value. After a timeout the test
        // therefore goes on with what has arrived, and the comparison shows what is missing.
        EXPECT_TRUE(TestWait::until([&] { return allCommands().mid(startUpCount).contains(last); })) << last.toStdString();
        return allCommands().mid(startUpCount);
    }
    // Sends a marker and answers everything sent before it.
    QStringList commandsSoFar()
    {
        // The settings' commands leave from the radio queue: all of them first.
        radio->radioRunQueue()->drain();
        // The marker goes out last on the same connection, so its arrival proves that the earlier
        // commands are in the file. Call this once per test: a second call would find the first
        // marker and return without waiting.
        radio->subscribe(QStringLiteral("marker"));
        QStringList sent = commandsUntil(QStringLiteral("sub marker"));
        sent.removeAll(QStringLiteral("sub marker"));
        return sent;
    }

    QString record;
    std::unique_ptr<PythonTestServer> fake;
    std::shared_ptr<ConnectedDelegate> delegate = std::make_shared<ConnectedDelegate>();
    // Declared after the fake and the delegate, so it is destroyed before them.
    std::shared_ptr<Radio> radio;
    qsizetype startUpCount = 0;
};

// Runs many setters in a row, then compares three things: the names announced, the values stored
// and the commands received, the last two after any limiting or conversion.
TEST_F(RadioSettingsTest, SettersStoreAnnounceAndSendTheirCommand)
{
    QStringList heard;
    // Without a context object the lambda runs directly in the emitting thread, so each name is in
    // the list when its setter returns.
    QObject::connect(radio.get(), &RadioStateModel::propertyDidChange, [&](const QString &name) { heard << name; });
    // A speed of 3 is raised to 5 before it is used, so both the stored value and the command say
    // 5.
    radio->setCwSpeed(3);
    EXPECT_EQ(radio->cwSpeed(), 5);
    // False is not a request to stop being a GUI client: nothing is stored, announced or sent, and
    // the value stays unset.
    radio->setIsGui(false);
    EXPECT_FALSE(radio->isGui().has_value());
    radio->setBacklight(40);
    radio->setBacklight(60);
    radio->setTnfEnabled(true);
    radio->setCallSign6700(QStringLiteral("N0CALL"));
    radio->setCwIambicMode(QStringLiteral("B"));
    radio->setCwIambicMode(QStringLiteral("A"));
    // The text is stored as given, but the command carries a whole number cut off, not rounded:
    // 100.7 goes out as 100.
    radio->setTransmitFilterLo(QStringLiteral("100.7"));
    // The command knows only 0 and 1, and a 2 goes out as 1.
    radio->setRcaTxReqPolarity(2);
    radio->setTxDaxEnabled(true);
    radio->setFilterSharpnessVOICELevel(3);
    radio->setRadioName(QStringLiteral("Shack 2"));
    // The command puts the name in double quotes, so quotes inside it are left out: Say "Hi" is
    // sent as "Say Hi".
    radio->setCurrentTxProfile(QStringLiteral("Say \"Hi\""));
    radio->setSyncActiveSlice(false);
    radio->setRfPowerLevel(50);
    EXPECT_EQ(radio->rfPowerLevel(), 50) << "stored before the command leaves";
    EXPECT_EQ(heard, (QStringList{"cwSpeed", "backlight", "backlight", "tnfEnabled", "callSign6700", "cwIambicMode",
                                  "cwIambicMode", "transmitFilterLo", "rcaTxReqPolarity", "txDaxEnabled",
                                  "filterSharpnessVOICELevel", "radioName", "currentTxProfile", "rfPowerLevel"}))
        << "the sync flag is stored on the main queue";
    // Each model has its own call sign property; setting the one for the 6700 must leave this one
    // unset.
    EXPECT_FALSE(radio->callSign6300().has_value());
    EXPECT_EQ(radio->transmitFilterLo(), QStringLiteral("100.7"));
    EXPECT_EQ(commandsSoFar(),
              (QStringList{"cw wpm 5", "backlight=40", "backlight=60", "radio set tnf_enabled=1", "6700 callsign N0CALL",
                           "cw mode 1", "cw mode 0", "transmit set filter_low=100", "interlock rca_txreq_polarity=1",
                           "transmit set dax=1", "filter_sharpness VOICE level=3", "radio name Shack 2",
                           "profile transmit load \"Say Hi\"", "transmit set rfpower=50"}));
    // The sync flag sends no command and is stored by a block on the main queue, so that queue has
    // to run before the value can be read.
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(radio->syncActiveSlice(), false);
}

// A line break ends a command, so the rest of the text would reach the radio as a command of its
// own, here "xmit 1". The whole call is refused instead of being shortened, and the earlier value
// stays.
TEST_F(RadioSettingsTest, FreeTextWithLineBreaksIsRefusedWholeAndNotStored)
{
    LogCapture log;
    radio->setRadioCallsign(QStringLiteral("N0CALL"));
    radio->setRadioCallsign(QStringLiteral("N0CALL\nxmit 1"));
    radio->setGateway(QStringLiteral("10.0.0.1\r"));
    radio->setMicSelection(QString(QStringLiteral("MIC")) + QChar(u'\0'));
    radio->cmdSetStationName(QStringLiteral("Desk\nxmit 1"));
    EXPECT_EQ(radio->radioCallsign(), QStringLiteral("N0CALL"));
    EXPECT_FALSE(radio->gateway().has_value());
    EXPECT_FALSE(radio->micSelection().has_value());
    EXPECT_EQ(commandsSoFar(), QStringList{QStringLiteral("radio callsign N0CALL")});
    // One message for each refused call: two with a line feed, one with a carriage return and one
    // with a NUL. The first call sign passes.
    EXPECT_EQ(log.count(QStringLiteral("refused a command holding a line break or NUL")), 4);
}

TEST_F(RadioSettingsTest, SlicesAndPanadaptersFollowWhatTheRadioHasFree)
{
    LogCapture log;
    // The number of free slices is still unset, which refuses a new slice just as zero does on the
    // next try. Neither call leaves a command.
    radio->cmdNewSlice();
    radio->storeAvailableSlices(0);
    radio->cmdNewSlice(QStringLiteral("14.1"), QStringLiteral("ANT1"), QStringLiteral("USB"));
    // Sizes are cut to whole numbers, 1024.7 to 1024 and 700.2 to 700. Unlike a slice, a
    // panadapter is refused only when the stored count is known to be zero.
    EXPECT_TRUE(radio->cmdNewPanafall(1024.7, 700.2)) << "unset does not refuse";
    // Three creations follow and all three are sent: a request does not lower the stored count,
    // which changes only when a new one is stored.
    radio->storeAvailableSlices(2);
    radio->cmdNewSlice();
    radio->cmdNewSlice(QStringLiteral("14.1"), QStringLiteral("ANT1"), QStringLiteral("USB"));
    // The stream id is given without 0x and gets the prefix in the command; the removal below
    // passes an id that already has it.
    radio->cmdNewSlice(QStringLiteral("7.1"), QStringLiteral("ANT2"), QStringLiteral("LSB"), QStringLiteral("40000000"));
    radio->cmdRemoveSlice(1);
    radio->storeAvailablePanadapters(0);
    EXPECT_FALSE(radio->cmdNewPanafall(800, 600));
    EXPECT_TRUE(log.contains(QStringLiteral("cmdNewPanafall:availablePanadapters:[0]")));
    radio->cmdRemovePanafall(QStringLiteral("0x40000000"));
    EXPECT_EQ(commandsSoFar(),
              (QStringList{"display panafall create x=1024 y=700", "slice create", "slice create freq=14.1 ant=ANT1 mode=USB",
                           "slice create pan=0x40000000 freq=7.1 ant=ANT2 mode=LSB", "slice remove 1",
                           "display pan remove 0x40000000"}));
}

TEST_F(RadioSettingsTest, CwxToneAndNotchCommands)
{
    LogCapture log;
    // The two assertions below fix the text's length and its number of spaces, because each space
    // must come out as the character 0x7F.
    const QString sixteen = QStringLiteral("CQ CONTEST N0CAL");
    ASSERT_EQ(sixteen.size(), 16);
    ASSERT_EQ(sixteen.count(QLatin1Char(' ')), 2);
    radio->cmdSendCwx(sixteen);
    // An empty text sends nothing, so the next command in the list is the speed.
    radio->cmdSendCwx(QString());
    radio->cmdSendWPM(28);
    radio->cmdSendCWXClear();
    radio->cmdSetAtuTune(true);
    radio->cmdSetBypass();
    // The values are number, frequency, depth, width and permanent flag, and each setting leaves
    // as its own command. Width 0.01 is out of limits, so only that command is missing and logged;
    // notch 4 with 0.0001 sends all four.
    radio->saveTNF({3, 14.0741, 2, 0.01, 1});
    radio->saveTNF({4, 7.01, 1, 0.0001, 0});
    radio->createTNF(14.25);
    radio->removeTNF(3);
    // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
    // the C of CONTEST is one.
    EXPECT_EQ(commandsSoFar(),
              (QStringList{QStringLiteral("cwx send CQ\x7F" "CONTEST\x7F" "N0CAL"), "cw wpm 28", "cwx clear", "atu start 1",
                           "atu bypass 1", "tnf set 3 freq=14.0741", "tnf set 3 depth=2", "tnf set 3 permanent=1",
                           "tnf set 4 freq=7.01", "tnf set 4 depth=1", "tnf set 4 width=0.0001", "tnf set 4 permanent=0",
                           "tnf create freq=14.25", "tnf remove 3"}));
    EXPECT_TRUE(log.contains(QStringLiteral("saveTNF:width:[0.010000] out of limits")));
}

TEST_F(RadioSettingsTest, ProfileCommandsQuoteTheNameAndPostWhatHappened)
{
    HeardNames notes({"TxProfileUpdated", "TxProfileCreated", "TxProfileDeleted", "GlobalProfileCreated",
                      "GlobalProfileDeleted", "MicProfileUpdated"});
    radio->storeTxProfiles(QStringList{QStringLiteral("Contest")});
    radio->storeMicProfiles(QStringList{QStringLiteral("Ragchew")});
    // The star is taken off the name in both the command and the note.
    radio->cmdSaveTxProfile(QStringLiteral("*Contest"));
    // Quotes are removed only for the command; the note keeps the name as it was given. Deleting a
    // transmit profile does the same with its stars.
    radio->cmdNewTxProfile(QStringLiteral("DX \"split\""));
    radio->cmdDeleteTxProfile(QStringLiteral("*Old*"));
    radio->cmdSaveGlobalProfile(QStringLiteral("Field*Day"));
    // A global delete sends the star unchanged, while the global save above drops the one inside
    // Field*Day.
    radio->cmdDeleteGlobalProfile(QStringLiteral("*Keep"));
    radio->cmdSaveMicProfile(QStringLiteral("Ragchew"));
    radio->cmdSaveMicProfile(QStringLiteral("Two\nLines"));
    radio->cmdDeleteMicProfile(QStringLiteral("Two\rLines"));
    EXPECT_EQ(commandsSoFar(),
              (QStringList{"profile transmit save \"Contest\"", "profile transmit create \"DX split\"",
                           "profile transmit delete \"Old\"", "profile global save \"FieldDay\"",
                           "profile global delete \"*Keep\"", "profile mic save \"Ragchew\""}));
    // Six notes are expected. Draining the main queue after the wait gives a seventh the chance to
    // appear, so that the comparison would catch it.
    ASSERT_TRUE(TestWait::until([&] { return notes.heard.size() >= 6; }));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(notes.heard, (QStringList{"TxProfileUpdated:Contest", "TxProfileCreated:DX \"split\"",
                                        "TxProfileDeleted:*Old*", "GlobalProfileCreated:FieldDay",
                                        "GlobalProfileDeleted:*Keep", "MicProfileUpdated:Ragchew"}))
        << "a refused name announces nothing";
}

TEST_F(RadioSettingsTest, ClientStreamAmplifierAndTransverterCommands)
{
    LogCapture log;
    radio->connectAsGui(QString());
    EXPECT_EQ(radio->isGui(), true);
    radio->cmdBind(QStringLiteral("A1B2"));
    // Without a handle the command goes out bare; with one, the handle is appended.
    radio->disconnectClientByHandle(std::nullopt);
    radio->disconnectClientByHandle(QStringLiteral("0x1234"));
    radio->cmdSetStationName(QStringLiteral("Desk 1"));
    radio->cmdRadioMTUCommand(1450);
    radio->cmdSetRadioName(QStringLiteral("Shack"));
    radio->cmdSetRadioCallSign(QStringLiteral("N0CALL"));
    // No amplifier is known yet, so the call only logs its empty fields and sends nothing. After
    // the store below, the handle is enough to address it, though three other fields are still
    // empty.
    radio->cmdSetAmplifier(true);
    EXPECT_TRUE(log.contains(QStringLiteral("cmdSetAmplifier:error - handle:[] model:[] serial_number:[] antenna:[] state:[]")));
    radio->storeAmplifier(Amplifier{QStringLiteral("0x9"), QStringLiteral("PGXL"), {}, {}, {}});
    radio->cmdSetAmplifier(false);
    // The two calls write the same kind of request in different forms: dax=2 here, and type=dax_rx
    // with dax_channel=1 in the V3 call.
    radio->cmdNewAudioStream(2);
    radio->cmdNewAudioStreamV3(1);
    const auto stream = std::make_shared<NamedStream>(QStringLiteral("0x04000008"));
    // The stream is entered by hand, so the test can see that the remove call both takes it out of
    // the table and sends its id.
    radio->streamTables()->daxAudioStreamToStreamHandler.insert(stream->id, stream);
    radio->cmdRemoveAudioStreamHandler(stream);
    EXPECT_FALSE(radio->streamTables()->daxAudioStreamToStreamHandler.find(stream->id));
    radio->cmdNewRemoteAudioRXStream(QStringLiteral("opus"));
    radio->cmdNewRemoteAudioTXStream();
    radio->cmdRemoveRemoteAudioStream(QStringLiteral("0x0A000000"));
    radio->cmdCreateXvtr();
    radio->cmdRemoveXvtr(QStringLiteral("1"));
    radio->cmdSetXvtr(QStringLiteral("0"), QStringLiteral("rf_freq"), QStringLiteral("144.0"));
    // The GUI command comes from another queue, so its place among the others is not fixed. It is
    // counted and taken out before the order is compared.
    QStringList sent = commandsSoFar();
    EXPECT_EQ(sent.removeAll(QStringLiteral("client gui")), 1) << "connectAsGui sends from the radio queue";
    EXPECT_EQ(sent,
              (QStringList{"client bind client_id=A1B2", "client disconnect", "client disconnect 0x1234",
                           "client station Desk 1", "client set enforce_network_mtu=1450", "radio name Shack",
                           "radio callsign N0CALL", "amplifier set 0x9 operate=0", "stream create dax=2",
                           "stream create type=dax_rx dax_channel=1", "stream remove 0x04000008",
                           "stream create type=remote_audio_rx compression=opus", "stream create type=remote_audio_tx",
                           "stream remove 0x0A000000", "xvtr create", "xvtr remove 1", "xvtr set 0 rf_freq 144.0"}));
}

TEST(RadioRecordsTest, TransvertersAndClientsAreFoundByKeyFrequencyAndHandle)
{
    const std::shared_ptr<Radio> radio = refusedRadio();
    ASSERT_TRUE(radio);
    EXPECT_FALSE(radio->xvtrForFrequency(144.0).has_value());
    EXPECT_FALSE(radio->xvtrForKey(QStringLiteral("0")).has_value());
    Xvtr two;
    two.key = QStringLiteral("0");
    two.rf_freq = 144.0;
    Xvtr seventy = two;
    seventy.key = QStringLiteral("1");
    seventy.rf_freq = 432.0;
    Xvtr tie = seventy;
    tie.key = QStringLiteral("2");
    radio->storeXvtrs({two, seventy, tie});
    // Keys are compared as numbers, so "01" finds the record with key "1".
    EXPECT_EQ(radio->xvtrForKey(QStringLiteral("01"))->rf_freq, 432.0);
    // The nearest frequency wins: 145.5 is 1.5 away from 144 and 286.5 away from 432.
    EXPECT_EQ(radio->xvtrForFrequency(145.5)->key, QStringLiteral("0"));
    // Keys 1 and 2 both hold 432 and are 68 away; a later record replaces an earlier one only if
    // it is strictly nearer.
    EXPECT_EQ(radio->xvtrForFrequency(500.0)->key, QStringLiteral("1")) << "the first on a tie";
    EXPECT_FALSE(radio->xvtrForFrequency(200000.0).has_value()) << "100000 MHz away or more is none";

    Client ours;
    ours.clientHandle = QStringLiteral("0x1A");
    ours.program = QStringLiteral("SmartSDR");
    // The first stored client has an empty handle on purpose: a plain comparison would match it
    // with the empty query below.
    radio->storeGuiClients({Client{}, ours});
    Client asked;
    asked.clientHandle = QStringLiteral("0x1A");
    EXPECT_EQ(radio->FindGUIClientByClientHandle(asked)->program, QStringLiteral("SmartSDR"));
    EXPECT_FALSE(radio->FindGUIClientByClientHandle(Client{}).has_value()) << "an empty handle finds nothing";
    radio->close();
    // The close's main-queue report holds the radio: let it go before the process ends.
    radio->radioRunQueue()->drain();
    EXPECT_TRUE(DispatchQueue::main()->drain());
}

TEST(RadioRecordsTest, SetterAndStatusStoresNeverTearAValue)
{
    const std::shared_ptr<Radio> radio = refusedRadio();
    ASSERT_TRUE(radio);
    // Each string is one letter repeated, so a value mixed from both stores would equal neither of
    // them.
    const QString fromSetter(512, QLatin1Char('a'));
    const QString fromStatus(512, QLatin1Char('b'));
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int round = 0; round < 2000; ++round)
            radio->setRadioScreenSaver(fromSetter);
        done.store(true);
    });
    int torn = 0;
    // Storing and reading go on for as long as the setter thread runs, so that the two stores
    // overlap.
    while (!done.load()) {
        radio->storeRadioScreenSaver(fromStatus);
        // A value that is still unset counts as the status text and so not as torn.
        const QString seen = radio->radioScreenSaver().value_or(fromStatus);
        torn += seen != fromSetter && seen != fromStatus ? 1 : 0;
    }
    // The thread uses locals of this test by reference, so it has to end before they go.
    setter.join();
    EXPECT_EQ(torn, 0);
    radio->close();
    // The close's main-queue report holds the radio: let it go before the process ends.
    radio->radioRunQueue()->drain();
    EXPECT_TRUE(DispatchQueue::main()->drain());
}

TEST(FlexRadioOpenPathTest, TheOpenPathsGuiSwitchAndSubscriptionsGoOutAsCommands)
{
    const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
    VitaManager::setFirstLocalPortForTests(first);
    const QString record = TestEnvironment::makeTempDir(QStringLiteral("flex-open")) + QStringLiteral("/received.txt");
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--record"), record, QStringLiteral("--answer")});
    ASSERT_TRUE(fake.isRunning());
    const auto connection = FlexRadioConnection::create();
    ASSERT_TRUE(connection->openFlexRadioInstance(settingsTestRecord(fake.port()), false));
    ASSERT_TRUE(TestWait::until([&] { return connection->radioConnectionState() == Radio::Connected; }));
    const std::shared_ptr<Radio> radio = connection->openRadio();
    radio->setIsGui(false);
    radio->subscribe(QStringLiteral("meter all"));
    radio->subscribe(QStringLiteral("tx all"));
    // A file that cannot be opened yet reads as empty text, which keeps the wait below polling.
    const auto received = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The line break in the searched text makes sure that the whole line was written. This
    // subscription was sent second, so the one for meters must be in the file as well.
    ASSERT_TRUE(TestWait::until([&] { return received().contains(QStringLiteral("|sub tx all\n")); }));
    EXPECT_TRUE(received().contains(QStringLiteral("|sub meter all\n")));
    // A GUI command would leave from the radio queue, so that queue is emptied before its absence
    // is checked.
    radio->radioRunQueue()->drain();
    EXPECT_FALSE(received().contains(QStringLiteral("client gui")));
    EXPECT_FALSE(radio->isGui().has_value());
    connection->closeFlexRadio();
    // Work that the close left on the main queue runs here, before the test ends and the port
    // setting is put back.
    ASSERT_TRUE(DispatchQueue::main()->drain());
    VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
}
