/*
 * Checks how rigctld's replies become radio state and how that state shapes the next commands.
 * Reply blocks built by hand go through the decoder, which fills a RigReport with values and a
 * RigctldState with what the radio is called, offers and rejects. The poll batch is then built
 * from that same state, so several tests decode first and compare the batch afterwards. The mode
 * table and the probe and split lines are checked directly, without a decoder.
 */
#include "rig/core/RigReport.h"
#include "rig/hamlib/RigctldCommands.h"
#include "rig/hamlib/RigctldDecoder.h"
#include "rig/hamlib/RigctldModes.h"

#include <gtest/gtest.h>

namespace {

// One answered command: its echoed name, its reply lines and the closing status. The default
// status is success, so only the rejection cases pass their own.
HamlibReport block(const QString &command, const QStringList &responses, const QString &status = QStringLiteral("RPRT 0"))
{
    HamlibReport report;
    report.command = command;
    report.responses = responses;
    report.status = status;
    return report;
}

// Gives the state a connection starts from, with the VFO tokens VFOA and VFOB until a reply names
// others.
RigctldState probed()
{
    RigctldState state;
    state.resetForProbe();
    return state;
}

} // namespace

// What the dummy rig (hamlib's model 1) answers to get_rig_info.
TEST(RigctldDecoder, RigInfoNamesTheVfosAndTheRig)
{
    RigReport report;
    RigctldState state = probed();
    const RigctldDecoded decoded = RigctldDecoder::parseRigctlReports(
        {block(QStringLiteral("get_rig_info:"),
               {QStringLiteral("VFO=Main Freq=145000000 Mode=FM Width=15000 RX=1 TX=1"),
                QStringLiteral("VFO=Sub Freq=146000000 Mode=USB Width=3000 RX=0 TX=0"),
                QStringLiteral("Split=1 SatMode=0"), QStringLiteral("Rig=Dummy"), QStringLiteral("Version=20210506 1.0.0")})},
        report, state);
    EXPECT_EQ(state.rig_vfo_a_token, QStringLiteral("Main"));
    EXPECT_EQ(state.rig_vfo_b_token, QStringLiteral("Sub"));
    EXPECT_EQ(state.rig_name, QStringLiteral("Dummy"));
    EXPECT_TRUE(decoded.rigNameChanged);
    EXPECT_FALSE(state.rig_toggle_flap);
    // The first VFO line fills the receive side and the second the alternate side, so 146000000
    // and USB end up in altCycles and txMode.
    EXPECT_EQ(report.rxCycles, 145000000u);
    EXPECT_EQ(report.currentMode, 18u);
    EXPECT_EQ(report.mFilterHz, 15000);
    EXPECT_EQ(report.altCycles, 146000000u);
    // altCyclesStr carries its length in byte 0, here 9, with the digits from byte 1 on, so it is
    // read by that count and not as a C string.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(report.altCyclesStr + 1), report.altCyclesStr[0]),
              QByteArray("146000000"));
    EXPECT_EQ(report.txMode, 12u);
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_TRUE(decoded.lines.contains(QStringLiteral("rig:info:Rig=Dummy rig_toggle_flap:NO")));
    // The tokens learnt from the reply replace VFOA and VFOB in the next poll. Only the first two
    // entries are compared.
    EXPECT_EQ(RigctldCommands::pollBatch(state, '0').mid(0, 2),
              (QStringList{QStringLiteral("get_vfo_info Main"), QStringLiteral("get_vfo_info Sub")}));
}

