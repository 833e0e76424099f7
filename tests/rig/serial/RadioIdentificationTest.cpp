/*
 * Runs RadioIdentification against a scripted fake radio on a pty pair and checks the verdict, the
 * mode list, the log and the commands the fake received. A fixture test calls connect() first,
 * which starts the fake and opens the port, and then identify(), which sends the queries of the
 * chosen model. Tests that loop over replies build a fresh pair, fake, port and identification for
 * each case, and share only the lock and the timing. The network test uses connection checks
 * instead of a radio, and the last test puts hamlib's emulator in the fake's place.
 */
#include "rig/serial/RadioIdentification.h"

#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/RadioModeMask.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A title missing from the table gives -1, so the lookup itself never fails a test; the number
// goes on to radioIsAvailable() as it is.
int typeOf(const char *title) { return RadioModelTable::typeOfTitle(QLatin1String(title)).value_or(-1); }

// Each pair reads "command=reply": answers({"ID;=ID020;"}) yields text, --answer, ID;=ID020;.
// Latin-1 keeps bytes above 0x7F, such as the \xff of the garbled reply, as one character each.
QStringList answers(std::initializer_list<const char *> pairs)
{
    QStringList arguments{QStringLiteral("text")};
    for (const char *pair : pairs)
        arguments << QStringLiteral("--answer") << QLatin1String(pair);
    return arguments;
}

} // namespace

// A radio model on one end of a pty pair, the rig controller's port on the
// other, and identification run against it.
class Identification : public ::testing::Test
{
protected:
    // The fake has to be ready before the port opens, or the first query could go out with nobody
    // to answer it. Failures come back as false, so callers wrap the call in ASSERT_TRUE to stop
    // there.
    bool connect(const QStringList &fakeArguments)
    {
        if (!pty.isReady())
            return false;
        radio = std::make_unique<FakeRadio>(pty, fakeArguments);
        return radio->isReady() && port.open(pty.near(), 9600, 0, false, false);
    }
    bool identify(const char *title) { return identification.radioIsAvailable(typeOf(title)); }
    QStringList modes() const { return RadioModeMask::names(identification.radioModesSupported()); }

    // Declaration order matters: the port is built from the lock and the timing, and the
    // identification from the port. Destruction runs backwards, so the fake goes first and the pty
    // pair last.
    PtyPair pty;
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming timing;
    SerialRadioPort port{lock, timing};
    NullRadioConnectionChecks connections;
    std::optional<bool> visualScanButton;
    QStringList connectedRadios;
    RadioIdentification identification{port, connections,
                                       RadioIdentification::Environment{
                                           RigPreferences::Serial, true, 0, 0,
                                           [this](const QString &name, bool) { connectedRadios << name; },
                                           [this](bool visible) { visualScanButton = visible; }}};
    std::unique_ptr<FakeRadio> radio;
};

TEST_F(Identification, KenwoodTS480GetsExactlyItsModes)
{
    ASSERT_TRUE(connect(answers({"ID;=ID020;", "IF;=IF00014074000     +00000000002000000 ;", "MD;=MD2;",
                                 "FB;=FB00014074000;", "PS;=PS1;"})));
    LogCapture log;
    EXPECT_TRUE(identify("Kenwood TS-480"));
    // The whole list is compared, order included, so an extra or misplaced mode fails as well as a
    // missing one.
    EXPECT_EQ(modes(), (QStringList{"CW", "CW-R", "LSB", "USB", "FM", "AM", "FSK", "FSK-R"}));
    EXPECT_EQ(connectedRadios, QStringList{"Kenwood TS-480"});
    EXPECT_TRUE(log.contains(QStringLiteral("radioIsAvailable: Serial, Kenwood TS-480 valid: YES Modes supported: CW,CW-R,LSB,USB,FM,AM,FSK,FSK-R")));
}

TEST_F(Identification, KenwoodWrongShortOrGarbledRepliesAreRefused)
{
    struct Case
    {
        const char *answer;
        const char *why;
    };
    for (const Case &c : {Case{"ID;=ID019;", "another model"}, Case{"ID;=ID0", "short"},
                          Case{"ID;=\x05\xff\x13ID020;", "garbled"}, Case{"ID;=", "silent"}}) {
        // A new pair for each case keeps the leftovers of a short or garbled reply out of the next
        // one.
        PtyPair pair;
        ASSERT_TRUE(pair.isReady());
        FakeRadio fake(pair, answers({c.answer}));
        ASSERT_TRUE(fake.isReady());
        SerialRadioPort other{lock, timing};
        ASSERT_TRUE(other.open(pair.near(), 9600, 0, false, false));
        // The short and silent cases never complete a reply, so a small bound keeps the wait for
        // them brief.
        timing.setReplyBound(0.2);
        RadioIdentification attempt(other, connections, {});
        EXPECT_FALSE(attempt.radioIsAvailable(typeOf("Kenwood TS-480"))) << c.why;
        // A refused radio must leave the default mode set behind, not the modes of the model that
        // was asked for.
        EXPECT_EQ(attempt.radioModesSupported(), RadioModeMask::defaultSet()) << c.why;
    }
}

