/*
 * Checks how a Meter is defined from status text and how it then turns raw readings into values.
 * setupMeter takes "number.key=value" pairs, each closed by "#", and sets the source, name and
 * unit; updateMeter scales a raw integer by that unit. For Volts the scale also depends on the
 * protocol version held by the link, so a meter needs its link and its unit before a reading makes
 * sense. Bad pairs are logged or ignored without stopping the rest.
 */
#include "sdr/objects/Meter.h"

#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The text ends in "#" on purpose: the unit is the last pair, and an unclosed pair is dropped.
std::shared_ptr<Meter> meterWithUnit(const std::shared_ptr<SdrRadioLink> &link, const QString &unit)
{
    auto meter = Meter::create();
    meter->setupMeter(link, QStringLiteral("12.src=RAD#12.nam=TEST#12.unit=%1#").arg(unit));
    return meter;
}

} // namespace

TEST(MeterTest, ScalesRawReadingsByUnit)
{
    auto link = std::make_shared<RecordingRadioLink>();
    // At this version Volts are divided by 256; an older one would turn the 3328 below into 3.25
    // instead of 13.
    link->capabilities.pversion = 2.0;
    struct Case
    {
        const char *unit;
        qint64 raw;
        float expected;
    };
    // The dB units and SWR divide by 128 (-19200 / 128 = -150, 192 / 128 = 1.5), Amps by 256 (512
    // / 256 = 2) and the temperatures by 64 (2880 / 64 = 45). Percent and an unknown unit keep the
    // raw number. The two 16-bit limits show that the sign survives and that nothing is clamped.
    const Case cases[] = {
        {"dBm", -19200, -150.0f}, {"dBm", 12800, 100.0f},  {"dBm", -32768, -256.0f}, {"dBm", 32767, 255.9921875f},
        {"Volts", 3328, 13.0f},   {"Amps", 512, 2.0f},     {"degC", 2880, 45.0f},    {"degF", 6400, 100.0f},
        {"SWR", 192, 1.5f},       {"dBFS", -1280, -10.0f}, {"dB", 256, 2.0f},        {"Percent", 57, 57.0f},
        {"furlongs", 1234, 1234.0f},
    };
    for (const Case &c : cases) {
        auto meter = meterWithUnit(link, QString::fromLatin1(c.unit));
        meter->updateMeter(c.raw);
        EXPECT_FLOAT_EQ(meter->value(), c.expected) << c.unit << " " << c.raw;
    }
}

TEST(MeterTest, VoltsFollowTheDiscoveryProtocolVersion)
{
    auto link = std::make_shared<RecordingRadioLink>();
    auto meter = meterWithUnit(link, QStringLiteral("Volts"));
    // The version is set after the meter was defined, so it must be read at each update and not
    // kept from setup. Below 2.0 the divisor is 1024: 3328 / 1024 = 3.25.
    link->capabilities.pversion = 1.9;
    meter->updateMeter(3328);
    EXPECT_FLOAT_EQ(meter->value(), 3.25f);
    link->capabilities.pversion = 0.0; // found by the legacy announcement
    // Version 0.0 falls on the older side too: 13312 / 1024 = 13.
    meter->updateMeter(13312);
    EXPECT_FLOAT_EQ(meter->value(), 13.0f);
}

TEST(MeterTest, WattsKeepTheRawReadingAndLogOnce)
{
    auto link = std::make_shared<RecordingRadioLink>();
    auto meter = meterWithUnit(link, QStringLiteral("Watts"));
    EXPECT_EQ(meter->units(), Meter::Watts);
    LogCapture log;
    // Setup knows Watts but scaling does not, so each reading passes through unchanged and the
    // last one stays. Only the first is logged, which keeps a steady stream of readings from
    // filling the log.
    for (qint64 raw : {100, 200, 300})
        meter->updateMeter(raw);
    EXPECT_FLOAT_EQ(meter->value(), 300.0f);
    EXPECT_EQ(log.count(QStringLiteral("updateMeter:Unrecognized units:10")), 1);
}