TEST(RigctldDecoder, ValuesOfEachQuery)
{
    // One reply line under its command, with a predicate for the single field it should set.
    struct Case
    {
        const char *command;
        const char *line;
        std::function<bool(const RigReport &)> holds;
    };
    // Levels arrive as fractions. RFPOWER becomes a percentage, 0.5 giving 50, while AF and SQL
    // are scaled to 255 and cut to a whole number: 0.5 * 255 = 127.5 gives 127. A "Level Value:"
    // label before the number makes no difference. A width of 0 leaves the earlier filter of 2400
    // in place.
    const std::vector<Case> cases{
        {"get_level: STRENGTH", "-2", [](const RigReport &r) { return r.sMeter == 82u; }},
        {"get_level: STRENGTH", "-80", [](const RigReport &r) { return r.sMeter == 0u; }},
        {"get_level: RFPOWER", "0.500000", [](const RigReport &r) { return r.power == 50.0; }},
        {"get_level: RFPOWER", "Level Value: 0.25", [](const RigReport &r) { return r.power == 25.0; }},
        {"get_level: AF", "0.5", [](const RigReport &r) { return r.volume == 127; }},
        {"get_level: SQL", "1", [](const RigReport &r) { return r.squelch == 255; }},
        {"get_vfo_info: VFOA", "Freq: 7074000", [](const RigReport &r) { return r.rxCycles == 7074000u; }},
        {"get_vfo_info: VFOA", "Mode: PKTUSB", [](const RigReport &r) { return r.currentMode == 13u; }},
        {"get_vfo_info: VFOA", "Width: 0", [](const RigReport &r) { return r.mFilterHz == 2400; }},
        {"get_vfo_info: VFOB", "Freq: 7075000", [](const RigReport &r) { return r.altCycles == 7075000u; }},
        {"get_freq:", "Frequency: 3573000", [](const RigReport &r) { return r.rxCycles == 3573000u; }},
        {"get_split_freq:", "TX Frequency: 3574000", [](const RigReport &r) { return r.altCycles == 3574000u; }},
        {"get_mode:", "Passband: 500", [](const RigReport &r) { return r.mFilterHz == 500; }},
        {"get_split_mode:", "TX Mode: CW", [](const RigReport &r) { return r.txMode == 1u; }},
        {"get_ptt:", "PTT: 1", [](const RigReport &r) { return r.RXTX == '1'; }},
        {"get_vfo:", "VFO: VFOB", [](const RigReport &r) { return r.VFONumber == '1'; }},
        {"get_vfo:", "VFO: Main", [](const RigReport &r) { return r.VFONumber == '0'; }},
        {"get_split_vfo:", "Split: 1", [](const RigReport &r) { return r.splitStatus == '1'; }},
        {"get_rit:", "RIT: 120", [](const RigReport &r) { return r.RITCycles == 120u; }},
        // Bad values leave what the last poll read.
        {"get_vfo_info: VFOA", "Freq: 14O74000", [](const RigReport &r) { return r.rxCycles == 1000000u; }},
        {"get_vfo_info: VFOA", "Freq:", [](const RigReport &r) { return r.rxCycles == 1000000u; }},
        {"get_freq:", "Frequency: ", [](const RigReport &r) { return r.rxCycles == 1000000u; }},
        {"get_ptt:", "PTT:", [](const RigReport &r) { return r.RXTX == '0'; }},
        {"get_level: AF", "loud", [](const RigReport &r) { return r.volume == -1; }},
    };
    for (const Case &each : cases) {
        // Each case gets a fresh report, so no value carries over. The presets are what the bad
        // lines must leave alone: 1000000 for the frequency and '0' for RXTX. Volume has no
        // preset, and its bad line expects -1.
        RigReport report;
        report.setRxCycles(1000000);
        report.mFilterHz = 2400;
        report.RXTX = '0';
        report.VFONumber = '0';
        RigctldState state = probed();
        RigctldDecoder::parseRigctlReports({block(QString::fromLatin1(each.command), {QString::fromLatin1(each.line)})},
                                           report, state);
        EXPECT_TRUE(each.holds(report)) << each.command << " / " << each.line;
    }
}

