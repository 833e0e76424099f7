/*
 * Keeps the differences between the radios in one constant table and copies the row of a requested
 * type into an IcomModel. Frame building and reply checks can then work from that record instead
 * of testing radio types one by one. The frequency limit is not a column but is derived from the
 * byte count, with the IC-905 as the exception. A type without a row yields a default record
 * marked as not known.
 */
#include "rig/serial/IcomModel.h"

#include <array>

namespace {

using IcomVfo = IcomModel::VfoForm;
using Setting = IcomModel::Setting;

// One row of the family's table, as the radios' CI-V manuals give it.
struct Row
{
    // The lookup key, unique in the table. Rows are filled by position, so the order of these
    // fields has to match the columns below; a field put in the middle shifts every value after
    // it.
    int type;
    // Not unique: types 45 and 46 share 0x46, and 38 and 53 share 0x66, so an address cannot be
    // turned back into a type.
    std::uint8_t address;
    // Also sets the frequency limit: four bytes hold eight digits, five hold ten.
    int frequencyBytes;
    // Whole reply in bytes, framing included: FE FE E0, address, command and FD make six, and five
    // BCD bytes bring it to 11. It is kept apart from frequencyBytes because type 46 sets four
    // bytes but has a reply of 11.
    int frequencyReply;
    // Counted the same way: 8 leaves room for two data bytes after the command, 7 for one.
    int modeReply;
    IcomVfo vfo;
    bool split;
    // 0x06 in every row but type 27, which has 0x04.
    std::uint8_t dataSub;
    // With 2, the data frame carries a filter number after the on/off byte.
    int dataBytes;
    // The sub-command makes the fixed part seven bytes, so 8 means one data byte and 9 means two.
    // It does not follow from dataBytes: type 43 is set with one byte and has a reply of 9.
    int dataReply;
    double sMeterFactor;
    // True in the same four rows that have the factor 1.4.
    bool sMeterOffset;
    double powerScale;
    bool volumeAndSquelch;
    // Time and date are separate because a radio may have one without the other: type 49 has a
    // time setting and no date.
    std::optional<Setting> time;
    std::optional<Setting> date;
};

// The letter decides the bytes selectVfo puts after 07: Z gives 00 or 01, M gives D0 or D1, and B
// gives B0 for either VFO.
constexpr IcomVfo Z = IcomVfo::ZeroOne;
constexpr IcomVfo M = IcomVfo::MainSub;
constexpr IcomVfo B = IcomVfo::B0Only;
constexpr std::optional<Setting> none = std::nullopt;
// The digits of the setting number are written as hex, since the bytes are sent as they stand:
// setting 0166 is at(0x01, 0x66), not a converted 166.
constexpr std::optional<Setting> at(std::uint8_t upper, std::uint8_t lower) { return Setting{upper, lower}; }

// clang-format off
constexpr std::array rows{
    //  type addr bytes frq mode vfo split sub  n  data  meter  -46   watts  vol+sq clock time / date
    Row{25, 0x2E, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-970
    Row{26, 0x60, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-910
    Row{27, 0x68, 5, 11, 8, Z, true,  0x04, 1, 8, 1.4,  true,  10,  false, none, none},            // IC-703
    Row{28, 0xA4, 5, 11, 8, Z, true,  0x06, 2, 9, 0.8,  false, 10,  true,  at(0x01, 0x66), at(0x01, 0x65)}, // IC-705
    Row{29, 0xAC, 5, 11, 8, Z, true,  0x06, 2, 9, 0.8,  false, 10,  true,  at(0x01, 0x77), at(0x01, 0x76)}, // IC-905
    Row{30, 0x48, 5, 11, 8, Z, true,  0x06, 1, 8, 1.4,  true,  100, false, none, none},            // IC-706
    Row{31, 0x4E, 5, 11, 8, Z, true,  0x06, 1, 8, 1.4,  true,  100, false, none, none},            // IC-706MkII
    Row{32, 0x58, 5, 11, 8, Z, true,  0x06, 1, 8, 1.4,  true,  100, false, none, none},            // IC-706MkIIG
    Row{33, 0x5E, 5, 11, 8, Z, true,  0x06, 1, 8, 0.7,  false, 100, true,  none, none},            // IC-718
    Row{34, 0x04, 4, 10, 7, Z, false, 0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-735
    Row{35, 0x40, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-736
    Row{36, 0x3C, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-737
    Row{37, 0x56, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-746
    Row{38, 0x66, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-746Pro
    Row{39, 0x1C, 5, 11, 8, M, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-751
    Row{40, 0x50, 5, 11, 8, M, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-756
    Row{41, 0x5C, 5, 11, 8, Z, true,  0x06, 1, 8, 0.7,  false, 100, false, none, none},            // IC-756Pro
    Row{42, 0x64, 5, 11, 8, M, true,  0x06, 1, 8, 0.83, false, 100, false, none, none},            // IC-756ProII
    Row{43, 0x6E, 5, 11, 8, M, true,  0x06, 1, 9, 0.83, false, 100, false, none, none},            // IC-756ProIII
    Row{44, 0x2C, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-765
    Row{45, 0x46, 4, 10, 7, B, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-775
    Row{46, 0x46, 4, 11, 8, B, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-775A
    Row{47, 0x26, 5, 11, 7, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-781
    Row{48, 0x26, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, false, none, none},            // IC-781A
    Row{49, 0x70, 5, 11, 8, Z, true,  0x06, 1, 8, 0.83, false, 100, true,  at(0x00, 0x41), none},  // IC-7000
    Row{50, 0x88, 5, 11, 8, Z, true,  0x06, 2, 9, 0.83, false, 100, true,  none, none},            // IC-7100
    Row{51, 0x76, 5, 11, 8, Z, true,  0x06, 2, 9, 0.8,  false, 100, true,  none, none},            // IC-7200
    Row{52, 0x94, 5, 11, 8, Z, true,  0x06, 2, 9, 0.8,  false, 100, true,  at(0x00, 0x95), at(0x00, 0x94)}, // IC-7300
    Row{53, 0x66, 5, 11, 8, Z, true,  0x06, 1, 8, 0.8,  false, 100, true,  none, none},            // IC-7400
    Row{54, 0x80, 5, 11, 8, Z, true,  0x06, 1, 9, 0.83, false, 100, true,  none, none},            // IC-7410
    Row{55, 0x7A, 5, 11, 8, M, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x00, 0x54), at(0x00, 0x53)}, // IC-7600
    Row{56, 0x98, 5, 11, 8, M, true,  0x06, 2, 9, 0.8,  false, 100, true,  at(0x01, 0x59), at(0x01, 0x58)}, // IC-7610
    Row{57, 0x74, 5, 11, 8, Z, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x00, 0x59), at(0x00, 0x58)}, // IC-7700
    Row{58, 0xB2, 5, 11, 8, M, true,  0x06, 2, 9, 0.8,  false, 200, true,  none, none},            // IC-7760
    Row{59, 0x6A, 5, 11, 8, M, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x00, 0x60), at(0x00, 0x59)}, // IC-7800
    Row{60, 0x8E, 5, 11, 8, M, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x00, 0x96), at(0x00, 0x95)}, // IC-7850
    Row{61, 0x8E, 5, 11, 8, M, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x00, 0x96), at(0x00, 0x95)}, // IC-7851
    Row{62, 0x7C, 5, 11, 8, Z, true,  0x06, 1, 9, 0.8,  false, 100, true,  none, none},            // IC-9100
    Row{63, 0xA2, 5, 11, 8, Z, true,  0x06, 1, 9, 0.8,  false, 100, true,  at(0x01, 0x80), at(0x01, 0x79)}, // IC-9700
    Row{64, 0x1A, 5, 11, 8, Z, false, 0x06, 1, 8, 0.8,  false, 100, false, none, none},            // R71A
    Row{65, 0x5A, 5, 11, 8, Z, false, 0x06, 1, 8, 0.8,  false, 100, false, none, none},            // R75
    Row{66, 0x4A, 5, 11, 8, Z, false, 0x06, 1, 8, 0.6,  false, 100, false, none, none},            // R8500
    Row{67, 0x2A, 5, 11, 8, Z, false, 0x06, 1, 8, 0.8,  false, 100, false, none, none},            // R9000
    Row{122, 0x04, 5, 11, 8, Z, false, 0x06, 1, 8, 0.8, false, 100, false, none, none},            // Omni VI
    Row{123, 0x04, 5, 11, 7, Z, false, 0x06, 1, 8, 0.8, false, 100, false, none, none},            // Omni VIa
    Row{145, 0x70, 5, 11, 8, Z, true,  0x06, 2, 9, 0.83, false, 20,  true,  none, none},           // XieGu G90
    Row{146, 0x88, 5, 11, 8, Z, true,  0x06, 2, 9, 0.83, false, 20,  true,  none, none},           // XieGu X6100
};
// clang-format on

} // namespace

std::uint64_t IcomModel::highestHertz() const
{
    // Tested before the byte count because the row says five bytes, the form used below 10 GHz;
    // the sixth byte raises the limit to twelve digits.
    if (isIC905())
        return 999'999'999'999ULL;
    return frequencyBytes == 4 ? 99'999'999ULL : 9'999'999'999ULL;
}

// Searches the rows in order and returns a copy, so a caller may keep or change it without
// touching the table. For an unlisted type the other fields still hold usable-looking defaults,
// such as five frequency bytes, so known has to be checked before the record is used.
IcomModel IcomModel::forType(int radioType)
{
    IcomModel model;
    for (const Row &row : rows) {
        if (row.type != radioType)
            continue;
        model.known = true;
        model.radioType = row.type;
        model.address = row.address;
        // Each column is copied by hand from here on; a new Row field left out would leave the
        // IcomModel default in force for all radios.
        model.frequencyBytes = row.frequencyBytes;
        model.frequencyReply = row.frequencyReply;
        model.modeReply = row.modeReply;
        model.vfoForm = row.vfo;
        model.split = row.split;
        model.dataSubCommand = row.dataSub;
        model.dataBytes = row.dataBytes;
        model.dataReply = row.dataReply;
        model.sMeterFactor = row.sMeterFactor;
        model.sMeterOffset = row.sMeterOffset;
        model.powerScaleWatts = row.powerScale;
        model.volumeAndSquelch = row.volumeAndSquelch;
        model.clockTime = row.time;
        model.clockDate = row.date;
        break;
    }
    return model;
}
