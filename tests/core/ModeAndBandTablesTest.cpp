/*
 * Pins down the shared mode and band tables and the free functions that read them. The tables must
 * be built by buildModeAndBandTables before a reader is called; until then current() is null and
 * the readers log a message and fall back to a neutral answer. The fixture builds them before and
 * after each test, so the one test that resets them cannot affect its neighbours. The tests cover
 * the tables' consistency, each lookup's rules on letter case and unknown names, the unbuilt state
 * and reading from several threads.
 */
#include "core/ModeAndBandTables.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QSet>
#include <thread>

namespace {

class ModeAndBandTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { buildModeAndBandTables(); }
    // Other tests of this program may rely on the tables: never leave them unbuilt.
    void TearDown() override { buildModeAndBandTables(); }
};

TEST_F(ModeAndBandTablesTest, TablesHaveTheirFullSizeAndAgreeWithEachOther)
{
    const ModeAndBandTables *t = ModeAndBandTables::current();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->modeDictionary.size(), 49);
    EXPECT_EQ(t->allMajorModes.size(), 49);
    EXPECT_EQ(t->allSubModes.size(), 49);
    EXPECT_EQ(t->modeTypes.size(), 49);
    EXPECT_EQ(t->commonModeTypes.size(), 16);
    EXPECT_EQ(t->nativeModes.size(), 42);
    EXPECT_EQ(t->sotaModes.size(), 51);
    EXPECT_EQ(t->satModes.size(), 26);
    EXPECT_EQ(t->commonModes.size(), 7);
    EXPECT_EQ(t->bandCenterFrequencies.size(), 19);
    EXPECT_EQ(t->bandNumbers.size(), 19);

    // The two lists run in parallel: the sub-modes of the major mode at index i are the text at
    // index i, and the dictionary must say the same.
    for (qsizetype i = 0; i < t->allMajorModes.size(); ++i)
        EXPECT_EQ(t->modeDictionary.value(t->allMajorModes.at(i)), t->allSubModes.at(i));

    // No sub-mode stands under two majors and none is also a major.
    QSet<QString> seen;
    for (const QString &list : t->allSubModes) {
        // Skipping empty parts matters for a major without sub-modes: its empty text would
        // otherwise yield one empty name, and a second such major would look like a duplicate.
        for (const QString &subMode : list.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            EXPECT_FALSE(seen.contains(subMode)) << subMode.toStdString();
            EXPECT_FALSE(t->modeDictionary.contains(subMode)) << subMode.toStdString();
            seen.insert(subMode);
        }
    }
    // Equal sizes do not mean equal keys. DYNAMIC is a major mode, yet has no type here, which is
    // why names mapped to it end up with type 0.
    EXPECT_FALSE(t->modeTypes.contains(QStringLiteral("DYNAMIC")));
    EXPECT_FALSE(t->modeTypes.contains(QStringLiteral("OFDM")));
    EXPECT_FALSE(t->sotaModes.contains(QStringLiteral("Data")));
    EXPECT_EQ(t->sotaModes.value(QStringLiteral("PSK41")), QStringLiteral("Data"));
}

TEST_F(ModeAndBandTablesTest, BandFunctionsLookUpUpperCasedNames)
{
    EXPECT_DOUBLE_EQ(bandToFrequency(QStringLiteral("20m")), 14.1);
    EXPECT_DOUBLE_EQ(bandToFrequency(QStringLiteral("11CM")), 2400.0);
    EXPECT_DOUBLE_EQ(bandToFrequency(QStringLiteral("60M")), 5.3465);
    EXPECT_DOUBLE_EQ(bandToFrequency(QStringLiteral("SAT")), 0.0);
    EXPECT_DOUBLE_EQ(bandToFrequency(QString()), 0.0);

    // These numbers are codes and not wavelengths: 20M gives 12 and 160M gives 2. An unknown band
    // gives 0, so 0 cannot stand for a real band.
    EXPECT_EQ(bandToInteger(QStringLiteral("1.25M")), 25);
    EXPECT_EQ(bandToInteger(QStringLiteral("20m")), 12);
    EXPECT_EQ(bandToInteger(QStringLiteral("160M")), 2);
    EXPECT_EQ(bandToInteger(QStringLiteral("3CM")), 31);
    EXPECT_EQ(bandToInteger(QStringLiteral("SAT")), 0);
    EXPECT_EQ(bandToInteger(QStringLiteral("EME")), 0);
    EXPECT_EQ(bandToInteger(QStringLiteral("5M")), 0);
}

