/*
 * Checks the predicates that decide whether text typed or imported into a log field is acceptable,
 * along with the grid helpers that work on such fields. Most cases are rows of a predicate's name,
 * the predicate, a text and the expected answer, handed to expectPredicates in one table. The last
 * test covers the choice of modes that take an RST report, which is made after the mode tables
 * have been built.
 */
#include "core/LogFieldRules.h"

#include "core/GridSquare.h"
#include "core/ModeAndBandTables.h"
#include "tests/core/TextCaseTables.h"

#include <gtest/gtest.h>

namespace {

using namespace TextCaseTables;

TEST(LogFieldRules, LoggingFieldValidators)
{
    // The date 2024-3-1 has eight characters like a good one, so length alone is not enough. CQ
    // zones run from 1 to 40, a leading zero is allowed, and the twenty-digit number must not wrap
    // round into that range. The QSL letters match in either case, but each predicate has its own
    // set: q passes as sent and not as received. A trailing comma leaves an empty last grid, which
    // validGrids refuses and validGridsOld lets pass.
    expectPredicates({
        {"validADIFDate", LogFieldRules::validADIFDate, u"20240301", true},
        {"validADIFDate", LogFieldRules::validADIFDate, u"2024031", false},
        {"validADIFDate", LogFieldRules::validADIFDate, u"2024-3-1", false},
        {"validCqZone", LogFieldRules::validCqZone, u"", false},
        {"validCqZone", LogFieldRules::validCqZone, u"0", false},
        {"validCqZone", LogFieldRules::validCqZone, u"41", false},
        {"validCqZone", LogFieldRules::validCqZone, u"40", true},
        {"validCqZone", LogFieldRules::validCqZone, u"05", true},
        {"validCqZone", LogFieldRules::validCqZone, u"99999999999999999999", false},
        {"validItuZone", LogFieldRules::validItuZone, u"90", true},
        {"validItuZone", LogFieldRules::validItuZone, u"91", false},
        {"validQSLSentEnumeration", LogFieldRules::validQSLSentEnumeration, u"q", true},
        {"validQSLSentEnumeration", LogFieldRules::validQSLSentEnumeration, u"V", false},
        {"validQSLSentEnumeration", LogFieldRules::validQSLSentEnumeration, u"", false},
        {"validQSLReceivedEnumeration", LogFieldRules::validQSLReceivedEnumeration, u"Q", false},
        {"validQSLReceivedEnumeration", LogFieldRules::validQSLReceivedEnumeration, u"y", true},
        {"qslStatus", LogFieldRules::qslStatus, u"v", true},
        {"qslStatus", LogFieldRules::qslStatus, u"r", false},
        {"qslStatus", LogFieldRules::qslStatus, u"", false},
        {"ignoreQsl", LogFieldRules::ignoreQsl, u"i", true},
        {"ignoreQsl", LogFieldRules::ignoreQsl, u"", false},
        {"zeroGrid", GridSquare::zeroGrid, u"jj00AA", true},
        {"zeroGrid", GridSquare::zeroGrid, u"aa00", true},
        {"zeroGrid", GridSquare::zeroGrid, u"JJ00a", false},
        {"zeroGrid", GridSquare::zeroGrid, u"FN42", false},
        {"validGrid", GridSquare::validGrid, u"FN", true},
        {"validGrid", GridSquare::validGrid, u"FN42ll09", true},
        {"validGrid", GridSquare::validGrid, u"FN42ll09xx", false},   // longer than 8
        {"validGrid", GridSquare::validGrid, u"F", false},
        {"validGrids", GridSquare::validGrids, u"FN", true},        // too short to judge
        {"validGrids", GridSquare::validGrids, u"", true},
        {"validGrids", GridSquare::validGrids, u"fn42, FN43aa", true},
        {"validGrids", GridSquare::validGrids, u"FN42,FN43,", false},
        {"validGrids", GridSquare::validGrids, u"FN42,ZZ43", false},
        {"validGridsOld", GridSquare::validGridsOld, u"FN42,FN43,", true},
        {"validGridsOld", GridSquare::validGridsOld, u"FN42aa,ZZ43", false},
    });
    // Four characters are needed on both sides, so FN4 does not match although it is a prefix of
    // the other grid.
    EXPECT_FALSE(GridSquare::sameGrid4Chars(u"FN42aa"_qs, u"FN4"_qs));
    EXPECT_TRUE(GridSquare::sameGrid4Chars(u"FN42aa"_qs, u"FN42"_qs));
    // The first four characters become upper case and the subsquare letters lower case.
    EXPECT_EQ(GridSquare::formattedGrid(u"fn42AB"_qs), u"FN42ab"_qs);
    EXPECT_EQ(GridSquare::formattedGrid(u"fn42"_qs), u"FN42"_qs);
    EXPECT_EQ(GridSquare::formattedGrid(QString()), QString());
}

TEST(LogFieldRules, RstModesAreEveryModeButPhone)
{
    buildModeAndBandTables();
    EXPECT_TRUE(LogFieldRules::isRSTMode(u"CW"_qs));
    EXPECT_TRUE(LogFieldRules::isRSTMode(u"FT8"_qs));
    // A name found in no table still counts as an RST mode, whereas the empty mode below does not.
    EXPECT_TRUE(LogFieldRules::isRSTMode(u"NOSUCHMODE"_qs));
    EXPECT_FALSE(LogFieldRules::isRSTMode(u"SSB"_qs));
    EXPECT_FALSE(LogFieldRules::isRSTMode(u"usb"_qs));
    EXPECT_FALSE(LogFieldRules::isRSTMode(QString()));
}

} // namespace
