/*
 * Exercises the radio's command channel at three levels. The start-up tests run a Radio against
 * the fake radio and compare the lines it recorded; the reply tests use a connection that is
 * refused and hand reply lines to the callbacks; the last test opens and closes a radio through
 * FlexRadioConnection. Replies are handled on the radio's queue and their results are published
 * through the main queue, so a test drains or waits before it reads. The first local port and the
 * connection state are static, shared by all radios in the process: the port has to be set before
 * a radio is created and put back after it is closed.
 */
#include "sdr/radio/Radio.h"

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class StateRecorder : public RadioDelegate
{
public:
    void radioConnectionStateChange(Radio &, int state) override { states.push_back(state); }
    // In order of arrival with repeats kept, so that a test can count how often a state was
    // reported.
    std::vector<int> states;
};

// The record of a version 3.3 radio. The serial can be replaced because the preferences key of the
// client id is built from it; an empty one gives an empty key.
std::shared_ptr<RadioInstance> fakeRecord(int port, const QString &serial = QStringLiteral("1234-5678-9ABC-DEF0"))
{
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), port, QStringLiteral("FLEX-6600"),
                                                  serial, QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    return record;
}

// A file that cannot be opened gives an empty list, the same as one without lines, so a poll begun
// before the fake has written anything just goes round again.
QStringList recordedLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// A radio on the fake radio, its stream endpoint's port search in a range of
// the test's own.
class RadioStartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asks for as many free ports in a row as the endpoint will try. The endpoint is then
        // expected on the first of them, and a test can occupy the whole range to make the search
        // fail.
        first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        // Has to come before Radio::create, which the tests call themselves once their fake is
        // running.
        VitaManager::setFirstLocalPortForTests(first);
        record = TestEnvironment::makeTempDir(QStringLiteral("radio-start")) + QStringLiteral("/received.txt");
    }
    void TearDown() override
    {
        // Null when a test stopped before it created its radio.
        if (radio)
            radio->close();
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
    }
    // The start-up lines: fifteen lines numbered on from the first.
    QStringList startUpLines()
    {
        QStringList lines;
        // When the wait runs out, fewer lines come back and the test goes on, so callers assert
        // the count before they index into the list.
        EXPECT_TRUE(TestWait::until([&] {
            lines = recordedLines(record);
            return lines.size() >= 15;
        }));
        // Cuts off whatever has been sent after the start-up sequence by the time the file is
        // read.
        return lines.mid(0, 15);
    }

    quint16 first = 0;
    QString record;
    std::shared_ptr<StateRecorder> delegate = std::make_shared<StateRecorder>();
    std::shared_ptr<Radio> radio;
};

