/*
 * Translates between the mode characters the radios use and the program's native mode numbers.
 * Reading goes through modeOfStatus, which settles the characters that depend on the model or data
 * mode itself and leaves the others to one shared table. Writing goes through modeCommand, which
 * picks a table by the model's command set and returns finished command text. The functions keep
 * no state, so the caller passes in the data mode, the VFO and the mode to fall back on. Several
 * native modes can share one command, so a mode that was set may read back as a different number.
 */
#include "rig/serial/KenwoodModes.h"

#include <initializer_list>
#include <utility>

namespace {

using Commands = KenwoodModel::ModeCommands;
using ModeEntry = std::pair<int, const char *>;

// Mode characters that mean the same on every model of the family.
std::uint32_t commonModeOf(char character)
{
    // The characters 1, 2, 4, 6 and 9 are missing because their meaning depends on the model, its
    // data mode or a sub-mode; modeOfStatus handles them first.
    static constexpr std::pair<char, std::uint32_t> common[] = {
        {'3', 1},  {'5', 24}, {'7', 2},  {'A', 48}, {'B', 49}, {'C', 8},  {'D', 13}, {'E', 19}, {'F', 25},
        {'G', 9},  {'H', 14}, {'I', 20}, {'J', 26}, {'K', 10}, {'L', 15}, {'M', 21}, {'N', 27}};
    for (const auto &[mode, number] : common) {
        if (mode == character)
            return number;
    }
    // Zero can mean "no entry" because no mode in the table has that number.
    return 0;
}

// The Elecraft data sub-modes of mode "6" (normal) and "9" (reverse).
std::uint32_t elecraftDataMode(char subMode, bool reverse, std::uint32_t current)
{
    // An unknown sub-mode keeps the mode known so far, so an unexpected character doesn't change
    // the report.
    switch (subMode) {
    case '0':
        return reverse ? 43 : 42; // Data
    case '1':
        return reverse ? 35 : 34; // RTTY
    case '2':
        return reverse ? 33 : 32; // FSK
    case '3':
        return reverse ? 49 : 48; // PSK
    default:
        return current;
    }
}

// Resolves the characters 6 (normal) and 9 (reverse). Only the K3, K4, KX2 and KX3 look at the
// sub-mode; the others get a fixed pair of numbers.
std::uint32_t fskOf(const KenwoodModel &model, char subMode, bool reverse, std::uint32_t current)
{
    if (model.isElecraftK())
        return elecraftDataMode(subMode, reverse, current);
    if (model.radioType == KenwoodModel::kio2)
        return reverse ? 35 : 34;
    // This mirrors dzkit(), which sends "MD6;" for 13 and "MD9;" for 8, so both modes read back as
    // they were set.
    if (model.radioType == KenwoodModel::sienna)
        return reverse ? 8 : 13;
    return reverse ? 33 : 32;
}

// Returns the command of the first matching entry. The result points to a string literal, so it
// stays valid after the temporary table is gone.
const char *lookUp(std::initializer_list<ModeEntry> table, int mode)
{
    for (const auto &[number, command] : table) {
        if (number == mode)
            return command;
    }
    // Null means the command set can't express the mode; callers turn it into an empty command.
    return nullptr;
}

// Has no entry for the FSK or data modes, so those give no command.
const char *basic(int mode) { return lookUp({{1, "MD3;"}, {7, "MD1;"}, {12, "MD2;"}, {18, "MD4;"}, {24, "MD5;"}}, mode); }

// Modes 32 and 34 share "MD6;", and 33 and 35 share "MD9;". Mode 34 therefore reads back as 32 on
// these models, since fskOf can't tell them apart.
const char *full(int mode)
{
    return lookUp({{1, "MD3;"}, {2, "MD7;"}, {7, "MD1;"}, {12, "MD2;"}, {18, "MD4;"}, {24, "MD5;"}, {32, "MD6;"},
                   {34, "MD6;"}, {33, "MD9;"}, {35, "MD9;"}},
                  mode);
}

// For the modes with a data variant, "DA" is sent along with "MD" so that an earlier data setting
// can't linger: 7 gives "DA0;MD1;" and 8 gives "DA1;MD1;". The other modes send no "DA".
const char *withDataMode(int mode)
{
    return lookUp({{1, "MD3;"}, {2, "MD7;"}, {7, "DA0;MD1;"}, {8, "DA1;MD1;"}, {12, "DA0;MD2;"}, {13, "DA1;MD2;"},
                   {18, "DA0;MD4;"}, {19, "DA1;MD4;"}, {24, "MD5;"}, {32, "MD6;"}, {34, "MD6;"}, {33, "MD9;"},
                   {35, "MD9;"}},
                  mode);
}

// Gives only the character; modeCommand adds "OM", the VFO digit and the semicolon.
const char *omCharacter(int mode)
{
    return lookUp({{1, "3"},  {2, "7"},  {7, "1"},  {8, "C"},  {9, "G"},  {10, "K"}, {12, "2"}, {13, "D"},
                   {14, "H"}, {15, "L"}, {18, "4"}, {19, "E"}, {20, "I"}, {21, "M"}, {24, "5"}, {25, "F"},
                   {26, "J"}, {27, "N"}, {32, "6"}, {33, "9"}, {48, "A"}, {49, "B"}},
                  mode);
}

const char *kio2(int mode)
{
    return lookUp({{1, "MD3;"}, {2, "MD7;"}, {7, "MD1;"}, {12, "MD2;"}, {34, "MD6;"}, {35, "MD9;"}}, mode);
}

const char *dzkit(int mode)
{
    return lookUp({{1, "MD3;"}, {2, "MD7;"}, {7, "MD1;"}, {8, "MD9;"}, {12, "MD2;"}, {13, "MD6;"}, {18, "MD4;"},
                   {24, "MD5;"}},
                  mode);
}

// The Elecraft mode digit and, for the data modes, the "DT" sub-mode.
const char *elecraft(int mode)
{
    // Related modes fold onto one digit, so 3, 4 and 5 are all sent as "3;" and read back as 1.
    return lookUp({{1, "3;"},     {3, "3;"},     {4, "3;"},     {5, "3;"},     {2, "7;"},     {6, "7;"},
                   {7, "1;"},     {8, "1;"},     {11, "1;"},    {41, "1;"},    {12, "2;"},    {13, "2;"},
                   {16, "2;"},    {40, "2;"},    {18, "4;"},    {22, "4;"},    {23, "4;"},    {39, "4;"},
                   {24, "5;"},    {29, "5;"},    {30, "5;"},    {32, "6;DT2;"}, {33, "9;DT2;"}, {34, "6;DT1;"},
                   {35, "9;DT1;"}, {42, "6;DT0;"}, {43, "9;DT0;"}, {48, "6;DT3;"}, {49, "9;DT3;"}},
                  mode);
}

// Builds "MD", an optional "$" and the tail. A K3 with its second receiver on, VFO '1' and mode 34
// gets "MD$6;DT1;"; with that option off it gets "MD6;DT1;".
QByteArray elecraftCommand(const KenwoodModel &model, int mode, char vfo, bool subReceiver)
{
    const char *tail = elecraft(mode);
    if (!tail)
        return {};
    const bool kx = model.radioType == KenwoodModel::kx2 || model.radioType == KenwoodModel::kx3;
    const bool k = model.radioType == KenwoodModel::k3 || model.radioType == KenwoodModel::k4;
    // The KX2 and KX3 need only VFO '1' for the "$", while the K3 and K4 need the second-receiver
    // option too.
    const bool sub = vfo == '1' && (kx || (k && subReceiver));
    return QByteArray("MD") + (sub ? "$" : "") + tail;
}

} // namespace

