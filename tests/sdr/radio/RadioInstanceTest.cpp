/*
 * Checks what RadioInstance derives from a radio's texts: number and feature flags from the
 * version, a name from the serial, and whether two records are equal. The long constructor only
 * stores its arguments; applyVersion() and applyDiscoveryProtocolVersion() do the deriving. The
 * cases run on records in memory, without a network.
 */
#include "sdr/radio/RadioInstance.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(RadioInstanceTest, VersionTextsGiveTheirNumberAndFlags)
{
    struct Case
    {
        const char *text;
        double number;
        bool v3Api, multiFlex, newPan;
    };
    const Case cases[] = {
        {"3.3.28.0", 3.3, true, true, true},
        {"3.2.39.0", 3.2, true, true, false},
        {"2.5.0.0", 2.5, true, false, false},
        {"2.4.9.0", 2.4, false, false, false},
        {"2.10.0.0", 2.9, true, false, false},
        {"3.0.0.0", 3.0, true, true, false},
        {"x.y.0.0", 0.0, false, false, false},
    };
    for (const Case &c : cases) {
        RadioInstance record;
        record.applyVersion(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(record.fversion, c.number) << c.text;
        EXPECT_EQ(record.supportsV3_API, c.v3Api) << c.text;
        EXPECT_EQ(record.supportsMultiFlex, c.multiFlex) << c.text;
        EXPECT_EQ(record.supportsNewPan, c.newPan) << c.text;
        EXPECT_EQ(record.version, QString::fromLatin1(c.text));
    }

    RadioInstance record;
    record.applyVersion(QStringLiteral("3.3.28.0"));
    LogCapture log;
    record.applyVersion(QStringLiteral("3.3"));
    EXPECT_EQ(record.fversion, 0.0);
    EXPECT_TRUE(record.supportsNewPan) << "flags are never cleared";
    EXPECT_TRUE(log.contains(QStringLiteral("versionStringToDouble:Error:3.3")));
    EXPECT_EQ(RadioInstance::versionStringToDouble(QStringLiteral("3.3.28")), 0.0);
}

TEST(RadioInstanceTest, DiscoveryProtocolVersionIsTwoUnlessTheTextSaysMore)
{
    for (const auto &[text, number] : {std::pair{"2.0.0.0", 2.0}, {"1.0.0.0", 1.0}, {"3.1", 2.0}, {"0.0.0.0", 2.0}}) {
        RadioInstance record;
        record.applyDiscoveryProtocolVersion(QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(record.pversion, number) << text;
    }
    EXPECT_EQ(RadioInstance().pversion, 0.0);
}

TEST(RadioInstanceTest, TheNameComesFromTheLastTwoOfFourSerialGroups)
{
    EXPECT_EQ(RadioInstance::flexRadioNameFromSerialNumber(QStringLiteral("A-B-C-D")), QStringLiteral("C-D"));
    // Qt holds a null and an empty QString equal, so this does not tell which one comes back.
    for (const char *serial : {"A-B-C", "A-B-C-D-E", "", "ABCD"})
        EXPECT_EQ(RadioInstance::flexRadioNameFromSerialNumber(QString::fromLatin1(serial)), QString()) << serial;
}

TEST(RadioInstanceTest, EqualityNeedsTheKeyFieldsPresentOnBoth)
{
    const auto make = [](std::optional<QString> name) {
        auto record = std::make_unique<RadioInstance>(QStringLiteral("10.0.0.5"), 4992, QStringLiteral("FLEX-6600"),
                                                      QStringLiteral("A-B-C-D"), name);
        // The constructor is given no status here, and without one isEqual() would be false for
        // every pair.
        record->status = QStringLiteral("Available");
        return record;
    };
    EXPECT_TRUE(make(std::nullopt)->isEqual(*make(std::nullopt)));
    EXPECT_TRUE(make(QStringLiteral("Shack"))->isEqual(*make(QStringLiteral("Shack"))));
    EXPECT_FALSE(make(QStringLiteral("Shack"))->isEqual(*make(std::nullopt)));

    const auto withoutStatus = make(std::nullopt);
    withoutStatus->status.reset();
    EXPECT_FALSE(withoutStatus->isEqual(*withoutStatus)) << "an absent status equals nothing, itself included";
    const auto otherPort = make(std::nullopt);
    otherPort->port = 4993;
    EXPECT_FALSE(otherPort->isEqual(*make(std::nullopt)));
}

TEST(RadioInstanceTest, TheLegacyFormStoresOnlyWhatItIsGiven)
{
    // The version text is stored, but fversion waits for a call of applyVersion().
    const RadioInstance record(QStringLiteral("10.0.0.5"), 4992, QStringLiteral("FLEX-6600"),
                               QStringLiteral("A-B-C-D"), QString(), std::nullopt, std::nullopt,
                               QStringLiteral("3.3.28.0"));
    EXPECT_EQ(record.version, QStringLiteral("3.3.28.0"));
    EXPECT_EQ(record.fversion, 0.0) << "derives nothing";
    EXPECT_FALSE(record.callsign.has_value());
    EXPECT_FALSE(record.wanRadio);
    EXPECT_GT(record.lastSeenMSecs(), 0);
}