TEST(MeterTest, DefinesASliceMeterFromItsStatusText)
{
    auto link = std::make_shared<RecordingRadioLink>();
    link->logLevel = 2;
    auto meter = Meter::create();
    // src stands before num because the slice number is taken only once the source is known. The
    // blank in the description is kept, since pairs end at "#" and not at blanks.
    meter->setupMeter(link, QStringLiteral("7.src=SLC#7.num=3#7.nam=LEVEL#7.low=-150.0#7.hi=20.0#"
                                           "7.desc=Signal strength#7.unit=dBm#7.fps=20#"));
    EXPECT_EQ(meter->meter(), 7);
    EXPECT_EQ(meter->meterSource(), Meter::SliceSource);
    EXPECT_EQ(meter->meterSourceString(), QStringLiteral("Slice"));
    EXPECT_EQ(meter->sliceNum(), 3);
    EXPECT_EQ(meter->shortName(), QStringLiteral("LEVEL"));
    EXPECT_FLOAT_EQ(meter->low(), -150.0f);
    EXPECT_FLOAT_EQ(meter->high(), 20.0f);
    EXPECT_EQ(meter->meterDescription(), QStringLiteral("Signal strength"));
    EXPECT_EQ(meter->units(), Meter::DBm);
    EXPECT_EQ(meter->unitsLabel(), QStringLiteral("dBm"));
    EXPECT_EQ(meter->fps(), 20);
    EXPECT_EQ(meter->debugLogLevel(), 2);
    EXPECT_EQ(meter->radio(), link);
    EXPECT_FLOAT_EQ(meter->value(), 0.0f);
}

TEST(MeterTest, StatusTextEdgeCases)
{
    auto link = std::make_shared<RecordingRadioLink>();
    {
        // "num" counts only for a meter already known as a slice meter.
        auto meter = Meter::create();
        meter->setupMeter(link, QStringLiteral("7.num=3#7.src=SLC#7.nam=LEVEL#"));
        EXPECT_EQ(meter->sliceNum(), 0);
        EXPECT_EQ(meter->meterSource(), Meter::SliceSource);
    }
    {
        // The last pair has no "#" and is lost.
        auto meter = Meter::create();
        meter->setupMeter(link, QStringLiteral("7.src=RAD#7.nam=FWDPWR"));
        EXPECT_EQ(meter->meterSource(), Meter::RadioSource);
        EXPECT_TRUE(meter->shortName().isEmpty());
    }
    {
        // Without "#" nothing is read at all; nor past a line feed.
        auto meter = Meter::create();
        meter->setupMeter(link, QStringLiteral("9.src=RAD"));
        EXPECT_EQ(meter->meter(), 0);
        EXPECT_EQ(meter->meterSource(), Meter::UnknownSource);
        meter->setupMeter(link, QStringLiteral(""));
        EXPECT_EQ(meter->meter(), 0);
        meter->setupMeter(link, QStringLiteral("9.src=RAD\n9.nam=X#"));
        EXPECT_EQ(meter->meter(), 0);
    }
    {
        // Pairs of different numbers make one meter of mixed fields.
        auto meter = Meter::create();
        meter->setupMeter(link, QStringLiteral("4.src=TX-#5.nam=SWR#"));
        // The number of the last pair wins, while the source read under 4 stays.
        EXPECT_EQ(meter->meter(), 5);
        EXPECT_EQ(meter->meterSourceString(), QStringLiteral("Transmit"));
        EXPECT_EQ(meter->shortName(), QStringLiteral("SWR"));
    }
}

TEST(MeterTest, UnknownSourcesAndKeysAreLoggedAndTheRestApplied)
{
    auto link = std::make_shared<RecordingRadioLink>();
    LogCapture log;
    auto meter = Meter::create();
    // Source names are matched by exact case, so slc is not SLC. The bad pairs stand before the
    // name and unit, which shows that reading goes on after them.
    meter->setupMeter(link, QStringLiteral("3.src=slc#3.colour=red#garbage#=#3.nam=AMPS#3.unit=Amps#"));
    EXPECT_EQ(meter->meterSource(), Meter::UnknownSource);
    EXPECT_EQ(meter->meterSourceString(), QStringLiteral("null"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown meter source in setupMeter (src=slc)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unrecognized KV pair in meter - 3.colour=red")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unrecognized KV pair in meter - garbage")));
    EXPECT_EQ(meter->shortName(), QStringLiteral("AMPS"));
    EXPECT_EQ(meter->units(), Meter::Amps);
    EXPECT_EQ(meter->meter(), 3);
}