std::uint32_t KenwoodModes::modeOfStatus(const KenwoodModel &model, char modeCharacter, char subMode, bool dataMode,
                                         std::uint32_t current)
{
    // The flag counts for the TS-590S alone; elsewhere the characters 1, 2 and 4 keep their plain
    // modes.
    const bool ts590Data = dataMode && model.radioType == KenwoodModel::ts590s;
    switch (modeCharacter) {
    case '1':
        return ts590Data ? 8 : 7;
    case '2':
        return ts590Data ? 13 : 12;
    case '4':
        return ts590Data ? 19 : 18;
    case '6':
        return fskOf(model, subMode, false, current);
    case '9':
        return fskOf(model, subMode, true, current);
    default: {
        const std::uint32_t mode = commonModeOf(modeCharacter);
        return mode ? mode : current;
    }
    }
}

QByteArray KenwoodModes::modeCommand(const KenwoodModel &model, int mode, char vfo, bool subReceiver)
{
    const char *command = nullptr;
    switch (model.modeCommands) {
    case Commands::Basic:
        command = basic(mode);
        break;
    case Commands::BasicWithFsk:
        // Only the normal FSK modes are added to the basic set; 33 and 35 still give an empty
        // command.
        command = (mode == 32 || mode == 34) ? "MD6;" : basic(mode);
        break;
    case Commands::Full:
        command = full(mode);
        break;
    case Commands::FullWithDataMode:
        command = withDataMode(mode);
        break;
    case Commands::OM: {
        const char *character = omCharacter(mode);
        if (!character)
            return {};
        // Any VFO other than '1' is addressed as 0, so mode 13 with VFO '0' gives "OM0D;".
        return QByteArray("OM") + (vfo == '1' ? '1' : '0') + character + ';';
    }
    case Commands::KIO2:
        command = kio2(mode);
        break;
    case Commands::Elecraft:
        return elecraftCommand(model, mode, vfo, subReceiver);
    case Commands::DZKit:
        command = dzkit(mode);
        break;
    case Commands::None:
        break;
    }
    return command ? QByteArray(command) : QByteArray();
}
