#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Where the radios of the Yaesu text family differ. Group A (the FT-X1,
// FT dx10, FT dx101D/MP, FT-991, FT-891, FT-710) answers a long status line
// and takes nine frequency digits after a band select; groups B (FT dx1200,
// dx3000, dx5000, dx9000) and C (FT-2000, FT-950, FT-450) answer the older
// status line, take eight digits and report their VFO on "VS;".
struct YaesuTextModel
{
    enum class Group { None, A, B, C };

    static constexpr int ftx1 = 71, ftdx10 = 72, ftdx101d = 73, ftdx101mp = 74, ftdx1200 = 75, ftdx3000 = 76,
                         ftdx5000 = 77, ftdx9000 = 78, ft2000 = 79, ft991 = 82, ft950 = 84, ft891 = 88, ft710 = 96,
                         ft450 = 97;

    int radioType = -1;
    Group group = Group::None;

    static YaesuTextModel forType(int radioType);

    bool known() const { return group != Group::None; }
    bool isOneOf(std::initializer_list<int> types) const;
    // The FT-X1, FT dx10, FT dx101D, FT dx101MP and FT-710 share the newest
    // command forms.
    bool isNewest() const { return isOneOf({ftx1, ftdx10, ftdx101d, ftdx101mp, ft710}); }
    int statusLength() const;
    int frequencyDigits() const { return group == Group::A ? 9 : 8; }
    // The FT-X1 puts two more characters before the frequency.
    int frequencyPosition() const { return radioType == ftx1 ? 7 : 5; }
    int modePosition() const;
    int shiftPosition() const { return modePosition() + 5; }
    bool hasClock() const { return group == Group::A; }
    bool copiesVfos() const { return group == Group::A || isOneOf({ftdx1200, ftdx3000}); }
};

// The mode characters both ways, the band codes and the filter-width texts.
namespace YaesuTextModes {

// The mode number a status line's mode character gives; current when the
// character means nothing to the model.
std::uint32_t modeOfStatus(const YaesuTextModel &model, char character, std::uint32_t current);
// The mode command ("MD0" or "MD1", one character, ";"); "MD0;" alone asks
// the radio for its mode on the models that take that for an unknown mode;
// empty: nothing is sent.
QByteArray modeCommand(const YaesuTextModel &model, int mode, char vfo);

// The band code of the band-select command for a frequency, by the band
// plan's band of it (11 for a frequency outside every band).
int yaesuBandSelect(std::uint64_t hertz, int radioType);

// Filter widths in Hz as text, empty when the table has no entry. The first
// serves the FT-X1, FT dx10, FT dx101D/MP and FT-710 and ignores the narrow
// switch; the second the FT-991 and FT-891.
QString yaesuFT101FilterNumToString(int filter, char narrow, unsigned mode);
QString yaesuFT991FilterNumToString(int filter, char narrow, unsigned mode);

// The zone part of the clock command: "+HHMM" or "-HHMM" for an offset from
// UTC in seconds.
QByteArray zoneOffsetText(int offsetSeconds);

} // namespace YaesuTextModes
