#include "rig/keying/MacroExpander.h"
#include "rig/keying/MacroFieldProvider.h"

#include <gtest/gtest.h>

namespace {

struct FixedFields : MacroFieldProvider
{
    QString contest;
    QString serial = QStringLiteral("109");
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QString stationGridSquare() const override { return QStringLiteral("FN31"); }
    QString stationName() const override { return QStringLiteral("Hiram"); }
    QString stationCity() const override { return QStringLiteral("Newington"); }
    QString qsoCall() const override { return QStringLiteral("DL1ABC"); }
    QString sentReport() const override { return QStringLiteral("599"); }
    QString receivedReport() const override { return QStringLiteral("579"); }
    QString power() const override { return QStringLiteral("100"); }
    QString sentSerialNumber() const override { return serial; }
    QString sentExchange() const override { return QStringLiteral("CT"); }
    QString firstName() const override { return QStringLiteral("Udo"); }
    QString band() const override { return QStringLiteral("20m"); }
    QString megahertz() const override { return QStringLiteral("14.025"); }
    QString mode() const override { return QStringLiteral("CW"); }
    QString selectedContest() const override { return contest; }
    QString utcTime() const override { return QStringLiteral("12:34:56"); }
    QString utcHoursMinutes() const override { return QStringLiteral("1234"); }
};

} // namespace

TEST(MacroExpander, ReplacesEveryTokenEverywhere)
{
    FixedFields fields;
    const MacroExpander expander(fields);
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
    FixedFields fields;
    fields.contest = QStringLiteral("CQ-WW-CW");
    EXPECT_EQ(MacroExpander(fields).expand(QStringLiteral("CQ @CONTEST @MYCALL"), false),
              QStringLiteral("CQ CQ-WW-CW W1AW"));
}
