// The Kenwood family's driver: filter widths, the mode characters both
// ways, and one status poll per model against the python fake on a pty
// pair, answering as the model does.

#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/KenwoodFilterWidths.h"
#include "rig/serial/KenwoodModes.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// 14.020 MHz, VFO A, split off; the mode character and position 34 vary.
QByteArray kenwoodDriverStatus(char mode, char subMode = '0')
{
    // The answer is 38 characters with its semicolon. Counting from 0, the frequency fills
    // positions 2 to 12, the mode is at 29 and the split flag at 32; the tests below rely on these
    // places.
    QByteArray status = "IF00014020000     +000000000020000000;";
    status[29] = mode;
    status[34] = subMode;
    return status;
}

// The lookup result is dereferenced unchecked, so the title must match an entry of the model
// table.
int kenwoodDriverType(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }

// One model's radio on a pty pair, answering the given commands.
class KenwoodDriverRadio
{
public:
    // Starts the fake, opens the port and selects the model, in that order. A failure shows up
    // only in isReady(), so tests check that before they send.
    KenwoodDriverRadio(const char *title, const QMap<QString, QByteArray> &answers)
        : m_port(m_lock, m_timing)
    {
        QStringList arguments{QStringLiteral("text")};
        // Each pair becomes one argument split at the equals sign, such as "SL;=SL02;": the
        // command as sent, then the reply to give.
        for (auto it = answers.begin(); it != answers.end(); ++it)
            arguments << QStringLiteral("--answer") << it.key() + QLatin1Char('=') + QString::fromLatin1(it.value());
        m_radio = std::make_unique<FakeRadio>(m_pty, arguments);
        // The port is opened only when the pty pair and the fake are both ready, because && stops
        // at the first failure.
        m_ready = m_pty.isReady() && m_radio->isReady() && m_port.open(m_pty.near(), 9600, 0, false, false);
        endReadsWhenQuiet(m_timing, m_port, m_radio->logPath());
        m_commands.selectModel(kenwoodDriverType(title));
    }
    // The port is closed while the pty pair and the fake still exist; the members are destroyed
    // after this body.
    ~KenwoodDriverRadio() { m_port.close(false); }

    bool isReady() const { return m_ready; }
    KenwoodCommandSet &commands() { return m_commands; }
    QStringList sent() const { return m_radio->log(); }
    bool received(const QString &command) const
    {
        // The fake logs in its own process, so a command just sent may not be listed yet; this
        // waits for it, while sent() takes the log as it stands.
        return TestWait::until([&] { return sent().contains(command); });
    }
    void hangUp() { m_pty.hangUp(); }

private:
    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing{0.5};
    // Built from m_lock and m_timing and used by m_commands, so it has to stay declared between
    // them.
    SerialRadioPort m_port;
    KenwoodCommandSet m_commands{m_port};
    bool m_ready = false;
};

} // namespace

