// CW keyed by the radio itself over the serial families, against the python
// fakes on a pty pair: the Kenwood "KY" text and its buffer and transmit
// waits, VOX around a send, cancel and the deadline, the Elecraft decoded
// text, the Icom frames and speed levels, the Ten-Tec and Yaesu commands.
// The keyer's and the PTT code's sides are recorded stand-ins.

#include "platform/NamedLock.h"
#include "rig/core/RadioCWSender.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/TenTecCommandSet.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "tests/rig/serial/IcomTestPeers.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/rig/serial/SerialFamilyTestPeers.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// The title must be in the model table, because the result is used without a test for an empty
// value.
int radioCWType(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }

// What the keyer and the PTT code show a send: the switches a test sets,
// and a record of the VOX calls and of the status view.
class CWSides
{
public:
    std::atomic<bool> typeAhead{false};
    std::atomic<bool> radioVox{false};
    std::atomic<bool> voxDefault{false};
    // Seconds each look at the clock moves it on: a radio that takes long.
    std::atomic<int> clockStepSeconds{0};

    // The hooks hold this object and the command set by reference, so both must outlive the sender
    // they are given to.
    RadioCWSender::Hooks hooks(RadioCommandSet &commands, int radioType)
    {
        RadioCWSender::Hooks hooks;
        hooks.commands = [&commands]() -> RadioCommandSet & { return commands; };
        hooks.radioType = [radioType] { return radioType; };
        hooks.debug = [] { return true; };
        hooks.typeAhead = [this] { return typeAhead.load(); };
        hooks.speedWPM = [] { return 24; };
        // The look is recorded as well as answered, so a test can tell a send that read the
        // radio's VOX from one that relied on the kept state.
        hooks.getVox = [this] {
            add(QStringLiteral("getVox"));
            return radioVox.load();
        };
        hooks.setVox = [this](bool on) { add(QStringLiteral("setVox %1").arg(int(on))); };
        hooks.restoreVox = [this] { add(QStringLiteral("restoreVox")); };
        hooks.voxStatusDisplay = [this](bool on) { add(QStringLiteral("voxStatusDisplay %1").arg(int(on))); };
        hooks.voxDefault = [this] { return voxDefault.load(); };
        // Writes to the same switch that voxDefault reads, so a test sets the kept state before a
        // send and finds there what the send left.
        hooks.setVoxDefault = [this](bool on) { voxDefault = on; };
        hooks.showSent = [this](const QString &text) { add(QStringLiteral("sent ") + text); };
        hooks.showDecoded = [this](const QString &text) { add(QStringLiteral("decoded ") + text); };
        hooks.pause = [](double) {};
        // This clock moves only when it is looked at. With a step of 0 time stands still and no
        // deadline can pass; with a step of 5, ten looks take it 50 seconds on, without any real
        // waiting.
        hooks.now = [this] {
            std::lock_guard lock(m_mutex);
            m_clock += std::chrono::seconds(clockStepSeconds.load());
            return m_clock;
        };
        return hooks;
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    // Guards both the record and the clock, since a test may cancel from a second thread during a
    // send; mutable so that calls() can stay const.
    mutable std::mutex m_mutex;
    QStringList m_calls;
    std::chrono::steady_clock::time_point m_clock = std::chrono::steady_clock::now();
};

const QByteArray idleStatus = "IF00014020000     +000000000020000000;";

QByteArray transmittingStatus()
{
    QByteArray status = idleStatus;
    // Counted from zero, character 28 is the transmit flag, directly before the mode digit 2.
    status[28] = '1';
    return status;
}

// Pads to the fixed width of 24: ABCDE gets 19 spaces, and with "KY " and the semicolon the
// command is 28 characters. Longer text is not cut, so callers pass at most 24.
QString ky(const QString &text) { return QStringLiteral("KY ") + text.leftJustified(24, QLatin1Char(' ')) + QLatin1Char(';'); }

// A Kenwood-group radio on the fake: "KY;" answers an empty buffer and "IF;"
// a radio on receive unless the arguments say otherwise.
class KenwoodCWRadio
{
public:
    explicit KenwoodCWRadio(const char *title, const QStringList &arguments = {}) : m_port(m_lock, m_timing)
    {
        QStringList all{QStringLiteral("text"), QStringLiteral("--answer"), QStringLiteral("KY;=KY0;"),
                        QStringLiteral("--answer"), QStringLiteral("IF;=") + QString::fromLatin1(idleStatus)};
        // The caller's arguments come after the defaults, because the fake's later answer to the
        // same query wins.
        m_radio = std::make_unique<FakeRadio>(m_pty, all + arguments);
        m_port.settings().debug = true;
        m_ready = m_pty.isReady() && m_radio->isReady() && m_port.open(m_pty.near(), 9600, 0, false, false);
        endReadsWhenQuiet(m_timing, m_port, m_radio->logPath());
        m_commands.selectModel(radioCWType(title));
        m_sender = std::make_unique<RadioCWSender>(sides.hooks(m_commands, radioCWType(title)));
    }
    // Closes the port while the fake and the pty pair still exist.
    ~KenwoodCWRadio() { m_port.close(false); }

