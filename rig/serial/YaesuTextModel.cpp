/*
 * Turns a radio type number into a command group and the layout of its status line, and translates
 * modes, bands and filter numbers to and from what the radio uses. forType builds the model, and
 * the mode functions choose their tables by it, while the two filter functions leave the choice of
 * table to their caller. Only yaesuBandSelect looks outside its arguments, at the installed band
 * plan. Sending and reading use separate tables, so a mode may come back as another number: 1 goes
 * out as '3', which group A reads as 5.
 */
#include "rig/serial/YaesuTextModel.h"

#include "core/BandPlanLookup.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

using Group = YaesuTextModel::Group;

// One row serves either direction: characterOf searches by mode, modeOfCharacter by character.
struct ModePair
{
    int mode;
    char character;
};

// Mode numbers to characters, the first match wins.
constexpr ModePair newestModes[] = {{1, '3'},  {5, '3'},  {6, '7'},  {7, '1'},  {18, '4'}, {23, 'B'},
                                    {24, '5'}, {29, 'D'}, {34, '6'}, {36, '6'}, {37, '9'}, {38, 'E'},
                                    {48, 'E'}, {42, '8'}, {44, '8'}, {45, 'C'}, {46, 'A'}, {47, 'F'},
                                    {52, 'H'}};
// Mode 52 goes out as 'E' here but as 'H' in newestModes; the 'E' branch of modeOfStatus has to
// agree with this row.
constexpr ModePair ft991Modes[] = {{1, '3'},  {5, '3'},  {6, '7'},  {7, '1'},  {18, '4'}, {23, 'B'},
                                   {24, '5'}, {29, 'D'}, {34, '6'}, {36, '6'}, {37, '9'}, {42, '8'},
                                   {44, '8'}, {45, 'C'}, {46, 'A'}, {52, 'E'}};
// Many modes share one character here, and olderStatus gives back just one of them: 12, 13 and 16
// are sent as '2' and read back as 12.
constexpr ModePair dxModes[] = {{1, '3'},  {3, '3'},  {4, '3'},  {5, '3'},  {2, '7'},  {6, '7'},  {7, '1'},
                                {8, '1'},  {11, '1'}, {12, '2'}, {13, '2'}, {16, '2'}, {18, '4'}, {22, '4'},
                                {23, 'B'}, {24, '5'}, {29, '5'}, {30, '5'}, {32, '6'}, {34, '6'}, {33, '9'},
                                {35, '9'}, {39, 'A'}, {40, 'C'}, {41, '8'}, {42, '8'}, {48, '8'}, {49, '8'}};
constexpr ModePair ft950Modes[] = {{1, '3'},  {2, '7'},  {7, '1'},  {12, '2'}, {18, '4'}, {23, 'B'}, {24, '5'},
                                   {29, 'D'}, {32, '6'}, {33, '9'}, {39, 'A'}, {40, 'C'}, {41, '8'}};

// Returns 0 for a mode the table lacks; modeCommand then decides, model by model, what to send
// instead.
template <std::size_t N>
char characterOf(const ModePair (&table)[N], int mode)
{
    for (const ModePair &pair : table)
        if (pair.mode == mode)
            return pair.character;
    return 0;
}

// Status characters of group A; "E" depends on the model.
constexpr ModePair groupAStatus[] = {{7, '1'},  {12, '2'}, {5, '3'},  {18, '4'}, {24, '5'},
                                     {36, '6'}, {6, '7'},  {44, '8'}, {37, '9'}, {46, 'A'},
                                     {23, 'B'}, {45, 'C'}, {29, 'D'}, {52, 'H'}, {52, 'I'}};
constexpr ModePair olderStatus[] = {{7, '1'},  {12, '2'}, {1, '3'},  {18, '4'}, {24, '5'}, {32, '6'}, {2, '7'},
                                    {41, '8'}, {33, '9'}, {39, 'A'}, {23, 'B'}, {40, 'C'}, {29, 'D'}};

// Returns 0 for an unknown character, which modeOfStatus takes as "keep the current mode", so no
// row may use 0 as its mode.
template <std::size_t N>
int modeOfCharacter(const ModePair (&table)[N], char character)
{
    for (const ModePair &pair : table)
        if (pair.character == character)
            return pair.mode;
    return 0;
}

struct BandCode
{
    int band;
    int code;
};

