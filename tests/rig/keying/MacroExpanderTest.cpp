/*
 * Expands macro texts against the fixed contact and compares the result with the text to be sent,
 * including cut numbers and tokens that must pass through unchanged.
 */
#include "rig/keying/MacroExpander.h"
#include "tests/rig/keying/KeyingTestSupport.h"

#include <gtest/gtest.h>

// Tokens are replaced in their fixed order, every occurrence, exact case.
TEST(MacroExpander, ReplacesEveryTokenEverywhere)
{
    FixedMacroFields fields;
    const MacroExpander expander(fields);
    // The two @STX rows differ only in cut: with it 0 becomes T and 9 becomes N while 1 stays, so
    // 109 gives 1TN. A token in lower case or one letter short is no token and stays as typed.
    const struct
    {
        const char *macro;
        bool cut;
        const char *sent;
    } cases[] = {
        {"CQ @MYCALL @MYCALL", false, "CQ W1AW W1AW"},
        {"@RST @RRST @RST", false, "599 579 599"},
        {"@STX", true, "1TN"},
        {"@STX", false, "109"},
        {"@STS @PWR @QSONAME @QSOCALL", false, "CT 100 Udo DL1ABC"},
        {"@MYGRID @MYNAME @MYQTH", false, "FN31 Hiram Newington"},
        {"@BAND @FREQUENCY @MODE @UTC @UTS", false, "20m 14.025 CW 12:34:56 1234"},
        {"@mycall @MYCAL", false, "@mycall @MYCAL"},
        {"@CONTEST TEST", false, "@CONTEST TEST"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expander.expand(QString::fromLatin1(c.macro), c.cut), QString::fromLatin1(c.sent)) << c.macro;
}

TEST(MacroExpander, ContestOnlyWhenOneIsChosen)
{
    FixedMacroFields fields;
    fields.contest = QStringLiteral("CQ-WW-CW");
    EXPECT_EQ(MacroExpander(fields).expand(QStringLiteral("CQ @CONTEST @MYCALL"), false),
              QStringLiteral("CQ CQ-WW-CW W1AW"));
}
