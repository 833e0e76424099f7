/*
 * These tests fix the rules for taking call signs apart, judging their parts and cleaning them up.
 * Splitting depends on whether a part identifies anything, and that judgment uses a set of
 * rejected prefixes shared by the whole program. The fixture publishes an empty set before and
 * after each test, which brings the built-in defaults back, and some tests publish their own set
 * to see what changes. The remaining tests cover the suffix tables, the limits on legal texts,
 * list lookup and very long input.
 */
#include "core/CallSign.h"
#include "core/RejectedPrefixes.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// One input and the text expected from it, shared by the tests of the base call and of the other
// part.
struct CallCase
{
    const char *call;
    const char *expected;
};

// Every test starts from "nothing loaded", so the built-in defaults apply.
class CallSignTest : public ::testing::Test
{
protected:
    // The published set outlives a test, so it is emptied on both sides: here against whatever ran
    // earlier, and in TearDown for tests outside this fixture.
    void SetUp() override { RejectedPrefixes::publish({}); }
    void TearDown() override { RejectedPrefixes::publish({}); }
};

TEST_F(CallSignTest, BaseCallFollowsPartLengthsAndMeaning)
{
    // Of two parts the longer is the base in these cases. At equal length the second wins, as in
    // KH6/ABC, unless it identifies nothing: AB1/LID gives AB1. With three parts the middle one is
    // expected even when it is the shortest, so ABC/1/XYZ gives 1. Empty parts are passed over,
    // and the letter case stays as it was.
    const CallCase cases[] = {
        {"ABCD", "ABCD"},
        {"ABCD/P", "ABCD"},
        {"VP2E/ABCD", "ABCD"},
        {"EA8/ABCDEF/P", "ABCDEF"},
        {"ABCDEF-7", "ABCDEF"},
        {"abcd/p", "abcd"},
        {"ABCD/", "ABCD"},
        {"/ABCD", "ABCD"},
        {"KH6/ABC", "ABC"},
        {"AB1/LID", "AB1"},
        {"ABC/1/XYZ", "1"},
        {"P/ABCDEF/EA8", "ABCDEF"},
        {"AB/CDEF/GH/IJKLMNOP", "CDEF"}, // only the first three parts count
        {"/", ""},
        {"-", ""},
        {"", ""},
    };
    for (const CallCase &c : cases)
        EXPECT_EQ(CallSign::getBaseCall(QString::fromLatin1(c.call)), QString::fromLatin1(c.expected)) << c.call;
}

TEST_F(CallSignTest, PrefixOrSuffixPartIsTheOneThatMayCarryMeaning)
{
    // A part that identifies something is preferred over one that does not, wherever it stands:
    // P/ABCDEF/EA8 gives EA8, and ABCDEF/P/7 gives 7. When there is only one candidate it is
    // returned even if it means nothing, as with ABCD/P.
    const CallCase cases[] = {
        {"ABCD/P", "P"},
        {"VP2E/ABCD", "VP2E"},
        {"KH6/ABC", "KH6"},
        {"EA8/ABCDEF/P", "EA8"},
        {"ABCD/QRP", "QRP"},
        {"P/ABCDEF/EA8", "EA8"},
        {"P/ABCDEF/QRP", "P"}, // neither means anything: the earlier one
        {"ABC/1/XYZ", "ABC"},
        {"ABCDEF/P/7", "7"},
        {"ABCD", ""},
        {"ABCD/", ""},
        {"/", ""},
        {"-", ""},
    };
    for (const CallCase &c : cases) {
        const QString call = QString::fromLatin1(c.call);
        const QString part = CallSign::getPrefixOrSuffixCall(call);
        EXPECT_EQ(part, QString::fromLatin1(c.expected)) << c.call;
        // Texts made only of separators give an empty base and an empty part, which would be
        // equal, so the comparison is made only when there is a part.
        if (!part.isEmpty()) {
            EXPECT_NE(part, CallSign::getBaseCall(call)) << c.call;
        }
    }
}

