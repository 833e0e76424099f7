#pragma once

#include <QString>

#include <array>

// One column of the band map.
struct BandMapBand
{
    const char *name;     // "160M" ... "70CM", as the band plan names it
    int number;           // band number, as spots carry it
    int lampBit;          // bit of the band in a worked band map
    bool kilohertzEdges;  // edge fields show whole kHz rather than MHz
    double scaleStep;     // MHz between scale marks
    int tag;              // tag of the band's lamp, which starts its scan
    double layoutLower;   // the column's range while the band plan lacks
    double layoutUpper;   // the band (MHz)
};

// The fourteen bands of the band map, always in this order, and the look-ups
// on them. Indexes are positions in this order (0 for 160 m).
class BandMapBands
{
public:
    static constexpr int count = 14;
    static const std::array<BandMapBand, count> &all();

    // -1 when the number, name or lamp tag is none of the fourteen.
    static int indexOfNumber(int bandNumber);
    static int indexOfName(const QString &name);
    static int indexOfNameIgnoringCase(const QString &name);
    static int indexOfTag(int tag);

    // The scale step of a band name, 1.0 for any other name.
    static double stepForBand(const QString &name);

    // The 60 m channels drawn in place of a scale, in drawing order.
    static const std::array<double, 9> &sixtyMetreChannels();
    static constexpr int sixtyMetreIndex = 2;
};
