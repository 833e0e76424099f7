#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>

// The arithmetic of the poll loop and the tune requests, kept apart from the
// controller so it can be checked on its own.
namespace RigStatusFunctions {

// Whole hertz of a frequency in MHz, halves rounded away from zero; nothing
// for a value that is not finite, not above 0 or beyond any radio.
std::optional<std::uint64_t> hertzOf(double megahertz);
// The same for an offset, which may be negative.
std::optional<std::int64_t> hertzOffsetOf(double megahertz);

// How many poll intervals must pass before the next poll, with adaptive
// polling, when the frequency last changed this many seconds ago.
int adaptivePollGap(double secondsSinceFrequencyChange);

// The tuning step in hertz for the keyboard modifiers held: Shift with
// Control 1, Shift 10, Meta 1,000, Alt 10,000, Control 100,000, none 100.
double frequencyStepForModifiers(Qt::KeyboardModifiers modifiers);

// Signal strength in dBm as S units (9 is S9; 10 to 18 are the steps above).
int dbmToS(double dbm);

// The split pop-up's item for a split in kHz and item 6's title: items 1 to 5
// are the fixed splits, 6 any other.
struct SplitItem
{
    int index = 0;
    QString otherTitle;
};
SplitItem splitItemFor(bool splitOn, double kilohertz);

// A volume or squelch of 0 ... 255 (clamped) on the two scales the radio
// families take: 0 ... 64, and 0 ... 259 (four per step, three more from
// the middle up).
int level64(double value);
int level259(double value);

// Power in watts from the radio's reading, to one decimal, halves away from zero.
double stationPowerOf(double reading, double multiplier);

} // namespace RigStatusFunctions