TEST(RigctldDecoder, RejectedQueriesAreNotAskedUntilTheNextProbe)
{
    RigReport report;
    RigctldState state = probed();
    // The reply to "get_level ?" lists the levels the radio offers, and the poll then includes
    // them.
    RigctldDecoder::parseRigctlReports(
        {block(QStringLiteral("get_level: ?"), {QStringLiteral("AF SQL RFPOWER STRENGTH")})}, report, state);
    ASSERT_TRUE(RigctldCommands::pollBatch(state, '0').contains(QStringLiteral("get_level STRENGTH")));

    // Three different failures in one pass: -5 is a time-out and leaves its query in the poll, -11
    // says the function is not available and removes it, and -18 has no text of its own in the
    // decoder.
    RigctldDecoded decoded = RigctldDecoder::parseRigctlReports(
        {block(QStringLiteral("get_level: RFPOWER"), {}, QStringLiteral("RPRT -5")),
         block(QStringLiteral("get_level: STRENGTH"), {}, QStringLiteral("RPRT -11")),
         block(QStringLiteral("get_trn:"), {}, QStringLiteral("RPRT -18"))},
        report, state);
    const QStringList batch = RigctldCommands::pollBatch(state, '0');
    EXPECT_FALSE(batch.contains(QStringLiteral("get_level STRENGTH")));
    EXPECT_TRUE(batch.contains(QStringLiteral("get_level RFPOWER"))) << "a time-out rejects nothing";
    EXPECT_TRUE(batch.contains(QStringLiteral("get_level AF")));
    EXPECT_TRUE(decoded.debugLines.contains(
        QStringLiteral("parseRigctlReports:command:[get_trn:] a:[VFOA] b:[VFOB] hamLibError: -18 Unknown Hamlib Error")));
    EXPECT_TRUE(decoded.debugLines.contains(QStringLiteral(
        "parseRigctlReports:command:[get_level: STRENGTH] a:[VFOA] b:[VFOB] hamLibError: -11 Function not available")));

    // With get_vfo_info refused for VFOB alone, VFOA keeps the combined query and the other side
    // is read through get_split_freq. The state is the one from above, so rejections add up.
    RigctldDecoder::parseRigctlReports({block(QStringLiteral("get_vfo_info: VFOB"), {}, QStringLiteral("RPRT -1"))},
                                       report, state);
    EXPECT_EQ(RigctldCommands::pollBatch(state, '0').mid(0, 2),
              (QStringList{QStringLiteral("get_vfo_info VFOA"), QStringLiteral("get_split_freq")}));
    // Once VFOA is refused too, the combined query is gone and the poll falls back to separate
    // questions for frequency, mode, PTT, VFO and split.
    RigctldDecoder::parseRigctlReports({block(QStringLiteral("get_vfo_info: VFOA"), {}, QStringLiteral("RPRT -1"))},
                                       report, state);
    EXPECT_EQ(RigctldCommands::pollBatch(state, '0').mid(0, 5),
              (QStringList{QStringLiteral("get_freq"), QStringLiteral("get_mode"), QStringLiteral("get_ptt"),
                           QStringLiteral("get_vfo"), QStringLiteral("get_split_vfo")}));
    // The reset forgets the rejections and the list of levels as well, so the whole batch is just
    // the two combined queries.
    state.resetForProbe();
    EXPECT_EQ(RigctldCommands::pollBatch(state, '0'),
              (QStringList{QStringLiteral("get_vfo_info VFOA"), QStringLiteral("get_vfo_info VFOB")}));
}

TEST(RigctldDecoder, TogglingRadiosAreAskedAboutTheVfoInUse)
{
    RigReport report;
    RigctldState state = probed();
    // The rig name alone sets the toggle flag here; the reply carries no VFO lines.
    RigctldDecoder::parseRigctlReports({block(QStringLiteral("get_rig_info:"), {QStringLiteral("Rig=FT-817")})}, report,
                                       state);
    EXPECT_TRUE(state.rig_toggle_flap);
    // The second argument is the VFO in use as a character: '1' asks about VFOB and '0' about
    // VFOA. Number 0 is neither character, so nothing is asked.
    EXPECT_EQ(RigctldCommands::pollBatch(state, '1'), QStringList{QStringLiteral("get_vfo_info VFOB")});
    EXPECT_EQ(RigctldCommands::pollBatch(state, '0'), QStringList{QStringLiteral("get_vfo_info VFOA")});
    EXPECT_TRUE(RigctldCommands::pollBatch(state, 0).isEmpty());
}