TEST_F(Identification, TS590SFirmwareDecidesTheVisualScan)
{
    // Both rounds give the same ID021 identifier, so only the FV reply can change the outcome:
    // 1.04 hides the scan and 2.01 shows it.
    for (const auto &[version, shown] : {std::pair{"FV;=FV1.04;", false}, std::pair{"FV;=FV2.01;", true}}) {
        PtyPair pair;
        ASSERT_TRUE(pair.isReady());
        FakeRadio fake(pair, answers({"ID;=ID021;", version}));
        ASSERT_TRUE(fake.isReady());
        SerialRadioPort other{lock, timing};
        ASSERT_TRUE(other.open(pair.near(), 9600, 0, false, false));
        // Starts empty, so the comparison with shown also fails when the callback was never run,
        // even where false is expected.
        std::optional<bool> button;
        RadioIdentification attempt(other, connections,
                                    {RigPreferences::Serial, false, 0, 0, {}, [&](bool on) { button = on; }});
        ASSERT_TRUE(attempt.radioIsAvailable(typeOf("Kenwood TS-590S")));
        EXPECT_EQ(attempt.canDoVisualScan(), shown) << version;
        EXPECT_EQ(button, shown) << version;
        EXPECT_EQ(RadioModeMask::names(attempt.radioModesSupported()),
                  (QStringList{"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM", "FM-D", "AM", "FSK", "FSK-R"}));
    }
}

TEST_F(Identification, YaesuFT950AcceptsAnyOfTheFamilyIdentifiers)
{
    ASSERT_TRUE(connect(answers({"ID;=ID0241;"})));
    EXPECT_TRUE(identify("Yaesu FT-950"));
    // AI0; has to come before the identifier query. Only the first two commands are compared, so
    // later traffic is free to change.
    EXPECT_EQ(radio->log().mid(0, 2), (QStringList{"AI0;", "ID;"}));
    EXPECT_TRUE(modes().contains(QStringLiteral("AM Narrow")));
    EXPECT_TRUE(modes().contains(QStringLiteral("PKT-FM")));
    // This is the first pause recorded; at() throws if there was none.
    EXPECT_NEAR(timing.pauses().at(0), 0.04, 1e-9);
}

TEST_F(Identification, YaesuNewGenerationModesFollowTheIdentifier)
{
    ASSERT_TRUE(connect(answers({"ID;=ID0840;"})));
    EXPECT_TRUE(identify("Yaesu FT dx101D"));
    EXPECT_TRUE(modes().contains(QStringLiteral("C4FM")));
    // contains() matches whole entries, so a longer name that merely begins with CW would not
    // count.
    EXPECT_FALSE(modes().contains(QStringLiteral("CW")));
}

TEST_F(Identification, ElecraftK3AsksForOptionsAfterItsIdentifier)
{
    ASSERT_TRUE(connect(answers({"ID;=ID017;", "OM;=OM AP----------;"})));
    EXPECT_TRUE(identify("Elecraft K3"));
    // The fake logs on its own side, so the test waits for the fourth command before it compares
    // the full list.
    ASSERT_TRUE(radio->waitForCommands(4));
    EXPECT_EQ(radio->log(), (QStringList{"K22;", "K31;", "ID;", "OM;"}));
    EXPECT_TRUE(modes().contains(QStringLiteral("PSK-R")));
}

TEST_F(Identification, IcomWithAnotherIdentificationByteIsAcceptedThroughTheModeQuery)
{
    // The first value is the address the fake listens on, the second the identification byte it
    // reports. Here they differ, 94 against 98, which forces the fallback.
    ASSERT_TRUE(connect({QStringLiteral("icom"), QStringLiteral("94"), QStringLiteral("98")}));
    port.settings().icomAddress = 0x94;
    LogCapture log;
    EXPECT_TRUE(identify("Icom IC-7300"));
    EXPECT_TRUE(log.contains(QStringLiteral("Icom Radio ID: 98 hex, does not match CI-V address: 94 hex")));
    // In CI-V a frame is FE FE, destination, sender, command, FD. Command 19 00 asks for the
    // identification and 04 for the mode; the answer to the second is what gets the radio
    // accepted.
    EXPECT_EQ(radio->log().mid(0, 2), (QStringList{"FE FE 94 E0 19 00 FD", "FE FE 94 E0 04 FD"}));
    EXPECT_EQ(modes(), (QStringList{"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM", "AM", "RTTY", "RTTY-R"}));
}