TEST_F(ModeAndBandTablesTest, SubModesFindTheirMajor)
{
    // MFSK128 is the beginning of MFSK128L, so a search for a part of the text could not tell the
    // two apart.
    EXPECT_EQ(subADIFMode(QStringLiteral("mfsk128")), QStringLiteral("MFSK"));
    EXPECT_EQ(subADIFMode(QStringLiteral("MFSK128L")), QStringLiteral("MFSK"));
    EXPECT_EQ(subADIFMode(QStringLiteral("psk31")), QStringLiteral("PSK"));
    // This name contains a blank, so the lists have to be split at comma and blank together, not
    // at blanks.
    EXPECT_EQ(subADIFMode(QStringLiteral("JT9H FAST")), QStringLiteral("JT9"));
    EXPECT_EQ(subADIFMode(QStringLiteral("FREEDV")), QStringLiteral("DIGITALVOICE"));
    // A major mode is not its own sub-mode, so the answer is empty and callers have to test for
    // majors separately.
    EXPECT_EQ(subADIFMode(QStringLiteral("PSK")), QString());
    EXPECT_EQ(subADIFMode(QString()), QString());
    // Items are compared whole, never as parts of a list text.
    EXPECT_EQ(subADIFMode(QStringLiteral("LSB, USB")), QString());
}

TEST_F(ModeAndBandTablesTest, MappedModeTypeFollowsTheLookupOrder)
{
    // Types are 1 for CW, 2 for phone, 3 for digital and 0 for no class. A name that a mapping
    // knows but whose target has no class gives 0, while a name known nowhere falls through to 3.
    // So VARA HF, mapped to DYNAMIC, gives 0, though DYNAMIC itself gives 3.
    const struct
    {
        const char *mode;
        int type;
    } cases[] = {
        {"USB", 2},       // common names first
        {"Data-U", 3},    // common names are looked up upper-cased
        {"cw", 1},
        {"JT9H FAST", 3}, // through its major JT9
        {"CW-R", 1},      // through the radio mapping to CW
        {"CW Wide", 1},
        {"T_CW", 2},      // the tracker's T_CW maps to FM
        {"Beacon", 1},
        {"RPT_DVM", 0},   // DV has no class of its own
        {"VARA HF", 0},   // DYNAMIC has no class
        {"RIBBIT_SMS", 0},
        {"FDV", 0},       // FREEDV has no class
        {"DYNAMIC", 3},   // known nowhere: counted digital
        {"XYZZY", 3},
        {"C4FM", 2},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mappedModeType(QString::fromLatin1(c.mode)), c.type) << c.mode;
}

TEST_F(ModeAndBandTablesTest, NativeAndSatelliteNamesKeepTheirCase)
{
    EXPECT_EQ(adifMapNativeModes(QStringLiteral("CW Wide")), QStringLiteral("CW"));
    // The exact spelling is the key, so the lower-case form is unknown and gives an empty string.
    EXPECT_EQ(adifMapNativeModes(QStringLiteral("cw wide")), QString());
    EXPECT_EQ(adifMapNativeModes(QStringLiteral("FDV")), QStringLiteral("FREEDV"));
    EXPECT_EQ(adifMapNativeModes(QStringLiteral("DV")), QStringLiteral("DIGITALVOICE"));
    EXPECT_EQ(adifMapNativeModes(QString()), QString());
    EXPECT_EQ(adifMapSatModes(QStringLiteral("B_SSB")), QStringLiteral("SSB"));
    EXPECT_EQ(adifMapSatModes(QStringLiteral("BEACON")), QString());
    EXPECT_EQ(adifMapSatModes(QStringLiteral("PACKET_DUPD")), QStringLiteral("DATA"));

    // The upper-case indexes serve writers that match these names in any case.
    const ModeAndBandTables *t = ModeAndBandTables::current();
    // Two names differing only in case would share one upper-case key and make the index smaller,
    // so equal sizes show that no entry was overwritten.
    EXPECT_EQ(t->nativeModesByUpperName.size(), t->nativeModes.size());
    EXPECT_EQ(t->satModesByUpperName.size(), t->satModes.size());
    EXPECT_EQ(t->nativeModesByUpperName.value(QStringLiteral("CW WIDE")), QStringLiteral("CW"));
    EXPECT_EQ(t->satModesByUpperName.value(QStringLiteral("BEACON")), QStringLiteral("CW"));
}