TEST_F(CallSignTest, NonIdentifyingPrefixUsesDefaultsUntilAFileSetIsPublished)
{
    LogCapture log;
    for (const char *part : {"", "?", "P", "p", "LID", "QRP", "qrp", "P1RATES", "AB?"})
        EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QString::fromLatin1(part))) << part;
    for (const char *part : {"KH6", "7", "EA8"})
        EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QString::fromLatin1(part))) << part;
    // Twelve queries have been made by now, yet the defaults may be loaded, and logged, only once.
    EXPECT_EQ(log.count(QStringLiteral("nonIdentifyingPrefix:loaded 18 default prefixes")), 1);

    // A published file set replaces the defaults entirely; its lower-case
    // entries never match because queries are upper-cased.
    RejectedPrefixes::publish({QStringLiteral("XYZ"), QStringLiteral("abc")});
    EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QStringLiteral("P")));
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("xyz")));
    EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QStringLiteral("abc")));
    // Q7 is not in the published set and is rejected all the same, so part of the judgment does
    // not come from the set.
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("Q7")));
}

// The views the spot intake splits spotters with answer as the copies do,
// whatever set of rejected prefixes is published.
TEST_F(CallSignTest, ViewsSplitAndJudgeAsTheCopiesDo)
{
    const char *const calls[] = {"K1ABC",   "K1ABC-#",      "EA8/DL1ABC/P", "KH6/ABC", "ABC/KH6", "p/ABC",
                                 "abcd/p",  "A/B/C/D",      "",             "/",       "K1ABC//P", "LID/K1ABC",
                                 "DL1ABC/qrp", "F5JWH-@",   "R1ANZ/MM",     "xyz/ABC", "AB?/K1ABC"};
    // The first pass runs on the defaults, because SetUp published an empty set. The second
    // publishes a set that also changes how some of these calls are judged, and both ways of
    // splitting must follow it.
    for (const bool fileSet : {false, true}) {
        if (fileSet)
            RejectedPrefixes::publish({QStringLiteral("XYZ"), QStringLiteral("P"), QStringLiteral("#")});
        for (const char *text : calls) {
            const QString call = QString::fromLatin1(text);
            QString base;
            QString part;
            CallSign::splitCall(call, &base, &part);
            // Views do not own their characters, so the text they were split from has to stay
            // alive and unchanged while they are compared.
            QStringView baseView;
            QStringView partView;
            CallSign::splitCallViews(call, &baseView, &partView);
            EXPECT_EQ(baseView.toString(), base) << text;
            EXPECT_EQ(partView.toString(), part) << text;
            // The two overloads are compared on the base, on the other part and on the whole
            // unsplit call, so empty texts and texts with separators are covered too.
            for (const QString &piece : {base, part, call})
                EXPECT_EQ(CallSign::nonIdentifyingPrefix(QStringView(piece)), CallSign::nonIdentifyingPrefix(piece))
                    << text << " " << piece.toStdString();
        }
    }
    RejectedPrefixes::publish({});
    const QString call = QStringLiteral("K1ABC/P/X");
    // Position 6 of K1ABC/P/X is the P. The view is followed directly by more text, so the
    // judgment must respect its length and not read on to the end of the string.
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringView(call).mid(6, 1))) << "a view inside a longer text";
}

TEST_F(CallSignTest, OldNonIdentifyingPrefixKeepsItsOwnSetAndRejectsDigits)
{
    // XYZ is published to show that the old function does not consult the shared set: it still
    // accepts XYZ as identifying. Unlike the newer function, which lets 7 pass, it rejects a part
    // made of digits.
    RejectedPrefixes::publish({QStringLiteral("XYZ")});
    EXPECT_TRUE(CallSign::nonIdentifyingPrefixOld(QStringLiteral("p")));
    EXPECT_TRUE(CallSign::nonIdentifyingPrefixOld(QStringLiteral("77")));
    EXPECT_FALSE(CallSign::nonIdentifyingPrefixOld(QStringLiteral("XYZ")));
    EXPECT_FALSE(CallSign::nonIdentifyingPrefixOld(QStringLiteral("KH6")));
}