// The left number is the band plan's, the right one goes to the radio. Bands 24 and 26 are 15 and
// 16 here but 13 and 14 on the FT-X1, which yaesuBandSelect handles before it searches.
constexpr BandCode bandCodes[] = {{2, 0},  {5, 1},  {6, 2},  {9, 3},   {10, 4},  {12, 5}, {14, 6},
                                  {16, 7}, {18, 8}, {20, 9}, {22, 10}, {23, 17}, {24, 15}, {26, 16}};
constexpr int outsideEveryBand = 11;

// The index comes from a radio's reply, so one outside the table, negative included, gives an
// empty text instead of a read past the end.
QString entry(const char *const *table, int size, int index)
{
    return index >= 0 && index < size ? QString::fromLatin1(table[index]) : QString();
}

// Takes the size from the array itself, so the bound follows when a table grows.
template <std::size_t N>
QString entry(const char *const (&table)[N], int index)
{
    return entry(table, int(N), index);
}

// The position is the filter number, so an entry added in the middle would shift each width after
// it.
constexpr const char *ft101CwAndRtty[] = {"500",  "50",  "100", "150", "200",  "250",  "300",  "350",  "400", "450",
                                          "500",  "600", "800", "1200", "1400", "1700", "2000", "2400", "3000"};
constexpr const char *ft101Ssb[] = {"1500", "300",  "400",  "600",  "850",  "1100", "1200", "1500",
                                    "1650", "1800", "1950", "2100", "2200", "2300", "2400", "2500",
                                    "2600", "2700", "2800", "2900", "3000", "3200"};
constexpr const char *ft991CwNarrow[] = {"500", "50", "100", "150", "200", "250", "300", "350", "400", "450", "500"};
constexpr const char *ft991RttyNarrow[] = {"300", "50", "100", "150", "200", "250", "300", "350", "400", "450", "500"};
// Starts at filter number 10: the caller subtracts 10, so number 12 reads index 2, "1200".
constexpr const char *ft991CwAndRttyWide[] = {"500", "800", "1200", "1400", "1700", "2000", "2400", "3000"};
constexpr const char *ft991SsbNarrow[] = {"1500", "200", "400", "600", "850", "1100", "1350", "1500", "1650", "1800"};
// The empty entries hold the places of numbers 1 to 8, so that 9 still reads "1800" and 16 reads
// "2600".
constexpr const char *ft991SsbWide[] = {"2400", "",     "",     "",     "",     "",     "",     "",
                                        "",     "1800", "1950", "2100", "2200", "2300", "2400", "2500",
                                        "2600", "2700", "2800", "2900", "3000", "3200"};

bool isCwOrRtty(unsigned mode) { return mode == 1 || mode == 5 || mode == 6 || mode == 36 || mode == 37; }
bool isSsb(unsigned mode) { return mode == 7 || mode == 12; }

} // namespace

// A type in none of the lists keeps Group::None, so known() is false. The layout methods still
// answer for it, with the older line's values, so callers check known() first.
YaesuTextModel YaesuTextModel::forType(int radioType)
{
    YaesuTextModel model;
    model.radioType = radioType;
    if (model.isOneOf({ftx1, ftdx10, ftdx101d, ftdx101mp, ft991, ft891, ft710}))
        model.group = Group::A;
    else if (model.isOneOf({ftdx1200, ftdx3000, ftdx5000, ftdx9000}))
        model.group = Group::B;
    else if (model.isOneOf({ft2000, ft950, ft450}))
        model.group = Group::C;
    return model;
}

bool YaesuTextModel::isOneOf(std::initializer_list<int> types) const
{
    for (int type : types)
        if (type == radioType)
            return true;
    return false;
}

// The whole length of the reply, which the poll compares exactly. Group A has one character more
// than the older line for its ninth frequency digit (27 + 1), and the FT-X1 two more before the
// frequency (28 + 2).
int YaesuTextModel::statusLength() const
{
    if (group == Group::A)
        return radioType == ftx1 ? 30 : 28;
    return 27;
}

// Moves with the frequency field like statusLength: 20, then 21 for nine digits, then 23 on the
// FT-X1. shiftPosition is counted from here, so a change moves both.
int YaesuTextModel::modePosition() const
{
    if (group == Group::A)
        return radioType == ftx1 ? 23 : 21;
    return 20;
}

std::uint32_t YaesuTextModes::modeOfStatus(const YaesuTextModel &model, char character, std::uint32_t current)
{
    int mode = 0;
    if (model.group == Group::A) {
        // 'E' is missing from groupAStatus because its meaning differs by model, so it has to be
        // settled before the table is searched.
        if (character == 'E') {
            if (model.isOneOf({YaesuTextModel::ftx1, YaesuTextModel::ft710}))
                mode = 48;
            else if (model.radioType == YaesuTextModel::ft991)
                mode = 52;
            else
                mode = 38;
        } else {
            mode = modeOfCharacter(groupAStatus, character);
        }
    } else if (model.known()) {
        mode = modeOfCharacter(olderStatus, character);
    }
    return mode > 0 ? std::uint32_t(mode) : current;
}

