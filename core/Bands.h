#pragma once

#include <QString>
#include <QtGlobal>

// A band bit map is a 32-bit set of bands: bit n stands for row n of the table
// in Bands.cpp ("160M" is bit 0, "EME" bit 18). Spots, awards and the status
// queries all use it, so every conversion between band names, numbers and bits
// lives here. Band names and numbers come from the shared tables
// (core/ModeAndBandTables.h: bandToFrequency, bandToInteger).
namespace Bands {

// Bits 19 to 31 never carry a band.
constexpr int bandBitCount = 19;

// The bit of a band number (2 for 160M ... 33 for EME), or 0 for a number that
// has no bit (25 "1.25M", 30 "11CM", anything unknown).
quint32 bitForBandNumber(int bandNumber);
// The bit of a band name through bandToInteger; "SAT" and "EME" have number 0
// there and so never set a bit this way.
quint32 bitForBandName(const QString &band);

} // namespace Bands

// The names of the set bits, lowest bit first, joined with ", "; "" for 0.
QString bandMapToString(quint32 bandMap);

// The band of a frequency in MHz in the operator's band plan; "???" when no
// segment holds it or no band plan is installed.
QString frequencyToBand(double megahertz);

// Nominal frequency in MHz of a wavelength name ("20M", "70CM", "1.25M");
// 0.0 for empty text, infinity for a name without digits ("SAT").
double anyBandToFrequency(const QString &band);