    bool isReady() const { return m_ready; }
    RadioCWSender &sender() { return *m_sender; }
    // Passes the cancel count of this moment, so cancels made earlier do not stop the batch.
    void send(const QString &text) { m_sender->send(text, m_sender->cancelCount()); }
    // Everything the fake received, once at least count commands are in.
    QStringList sent(int count = 0) const
    {
        // The result of the wait is not checked: if too few commands arrive, the short log is
        // returned and the caller's comparison shows what is missing.
        m_radio->waitForCommands(count);
        return m_radio->log();
    }

    // Declared before the sender, whose hooks point into it, and therefore destroyed after it.
    CWSides sides;

private:
    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing{0.5};
    SerialRadioPort m_port;
    KenwoodCommandSet m_commands{m_port};
    std::unique_ptr<RadioCWSender> m_sender;
    bool m_ready = false;
};

// Fifty characters split into Kenwood pieces of 24, 24 and 2, and into Icom pieces of 30 and 20,
// so the last piece is a short one in both.
const QString fiftyCharacters = QStringLiteral("CQ CQ CQ DE K1ABC K1ABC K1ABC PSE KN QRL? TEST 5NN");

} // namespace

TEST(KenwoodRadioCW, TextGoesOutIn24CharacterCommandsWithTheRadiosWaitsBetweenAndAfter)
{
    // The pieces expected below are worked out from these two lengths, so a changed text stops the
    // test here.
    ASSERT_EQ(fiftyCharacters.size(), 50);
    ASSERT_EQ(ky(QStringLiteral("ABCDE")).size(), 28);
    struct Case
    {
        QString text;
        QStringList arguments;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("ABCDE"), {}, {ky(QStringLiteral("ABCDE")), QStringLiteral("IF;")}},
        // The buffer is full once after the first command; the radio
        // transmits for two more looks after the last.
        {fiftyCharacters,
         {QStringLiteral("--first"), QStringLiteral("KY;=1=KY1;"), QStringLiteral("--first"),
          QStringLiteral("IF;=2=") + QString::fromLatin1(transmittingStatus())},
         {ky(fiftyCharacters.mid(0, 24)), QStringLiteral("KY;"), QStringLiteral("KY;"), ky(fiftyCharacters.mid(24, 24)),
          QStringLiteral("KY;"), ky(fiftyCharacters.mid(48)), QStringLiteral("IF;"), QStringLiteral("IF;"),
          QStringLiteral("IF;")}},
    };
    for (const Case &c : cases) {
        // A new radio for each case, since the fake uses up its --first answers as it gives them.
        KenwoodCWRadio radio("Kenwood TS-590S", c.arguments);
        ASSERT_TRUE(radio.isReady());
        // Sent in lower case and expected in upper case, both on the wire and in the text shown as
        // sent.
        radio.send(c.text.toLower());
        EXPECT_EQ(radio.sent(int(c.expected.size())), c.expected) << c.text.toStdString();
        EXPECT_EQ(radio.sides.calls().last(), QStringLiteral("sent ") + c.text);
    }
}

