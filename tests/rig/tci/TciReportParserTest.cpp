// The TCI messages applied to the rig report at a status poll.

#include "rig/core/RigReport.h"
#include "rig/tci/SunSDRMessage.h"
#include "rig/tci/TciReportParser.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The hooks capture this and write to members declared after parser, so they must not run before
// the fixture is fully built. Each one just records its call for the tests to compare.
struct ParserFixture : ::testing::Test
{
    ParserFixture()
        : parser(TciReportParser::Hooks{
              [this](const QString &name, const QString &args) { sent.append(name + ':' + args); },
              [this](int n) { transceivers.append(n); },
              [this](int wpm) { speed = wpm; },
              [this](const QString &call) { lookedUp.append(call); },
              [this] { canClear = true; },
          })
    {
        report.tciProtocolVersion = 2.0;
        // No volume row in these tests yields -1, so a volume still at -1 shows that the row wrote
        // nothing.
        report.volume = -1;
    }

    // Builds the messages of one poll and hands them over together, with the selected transceiver
    // and whether the model has an S meter. The returned byte counts add up over several calls.
    void apply(std::initializer_list<const char *> texts, int rx = 0, bool sMeter = true)
    {
        std::vector<SunSDRMessage> messages;
        for (const char *text : texts)
            messages.emplace_back(QString::fromLatin1(text));
        bytes += parser.parseSunSDRReports(messages, report, {rx, sMeter});
    }

    TciReportParser parser;
    RigReport report;
    QStringList sent;
    QList<int> transceivers;
    QStringList lookedUp;
    int speed = 0;
    bool canClear = false;
    qint64 bytes = 0;
    LogCapture log;
};

} // namespace

TEST_F(ParserFixture, AppliesTheRowsOfTheSelectedTransceiver)
{
    apply({"vfo:0,0,14074000;", "vfo:0,1,14076000;", "dds:0,14000000;", "if:0,0,74000;", "if:0,1,76000;",
           "vfo_limits:10000,75000000;", "modulation:0,usb;", "split_enable:0,true;", "rit_enable:0,true;",
           "rit_offset:0,150;", "xit_enable:0,yes;", "xit_offset:0,-50;", "trx:0,true;", "tx_enable:0,true;",
           "rx_filter_band:0,-2900,-100;", "tx_frequency:14076500;", "volume:-30;", "sql_level:0,-70;",
           "tx_power:50;", "receive_only:false;", "channels_count:2;", "rx_enable:1,true;"},
          0);
    EXPECT_EQ(report.tci_vfo_a, 14074000u);
    EXPECT_EQ(report.tci_vfo_b, 14076000u);
    EXPECT_EQ(report.pan_center_frequency, 14000000u);
    EXPECT_EQ(report.filter_tuning_a, 74000);
    EXPECT_EQ(report.filter_tuning_b, 76000);
    EXPECT_EQ(report.vfo_limit_low, 10000u);
    EXPECT_EQ(report.vfo_limit_high, 75000000u);
    EXPECT_EQ(report.currentMode, 12u);
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_EQ(report.RITStatus, '1');
    EXPECT_EQ(report.RITCycles, 150u);
    EXPECT_EQ(report.XITStatus, '1');
    // XITCycles is unsigned, so a negative offset is stored wrapped around; the cast brings -50
    // back.
    EXPECT_EQ(std::int32_t(report.XITCycles), -50);
    EXPECT_EQ(report.RXTX, '1');
    EXPECT_EQ(report.tx_enable, '1');
    // The width is the upper edge less the lower one: -100 - (-2900) = 2800.
    EXPECT_EQ(report.mFilterHz, 2800);
    EXPECT_EQ(report.altCycles, 14076500u);
    EXPECT_EQ(report.volume, 127); // (-30 + 60) * 4.25, cut
    EXPECT_EQ(report.squelch, 127); // (-70 + 140) * 1.8214, cut
    EXPECT_EQ(report.power, 50.0);
    EXPECT_EQ(report.receive_only, '0');
    EXPECT_EQ(report.channels_count, 2);
    // This row does not follow the selected transceiver: index 1 sets the second receiver although
    // transceiver 0 is selected. The next test shows that index 0 leaves it alone.
    EXPECT_EQ(report.secondReceiver, '1');
    // The return value is the length of all the texts, each with its ";": "vfo:0,0,14074000;"
    // counts 17, and the 22 messages together 377.
    EXPECT_EQ(bytes, 377);
}

TEST_F(ParserFixture, IgnoresOtherTransceiversAndCountsArgumentsAsTheRowsSay)
{
    // Values different from those in the messages are set first, so that a row applied by mistake
    // would show.
    report.tci_vfo_a = 7000000;
    report.currentMode = 7;
    apply({"vfo:1,0,14074000;", "modulation:1,usb;", "rx_enable:0,true;", "rx_sensors:1,-73;"}, 0);
    EXPECT_EQ(report.tci_vfo_a, 7000000u);
    EXPECT_EQ(report.currentMode, 7u);
    EXPECT_NE(report.secondReceiver, '1');
    EXPECT_EQ(report.sMeter, 0u);
    EXPECT_TRUE(log.lines().filter("parseSunSDRReports").isEmpty());

    // The rows that log a wrong count, and those that ignore one.
    apply({"dds:0;", "modulation:0;", "trx_count;", "vfo:0,14074000;", "volume:1,2;", "vfo:0:0,0,1;"});
    EXPECT_TRUE(log.contains("parseSunSDRReports:wrong number of args:dds:0;"));
    EXPECT_TRUE(log.contains("parseSunSDRReports:wrong number of args:modulation:0;"));
    EXPECT_TRUE(log.contains("parseSunSDRReports:wrong number of args:trx_count;"));
    // Three of the six are logged. The vfo with two arguments and the volume with two are dropped
    // silently, and "vfo:0:0,0,1" has two colons, so its whole text is a name that matches no row.
    EXPECT_EQ(log.count("wrong number of args"), 3);
    EXPECT_EQ(report.pan_center_frequency, 0u);
    EXPECT_EQ(report.tci_vfo_a, 7000000u);
    EXPECT_EQ(report.volume, -1);

    // The selected transceiver is the one read.
    apply({"vfo:1,0,21074000;"}, 1);
    // The same kind of message was ignored above while transceiver 0 was selected.
    EXPECT_EQ(report.tci_vfo_a, 21074000u);
}

