/*
 * Builds the record that tells the rest of the Kenwood code which commands and reply shapes a
 * radio takes. A constant table holds one row per radio type, and forType copies the matching row
 * into a KenwoodModel that starts from the defaults in its header. The mode translation, the
 * transmit code and the status poll then branch on that record. The power reply is the one trait
 * not held in the table, as forType derives it from the type.
 */
#include "rig/serial/KenwoodModel.h"

namespace {

using Mode = KenwoodModel::ModeCommands;
using Vfo = KenwoodModel::VfoCommand;
using Split = KenwoodModel::SplitCommand;
using Filter = KenwoodModel::FilterQuery;

// Plain C strings keep the row usable in a constexpr table; forType turns them into QByteArrays.
struct KenwoodRow
{
    int type;
    Mode mode;
    Vfo vfo;
    Split split;
    Filter filter;
    const char *sMeterQuery;
    // The S-meter reading is multiplied by this and rounded to a whole number by the status poll.
    double sMeterFactor;
    // A trailing 0 is the receiver digit and makes the poll expect one more character in the
    // reply.
    const char *volume;
    const char *squelch;
};

// As an example, a raw reading of 70 is reported as 180.
constexpr double ts890Factor = 2.5714285;

// The radio types of the family in model-list order.
constexpr KenwoodRow kenwoodRows[] = {
    {0, Mode::Basic, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-50
    {1, Mode::Basic, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-60
    {2, Mode::Basic, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-440S
    {3, Mode::BasicWithFsk, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},             // TS-450
    {4, Mode::Full, Vfo::FR, Split::FTByVfo, Filter::SLSHOrFW, "SM0;", 8, "AG0", ""},         // TS-480
    {5, Mode::Basic, Vfo::FR, Split::SP, Filter::None, "SM;", 12, "AG", "SQ"},                // TS-570
    {6, Mode::FullWithDataMode, Vfo::FR, Split::FTByVfo, Filter::SLSHOrFW, "SM0;", 6, "AG0", "SQ0"}, // TS-590S
    {7, Mode::Basic, Vfo::FR, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-670
    {8, Mode::Basic, Vfo::FR, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-690
    {9, Mode::Basic, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},                    // TS-790
    {10, Mode::Basic, Vfo::FRThenFT, Split::FTByVfo, Filter::None, "SM;", 8, "", ""},         // TS-850
    {11, Mode::Basic, Vfo::FR, Split::SP, Filter::None, "SM;", 10, "", ""},                   // TS-870
    {12, Mode::OM, Vfo::FR, Split::TB, Filter::SL0SH0, "SM;", ts890Factor, "AG", "SQ"},       // TS-890S
    {13, Mode::Basic, Vfo::FN, Split::SP, Filter::None, "SM;", 12, "", ""},                   // TS-940S
    {14, Mode::Basic, Vfo::FRThenFT, Split::FTByVfo, Filter::None, "SM;", 6, "", ""},         // TS-950S
    {15, Mode::OM, Vfo::CB, Split::TBAndSB, Filter::None, "SM0;", ts890Factor, "AG0", "SQ0"}, // TS-990S
    {16, Mode::Full, Vfo::FR, Split::FTByVfo, Filter::SLSHOrFW, "SM0;", 6, "AG0", "SQ0"},     // TS-2000
    {17, Mode::Basic, Vfo::FN, Split::None, Filter::None, "SM;", 12, "", ""},                 // R-5000
    {106, Mode::KIO2, Vfo::FR, Split::FTByVfo, Filter::None, "SM;", 12, "", ""},              // KIO2
    {107, Mode::Elecraft, Vfo::None, Split::FTAndFR, Filter::None, "SM;", 12, "AG", "SQ"},    // K3
    {108, Mode::Elecraft, Vfo::None, Split::FTAndFR, Filter::None, "SM;", 12, "AG", "SQ"},    // KX2
    {109, Mode::Elecraft, Vfo::None, Split::FTAndFR, Filter::None, "SM;", 12, "AG", "SQ"},    // KX3
    {110, Mode::Elecraft, Vfo::None, Split::FTAndFR, Filter::None, "SM;", 12, "AG", "SQ"},    // K4
    {133, Mode::DZKit, Vfo::None, Split::FTAndFR, Filter::None, "SM;", 12, "AG", "SQ"},       // DZKit Sienna
};

} // namespace

KenwoodModel KenwoodModel::forType(int radioType)
{
    KenwoodModel model;
    model.radioType = radioType;
    // The type is searched for and can't serve as an index, because the numbers jump from 17 to
    // 106.
    for (const KenwoodRow &row : kenwoodRows) {
        if (row.type != radioType)
            continue;
        // Set only on a match, so an unknown type keeps its number but has None for every command
        // set.
        model.known = true;
        model.modeCommands = row.mode;
        model.vfoCommand = row.vfo;
        model.splitCommand = row.split;
        model.filterQuery = row.filter;
        model.sMeterQuery = row.sMeterQuery;
        model.sMeterFactor = row.sMeterFactor;
        model.volumeCommand = row.volume;
        model.squelchCommand = row.squelch;
        // The KIO2 and the Sienna stay with the Plain reply.
        if (radioType == k4)
            model.powerReply = PowerReply::K4;
        else if (radioType == k3 || radioType == kx2 || radioType == kx3)
            model.powerReply = PowerReply::ElecraftTenths;
        break;
    }
    return model;
}
