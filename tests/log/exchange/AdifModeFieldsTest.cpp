/*
 * Checks how a mode name turns into ADIF MODE and SUBMODE fields, and into a coarse type such as
 * Phone or Digital. One call both writes the fields and answers whether the mode was recognised,
 * and that answer must not depend on having somewhere to write. Names are matched in any case, and
 * an unknown one is still written, so that no contact loses its mode.
 */
#include "log/exchange/AdifModeFields.h"

#include "core/ModeAndBandTables.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

class AdifModeFieldsTest : public ::testing::Test
{
protected:
    // The mode tables are shared by the whole program, so they are rebuilt before each test and
    // again after it.
    void SetUp() override { buildModeAndBandTables(); }
    void TearDown() override { buildModeAndBandTables(); }

    // Returns the bytes written and passes on the recognised answer when asked. The call sign
    // matters for the log message about an unknown mode.
    static QByteArray fieldsFor(const QString &mode, bool *recognised = nullptr)
    {
        QByteArray out;
        const bool known = AdifModeFields::emitADIFModeCheck(QStringLiteral("N0CA"), mode, &out);
        if (recognised)
            *recognised = known;
        return out;
    }
};

TEST_F(AdifModeFieldsTest, WritesModeAndSubModeOfAdifNames)
{
    // USB, LSB and FT4 are submodes in ADIF, so each needs its parent mode in front, while FT8 is
    // a mode of its own. Lengths count blanks too: "JT9H FAST" is 9.
    const struct
    {
        const char *mode;
        const char *fields;
    } cases[] = {
        {"USB", "<MODE:3>SSB <SUBMODE:3>USB "},
        {"lsb", "<MODE:3>SSB <SUBMODE:3>LSB "},
        {"SSB", "<MODE:3>SSB "},
        {"CW", "<MODE:2>CW "},
        {"FT4", "<MODE:4>MFSK <SUBMODE:3>FT4 "},
        {"FT8", "<MODE:3>FT8 "},
        {"mfsk128l", "<MODE:4>MFSK <SUBMODE:8>MFSK128L "},
        {"JT9H FAST", "<MODE:3>JT9 <SUBMODE:9>JT9H FAST "},
        {"FREEDV", "<MODE:12>DIGITALVOICE <SUBMODE:6>FREEDV "},
    };
    for (const auto &c : cases) {
        bool recognised = false;
        EXPECT_EQ(fieldsFor(QString::fromLatin1(c.mode), &recognised), QByteArray(c.fields))
            << c.mode;
        EXPECT_TRUE(recognised) << c.mode;
    }
}

TEST_F(AdifModeFieldsTest, RadioAndTrackerNamesBecomeAdifModesInAnyCase)
{
    // Some names take two steps: PACKET becomes DATA and then PKT, and RPT_DVM becomes DV and then
    // DIGITALVOICE. Note that T_CW is expected as FM, and that USB-D gives plain SSB without a
    // submode.
    const struct
    {
        const char *mode;
        const char *fields;
    } cases[] = {
        {"CW-R", "<MODE:2>CW "},
        {"cw wide", "<MODE:2>CW "},
        {"Beacon", "<MODE:2>CW "},
        {"B_SSB", "<MODE:3>SSB "},
        {"T_CW", "<MODE:2>FM "},
        {"USB-D", "<MODE:3>SSB "},
        {"DATA-U", "<MODE:3>PKT "},
        {"Data", "<MODE:3>PKT "},
        {"DATA", "<MODE:3>PKT "},
        {"PACKET", "<MODE:3>PKT "},        // tracker DATA carried on to PKT
        {"DV", "<MODE:12>DIGITALVOICE "},
        {"RPT_DVM", "<MODE:12>DIGITALVOICE "}, // tracker DV carried on
        {"FDV", "<MODE:12>DIGITALVOICE <SUBMODE:6>FREEDV "},
    };
    for (const auto &c : cases) {
        bool recognised = false;
        EXPECT_EQ(fieldsFor(QString::fromLatin1(c.mode), &recognised), QByteArray(c.fields))
            << c.mode;
        EXPECT_TRUE(recognised) << c.mode;
    }
}

TEST_F(AdifModeFieldsTest, UnknownModeIsWrittenAsItStandsAndLogged)
{
    // The capture must exist before the call, or the message would be missed.
    LogCapture log;
    // Starts as true, so the later false can only come from the call. The name is put into
    // capitals both in the field and in the message.
    bool recognised = true;
    EXPECT_EQ(fieldsFor(QStringLiteral("Wsjt-z"), &recognised), QByteArray("<MODE:6>WSJT-Z "));
    EXPECT_FALSE(recognised);
    EXPECT_TRUE(log.contains(QStringLiteral("emitADIFModeCheck:unrecognized mode:[WSJT-Z] for N0CA")));
}

TEST_F(AdifModeFieldsTest, EmptyModeWritesNothing)
{
    // With no mode there is no field at all, not one of length 0.
    bool recognised = true;
    EXPECT_TRUE(fieldsFor(QString(), &recognised).isEmpty());
    EXPECT_FALSE(recognised);
}

TEST_F(AdifModeFieldsTest, AnswerIsTheSameWithoutAStream)
{
    // The casts choose between the device and byte array overloads; a bare nullptr would fit both.
    EXPECT_TRUE(AdifModeFields::emitADIFModeCheck(QStringLiteral("N0CA"), QStringLiteral("USB"),
                                                  static_cast<QIODevice *>(nullptr)));
    EXPECT_FALSE(AdifModeFields::emitADIFModeCheck(QStringLiteral("N0CA"), QStringLiteral("QQQ"),
                                                   static_cast<QByteArray *>(nullptr)));
    QBuffer buffer;
    // A QBuffer refuses writes until it is opened.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(AdifModeFields::emitADIFModeCheck(QStringLiteral("N0CA"), QStringLiteral("FT4"),
                                                  &buffer));
    EXPECT_EQ(buffer.data(), QByteArray("<MODE:4>MFSK <SUBMODE:3>FT4 "));
}

TEST_F(AdifModeFieldsTest, ModeTypeStrings)
{
    EXPECT_EQ(AdifModeFields::modeTypeString(QStringLiteral("CW")), QStringLiteral("CW"));
    EXPECT_EQ(AdifModeFields::modeTypeString(QStringLiteral("USB")), QStringLiteral("Phone"));
    EXPECT_EQ(AdifModeFields::modeTypeString(QStringLiteral("typo")), QStringLiteral("Digital"));
    EXPECT_EQ(AdifModeFields::modeTypeString(QStringLiteral("VARA HF")), QStringLiteral("???"));
    EXPECT_EQ(AdifModeFields::modeTypeString(QString()), QStringLiteral("???"));
}

} // namespace