TEST_F(RadioStartUpTest, TheStartUpLinesGoOutInOrderAndTheRepliesArePublished)
{
    // With --answer the fake replies to commands; --reply sets the body it gives for "ant list",
    // which the antenna check below expects.
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--record"), record, QStringLiteral("--answer"), QStringLiteral("--reply"),
                           QStringLiteral("ant list=ANT1,ANT2,XVTR")});
    ASSERT_TRUE(fake.isRunning());
    LogCapture log;
    radio = Radio::create(fakeRecord(fake.port()), QStringLiteral("127.0.0.1"), quint16(fake.port()), delegate,
                          QStringLiteral("Vellumar"), 2);
    const QStringList lines = startUpLines();
    ASSERT_EQ(lines.size(), 15);
    ASSERT_TRUE(radio->vitaManager());
    // The counter's start is not assumed but read from the first line: in "c12|client udpport
    // 5000" the bar is at index 3, so the two characters after the "c" are taken and the base is
    // 12.
    const std::uint32_t base = lines.at(0).mid(1, lines.at(0).indexOf(QLatin1Char('|')) - 1).toUInt();
    const QStringList commands{QStringLiteral("client udpport %1").arg(first),
                               QStringLiteral("ping"),
                               QStringLiteral("client program Vellumar"),
                               QStringLiteral("keepalive enable"),
                               QStringLiteral("sub client all"),
                               QStringLiteral("sub slice all"),
                               QStringLiteral("info"),
                               QStringLiteral("version"),
                               QStringLiteral("ant list"),
                               QStringLiteral("mic list"),
                               QStringLiteral("eq rx info"),
                               QStringLiteral("eq tx info"),
                               QStringLiteral("profile global info"),
                               QStringLiteral("profile tx info"),
                               QStringLiteral("profile mic info")};
    // Both the order and the numbering are checked: with base 12 the third line has to be
    // "c14|client program Vellumar", so a skipped or repeated number fails as well.
    for (int index = 0; index < commands.size(); ++index)
        EXPECT_EQ(lines.at(index), QStringLiteral("c%1|%2").arg(base + std::uint32_t(index)).arg(commands.at(index)));
    EXPECT_EQ(radio->vitaManager()->vitaPort(), first);

    // The lines going out says nothing about the replies having come back, so the optionals are
    // awaited before they are dereferenced.
    ASSERT_TRUE(TestWait::until([&] { return radio->antList().has_value() && radio->micList().has_value(); }));
    EXPECT_EQ(*radio->antList(), (QStringList{QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("XVTR")}));
    // One key of the info reply and one of the version reply are awaited; the checks that follow
    // read further keys of the same two replies.
    ASSERT_TRUE(TestWait::until([&] { return radio->radioName().has_value() && radio->fpgaMbVersion().has_value(); }));
    EXPECT_EQ(*radio->radioName(), QStringLiteral("Fake")) << "the quotes are gone";
    EXPECT_EQ(radio->radioModel(), QStringLiteral("FLEX-6600"));
    EXPECT_EQ(radio->atuPresent(), true);
    EXPECT_EQ(radio->smartSdrVersion(), QStringLiteral("3.3.28.0"));
    EXPECT_EQ(radio->fpgaMbVersion(), QStringLiteral("4.0.0.0"));
    // The debug log at level 2 shows the start-up lines; pings stay out of it.
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:->c%1|client program Vellumar").arg(base + 2)));
    // The ping did go out as the second start-up line, so its absence from the log means that it
    // was left out on purpose.
    EXPECT_FALSE(log.contains(QStringLiteral("|ping")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:StartUDP:vitaManager started for Fake")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:startPingTimer")));
}

TEST_F(RadioStartUpTest, AnEndpointWithoutAFreePortStillLetsTheSequenceRunWithPortZero)
{
    // Occupies each port the search would try. The object has to live until the end of the test,
    // since the ports are needed again if it lets go of them.
    HeldUdpPorts taken;
    ASSERT_TRUE(taken.hold(first, VitaManager::bindAttempts));
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), {QStringLiteral("--record"), record});
    ASSERT_TRUE(fake.isRunning());
    LogCapture log;
    radio = Radio::create(fakeRecord(fake.port()), QStringLiteral("127.0.0.1"), quint16(fake.port()), delegate,
                          QStringLiteral("Vellumar"));
    const QStringList lines = startUpLines();
    ASSERT_EQ(lines.size(), 15);
    // The command that names the port is still sent, with 0, and the other fourteen follow it up
    // to the last one.
    EXPECT_TRUE(lines.at(0).endsWith(QLatin1String("|client udpport 0")));
    EXPECT_TRUE(lines.at(14).endsWith(QLatin1String("|profile mic info")));
    EXPECT_FALSE(radio->vitaManager());
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:StartUDP:failed to start vitaManager:handleRadio for Fake")));
    // Without an endpoint a packet is turned down with false.
    EXPECT_FALSE(radio->txStreamPacket(QByteArray(8, 'x')));
}