TEST_F(ParserFixture, ReadsTheSMeterOnlyForModelsThatHaveOne)
{
    apply({"rx_smeter:0,0,-73;"});
    EXPECT_EQ(report.sMeter, 80u); // (-73 + 140) * 180 / 150, cut
    apply({"rx_sensors:0,-140;"});
    // -140 is the bottom of the scale: (-140 + 140) * 180 / 150 = 0.
    EXPECT_EQ(report.sMeter, 0u);
    apply({"rx_channel_sensors:0,0,10;"});
    // 10 is the top: (10 + 140) * 180 / 150 = 180.
    EXPECT_EQ(report.sMeter, 180u);
    apply({"rx_smeter:0,1,-73;", "rx_smeter:0,0,-200;"});
    // -200 would come to -72 and is held at 0.
    EXPECT_EQ(report.sMeter, 0u);
    // Without an S meter the reading is skipped before its arguments are counted, so the short
    // message is not logged either.
    apply({"rx_smeter:0,0,-73;", "rx_smeter:0;"}, 0, false);
    EXPECT_EQ(report.sMeter, 0u);
    EXPECT_FALSE(log.contains("wrong number of args"));
}

TEST_F(ParserFixture, ProtocolSwitchesTheVersionAndAsksForSensorsFromOneFive)
{
    apply({"protocol:fake,1.6;", "ready;", "trx_count:5;", "trx_count:2;", "cw_macros_speed:28;",
           "rx_clicked_on_spot:0,0,K1ABC,14025000;"});
    EXPECT_EQ(report.tciProtocolReceived, '1');
    EXPECT_DOUBLE_EQ(report.tciProtocolVersion, 1.6);
    EXPECT_STREQ(report.tciProgramName, "fake");
    EXPECT_TRUE(canClear);
    // The hook joins name and arguments with ":", so this is one request with the arguments "true"
    // and "1000". Version 1.6 is new enough for it; the 1.1 announced below is not.
    EXPECT_EQ(sent, QStringList{"rx_sensors_enable:true,1000"});
    EXPECT_TRUE(log.contains("fake protocol version: 1.6"));
    EXPECT_EQ(report.radioReady, '1');
    EXPECT_TRUE(log.contains("parseSunSDRReports:ready"));
    // Each count reaches the hook as it came, in order; 5 is not cut to four here.
    EXPECT_EQ(transceivers, (QList<int>{5, 2}));
    EXPECT_EQ(speed, 28);
    EXPECT_EQ(lookedUp, QStringList{"K1ABC"});
    EXPECT_TRUE(log.contains("rx clicked on spot K1ABC, 14025000 hz"));

    // Cleared so that the second announcement is judged alone.
    sent.clear();
    canClear = false;
    apply({"protocol:old,1.1;"});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(canClear);
}

TEST_F(ParserFixture, RefusesArgumentsThatAreNotNumbers)
{
    report.tci_vfo_a = 7000000;
    apply({"vfo:0,0,abc;", "dds:0,;", "volume:loud;", "protocol:x,new;"});
    EXPECT_EQ(report.tci_vfo_a, 7000000u);
    EXPECT_EQ(report.volume, -1);
    // A version that cannot be read leaves the protocol marked as not received.
    EXPECT_EQ(report.tciProtocolReceived, 0);
    // One line for each message. In "dds:0,;" the empty second argument still counts as an
    // argument, so it is refused as a number and not as a wrong count.
    EXPECT_EQ(log.count("not a number"), 4);
}

TEST(TciFrequencies, ComeFromTheChannelsFromOneTwoAndFromDdsPlusIfBefore)
{
    RigReport report;
    report.tci_vfo_a = 14074000;
    report.tci_vfo_b = 14076000;
    report.pan_center_frequency = 7000000;
    report.filter_tuning_a = 74000;
    report.filter_tuning_b = -2000;
    // 1.2 is the first version that takes the channel frequencies as they are, ignoring the DDS
    // centre set above.
    report.tciProtocolVersion = 1.2;
    TciReportParser::calculateSunSDRFrequencies(report);
    EXPECT_EQ(report.rxCycles, 14074000u);
    EXPECT_DOUBLE_EQ(report.rxMHz, 14.074);
    EXPECT_EQ(report.altCycles, 14076000u);
    // altCyclesStr is a Pascal string: its length is in byte 0 and its text starts at byte 1, with
    // no closing zero to rely on.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(report.altCyclesStr + 1), report.altCyclesStr[0]), "14076000");
    report.tciProtocolVersion = 1.1;
    TciReportParser::calculateSunSDRFrequencies(report);
    // Below 1.2 the centre and the offset are added: 7000000 + 74000 = 7074000, and for the other
    // channel 7000000 - 2000 = 6998000. The channel values are still set but no longer used.
    EXPECT_EQ(report.rxCycles, 7074000u);
    EXPECT_EQ(report.altCycles, 6998000u);
}