TEST_F(Identification, IcomMatchingIdentificationNeedsNoModeQuery)
{
    ASSERT_TRUE(connect({QStringLiteral("icom"), QStringLiteral("A2"), QStringLiteral("A2")}));
    port.settings().icomAddress = 0xA2;
    EXPECT_TRUE(identify("Icom IC-9700"));
    // The satellite mode is switched off once the radio is known.
    ASSERT_TRUE(radio->waitForCommands(2));
    // The complete log is compared, so a mode query (command 04) slipping in between would fail
    // here.
    EXPECT_EQ(radio->log(), (QStringList{"FE FE A2 E0 19 00 FD", "FE FE A2 E0 16 5A 00 FD"}));
}

TEST_F(Identification, IcomAtAnotherAddressFailsAfterFiveModeQueries)
{
    // The fake listens on 70 while the port calls 94, so no query is answered.
    ASSERT_TRUE(connect({QStringLiteral("icom"), QStringLiteral("70"), QStringLiteral("70")}));
    port.settings().icomAddress = 0x94;
    timing.setReplyBound(0.05);
    EXPECT_FALSE(identify("Icom IC-7300"));
    // The parentheses matter: this is five entries of 0.25, one for each failed mode query,
    // whereas braces would make the two entries 5 and 0.25.
    EXPECT_EQ(timing.pauses(), std::vector<double>(5, 0.25));
}

TEST_F(Identification, ModelsWithoutAnExchangeNeverConnect)
{
    ASSERT_TRUE(connect(answers({"ID;=ID013;"})));
    LogCapture log;
    EXPECT_FALSE(identify("Kenwood TS-60"));
    EXPECT_TRUE(log.contains(QStringLiteral("radioIsAvailable:invalid Radio Driver:[1]")));
    EXPECT_FALSE(identification.radioIsAvailable(18)) << "a separator";
    EXPECT_FALSE(identification.radioIsAvailable(157));
    // The fake had an ID reply ready, so an empty log means the types were refused before anything
    // was sent.
    EXPECT_TRUE(radio->log().isEmpty());
}

TEST_F(Identification, NoiseGivesNoWithinTheTimeOuts)
{
    ASSERT_TRUE(connect({QStringLiteral("noise"), QStringLiteral("10240")}));
    timing.setReplyBound(0.3);
    EXPECT_FALSE(identify("Kenwood TS-2000"));
}

TEST_F(Identification, NetworkTypesFollowTheirConnections)
{
    // Only the TCI connection is reported as up; the other checks keep the answers of the null
    // base class. The names of sent messages are kept for the comparison below.
    struct Connected : NullRadioConnectionChecks
    {
        bool tciConnected() const override { return true; }
        void sendWebSocketMessage(const QString &name, const QString &) override { sent << name; }
        QStringList sent;
    } tci;
    RadioIdentification network(port, tci, {RigPreferences::TciServer});
    EXPECT_TRUE(network.radioIsAvailable(typeOf("SunSDR2 PRO")));
    EXPECT_EQ(tci.sent, QStringList{"trx_count"});
    EXPECT_TRUE(RadioModeMask::names(network.radioModesSupported()).contains(QStringLiteral("DRM")));
    LogCapture log;
    // The same object refuses a Flex, because an open TCI connection says nothing about the
    // connection that type depends on.
    EXPECT_FALSE(network.radioIsAvailable(typeOf("Flex 6600")));
    EXPECT_TRUE(log.contains(QStringLiteral("radioIsAvailable:radioConnectionState:[disconnected]")));
}

// hamlib's TS-2000 emulator is a real peer for the "ID;" exchange.
TEST_F(Identification, HamlibEmulatorIsIdentifiedAsATS2000)
{
    const QString rigctlcom = QStandardPaths::findExecutable(QStringLiteral("rigctlcom"));
    if (rigctlcom.isEmpty())
        GTEST_SKIP() << "rigctlcom (Debian package libhamlib-utils) is not installed";
    ASSERT_TRUE(pty.isReady());
    QProcess emulator;
    // The emulator gets the far end of the pair, at the same 9600 the port uses on the near end.
    emulator.start(rigctlcom, {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-R"), pty.far(),
                               QStringLiteral("-S"), QStringLiteral("9600")});
    ASSERT_TRUE(emulator.waitForStarted(TestWait::limitMs));
    ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    // The emulator opens its side a moment after it starts; ask until it answers.
    timing.setReplyBound(0.5);
    EXPECT_TRUE(TestWait::until([&] { return identify("Kenwood TS-2000"); }));
    EXPECT_TRUE(modes().contains(QStringLiteral("FSK-R")));

    port.sendRadioCommand(PString::fromBytes(QByteArray("FA;")));
    PString reply;
    // A Kenwood FA reply is 14 characters: FA, eleven digits and the semicolon, which therefore
    // sits at index 13.
    port.readRadioResponse(reply, 14, 180);
    EXPECT_TRUE(reply.startsWith("FA")) << reply.bytes().toStdString();
    EXPECT_EQ(reply.at(13), ';');
    emulator.kill();
    // Waiting after the kill lets the process end before its QProcess object is destroyed.
    emulator.waitForFinished(5000);
}