TEST(KenwoodRadioCW, ASemicolonInTheTextNeverReachesTheRadioAsACommand)
{
    KenwoodCWRadio radio("Elecraft K3");
    ASSERT_TRUE(radio.isReady());
    // Typing ahead leaves out the VOX read and the transmit wait, so the log holds just the text
    // and the stop.
    radio.sides.typeAhead = true;
    radio.send(QStringLiteral("CQ;TX;DE K1ABC"));
    radio.sender().sendStop();
    const QStringList sent = radio.sent(2);
    // The semicolons are dropped, not replaced by spaces, so CQ;TX;DE becomes CQTXDE. KY0; is the
    // stop command here, although the fake's empty-buffer answer is spelt the same.
    EXPECT_EQ(sent, (QStringList{ky(QStringLiteral("CQTXDE K1ABC")), QStringLiteral("KY0;")}));
    EXPECT_FALSE(sent.contains(QStringLiteral("TX;")));
}

// Without type-ahead the radio's VOX is read and kept, turned on when off,
// and restored once the radio has stopped transmitting; while typing ahead
// the kept state decides and nothing is restored.
TEST(KenwoodRadioCW, VoxIsTurnedOnForTheSendAndRestoredAfterIt)
{
    struct Case
    {
        // The kept state is what voxDefault holds before the send, and keptAfter what it holds
        // afterwards. In the first row the radio's VOX is off, so the kept true becomes false and
        // VOX is switched on. In the third the kept true decides, and the radio's own state is not
        // read.
        bool typeAhead, radioVox, kept;
        QStringList calls;
        bool keptAfter;
    };
    const Case cases[] = {
        {false, false, true, {"getVox", "setVox 1", "voxStatusDisplay 1", "restoreVox", "sent CQ"}, false},
        {false, true, false, {"getVox", "restoreVox", "sent CQ"}, true},
        {true, false, true, {"sent CQ"}, true},
        {true, true, false, {"setVox 1", "voxStatusDisplay 1", "sent CQ"}, false},
    };
    for (const Case &c : cases) {
        KenwoodCWRadio radio("Kenwood TS-2000");
        ASSERT_TRUE(radio.isReady());
        radio.sides.typeAhead = c.typeAhead;
        radio.sides.radioVox = c.radioVox;
        radio.sides.voxDefault = c.kept;
        radio.send(QStringLiteral("CQ"));
        const QString name = QStringLiteral("typeAhead %1 radioVox %2").arg(c.typeAhead).arg(c.radioVox);
        EXPECT_EQ(radio.sides.calls(), c.calls) << name.toStdString();
        EXPECT_EQ(radio.sides.voxDefault.load(), c.keptAfter) << name.toStdString();
        // The IF; query is the wait for the end of transmission, which has to come before VOX is
        // restored; while typing ahead neither happens.
        EXPECT_EQ(radio.sent(1).contains(QStringLiteral("IF;")), !c.typeAhead) << name.toStdString();
    }
}

TEST(KenwoodRadioCW, ABufferThatStaysFullEndsTheSendAtTheDeadline)
{
    // Far more full answers than the send can ask for, so the buffer never empties and only the
    // deadline can end the wait.
    KenwoodCWRadio radio("Kenwood TS-590S", {QStringLiteral("--first"), QStringLiteral("KY;=100000=KY1;")});
    ASSERT_TRUE(radio.isReady());
    radio.sides.clockStepSeconds = 5;
    LogCapture log;
    radio.send(fiftyCharacters);
    const QStringList sent = radio.sent(2);
    EXPECT_EQ(sent.first(), ky(fiftyCharacters.left(24)));
    // The first command is the text and all the others are buffer queries: the second piece is not
    // sent, and no IF; follows.
    EXPECT_EQ(sent.count(QStringLiteral("KY;")), sent.size() - 1) << "no more text, no transmit wait";
    EXPECT_LT(sent.size(), 40);
    EXPECT_TRUE(log.contains(QStringLiteral("waiting no longer")));
    // Skips the first three calls, which are getVox, setVox 1 and voxStatusDisplay 1, because the
    // radio's VOX starts off.
    EXPECT_EQ(radio.sides.calls().mid(3), (QStringList{"restoreVox", "sent " + fiftyCharacters.left(24)}))
        << "VOX is restored and only what went out is shown";
}

