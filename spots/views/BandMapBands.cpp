/*
 * Holds the fixed table of the band map's columns and searches it from the top. The look-ups turn
 * a band number, name or lamp tag into a row position, and that position is what all() is indexed
 * with. Row order is therefore part of the contract: sixtyMetreIndex relies on 60M standing third.
 */
#include "spots/views/BandMapBands.h"

const std::array<BandMapBand, BandMapBands::count> &BandMapBands::all()
{
    static const std::array<BandMapBand, count> bands{{
        {"160M", 2, 0, true, 0.05, 1, 1.8, 2.0},
        {"80M", 5, 1, true, 0.1, 2, 3.5, 4.0},
        {"60M", 6, 2, true, 0.05, 3, 5.06, 5.45},
        {"40M", 9, 3, true, 0.05, 4, 7.0, 7.3},
        {"30M", 10, 4, false, 0.01, 5, 10.1, 10.15},
        {"20M", 12, 5, false, 0.05, 6, 14.0, 14.35},
        {"17M", 14, 6, false, 0.02, 7, 18.068, 18.168},
        {"15M", 16, 7, false, 0.1, 8, 21.0, 21.45},
        {"12M", 18, 8, false, 0.02, 9, 24.89, 24.99},
        {"10M", 20, 9, false, 0.2, 10, 28.0, 29.7},
        {"6M", 22, 10, false, 0.5, 11, 50.0, 54.0},
        {"4M", 23, 11, false, 0.0625, 12, 70.0, 70.5},
        {"2M", 24, 12, false, 0.5, 13, 144.0, 148.0},
        {"70CM", 26, 13, false, 5.0, 14, 420.0, 450.0},
    }};
    return bands;
}

// Number and position differ: band number 12 is 20M at position 5, and a number between two rows,
// such as 13, gives -1.
int BandMapBands::indexOfNumber(int bandNumber)
{
    for (int i = 0; i < count; ++i) {
        if (all()[i].number == bandNumber)
            return i;
    }
    return -1;
}

// Case counts here: "20M" gives 5 and "20m" gives -1.
int BandMapBands::indexOfName(const QString &name)
{
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1String(all()[i].name))
            return i;
    }
    return -1;
}

int BandMapBands::indexOfNameIgnoringCase(const QString &name)
{
    for (int i = 0; i < count; ++i) {
        if (name.compare(QLatin1String(all()[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int BandMapBands::indexOfTag(int tag)
{
    for (int i = 0; i < count; ++i) {
        if (all()[i].tag == tag)
            return i;
    }
    return -1;
}

double BandMapBands::stepForBand(const QString &name)
{
    const int index = indexOfName(name);
    // The -1 must be caught before indexing the table. The name is matched with case, so "20M"
    // gives 0.05 but "20m" gives 1.0.
    return index < 0 ? 1.0 : all()[index].scaleStep;
}

const std::array<double, 9> &BandMapBands::sixtyMetreChannels()
{
    static const std::array<double, 9> channels{5.425, 5.4035, 5.3715, 5.357, 5.3465, 5.3305, 5.2785, 5.1945, 5.102};
    return channels;
}