TEST(KenwoodDriver, FilterWidthsComeFromEachModelsTables)
{
    using KenwoodFilterWidths::kenwoodFilterIndexToPassBandWidth;
    struct Row
    {
        const char *model;
        unsigned mode;
        // A number, 0 or 1, not the character '0' or '1' that a radio's reply carries.
        char dataMode;
        unsigned low, high, width;
    };
    // The same indexes mean different things per model: SL 2 with SH 8 in mode 12 gives 2900 on
    // the TS-480 and 0 on the TS-570. The two sides also differ at the end of their range: on the
    // TS-480 SL 12 still gives 3000, while SH 12 gives 0.
    const Row rows[] = {
        {"Kenwood TS-480", 12, 0, 2, 8, 2900},   {"Kenwood TS-2000", 24, 0, 1, 3, 4900},
        {"Kenwood TS-480", 12, 0, 12, 8, 3000},  {"Kenwood TS-480", 12, 0, 2, 12, 0},
        {"Kenwood TS-590S", 13, 1, 9, 0, 600},   {"Kenwood TS-590S", 12, 1, 14, 3, 0},
        {"Kenwood TS-590S", 12, 0, 0, 10, 3000}, {"Kenwood TS-590S", 12, 0, 11, 13, 4000},
        {"Kenwood TS-890S", 1, 0, 18, 27, 2500}, {"Kenwood TS-890S", 18, 0, 1, 23, 4950},
        {"Kenwood TS-890S", 24, 0, 3, 13, 4700}, {"Kenwood TS-890S", 25, 0, 4, 0, 2000},
        {"Kenwood TS-890S", 7, 0, 21, 24, 1000}, {"Kenwood TS-890S", 13, 0, 1, 0, 550},
        {"Kenwood TS-890S", 32, 0, 1, 1, 0},     {"Kenwood TS-570", 12, 0, 2, 8, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(kenwoodFilterIndexToPassBandWidth(kenwoodDriverType(row.model), row.mode, row.dataMode, row.low,
                                                    row.high),
                  row.width)
            << row.model << " mode " << row.mode << " SL " << row.low << " SH " << row.high;
}

TEST(KenwoodDriver, ModeCharactersGiveModesPerModel)
{
    struct Row
    {
        const char *model;
        char character, subMode;
        bool dataMode;
        std::uint32_t mode;
    };
    // Data mode shifts the result per model: character 1 with data on is 8 on the TS-590S but 7 on
    // the TS-480. On the K3, character 6 also needs the sub-mode: 3 gives 48, while 7 is not
    // recognised and leaves the earlier mode, as Z does on the TS-890S.
    const Row rows[] = {
        {"Kenwood TS-480", '2', '0', false, 12},   {"Kenwood TS-590S", '2', '0', true, 13},
        {"Kenwood TS-590S", '1', '0', true, 8},    {"Kenwood TS-480", '1', '0', true, 7},
        {"Elecraft K3", '6', '3', false, 48},      {"Elecraft K3", '6', '7', false, 55},
        {"Elecraft K4", '9', '1', false, 35},      {"Elecraft KIO2", '6', '0', false, 34},
        {"DZKit Sienna", '9', '0', false, 8},      {"Kenwood TS-890S", '6', '0', false, 32},
        {"Kenwood TS-890S", 'N', '0', false, 27},  {"Kenwood TS-890S", 'Z', '0', false, 55},
    };
    for (const Row &row : rows) {
        const KenwoodModel model = KenwoodModel::forType(kenwoodDriverType(row.model));
        // 55 stands for the mode before the reply: unchanged.
        EXPECT_EQ(KenwoodModes::modeOfStatus(model, row.character, row.subMode, row.dataMode, 55), row.mode)
            << row.model << " " << row.character;
    }
}

TEST(KenwoodDriver, ModeCommandsFollowEachCommandSet)
{
    struct Row
    {
        const char *model;
        int mode;
        char vfo;
        bool subReceiver;
        const char *command;
    };
    // OM commands carry the VFO digit before the mode character, so mode 32 on VFO 1 is OM16;. The
    // K3 writes MD$ only when the sub receiver is meant, the KX3 for VFO 1 even without it. Some
    // modes need two commands in one string, such as DA1;MD2;, and an empty string means the model
    // has no command for that mode.
    const Row rows[] = {
        {"Kenwood TS-890S", 32, '1', false, "OM16;"}, {"Kenwood TS-990S", 12, '0', false, "OM02;"},
        {"Elecraft K3", 34, '0', false, "MD6;DT1;"},  {"Elecraft K3", 12, '1', true, "MD$2;"},
        {"Elecraft K3", 12, '1', false, "MD2;"},      {"Elecraft KX3", 12, '1', false, "MD$2;"},
        {"Kenwood TS-480", 3, '0', false, ""},        {"Kenwood TS-480", 35, '0', false, "MD9;"},
        {"Kenwood TS-590S", 13, '0', false, "DA1;MD2;"}, {"Kenwood TS-450", 34, '0', false, "MD6;"},
        {"Kenwood TS-50", 34, '0', false, ""},        {"DZKit Sienna", 13, '0', false, "MD6;"},
        {"Elecraft KIO2", 32, '0', false, ""},
    };
    for (const Row &row : rows) {
        const KenwoodModel model = KenwoodModel::forType(kenwoodDriverType(row.model));
        EXPECT_EQ(KenwoodModes::modeCommand(model, row.mode, row.vfo, row.subReceiver), QByteArray(row.command))
            << row.model << " mode " << row.mode;
    }
}

// Each model's poll asks what it allows and decodes the replies it gets.
TEST(KenwoodDriver, EachModelsPollFillsTheReport)
{
    struct Case
    {
        const char *model;
        // Keyed by the exact query the poll sends. The keys differ per model: the S meter is SM0;
        // on the TS-480 but SM; on the TS-890S.
        QMap<QString, QByteArray> answers;
        std::function<void(const RigReport &)> check;
    };
    const QByteArray usb = kenwoodDriverStatus('2');
    const Case cases[] = {
        {"Kenwood TS-480",
         {{"IF;", usb}, {"SL;", "SL02;"}, {"SH;", "SH08;"}, {"FB;", "FB00014025000;"}, {"SM0;", "SM00010;"},
          {"PC;", "PC100;"}, {"AG0;", "AG0128;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 12u);
             EXPECT_EQ(r.mFilterHz, 2900);
             EXPECT_EQ(r.altCycles, 14025000u);
             // The meter is scaled per model: a raw 10 becomes 80 here, while a raw 35 becomes 90
             // on the TS-890S.
             EXPECT_EQ(r.sMeter, 80u);
             EXPECT_EQ(r.power, 100.0);
             EXPECT_EQ(r.volume, 128);
         }},
        {"Kenwood TS-590S",
         {{"DA;", "DA1;"}, {"IF;", usb}, {"SL;", "SL09;"}, {"SH;", "SH03;"}, {"FB;", "FB00014025000;"},
          {"SM0;", "SM00005;"}, {"PC;", "PC050;"}, {"AG0;", "AG0010;"}, {"SQ0;", "SQ0020;"}},
         [](const RigReport &r) {
             // The status alone says mode 2, which is 12; the DA1; reply turns it into 13. That
             // also selects the data widths, so SL 9 gives 600.
             EXPECT_EQ(r.currentMode, 13u);
             EXPECT_EQ(r.mFilterHz, 600);
             EXPECT_EQ(r.squelch, 20);
         }},
        {"Kenwood TS-890S",
         {{"IF;", kenwoodDriverStatus('3')}, {"SL0;", "SL018;"}, {"SH0;", "SH0005;"}, {"FB;", "FB00014025000;"},
          {"SM;", "SM0035;"}, {"PC;", "PC010;"}, {"AG;", "AG100;"}, {"SQ;", "SQ000;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 1u);
             // In this mode SL 18 gives 2500 with SH 5 here and with SH 27 in the width table
             // test.
             EXPECT_EQ(r.mFilterHz, 2500);
             EXPECT_EQ(r.sMeter, 90u);
         }},
        {"Elecraft K4",
         {{"IF;", kenwoodDriverStatus('6', '3')}, {"FB;", "FB00014025000;"}, {"SM;", "SM0010;"},
          {"PCX;", "PC050X;"}, {"AG;", "AG100;"}, {"SQ;", "SQ000;"}},
         [](const RigReport &r) {
             EXPECT_EQ(r.currentMode, 48u);
             // The letter after the digits sets the scale: 050 with X is 0.5, 050 with L is 5.0 in
             // the next case, and the K3's plain 050 is 50.
             EXPECT_DOUBLE_EQ(r.power, 0.5);
         }},
        {"Elecraft K4",
         {{"IF;", usb}, {"FB;", "FB00014025000;"}, {"SM;", "SM0010;"}, {"PCX;", "PC050L;"}, {"AG;", "AG100;"},
          {"SQ;", "SQ000;"}},
         [](const RigReport &r) { EXPECT_DOUBLE_EQ(r.power, 5.0); }},
        {"Elecraft K3",
         {{"IF;", usb}, {"FB;", "FB00014025000;"}, {"SM;", "SM0010;"}, {"PC;", "PC050;"}, {"AG;", "AG100;"},
          {"SQ;", "SQ000;"}},
         [](const RigReport &r) { EXPECT_DOUBLE_EQ(r.power, 50.0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // A new fake and port for each case, so no reply or setting carries over from the model
        // before.
        KenwoodDriverRadio radio(c.model, c.answers);
        ASSERT_TRUE(radio.isReady());
        RigReport report;
        ASSERT_TRUE(radio.commands().getRadioReport(report));
        EXPECT_TRUE(report.reportAvailable);
        // Common to the cases, since kenwoodDriverStatus() always reports 14.020 MHz.
        EXPECT_EQ(report.rxCycles, 14020000u);
        c.check(report);
    }
}

// Short, foreign or garbled status replies change nothing; a radio gone
// ends the poll within its time-out.
TEST(KenwoodDriver, BadStatusRepliesLeaveTheReport)
{
    QByteArray letters = kenwoodDriverStatus('2');
    // Position 6 lies inside the frequency digits, giving IF0001x020000. Length, prefix and
    // semicolon stay right, so the reply fails only when the number is read.
    letters[6] = 'x';
    struct Case
    {
        QByteArray reply;
        // True when a whole 38-character frame came in but held no usable status. The first case
        // lacks its semicolon and so doesn't count as an answer.
        bool throughFrame;
    };
    const Case cases[] = {{kenwoodDriverStatus('2').left(37), false},
                          {QByteArray("FA").append(kenwoodDriverStatus('2').mid(2)), true},
                          {letters, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.constData());
        KenwoodDriverRadio radio("Kenwood TS-50", {{"IF;", c.reply}});
        ASSERT_TRUE(radio.isReady());
        RigReport report;
        // Differs from the 14020000 in the replies, so a partly applied status would show.
        report.setRxCycles(7000000);
        EXPECT_FALSE(radio.commands().getRadioReport(report));
        EXPECT_EQ(radio.commands().answeredWithoutStatus(), c.throughFrame);
        EXPECT_FALSE(report.reportAvailable);
        EXPECT_EQ(report.rxCycles, 7000000u);
    }
    LogCapture log;
    // This model is asked for its data mode before its status. The reply has no semicolon, so the
    // poll stops there and never asks IF;.
    KenwoodDriverRadio radio("Kenwood TS-590S", {{"DA;", "DA"}});
    ASSERT_TRUE(radio.isReady());
    RigReport report;
    EXPECT_FALSE(radio.commands().getRadioReport(report));
    EXPECT_TRUE(log.contains(QStringLiteral("getRadioReport:Failed DA Command:returned:[DA]")));
    EXPECT_FALSE(radio.sent().contains(QStringLiteral("IF;")));
}

// The VFO, split, second receiver, volume and squelch commands on the wire.
TEST(KenwoodDriver, CommandsReachTheRadioAsTheModelTakesThem)
{
    KenwoodDriverRadio ts990("Kenwood TS-990S", {});
    ASSERT_TRUE(ts990.isReady());
    ts990.commands().setHertz(14250000);
    // The chosen VFO is remembered: the first frequency went out as FA, the next goes as FB, and
    // the mode command carries the digit 1.
    ts990.commands().setVFO('1');
    ts990.commands().setHertz(7000000);
    ts990.commands().setModeNumeric(32);
    ts990.commands().setSplit(true);
    ts990.commands().setSecondReceiver(false);
    ts990.commands().setRadioVolume(5);
    ts990.commands().setRadioSquelch(259);
    // Wait for the last command before comparing; the log then holds the whole sequence and its
    // order can be checked exactly.
    ASSERT_TRUE(ts990.received(QStringLiteral("SQ0259;")));
    EXPECT_EQ(ts990.sent(), QStringList({"FA00014250000;", "CB1;", "FB00007000000;", "OM16;", "TB1;", "SB1;", "SB0;",
                                         "AG0005;", "SQ0259;"}));
    // The fake was given no answers, so these values are the ones last set, not read from the
    // radio.
    EXPECT_EQ(ts990.commands().radioVolume(), 5);
    EXPECT_EQ(ts990.commands().radioSquelch(), 259);

    KenwoodDriverRadio ts2000("Kenwood TS-2000", {});
    ASSERT_TRUE(ts2000.isReady());
    ts2000.commands().setVFO('2');
    // With VFO 2 selected, split sends nothing: FT1; appears once in the list, after FR0;.
    ts2000.commands().setSplit(true);
    ts2000.commands().setVFO('0');
    ts2000.commands().setSplit(true);
    ts2000.commands().setRadioSquelch(10);
    ASSERT_TRUE(ts2000.received(QStringLiteral("SQ0010;")));
    EXPECT_EQ(ts2000.sent(), QStringList({"FR2;", "FR0;", "FT1;", "SQ0010;"}));

    KenwoodDriverRadio k3("Elecraft K3", {});
    ASSERT_TRUE(k3.isReady());
    // Unlike the TS-2000, the K3 gets no FR command carrying the VFO digit: the list holds FR0;
    // but no FR1;.
    k3.commands().setVFO('1');
    k3.commands().setSplit(false);
    k3.commands().setSecondReceiverFollowsSplit(true);
    k3.commands().setSecondReceiver(true);
    ASSERT_TRUE(k3.received(QStringLiteral("SB1;")));
    EXPECT_EQ(k3.sent(), QStringList({"FT0;", "FR0;", "LN0;", "SB1;"}));
}

TEST(KenwoodDriver, CanTuneFollowsTheModelsRange)
{
    // No isReady() check is needed, because the constructor selects the model even if the port did
    // not open.
    KenwoodDriverRadio ts480("Kenwood TS-480", {});
    // The argument is in MHz and both limits are included: 3 kHz and 60 MHz pass, while 1 kHz
    // above or 100 Hz below is refused.
    EXPECT_TRUE(ts480.commands().canTune(0.003));
    EXPECT_TRUE(ts480.commands().canTune(60.0));
    EXPECT_FALSE(ts480.commands().canTune(60.001));
    EXPECT_FALSE(ts480.commands().canTune(0.0029));
}
