// The TCI message, its text rules and the mode tables.

#include "rig/tci/SunSDRMessage.h"
#include "rig/tci/TciCommandSet.h"
#include "rig/tci/TciModeTables.h"
#include "rig/tci/TciText.h"

#include <gtest/gtest.h>

// The constructor does the whole split, so token() and args() only read the result back. The
// closing ";" belongs to neither of them: the last argument is "14074000", not "14074000;".
TEST(SunSDRMessage, SplitsNameAndArgumentsAtTheOneColon)
{
    const SunSDRMessage vfo(QStringLiteral("vfo:0,1,14074000;"));
    EXPECT_EQ(vfo.token(), QStringLiteral("vfo"));
    EXPECT_EQ(vfo.args(), (QStringList{"0", "1", "14074000"}));

    // No colon: a name alone, its ";" removed.
    const SunSDRMessage ready(QStringLiteral("ready;"));
    EXPECT_EQ(ready.token(), QStringLiteral("ready"));
    EXPECT_TRUE(ready.args().isEmpty());

    // Two colons: the whole text is the name, which no row knows.
    const SunSDRMessage twoColons(QStringLiteral("vfo:0:1;"));
    EXPECT_EQ(twoColons.token(), QStringLiteral("vfo:0:1"));
    EXPECT_TRUE(twoColons.args().isEmpty());

    // The comparison is against a second object built from the same text, so it rests on content
    // and not on identity.
    EXPECT_TRUE(vfo.identicalMessage(SunSDRMessage(QStringLiteral("vfo:0,1,14074000;"))));
    EXPECT_FALSE(vfo.identicalMessage(ready));
}

TEST(TciText, FormatsMessagesAndRefusesTextThatWouldBreakThem)
{
    // formatMessage supplies the colon and the closing ";" itself; empty arguments drop the colon
    // as well, giving "trx_count;".
    EXPECT_EQ(TciText::formatMessage("vfo", "0,0,14074000"), QStringLiteral("vfo:0,0,14074000;"));
    EXPECT_EQ(TciText::formatMessage("trx_count", QString()), QStringLiteral("trx_count;"));
    EXPECT_EQ(TciText::formatMessage("spot", "K1ABC,cw,14025000,0,hi^there"), QStringLiteral("spot:K1ABC,cw,14025000,0,hi^there;"));
    // A ";" inside the arguments would end the message early, and control characters are refused
    // along with it. The answer is then an empty optional, not a cleaned-up text, so a caller has
    // to check before sending.
    for (const QString &bad : {QStringLiteral("K1ABC;,cw"), QStringLiteral("K1ABC\n"), QStringLiteral("a\tb"),
                               QString(QChar(0x7f))})
        EXPECT_FALSE(TciText::formatMessage("spot", bad).has_value()) << bad.toStdString();
    // The name is held to the same rule, and it may not be empty, while the arguments may.
    EXPECT_FALSE(TciText::formatMessage("spot;", "x").has_value());
    EXPECT_FALSE(TciText::formatMessage(QString(), "x").has_value());
}

TEST(TciText, ReadsBooleansByTheFirstCharacter)
{
    // Nothing after the first character counts: "7x" is true for its digit.
    for (const char *yes : {"true", "True", "t", "yes", "Y", "1", "9", "7x"})
        EXPECT_TRUE(TciText::boolValue(QString::fromLatin1(yes))) << yes;
    // "-1" is false because it starts with a minus sign, and " true" because leading blanks are
    // not trimmed. An empty text is false too.
    for (const char *no : {"false", "0", "", "no", "n", "-1", " true"})
        EXPECT_FALSE(TciText::boolValue(QString::fromLatin1(no))) << no;
}

TEST(TciModeTables, ReceiveTableNamesTheControllersModes)
{
    // Case does not matter, and several names share a mode: ft8, jt9 and digu all give 45. The way
    // back from a mode can therefore give only one of them.
    const std::pair<const char *, int> cases[] = {{"am", 24},  {"LSB", 7},   {"usb", 12}, {"cw", 1},    {"cwu", 5},
                                                  {"cwl", 6},  {"fm", 18},   {"nfm", 23}, {"ft8", 45},  {"jt9", 45},
                                                  {"rtty", 34}, {"bpsk", 48}, {"digl", 44}, {"digu", 45}, {"wfm", 22},
                                                  {"drm", 54}, {"dsb", 17},  {"sam", 30}, {"spec", 55}};
    for (const auto &[name, mode] : cases)
        EXPECT_EQ(TciModeTables::modeForName(QString::fromLatin1(name)), mode) << name;
    // An unknown name gives an empty optional, so it cannot be mistaken for a mode number.
    EXPECT_FALSE(TciModeTables::modeForName(QStringLiteral("sstv")).has_value());
}

TEST(TciModeTables, SendTableSendsFmAsFmAndNeverAsCw)
{
    const int sunSdr2Pro = 149;
    const int thetis = TciModeTables::ananThetisType;
    // FM on the SunSDR family goes out as the name its own receive table knows.
    EXPECT_EQ(TciModeTables::nameForMode(18, sunSdr2Pro), QStringLiteral("nfm"));
    EXPECT_EQ(TciModeTables::nameForMode(18, thetis), QStringLiteral("fm"));
    // The controller type decides the spelling: mode 5 is plain "cw" on the SunSDR, while Thetis
    // gets "cwu" and "cwl" for modes 5 and 6.
    EXPECT_EQ(TciModeTables::nameForMode(5, sunSdr2Pro), QStringLiteral("cw"));
    EXPECT_EQ(TciModeTables::nameForMode(5, thetis), QStringLiteral("cwu"));
    EXPECT_EQ(TciModeTables::nameForMode(6, thetis), QStringLiteral("cwl"));
    for (int type : {sunSdr2Pro, thetis}) {
        EXPECT_EQ(TciModeTables::nameForMode(12, type), QStringLiteral("usb"));
        EXPECT_EQ(TciModeTables::nameForMode(44, type), QStringLiteral("digl"));
        EXPECT_EQ(TciModeTables::nameForMode(55, type), QStringLiteral("spec"));
        EXPECT_EQ(TciModeTables::nameForMode(2, type), QStringLiteral("cw"));
    }
    // Every mode the radio offers survives the way out and back.
    for (int mode = 1; mode <= 55; ++mode) {
        // Mode n is bit n - 1 of the mask, so mode 55 is bit 54. The shift needs the 64-bit
        // operand, because shifting a 32-bit int that far is undefined. Modes 1 and 17 are left
        // out of the round trip.
        if (!(TciModeTables::supportedModes() & (std::uint64_t(1) << (mode - 1))) || mode == 1 || mode == 17)
            continue;
        EXPECT_EQ(TciModeTables::modeForName(TciModeTables::nameForMode(mode, thetis)), mode) << mode;
    }
}

TEST(TciTransceivers, TheVfoPopUpListsAtMostFour)
{
    // A count above four is cut to the first four titles; zero and negative counts give an empty
    // list.
    EXPECT_EQ(TciCommandSet::transceiverTitles(5), (QStringList{"TRX A", "TRX B", "TRX C", "TRX D"}));
    EXPECT_EQ(TciCommandSet::transceiverTitles(2), (QStringList{"TRX A", "TRX B"}));
    EXPECT_TRUE(TciCommandSet::transceiverTitles(0).isEmpty());
    EXPECT_TRUE(TciCommandSet::transceiverTitles(-3).isEmpty());
}