TEST_F(ModeAndBandTablesTest, CommonAndMajorModes)
{
    EXPECT_EQ(commonADIFMode(QStringLiteral("usb")), QStringLiteral("SSB"));
    EXPECT_EQ(commonADIFMode(QStringLiteral("RTTY")), QStringLiteral("RTTY"));
    // FT8 is a major mode but not one of the few common names, so this lookup finds nothing.
    EXPECT_EQ(commonADIFMode(QStringLiteral("FT8")), QString());
    EXPECT_TRUE(majorADIFMode(QStringLiteral("ft8")));
    EXPECT_TRUE(majorADIFMode(QStringLiteral("DYNAMIC")));
    EXPECT_FALSE(majorADIFMode(QStringLiteral("USB")));
    EXPECT_FALSE(majorADIFMode(QString()));
}

TEST_F(ModeAndBandTablesTest, ReadersBeforeTheBuildLogAndGiveEmptyAnswers)
{
    // The reset comes before the capture starts, so the log holds just what the readers below
    // write.
    ModeAndBandTables::resetForTesting();
    LogCapture log;
    EXPECT_EQ(ModeAndBandTables::current(), nullptr);
    EXPECT_DOUBLE_EQ(bandToFrequency(QStringLiteral("20M")), 0.0);
    EXPECT_EQ(bandToInteger(QStringLiteral("1.25M")), 0);
    EXPECT_EQ(mappedModeType(QStringLiteral("USB")), 0);
    EXPECT_EQ(subADIFMode(QStringLiteral("FT4")), QString());
    EXPECT_EQ(commonADIFMode(QStringLiteral("USB")), QString());
    EXPECT_FALSE(majorADIFMode(QStringLiteral("CW")));
    // Without tables the two mapping functions hand the name back unchanged; with tables built, an
    // unknown name gives an empty string instead.
    EXPECT_EQ(adifMapNativeModes(QStringLiteral("CW-R")), QStringLiteral("CW-R"));
    EXPECT_EQ(adifMapSatModes(QStringLiteral("B_SSB")), QStringLiteral("B_SSB"));

    // One line per reader, in the order of the calls above; current() adds none. The texts are
    // compared letter by letter, so the spelling here must stay the same as what the readers log.
    const QStringList expected = {
        QStringLiteral("bandToFrequency:not initioalized"),
        QStringLiteral("bandToInteger:not initioalized"),
        QStringLiteral("mappedModeType:modeTypes not initialized"),
        QStringLiteral("subADIFMode:not initialized"),
        QStringLiteral("commonADIFMode:modeDictionary not initialized"),
        QStringLiteral("majorADIFMode:modeDictionary not initialized"),
        QStringLiteral("adifMapNativeModes:nativeModes not initialized"),
        QStringLiteral("adifMapSatModes:nativeModes not initialized"),
    };
    EXPECT_EQ(log.lines(), expected);

    // The empty mode needs no table.
    log.clear();
    EXPECT_EQ(mappedModeType(QString()), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// The fixture has built the tables before the threads start, and starting a thread makes earlier
// writes visible to it. Nothing rebuilds or resets them while the readers run.
TEST_F(ModeAndBandTablesTest, ReadersOnOtherThreadsSeeTheTablesBuiltBeforeThem)
{
    std::vector<std::thread> readers;
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&failures] {
            for (int n = 0; n < 1000; ++n) {
                // Mismatches are counted in an atomic and judged once after the joins, so a fault
                // gives one failure and not thousands.
                if (mappedModeType(QStringLiteral("FT4")) != 3
                    || bandToInteger(QStringLiteral("2M")) != 24)
                    ++failures;
            }
        });
    }
    // The threads hold a reference to the local counter, so they must be joined before it is read
    // or goes out of scope.
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