// On an FT dx10, mode 7 with VFO '1' gives "MD11;". A mode without a table row ends in one of
// three ways: the newest models, the FT-991 and the FT-891 get '2', the FT dx and FT-2000 branch
// sends the bare prefix, and the FT-950 and FT-450 send nothing.
QByteArray YaesuTextModes::modeCommand(const YaesuTextModel &model, int mode, char vfo)
{
    using M = YaesuTextModel;
    // The other models get "MD0" whichever VFO is selected.
    const bool byVfo = model.isNewest() || model.isOneOf({M::ftdx5000, M::ftdx9000, M::ft2000});
    const QByteArray prefix = byVfo && vfo != '0' ? "MD1" : "MD0";
    char character = 0;
    // Mode 12 has no row in newestModes and reaches '2' through this fallback, which group A reads
    // back as 12.
    if (model.isNewest()) {
        character = characterOf(newestModes, mode);
        if (!character)
            character = '2';
    } else if (model.isOneOf({M::ft991, M::ft891})) {
        character = characterOf(ft991Modes, mode);
        if (!character)
            character = '2';
    } else if (model.isOneOf({M::ftdx1200, M::ftdx3000, M::ftdx5000, M::ftdx9000, M::ft2000})) {
        character = characterOf(dxModes, mode);
        if (!character)
            return prefix + ';';
    } else if (model.isOneOf({M::ft950, M::ft450})) {
        character = characterOf(ft950Modes, mode);
        if (!character)
            return {};
    } else {
        return {};
    }
    return prefix + character + ';';
}

// Converts hertz to megahertz for the band plan: 14250000 is looked up as 14.25, and if the plan
// answers band 20 the code is 9.
int YaesuTextModes::yaesuBandSelect(std::uint64_t hertz, int radioType)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    // Without an installed plan the band is 0, which no row holds, so the result is
    // outsideEveryBand.
    const int band = plan ? plan->frequencyToBandNumeric(double(hertz) / 1.0e6) : 0;
    // The FT-X1 numbers its VHF and UHF bands apart from the others.
    if (radioType == YaesuTextModel::ftx1) {
        if (band == 24)
            return 13;
        if (band == 26)
            return 14;
    }
    for (const BandCode &row : bandCodes)
        if (row.band == band)
            return row.code;
    return outsideEveryBand;
}

// The caller gets an empty text for modes outside the two groups as well as for numbers beyond the
// table.
QString YaesuTextModes::yaesuFT101FilterNumToString(int filter, char, unsigned mode)
{
    if (isCwOrRtty(mode))
        return entry(ft101CwAndRtty, filter);
    if (isSsb(mode))
        return entry(ft101Ssb, filter);
    return {};
}

// The narrow switch chooses the table, so the same number can mean two widths: for mode 7, filter
// 9 is "1800" either way, but filter 1 is "200" narrow and empty wide.
QString YaesuTextModes::yaesuFT991FilterNumToString(int filter, char narrow, unsigned mode)
{
    const bool isNarrow = narrow == '1';
    if (mode == 1 || mode == 5 || mode == 6)
        return isNarrow ? entry(ft991CwNarrow, filter) : entry(ft991CwAndRttyWide, filter - 10);
    if (mode == 36 || mode == 37)
        return isNarrow ? entry(ft991RttyNarrow, filter) : entry(ft991CwAndRttyWide, filter - 10);
    if (isSsb(mode))
        return isNarrow ? entry(ft991SsbNarrow, filter) : entry(ft991SsbWide, filter);
    return {};
}

// An offset of -12600 seconds gives 3 hours and 1800 seconds over, so "-0330"; 19800 gives
// "+0530". Zero takes the plus sign.
QByteArray YaesuTextModes::zoneOffsetText(int offsetSeconds)
{
    // The sign is written separately, so hours and minutes are worked out from the magnitude; a
    // negative remainder would put a second minus into the text.
    const int magnitude = std::abs(offsetSeconds);
    const int hours = magnitude / 3600;
    const int minutes = int(std::lround(double(magnitude % 3600) / 60.0));
    return QString::asprintf("%c%02d%02d", offsetSeconds < 0 ? '-' : '+', hours, minutes).toLatin1();
}
