// Each text family's transmit and receive commands and the Kenwood VOX
// exchange against the python fake on a pty pair; the models without a
// transmit command answer false and send nothing.

#include "platform/NamedLock.h"
#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/IcomCommandSet.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/TenTecCommandSet.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "rig/serial/YaesuTextCommandSet.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <gtest/gtest.h>

namespace {

// The title must be in the model table, as the result is dereferenced unchecked.
int transmitTypeOf(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }

// An open port with the text fake at its far end, on which a test builds whichever command sets it
// needs. Several sets may share the port, and the fake's log then holds their commands in the
// order sent.
class TransmitRadio
{
public:
    explicit TransmitRadio(const QStringList &answers = {}) : m_port(m_lock, m_timing)
    {
        // The fake takes its first argument as the mode, so text has to come before the answers.
        m_radio = std::make_unique<FakeRadio>(m_pty, QStringList{QStringLiteral("text")} + answers);
        m_ready = m_pty.isReady() && m_radio->isReady() && m_port.open(m_pty.near(), 9600, 0, false, false);
        // This replaces the bound of 0.5 given below with the general test limit. A read nobody
        // answers still ends early, once each side has taken in all the bytes the other wrote.
        endReadsWhenQuiet(m_timing, m_port, m_radio->logPath());
    }
    ~TransmitRadio() { m_port.close(false); }
    bool isReady() const { return m_ready; }
    SerialRadioPort &port() { return m_port; }
    // Compares the whole log, so the commands must match in number and order. An extra command
    // makes the wait run out and fail.
    bool received(const QStringList &commands) const
    {
        return TestWait::until([&] { return m_radio->log() == commands; });
    }
    // A snapshot without waiting; commands still on their way are not in it.
    QStringList sent() const { return m_radio->log(); }

private:
    // The port is declared after the lock and timing it refers to, and the fake after the pty pair
    // it runs on, so each is destroyed before what it depends on.
    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing{0.5};
    SerialRadioPort m_port;
    bool m_ready = false;
};

} // namespace

TEST(TransmitCommands, KenwoodNamesTheAudioSourceWhereTheModelTakesOne)
{
    struct Row
    {
        const char *title;
        const char *routing;
        const char *transmit;
    };
    // The same routing gives different commands by model: None sends a plain TX; on the TS-590S
    // but TX1; on the TS-480. The TS-2000 takes no source, so ACC still gives TX;. An empty
    // routing gives TX; for the models tried with it.
    const Row rows[] = {
        {"Kenwood TS-590S", "None", "TX;"}, {"Kenwood TS-590S", "Mic", "TX0;"}, {"Kenwood TS-890S", "ACC", "TX1;"},
        {"Kenwood TS-990S", "USB", "TX1;"}, {"Kenwood TS-590S", "", "TX;"},    {"Kenwood TS-2000", "ACC", "TX;"},
        {"Kenwood TS-480", "None", "TX1;"}, {"Elecraft K3", "", "TX;"},        {"DZKit Sienna", "", "TX;"},
    };
    for (const Row &row : rows) {
        // A new fake for each row, because received() compares the complete log and earlier rows
        // would spoil it.
        TransmitRadio radio;
        ASSERT_TRUE(radio.isReady());
        KenwoodCommandSet commands(radio.port());
        const int type = transmitTypeOf(row.title);
        commands.selectModel(type);
        // Capabilities are not set by selectModel() here; they and the routing are handed over
        // before the first transmit command.
        commands.setCapabilities(RadioCapabilities::forType(type));
        commands.setAudioRouting(QString::fromLatin1(row.routing));
        EXPECT_TRUE(commands.setRadioPTT(true)) << row.title;
        EXPECT_TRUE(commands.setRadioPTT(false)) << row.title;
        EXPECT_TRUE(radio.received({QString::fromLatin1(row.transmit), QStringLiteral("RX;")}))
            << row.title << ' ' << row.routing << ' ' << radio.sent().join(QLatin1Char(' ')).toStdString();
    }
}

TEST(TransmitCommands, YaesuTextAndKenwoodVox)
{
    // The text before the equals sign is the command and the rest is the reply, so VX; is answered
    // with VX1;.
    TransmitRadio radio({QStringLiteral("--answer"), QStringLiteral("VX;=VX1;")});
    ASSERT_TRUE(radio.isReady());
    // Both command sets write to one port, so the final check sees a single sequence. TX0; ends
    // transmission for the Yaesu set, whereas the Kenwood set above uses it to transmit from the
    // microphone.
    YaesuTextCommandSet yaesu(radio.port());
    yaesu.selectModel(transmitTypeOf("Yaesu FT dx10"));
    EXPECT_TRUE(yaesu.setRadioPTT(true));
    EXPECT_TRUE(yaesu.setRadioPTT(false));
    KenwoodCommandSet kenwood(radio.port());
    kenwood.selectModel(transmitTypeOf("Kenwood TS-590S"));
    EXPECT_EQ(kenwood.readVox(), std::optional<bool>(true));
    // The new state goes out as VX0; and is not read back, so the log ends there.
    kenwood.writeVox(false);
    EXPECT_TRUE(radio.received({QStringLiteral("TX1;"), QStringLiteral("TX0;"), QStringLiteral("VX;"), QStringLiteral("VX0;")}))
        << radio.sent().join(QLatin1Char(' ')).toStdString();
}

// A silent radio gives no VOX state rather than "off".
TEST(TransmitCommands, NoVoxReplyIsNoState)
{
    // Started without any answers, so the fake logs the query and stays silent.
    TransmitRadio radio;
    ASSERT_TRUE(radio.isReady());
    KenwoodCommandSet kenwood(radio.port());
    kenwood.selectModel(transmitTypeOf("Kenwood TS-590S"));
    // Checks for an empty optional, since one holding false would mean that VOX is off.
    EXPECT_FALSE(kenwood.readVox().has_value());
}

TEST(TransmitCommands, ModelsWithoutATransmitCommandSendNothing)
{
    // One radio is shared by all four command sets, so the check of the log at the end covers
    // every refusal.
    TransmitRadio radio;
    ASSERT_TRUE(radio.isReady());
    KenwoodCommandSet kenwood(radio.port());
    kenwood.selectModel(transmitTypeOf("Kenwood R-5000"));
    EXPECT_FALSE(kenwood.setRadioPTT(true));
    IcomCommandSet icom(radio.port(), [] { return std::uint64_t(0); });
    // The Omni VI goes through the Icom command set despite its maker, while the Jupiter below
    // uses the Ten-Tec one.
    for (const char *title : {"Icom IC-706", "Icom R75", "Ten-Tec Omni VI"}) {
        icom.selectModel(transmitTypeOf(title));
        EXPECT_FALSE(icom.setRadioPTT(true)) << title;
    }
    YaesuFiveByteCommandSet fiveByte(radio.port());
    for (const char *title : {"Yaesu FT-757GXII", "Yaesu VR-5000"}) {
        fiveByte.selectModel(transmitTypeOf(title));
        EXPECT_FALSE(fiveByte.setRadioPTT(true)) << title;
    }
    TenTecCommandSet tenTec(radio.port());
    tenTec.selectModel(transmitTypeOf("Ten-Tec Jupiter"));
    EXPECT_FALSE(tenTec.setRadioPTT(true));
    // A false return alone would not show that the line stayed silent, so the log must be empty
    // too.
    EXPECT_TRUE(radio.sent().isEmpty());
}