TEST_F(CallSignTest, VoidPrefixMarksMaritimeAndAeronauticalMobile)
{
    // Only the exact two-letter texts count, in any mix of case. The reversed MA and the longer
    // MMM fail, and full-width letters must not be folded into their ASCII counterparts.
    const struct
    {
        QString part;
        bool marks;
    } cases[] = {
        {QStringLiteral("mm"), true},  {QStringLiteral("AM"), true},  {QStringLiteral("Am"), true},
        {QStringLiteral("mM"), true},  {QStringLiteral(""), false},   {QStringLiteral("M"), false},
        {QStringLiteral("MA"), false}, {QStringLiteral("MMM"), false}, {QStringLiteral("M1"), false},
        {QString::fromUtf8("\xef\xbc\xad\xef\xbc\xad"), false}, // full-width letters
    };
    for (const auto &entry : cases)
        EXPECT_EQ(CallSign::voidPrefix(entry.part), entry.marks) << entry.part.toStdString();
}

TEST_F(CallSignTest, CountrySuffixAndZoneModifierTables)
{
    // The suffix may be in either case, but the call must be in capitals. The suffix has to match
    // as a whole, so AA fails although A is allowed for the same call.
    EXPECT_TRUE(CallSign::legalCountrySuffixFor(QStringLiteral("A"), QStringLiteral("SV2ABC")));
    EXPECT_TRUE(CallSign::legalCountrySuffixFor(QStringLiteral("a"), QStringLiteral("SV2ABC")));
    EXPECT_FALSE(CallSign::legalCountrySuffixFor(QStringLiteral("A"), QStringLiteral("sv2abc")));
    EXPECT_FALSE(CallSign::legalCountrySuffixFor(QStringLiteral("AA"), QStringLiteral("SV2ABC")));
    EXPECT_TRUE(CallSign::legalCountrySuffixFor(QStringLiteral("N"), QStringLiteral("ZK1ABC")));
    EXPECT_TRUE(CallSign::legalCountrySuffixFor(QStringLiteral("T"), QStringLiteral("FR5AB")));
    EXPECT_FALSE(CallSign::legalCountrySuffixFor(QStringLiteral("G"), QStringLiteral("FT5AB")));
    EXPECT_FALSE(CallSign::legalCountrySuffixFor(QStringLiteral(""), QStringLiteral("SV")));

    // The modifier is a single digit, and 0 is not allowed. It counts only for certain calls, so
    // the same 9 that passes for UA3ABC fails for DL1ABC.
    EXPECT_TRUE(CallSign::legalZoneModifierFor(QStringLiteral("9"), QStringLiteral("UA3ABC")));
    EXPECT_TRUE(CallSign::legalZoneModifierFor(QStringLiteral("1"), QStringLiteral("R2AB")));
    EXPECT_FALSE(CallSign::legalZoneModifierFor(QStringLiteral("0"), QStringLiteral("UA3ABC")));
    EXPECT_FALSE(CallSign::legalZoneModifierFor(QStringLiteral("9"), QStringLiteral("DL1ABC")));
    EXPECT_FALSE(CallSign::legalZoneModifierFor(QStringLiteral("9"), QStringLiteral("ua3abc")));
    EXPECT_FALSE(CallSign::legalZoneModifierFor(QStringLiteral("19"), QStringLiteral("UA3ABC")));
}

TEST_F(CallSignTest, LegalCallSignStringLimitsLengthAndCharacters)
{
    // Lengths from 3 to 32 are legal, with both limits included. A capital Q at the start is
    // refused while a small q passes. Accented letters, spaces, dots, dashes, slashes and the at
    // sign are allowed, but the hash sign and the tab are not.
    EXPECT_FALSE(CallSign::legalQBCallSignString(QStringLiteral("AB")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QStringLiteral("AB1")));
    EXPECT_FALSE(CallSign::legalQBCallSignString(QStringLiteral("QABCD")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QStringLiteral("qabcd")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QStringLiteral("ABCD/P")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QStringLiteral("AB-1 x@y.z")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QStringLiteral("ÉÀ8ABC")));
    EXPECT_FALSE(CallSign::legalQBCallSignString(QStringLiteral("AB#CD")));
    EXPECT_FALSE(CallSign::legalQBCallSignString(QStringLiteral("AB\tCD")));
    EXPECT_TRUE(CallSign::legalQBCallSignString(QString(32, QLatin1Char('A'))));
    EXPECT_FALSE(CallSign::legalQBCallSignString(QString(33, QLatin1Char('A'))));
    EXPECT_FALSE(CallSign::legalQBCallSignString(QString(10000, QLatin1Char('A'))));
}