// A radio whose connection never comes up: the command channel's own logic,
// the replies handed in by hand.
class RadioRepliesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The closed port is the one handed to create; the record itself still names 4992. With
        // nobody answering, replies reach the radio only through the tests.
        radio = Radio::create(fakeRecord(4992), QStringLiteral("127.0.0.1"), closedTcpPort(), delegate,
                              QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // The refused connection is reported first, so it cannot overtake a state a test sets.
        ASSERT_TRUE(TestWait::until([&] { return !delegate->states.empty(); }));
    }
    void TearDown() override { radio->close(); }
    // Runs the job on the radio's queue, waits for it, then drains the main queue, so that on
    // return whatever the job published can be read. Because it waits, jobs may capture the test's
    // locals by reference.
    void onRadioQueue(const std::function<void()> &job)
    {
        radio->radioRunQueue()->sync(job);
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }

    std::shared_ptr<StateRecorder> delegate = std::make_shared<StateRecorder>();
    std::shared_ptr<Radio> radio;
};

// A reply reads number, code and body with bars between: in "R8|0|ANT1" the code is 0 and the body
// ANT1.
TEST_F(RadioRepliesTest, ListRepliesPublishOnlyThreeFieldsWithCodeZero)
{
    // The replies that must publish nothing come first, while the list still has no value; after a
    // good reply they could not be told from one that changes nothing.
    onRadioQueue([&] { radio->antListResponseCallback(QStringLiteral("R8|0|ANT1,ANT2,XVTR|more")); });
    EXPECT_FALSE(radio->antList().has_value()) << "a fourth field publishes nothing";
    onRadioQueue([&] { radio->antListResponseCallback(QStringLiteral("R8|50000015|ANT1")); });
    EXPECT_FALSE(radio->antList().has_value());
    onRadioQueue([&] { radio->antListResponseCallback(QStringLiteral("R8|0|ANT1,ANT2,XVTR")); });
    EXPECT_EQ(radio->antList(), (QStringList{QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("XVTR")}));
    onRadioQueue([&] { radio->micListResponseCallback(QStringLiteral("R9|0|MIC,LINE")); });
    EXPECT_EQ(radio->micList(), (QStringList{QStringLiteral("MIC"), QStringLiteral("LINE")}));
}