TEST(KenwoodRadioCW, ACancelEndsTheBufferWaitAndABatchNotYetStarted)
{
    KenwoodCWRadio radio("Elecraft KX3", {QStringLiteral("--first"), QStringLiteral("KY;=100000=KY1;")});
    ASSERT_TRUE(radio.isReady());
    radio.sides.typeAhead = true;
    // send() blocks this thread in the buffer wait, so the cancel has to come from another one.
    // Three KY; queries in the log show that the wait has begun.
    std::thread operatorCancels([&radio] {
        TestWait::until([&radio] { return radio.sent().count(QStringLiteral("KY;")) >= 3; });
        radio.sender().markCancelled();
    });
    radio.send(fiftyCharacters);
    // Joined before the checks, so the cancel is done and the thread no longer uses the radio.
    operatorCancels.join();
    radio.sender().sendStop();
    ASSERT_TRUE(TestWait::until([&radio] { return radio.sent().contains(QStringLiteral("KY0;")); }));
    const QStringList sent = radio.sent();
    EXPECT_EQ(sent.last(), QStringLiteral("KY0;"));
    EXPECT_FALSE(sent.contains(ky(fiftyCharacters.mid(24, 24))));
    EXPECT_EQ(radio.sides.calls().last(), QStringLiteral("restoreVox")) << "stop restores VOX";

    // A batch carries the count from the time it was handed over. The cancel that follows changes
    // the count, so send() finds the batch out of date and drops it before keying.
    const quint64 handedOver = radio.sender().cancelCount();
    radio.sender().markCancelled();
    radio.sender().send(QStringLiteral("CQ"), handedOver);
    // The speed command is a marker: once it is in the log, a CQ sent before it would be there
    // too.
    radio.sender().sendSpeed(20);
    ASSERT_TRUE(TestWait::until([&radio] { return radio.sent().contains(QStringLiteral("KS020;")); }));
    EXPECT_FALSE(radio.sent().contains(ky(QStringLiteral("CQ"))));
}

TEST(KenwoodRadioCW, SpeedIsSentAsThreeDigitsWithinTheRange)
{
    KenwoodCWRadio radio("Kenwood TS-480");
    ASSERT_TRUE(radio.isReady());
    EXPECT_EQ(radio.sender().speedRange()->lowest, 4);
    EXPECT_EQ(radio.sender().speedRange()->highest, 60);
    // 5 is in range and goes out as KS005;, 70 is lowered to 60, and 1 is raised to 4.
    for (int speed : {5, 70, 1})
        radio.sender().sendSpeed(speed);
    EXPECT_EQ(radio.sent(3), (QStringList{"KS005;", "KS060;", "KS004;"}));
}

TEST(KenwoodRadioCW, TheElecraftRadiosDecodedTextGoesToTheStatusView)
{
    struct Case
    {
        const char *model;
        QString reply;
        QStringList sent;
        QStringList calls;
    };
    // The reply TB003CQ ; carries three characters, and the space at the end is part of the text.
    // TB000; and TB100; carry none, so nothing is shown. The Kenwood has a reply ready but must
    // not be asked.
    const Case cases[] = {
        {"Elecraft K3", "TB003CQ ;", {"TB;"}, {"decoded CQ "}},
        {"Elecraft K4", "TB000;", {"TB;"}, {}},
        {"Elecraft KX2", "TB100;", {"TB;"}, {}},
        {"Kenwood TS-590S", "TB003CQ ;", {}, {}},
    };
    for (const Case &c : cases) {
        KenwoodCWRadio radio(c.model, {QStringLiteral("--answer"), QStringLiteral("TB;=") + c.reply});
        ASSERT_TRUE(radio.isReady());
        radio.sides.typeAhead = true;
        radio.sender().checkDecodedText();
        radio.send(QStringLiteral("E")); // a known command after, to see nothing else went out
        // Waits for one command more than the case expects, which is the E sent as a marker, and
        // so also catches a TB; sent to the wrong model.
        EXPECT_EQ(radio.sent(int(c.sent.size()) + 1), c.sent + QStringList{ky(QStringLiteral("E"))}) << c.model;
        EXPECT_EQ(radio.sides.calls().filter(QStringLiteral("decoded")), c.calls) << c.model;
    }
}