TEST_F(CallSignTest, ContainsCallSignCommaComparesWholeItems)
{
    // Items are trimmed of spaces and tabs before they are compared, and case is ignored. ABC
    // begins two of the items but equals neither, so it is not found.
    const QString list = QStringLiteral("ABCD, ABCDEF,\tXYZ1 ");
    EXPECT_TRUE(CallSign::containsCallSignComma(list, QStringLiteral("abcdef")));
    EXPECT_TRUE(CallSign::containsCallSignComma(list, QStringLiteral("XYZ1")));
    EXPECT_FALSE(CallSign::containsCallSignComma(list, QStringLiteral("ABC")));
    EXPECT_FALSE(CallSign::containsCallSignComma(list, QStringLiteral("")));
    // The trailing comma leaves an empty item behind, and an empty query must not match even that.
    EXPECT_FALSE(CallSign::containsCallSignComma(QStringLiteral("ABCD,"), QStringLiteral("")));
}

TEST_F(CallSignTest, CleaningFunctions)
{
    // Surrounding space and the final dot go, inner slashes stay, and the result is in capitals. A
    // text with nothing but such marks becomes empty.
    EXPECT_EQ(CallSign::cleanUpCall(QStringLiteral(" ea8/abcd/p.")), QStringLiteral("EA8/ABCD/P"));
    EXPECT_EQ(CallSign::cleanUpCall(QStringLiteral("/-.")), QStringLiteral(""));
    EXPECT_EQ(CallSign::cleanCombinedCallSign(QStringLiteral("ABCD /P")), QStringLiteral("ABCD/P"));
    // This cleaning keeps the letter case and the hash sign, unlike the skimmer cleaning below,
    // which takes the hash and its dash off the end but leaves the -2.
    EXPECT_EQ(CallSign::cleanCombinedCallSign(QStringLiteral("ab-1#é!")), QStringLiteral("ab-1#"));
    EXPECT_EQ(CallSign::cleanUpSkimmer(QStringLiteral("ABCDEF-2-#")), QStringLiteral("ABCDEF-2"));
    EXPECT_EQ(CallSign::cleanUpSkimmer(QStringLiteral("#-")), QStringLiteral(""));
    EXPECT_EQ(CallSign::dashToSlash(QStringLiteral("A-B-C")), QStringLiteral("A/B/C"));
    EXPECT_TRUE(CallSign::hasPrefixOrSuffix(QStringLiteral("AB-1")));
    EXPECT_FALSE(CallSign::hasPrefixOrSuffix(QStringLiteral("AB1")));
}

TEST_F(CallSignTest, LongAndSeparatorOnlyTextsAreHandled)
{
    QString longText;
    for (int i = 0; i < 2000; ++i)
        longText += QStringLiteral("AB/C-");
    // The text has 10000 characters and thousands of parts. Slash and dash both separate, so its
    // first three parts are AB, C and AB: the middle one is the base and the first is the other
    // part.
    EXPECT_EQ(CallSign::getBaseCall(longText), QStringLiteral("C"));
    EXPECT_EQ(CallSign::getPrefixOrSuffixCall(longText), QStringLiteral("AB"));
    EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QString(10000, QLatin1Char('K'))));
    EXPECT_EQ(CallSign::cleanUpCall(QString(10000, QLatin1Char('/'))), QStringLiteral(""));
    EXPECT_EQ(CallSign::getBaseCall(QStringLiteral("//")), QStringLiteral(""));
}

} // namespace