TEST_F(RadioRepliesTest, InfoAndVersionRepliesPublishTheirKeys)
{
    // Comes before the good reply for the same reason: the name has to be still without a value.
    onRadioQueue([&] { radio->infoResponseCallback(QStringLiteral("R6|5000002D|name=\"Nope\"")); });
    EXPECT_FALSE(radio->radioName().has_value()) << "a non-zero code publishes nothing";
    onRadioQueue([&] {
        // The name has quotes inside its quotes, and all of them go. The screensaver's value is
        // the word "name", which must not be taken for the name key.
        radio->infoResponseCallback(
            QStringLiteral("R6|0|model=\"FLEX-6700\",name=\"Shack \"A\"\",callsign=N0CALL,screensaver=name,"
                           "atu_present=0,gps=Not Present"));
    });
    EXPECT_EQ(radio->radioName(), QStringLiteral("Shack A"));
    EXPECT_EQ(radio->radioModel(), QStringLiteral("FLEX-6700"));
    EXPECT_EQ(radio->radioCallsign(), QStringLiteral("N0CALL"));
    EXPECT_EQ(radio->radioScreenSaver(), QStringLiteral("name"));
    EXPECT_EQ(radio->atuPresent(), false);
    onRadioQueue([&] {
        // The pieces are parted by "#". An unknown key is passed over, the line break after 1.0 is
        // not part of the value, and the key behind it is still found.
        radio->versionResponseCallback(QStringLiteral("R7|0|SmartSDR-MB=3.4.1#Other=9#PSoC-MBTRX=1.0\n#FPGA-MB=2.1"));
    });
    EXPECT_EQ(radio->smartSdrVersion(), QStringLiteral("3.4.1"));
    EXPECT_EQ(radio->psocMbtrxVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(radio->fpgaMbVersion(), QStringLiteral("2.1"));
    // A key the reply does not hold leaves its field without a value.
    EXPECT_FALSE(radio->psocMbPa100Version().has_value());
}

TEST_F(RadioRepliesTest, MalformedRepliesArePassedOverWithALogLine)
{
    // A good reply first, so that there is a list the malformed ones could damage.
    onRadioQueue([&] { radio->antListResponseCallback(QStringLiteral("R8|0|ANT1,ANT2")); });
    LogCapture log;
    // Three ways to be malformed: no bar at all, nothing behind the first bar, and a code that is
    // no number although all three fields are there.
    for (const QString &line : {QStringLiteral("R5"), QStringLiteral("R5|"), QStringLiteral("R5|abc|")}) {
        onRadioQueue([&] {
            radio->antListResponseCallback(line);
            radio->infoResponseCallback(line);
            radio->audioStreamCreateCallback(line);
        });
    }
    EXPECT_EQ(radio->antList(), (QStringList{QStringLiteral("ANT1"), QStringLiteral("ANT2")})) << "nothing lost";
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:antListResponseCallback:malformed reply [R5|abc|] passed over")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:infoResponseCallback:malformed reply [R5] passed over")));
    // Empty text turns into the identifier 0x00000000, so an entry under that key would show that
    // a malformed reply had been taken for a new stream.
    EXPECT_FALSE(radio->streamTables()->daxAudioStreamToStreamHandler.find(QStringLiteral("0x00000000")));

    onRadioQueue([&] {
        // The piece without "=" is skipped by itself: the name before it and the flag behind it
        // are both read.
        radio->infoResponseCallback(QStringLiteral("R6|0|name=\"My Radio\",callsign,atu_present=Yes"));
        // The reply has to name two streams, panadapter and waterfall. With the second missing,
        // the first is not entered either, as the last check shows.
        radio->panafallCreateCallback(QStringLiteral("R7|0|40000000"));
    });
    EXPECT_EQ(radio->radioName(), QStringLiteral("My Radio"));
    EXPECT_FALSE(radio->radioCallsign().has_value());
    EXPECT_EQ(radio->atuPresent(), true) << "the flag is read by the text rule";
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:infoResponseCallback:piece without \"=\" passed over:[callsign]")));
    EXPECT_TRUE(log.contains(QStringLiteral("panafallCreateCallback:no waterfall id in [R7|0|40000000], passed over")));
    EXPECT_FALSE(radio->streamTables()->panafalls.find(QStringLiteral("0x40000000")));
}

TEST_F(RadioRepliesTest, RepliesReachTheirMethodOnceAndUnknownNumbersAreDroppedQuietly)
{
    std::int32_t sequence = 0;
    // Sending returns the command's number and files the reply method under it. The job runs to
    // its end before onRadioQueue returns, so the number is set when the reply is built from it.
    onRadioQueue([&] { sequence = radio->commandToRadio(QStringLiteral("ant list"), &Radio::antListResponseCallback); });
    LogCapture log;
    onRadioQueue([&] { radio->parseRadioStream(QStringLiteral("R%1|0|A,B,C").arg(sequence)); });
    EXPECT_EQ(radio->antList(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The method is taken out when its reply arrives, which is why the second reply with this
    // number, sent below, finds nothing to call.
    EXPECT_FALSE(radio->takeReplyHandler(std::uint32_t(sequence))) << "no entry is left";
    // A second reply with the same number, a number never sent, a malformed one.
    for (const QString &line : {QStringLiteral("R%1|0|X").arg(sequence), QStringLiteral("R4000000|0|X"),
                                QStringLiteral("R|0|X"), QStringLiteral("R0%1|0|X").arg(sequence), QStringLiteral("R"),
                                QStringLiteral("R4000001|0|") + QString(64 * 1024, QLatin1Char('x'))})
        onRadioQueue([&] { radio->parseRadioStream(line); });
    EXPECT_EQ(radio->antList()->size(), 3);
    // The capture began after the command was sent, so it has to be wholly empty: unknown numbers
    // make no log line, not even the one with a body of 64 KiB.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // A reply routed to the radio without a reply method lists what waits.
    radio->commandToRadio(QStringLiteral("version"), [](std::uint32_t, const QString &) {});
    // The version command just sent has had no reply, so there is at least one waiting key to
    // list.
    onRadioQueue([&] { radio->radioCommandResponse(77, QStringLiteral("R77|0|")); });
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:radioCommandResponse: selector NULL - seqNum = 77  key = 77")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Radio:  Waiting key: ")));
}