TEST(IcomRadioCW, TextGoesOutIn30CharacterFramesAndSpeedAsABcdLevel)
{
    IcomDriverRadio radio("Icom IC-7300", QStringLiteral("94"));
    ASSERT_TRUE(radio.isReady());
    CWSides sides;
    RadioCWSender sender(sides.hooks(radio.commands(), radioCWType("Icom IC-7300")));
    const QString text = fiftyCharacters + QStringLiteral(" TU 73 K1ABC");
    ASSERT_EQ(text.size(), 62);
    // 61 characters make frames of 30, 30 and 1, so the last frame carries a single character.
    sender.send(text.left(61), sender.cancelCount());
    // Builds the fake's log form of a frame: the fixed start with the radio's address 94, the body
    // as spaced hex, and the closing FD.
    auto frame = [](const QByteArray &body) {
        return QStringLiteral("FE FE 94 E0 ") + QString::fromLatin1(body.toHex(' ').toUpper()) + QStringLiteral(" FD");
    };
    const QByteArray bytes = text.left(61).toLatin1();
    EXPECT_EQ(radio.sent(), (QStringList{frame("\x17" + bytes.mid(0, 30)), frame("\x17" + bytes.mid(30, 30)),
                                         frame("\x17" + bytes.mid(60))}));
    EXPECT_TRUE(sides.calls().isEmpty()) << "no VOX, no echo";

    // The range 6 to 48 is spread over levels 0 to 255: 24 gives 18 * 255 / 42, about 109, sent as
    // the decimal digits 01 09. The two ends give 00 00 and 02 55.
    for (int speed : {24, 6, 48})
        sender.sendSpeed(speed);
    sender.sendStop();
    // The stop is the last frame sent, so once it is in, the speed frames before it can be
    // compared. The three text frames are skipped.
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 17 FF FD")));
    EXPECT_EQ(radio.sent().mid(3), (QStringList{"FE FE 94 E0 14 0C 01 09 FD", "FE FE 94 E0 14 0C 00 00 FD",
                                                "FE FE 94 E0 14 0C 02 55 FD", "FE FE 94 E0 17 FF FD"}));
    EXPECT_EQ(sender.speedRange()->lowest, 6);
    EXPECT_EQ(sender.speedRange()->highest, 48);

    // Frame bytes inside the text would end the frame early.
    radio.commands().sendRadioCWText(QByteArray("QRL\xFD\xFE?"), {});
    // FD and FE are left out and the characters around them stay together: Q, R, L and the
    // question mark.
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 17 51 52 4C 3F FD")));
}

TEST(IcomRadioCW, AFrameRefused1001TimesEndsTheSendAndTheRestIsDropped)
{
    // The fake refuses exactly this frame of 30 characters, each time it comes; the other 20
    // characters would make a second frame.
    const QByteArray first = fiftyCharacters.left(30).toLatin1();
    IcomDriverRadio radio("Icom IC-705", QStringLiteral("A4"),
                          {QStringLiteral("--answer"), QStringLiteral("17") + QString::fromLatin1(first.toHex()) + QStringLiteral("=FA")});
    ASSERT_TRUE(radio.isReady());
    LogCapture log;
    const QByteArray taken = radio.commands().sendRadioCWText(fiftyCharacters.toLatin1(), {});
    // The call returns the text the radio took, which is nothing here because the first frame
    // never got through.
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("sendRadioCW:timeout after 1001 tries")));
    const QStringList sent = radio.sent();
    EXPECT_EQ(sent.size(), 1001);
    EXPECT_EQ(sent.count(sent.first()), 1001) << "only the refused frame, again and again";
}

