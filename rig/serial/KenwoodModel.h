#pragma once

#include <QByteArray>

// Where the models of the Kenwood family differ: the mode, VFO and split
// commands they take, how they answer for the filter, the S-meter, volume
// and squelch. One record per radio type; types outside the family get
// `known` false and nothing is sent for them.
struct KenwoodModel
{
    enum class ModeCommands { None, Basic, BasicWithFsk, Full, FullWithDataMode, OM, KIO2, Elecraft, DZKit };
    enum class VfoCommand { None, FN, FR, FRThenFT, CB };
    enum class SplitCommand { None, SP, FTByVfo, TB, TBAndSB, FTAndFR };
    enum class FilterQuery { None, SLSHOrFW, SL0SH0 };
    enum class PowerReply { Plain, ElecraftTenths, K4 };

    // Radio types the tables name.
    static constexpr int ts480 = 4, ts570 = 5, ts590s = 6, ts890s = 12, ts990s = 15, ts2000 = 16, r5000 = 17,
                         kio2 = 106, k3 = 107, kx2 = 108, kx3 = 109, k4 = 110, sienna = 133;

    bool known = false;
    int radioType = -1;
    ModeCommands modeCommands = ModeCommands::None;
    VfoCommand vfoCommand = VfoCommand::None;
    SplitCommand splitCommand = SplitCommand::None;
    FilterQuery filterQuery = FilterQuery::None;
    PowerReply powerReply = PowerReply::Plain;
    // "SM;" or "SM0;", and what a reading is multiplied by for the report.
    QByteArray sMeterQuery = "SM;";
    double sMeterFactor = 12.0;
    // "AG0"/"SQ0" (with the receiver digit) or "AG"/"SQ"; empty: none.
    QByteArray volumeCommand;
    QByteArray squelchCommand;

    bool isElecraftK() const { return radioType == k3 || radioType == kx2 || radioType == kx3 || radioType == k4; }

    static KenwoodModel forType(int radioType);
};