TEST(RigctldModes, TokensBothWays)
{
    // Tokens are matched whatever their case.
    EXPECT_EQ(RigctldModes::rigctlTagToMode(QStringLiteral("pktfm")), 38u);
    EXPECT_EQ(RigctldModes::rigctlTagToMode(QStringLiteral("SAM")), 30u);
    EXPECT_EQ(RigctldModes::rigctlTagToMode(QStringLiteral("CWR")), 2u);
    // Starts as true so that the false below can only come from the call. An unknown token still
    // yields a usable mode, 12, which is USB.
    bool known = true;
    EXPECT_EQ(RigctldModes::rigctlTagToMode(QStringLiteral("DSB"), &known), 12u);
    EXPECT_FALSE(known);
    // The modes a radio offers steer the choice between tokens. Mode 22 gives WFM when that is
    // listed and FM with an empty set, and mode 30, read from SAM above, gives AM for this set.
    // The set is no strict filter: mode 38 gives PKTFM although it is not listed.
    const QSet<QString> dummy{QStringLiteral("AM"), QStringLiteral("FM"), QStringLiteral("WFM"), QStringLiteral("RTTYR")};
    EXPECT_EQ(RigctldModes::modeToRigctlTag(38, dummy), QStringLiteral("PKTFM"));
    EXPECT_EQ(RigctldModes::modeToRigctlTag(22, dummy), QStringLiteral("WFM"));
    EXPECT_EQ(RigctldModes::modeToRigctlTag(22, {}), QStringLiteral("FM"));
    EXPECT_EQ(RigctldModes::modeToRigctlTag(30, dummy), QStringLiteral("AM"));
    EXPECT_EQ(RigctldModes::modeToRigctlTag(35, dummy), QStringLiteral("RTTYR"));
    EXPECT_EQ(RigctldModes::modeToRigctlTag(19, dummy), QStringLiteral("FM"));
    // A mode number without a token falls back to USB.
    EXPECT_EQ(RigctldModes::modeToRigctlTag(55, dummy, &known), QStringLiteral("USB"));
    EXPECT_FALSE(known);
}

TEST(RigctldCommands, ProbeAndSplitLines)
{
    // The whole list is compared, so adding, dropping or moving a probe line has to be matched
    // here. The lines ending in "?" ask which values the radio accepts.
    EXPECT_EQ(RigctldCommands::probe(),
              (QStringList{QStringLiteral("chk_vfo"), QStringLiteral("get_rig_info"), QStringLiteral("set_mode ?"),
                           QStringLiteral("get_level ?"), QStringLiteral("set_trn ?"), QStringLiteral("vfo_op ?"),
                           QStringLiteral("set_func ?"), QStringLiteral("get_info"), QStringLiteral("get_vfo"),
                           QStringLiteral("get_trn")}));
    RigctldState state = probed();
    state.rig_vfo_a_token = QStringLiteral("Main");
    state.rig_vfo_b_token = QStringLiteral("Sub");
    // The offset is in kHz: 1.5 adds 1500 Hz, so 14074000 transmits on 14075500. Split is switched
    // on first, naming the second VFO's token, and mode 13 goes out as PKTUSB with a passband of
    // 0.
    EXPECT_EQ(RigctldCommands::split(state, 1.5, 14074000, 13),
              (QStringList{QStringLiteral("set_split_vfo 1 Sub"), QStringLiteral("set_freq 14074000"),
                           QStringLiteral("set_split_freq 14075500"), QStringLiteral("set_split_mode PKTUSB 0")}));
    // An offset of zero means no split: one line switches it off on the first VFO's token, and no
    // frequency or mode is sent.
    EXPECT_EQ(RigctldCommands::split(state, 0.0, 14074000, 13), QStringList{QStringLiteral("set_split_vfo 0 Main")});
    EXPECT_EQ(RigctldCommands::splitTransmitHertz(14074000, -0.0005), 14074000u) << "14073999.5 rounds away from zero";
    // An offset of -0.0005 kHz is half a hertz, so this is 14074000.5 and rounds up to 14074001.
    // Rounding halves to even would give 14074000 here, while the line above would not show the
    // difference.
    EXPECT_EQ(RigctldCommands::splitTransmitHertz(14074001, -0.0005), 14074001u);
    EXPECT_EQ(RigctldCommands::splitTransmitHertz(14074000, -2.0), 14072000u);
}