TEST(TenTecRadioCW, EachCharacterIsItsOwnCommandBetweenKeyerOnAndOff)
{
    SerialFamilyRadio radio("Ten-Tec Orion", {}, familyOf<TenTecCommandSet>());
    ASSERT_TRUE(radio.isReady());
    CWSides sides;
    RadioCWSender sender(sides.hooks(radio.commands(), radioCWType("Ten-Tec Orion")));
    // A CR inside the text would end a command early.
    radio.commands().sendRadioCWText("C\rQ", {});
    sender.sendSpeed(5);
    sender.sendStop();
    // The CR is dropped, so C and Q each make one complete command after CK1. The speed 5 is below
    // this radio's lowest and goes out as 10, and the stop sends CK0.
    EXPECT_EQ(radio.sentAfter(5), (QList<QByteArray>{"CK1\r", "/C\r", "/Q\r", "CS10\r", "CK0\r"}));
    sender.send(QStringLiteral("k"), sender.cancelCount());
    // Only the text that went through the sender is shown; the one given straight to the command
    // set above left no call. VOX is not touched.
    EXPECT_EQ(sides.calls(), QStringList{QStringLiteral("sent K")});
}

TEST(YaesuRadioCW, TheFT1000MPSendsItsFixedCommandAndShowsTheText)
{
    FakeSerialFamily::Table table;
    table.fixed = {{QByteArray(1, '\0'), 5}};
    SerialFamilyRadio radio("Yaesu FT-1000MP", table, familyOf<YaesuFiveByteCommandSet>());
    ASSERT_TRUE(radio.isReady());
    CWSides sides;
    RadioCWSender sender(sides.hooks(radio.commands(), radioCWType("Yaesu FT-1000MP")));
    sender.send(QStringLiteral("cq"), sender.cancelCount());
    sender.sendStop();
    // The length is given because the command starts with zero bytes, at which a plain string
    // conversion would end.
    const QByteArray command("\x00\x00\x01\x1B\x70", 5);
    // The send and the stop put the same five bytes on the wire, whatever the text was.
    EXPECT_EQ(radio.sentAfter(2), (QList<QByteArray>{command, command}));
    EXPECT_EQ(sides.calls(), QStringList{QStringLiteral("sent CQ")});
    EXPECT_FALSE(sender.speedRange()) << "no speed command";
}

// Longer than a length-prefixed command holds: nothing is cut, the text goes
// out whole in the radio's own pieces.
TEST(KenwoodRadioCW, TextLongerThan255CharactersGoesOutWhole)
{
    KenwoodCWRadio radio("DZKit Sienna");
    ASSERT_TRUE(radio.isReady());
    // Typing ahead leaves out the IF; queries after the last piece, which the command count below
    // relies on.
    radio.sides.typeAhead = true;
    const QString text = QString(fiftyCharacters + QLatin1Char(' ')).repeated(6).trimmed();
    ASSERT_GT(text.size(), 255);
    radio.send(text);
    // Rounds up: six copies of 51 characters less the last space are 305, and (305 + 23) / 24
    // gives 13 pieces.
    const int pieces = int(text.size() + 23) / 24;
    // One buffer query between each two pieces: 13 texts and 12 queries make 25 commands.
    const QStringList sent = radio.sent(2 * pieces - 1);
    // Joins the 24 characters after each "KY ", passing over the KY; queries. Just the last piece
    // is padded, so trimming the end gives back the original text.
    QString keyed;
    for (const QString &command : sent)
        if (command.startsWith(QStringLiteral("KY ")))
            keyed += command.mid(3, 24);
    EXPECT_EQ(sent.filter(QStringLiteral("KY ")).size(), pieces);
    EXPECT_EQ(keyed.trimmed(), text);
}

// The whole controller against the Kenwood fake while it polls: the batch
// goes out from the send queue between polls, and a cancel stops the radio.
TEST(KenwoodRadioCW, TheControllerSendsTheBatchAndTheStopOverTheRigPort)
{
    KenwoodTestRig rig;
    ASSERT_TRUE(rig.start());
    rig.rig().sendRadioCW(QStringLiteral("cq;tx de k1abc"));
    // The poll's own queries are mixed into this log, so single commands are looked for instead of
    // a whole list. Waiting for the text also keeps the cancel below from dropping the batch
    // before it is sent.
    EXPECT_TRUE(rig.received(ky(QStringLiteral("CQTX DE K1ABC"))));
    rig.rig().cancelRadioCW();
    EXPECT_TRUE(rig.received(QStringLiteral("KY0;")));
    EXPECT_FALSE(rig.sent().contains(QStringLiteral("TX;")));
}