// The channel sends one command per line, so a break inside the text would make the radio read
// "xmit 1" as a command of its own.
TEST_F(RadioRepliesTest, CommandsHoldingLineBreaksOrNulAreRefused)
{
    LogCapture log;
    // Takes a number to compare with at the end.
    const std::uint32_t before = radio->commandToRadio(QStringLiteral("info"), [](std::uint32_t, const QString &) {});
    for (const QString &text : {QStringLiteral("radio name A\nxmit 1"), QStringLiteral("radio name A\rxmit 1"),
                                QStringLiteral("radio name A") + QChar(u'\0') + QStringLiteral("xmit 1")}) {
        // The refusal looks different in each form: with a function it is the unsigned
        // refusedCommand, with a reply method the signed -1, and the form without a reply is
        // checked through the log count.
        EXPECT_EQ(radio->commandToRadio(text, [](std::uint32_t, const QString &) {}), SdrRadioLink::refusedCommand);
        EXPECT_EQ(radio->commandToRadio(text, &Radio::radioNameCallback), -1);
        radio->commandToRadio(text);
    }
    // Three texts, each sent in three forms, make nine refusals.
    EXPECT_EQ(log.count(QStringLiteral("Radio:commandToRadio:refused a command holding a line break or NUL:")), 9);
    // The break is written out as \x0a, so the log entry stays on one line.
    EXPECT_TRUE(log.contains(QStringLiteral("[radio name A\\x0axmit 1]")));
    const std::uint32_t after = radio->commandToRadio(QStringLiteral("info"), [](std::uint32_t, const QString &) {});
    EXPECT_EQ(after, before + 1) << "a refused command takes no number";
}

TEST_F(RadioRepliesTest, StreamIdentifiersTakeTheirCanonicalForm)
{
    // The text is read as hexadecimal with or without a prefix and written with eight upper-case
    // digits, so that different spellings of an id find the same table entry. Unreadable text
    // gives 0, and nine digits exceed 32 bits and stop at the largest value.
    for (const auto &[text, canonical] :
         {std::pair{"4a", "0x0000004A"}, {"#4a", "0x0000004A"}, {"0x4A", "0x0000004A"}, {"0X40000000", "0x40000000"},
          {"", "0x00000000"}, {"zz", "0x00000000"}, {"123456789", "0xFFFFFFFF"}})
        EXPECT_EQ(Radio::reformatStreamId(QString::fromLatin1(text)), QString::fromLatin1(canonical)) << text;
    EXPECT_EQ(radio->clientIdPrefsKey(), QStringLiteral("client_1234-5678-9ABC-DEF0"));
    const auto noSerial = Radio::create(fakeRecord(4992, QString()), QStringLiteral("127.0.0.1"), closedTcpPort(), {},
                                        QStringLiteral("Vellumar"));
    EXPECT_EQ(noSerial->clientIdPrefsKey(), QString());
    // TearDown closes only the fixture's radio, so this second one is closed here.
    noSerial->close();
}

TEST_F(RadioRepliesTest, PanafallAndAudioStreamRepliesFillTheStreamTables)
{
    // Filled by both observers through a reference, so they have to be removed before this goes
    // out of scope; the notification center outlives the test.
    std::vector<QString> posted;
    auto &center = SdrNotificationCenter::defaultCenter();
    const auto pan = center.addObserver(QStringLiteral("PanafallCreated"), [&](const SdrNotification &note) {
        posted.push_back(note.objectAs<RadioStreamObject>()->streamId());
    });
    const auto audio = center.addObserver(QStringLiteral("AudioStreamCreated"), [&](const SdrNotification &note) {
        posted.push_back(note.objectAs<RadioStreamObject>()->streamId());
    });
    LogCapture log;
    // The body holds the panadapter's id and then the waterfall's.
    onRadioQueue([&] { radio->panafallCreateCallback(QStringLiteral("R20|0|40000000,42000000")); });
    onRadioQueue([&] { radio->panafallCreateCallback(QStringLiteral("R21|5000002C|")); });
    // Seven digits: the id is padded to 0x04000008 before it becomes a table key.
    onRadioQueue([&] { radio->audioStreamCreateCallback(QStringLiteral("R22|0|4000008")); });
    center.removeObserver(pan);
    center.removeObserver(audio);
    // The table hands out a more general type; the cast reaches partner(), and the assertion below
    // also catches a cast that failed.
    const auto panadapter =
        std::dynamic_pointer_cast<PlainStreamObject>(radio->streamTables()->panafalls.find(QStringLiteral("0x40000000")));
    const auto waterfall = radio->streamTables()->waterfalls.find(QStringLiteral("0x42000000"));
    ASSERT_TRUE(panadapter && waterfall);
    // The partner has to be the very object in the waterfall table, not another with the same id.
    EXPECT_EQ(panadapter->partner(), waterfall);
    EXPECT_TRUE(radio->streamTables()->daxAudioStreamToStreamHandler.find(QStringLiteral("0x04000008")));
    // Exactly two posts, in the order of the replies: the refused panafall in between posted
    // nothing.
    EXPECT_EQ(posted, (std::vector<QString>{QStringLiteral("0x40000000"), QStringLiteral("0x04000008")}));
    EXPECT_TRUE(log.contains(QStringLiteral("panafallCreateCallback:adding pan 0x40000000")));
    EXPECT_TRUE(log.contains(QStringLiteral("panafallCreateCallback:errorNumAsString:[5000002C]")));
}

TEST_F(RadioRepliesTest, GuiClientRepliesSetTheStateAndKeepTheClientId)
{
    // The id is kept in the preferences, so one left from before could make the check pass; the
    // removal at the end leaves none behind.
    Preferences().remove(radio->clientIdPrefsKey());
    // Only the first word of the body is the client id; " extra" is not stored.
    onRadioQueue([&] { radio->isGuiCallback(QStringLiteral("R3|0|ABCD-1234 extra")); });
    EXPECT_EQ(Radio::radioConnectionState(), Radio::ConnectedAsGui);
    EXPECT_EQ(Preferences().stringValue(radio->clientIdPrefsKey()), QStringLiteral("ABCD-1234"));
    // As a number 00 would be zero, but the code is compared as text and this counts as a refusal.
    onRadioQueue([&] { radio->isGuiCallback(QStringLiteral("R4|00|")); });
    EXPECT_EQ(Radio::radioConnectionState(), Radio::GuiClientRefused) << "only the text 0 is success";
    // Waits for the delegate's report, which has to come exactly once.
    ASSERT_TRUE(TestWait::until([&] {
        return std::count(delegate->states.begin(), delegate->states.end(), int(Radio::GuiClientRefused)) == 1;
    }));
    Preferences().remove(radio->clientIdPrefsKey());
}

TEST_F(RadioRepliesTest, ProfileRepliesPostTheirResultCode)
{
    QVariantMap heard;
    // The observer writes to a local by reference, so it is removed below before the test ends.
    const auto token = SdrNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("RadioTransmitProfileSaved"), [&](const SdrNotification &note) { heard = note.userInfo; });
    onRadioQueue([&] { radio->transmitProfileSaveCallback(QStringLiteral("R5|31|")); });
    ASSERT_TRUE(TestWait::until([&] { return !heard.isEmpty(); }));
    SdrNotificationCenter::defaultCenter().removeObserver(token);
    // The code arrives as 31: read as hexadecimal it would have been 49.
    EXPECT_EQ(heard.value(QStringLiteral("result")).toLongLong(), 31);
}

TEST_F(RadioRepliesTest, ASilentRadioWarnsFromTheSixthSecondAndTimesOutOnceAfterThirty)
{
    // Time moves only by advanceSeconds here, so the 31 seconds pass at once and the ages in the
    // log are exact.
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    // The keep-alive's start is the age's origin; the ticks are driven by hand.
    onRadioQueue([&] {
        // Starting sets the moment from which the silence is counted; stopping at once keeps the
        // real timer from adding ticks between those made by hand.
        radio->startPingTimer();
        radio->stopPingTimer();
    });
    LogCapture log;
    for (int second = 1; second <= 31; ++second) {
        clock.advanceSeconds(1.0);
        onRadioQueue([&] { radio->pingTimerFired(); });
        // One warning for each tick from the sixth on: none at second 5, one at 6, 26 at 31. The
        // tick that times out still warns.
        EXPECT_EQ(log.count(QStringLiteral("Radio:pingTimerFired:Warning: Fake last seen")), std::max(0, second - 5))
            << second;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:pingTimerFired:Warning: Fake last seen 6.00 seconds ago")));
    // At 30.00 seconds there is no timeout yet; the single line is from the tick at 31.
    EXPECT_EQ(log.count(QStringLiteral("Radio:pingTimerFired:Timeout: Fake last seen 31.00 seconds ago")), 1);
    EXPECT_EQ(Radio::radioConnectionState(), Radio::TimedOut);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(std::count(delegate->states.begin(), delegate->states.end(), int(Radio::TimedOut)), 1);

    // A ping reply restarts the count.
    onRadioQueue([&] { radio->pingResponseCallback(QStringLiteral("R9|0|")); });
    // Empties the log so that the 26 warnings above are not counted again.
    log.clear();
    // Without the reply the age would now be 36 seconds; counted from the reply it is 5, one short
    // of the first warning.
    clock.advanceSeconds(5.0);
    onRadioQueue([&] { radio->pingTimerFired(); });
    EXPECT_EQ(log.count(QStringLiteral("Warning")), 0);
}

TEST(FlexRadioConnectionTest, OpensTheDiscoveredRadioAndClosesIt)
{
    // The same preparation as in the start-up fixture, which this test does not use.
    const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
    VitaManager::setFirstLocalPortForTests(first);
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"), {QStringLiteral("--answer")});
    ASSERT_TRUE(fake.isRunning());
    const auto connection = FlexRadioConnection::create();
    std::vector<int> states;
    connection->setStateHandler([&](int state) { states.push_back(state); });
    LogCapture log;
    // A missing record is refused with false and a log line. The list of states at the end shows
    // that the handler heard nothing of it.
    EXPECT_FALSE(connection->openFlexRadioInstance(nullptr, false));
    EXPECT_TRUE(log.contains(QStringLiteral("openFlexRadioInstance:No Radio Instance")));
    ASSERT_TRUE(connection->openFlexRadioInstance(fakeRecord(fake.port()), true));
    // Opening returns before the radio is connected, so the state is awaited before the radio is
    // looked at.
    ASSERT_TRUE(TestWait::until([&] { return connection->radioConnectionState() == Radio::Connected; }));
    EXPECT_EQ(connection->openRadio()->debugLogLevel(), 2);
    EXPECT_EQ(connection->openRadio()->apiProgramName(), QStringLiteral("Vellumar"));
    EXPECT_TRUE(log.contains(QStringLiteral("radioConnectionStateChange:[Fake] state:[2 - connected]")));
    const std::weak_ptr<Radio> closed = connection->openRadio();
    connection->closeFlexRadio(true);
    EXPECT_FALSE(connection->openRadio());
    // The state is static and can still be read although the connection no longer holds a radio.
    EXPECT_EQ(Radio::radioConnectionState(), Radio::Disconnected);
    // Closing a second time does no more than write a log line.
    connection->closeFlexRadio();
    EXPECT_TRUE(log.contains(QStringLiteral("closeFlexRadio:radio already closed")));
    // Connected is the one state the handler has been given up to here: closing on request did not
    // add another.
    EXPECT_EQ(states, std::vector<int>{Radio::Connected});
    // Runs what still waits on the main queue while the list that the handler refers to exists.
    ASSERT_TRUE(DispatchQueue::main()->drain());
    VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
}
