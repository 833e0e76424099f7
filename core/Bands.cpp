#include "core/Bands.h"

#include "core/BandPlanLookup.h"
#include "core/ModeAndBandTables.h"

#include <QLocale>

#include <array>
#include <bit>

namespace {

struct BandBit
{
    const char *name;
    int number;
};

// Row n is bit n. SAT and EME have bits but no entry in the band-number table,
// so only awards and spots that set these bits directly ever use them.
constexpr std::array<BandBit, Bands::bandBitCount> bandBits{{
    {"160M", 2}, {"80M", 5},  {"60M", 6},  {"40M", 9},   {"30M", 10},  {"20M", 12},  {"17M", 14},
    {"15M", 16}, {"12M", 18}, {"10M", 20}, {"6M", 22},   {"4M", 23},   {"2M", 24},   {"70CM", 26},
    {"23CM", 28}, {"13CM", 29}, {"3CM", 31}, {"SAT", 32}, {"EME", 33},
}};

constexpr double speedOfLightMetresMegahertz = 299.792458;

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString trimmedToDigits(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !isDecimalDigit(text.at(first)))
        ++first;
    while (last > first && !isDecimalDigit(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// The number at the start of a text, as far as it reads as one ("1.25" of
// "1.25", 2.5 of "2.5.3"); 0 when it starts with no digit.
double leadingDecimalValue(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && isDecimalDigit(text.at(end)))
        ++end;
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        qsizetype fractionEnd = end + 1;
        while (fractionEnd < text.size() && isDecimalDigit(text.at(fractionEnd)))
            ++fractionEnd;
        if (fractionEnd > end + 1)
            end = fractionEnd;
    }
    return QLocale::c().toDouble(text.left(end));
}

} // namespace

namespace Bands {

quint32 bitForBandNumber(int bandNumber)
{
    for (std::size_t bit = 0; bit < bandBits.size(); ++bit) {
        if (bandBits[bit].number == bandNumber)
            return quint32(1) << bit;
    }
    return 0;
}

quint32 bitForBandName(const QString &band)
{
    return bitForBandNumber(bandToInteger(band));
}

} // namespace Bands

QString bandMapToString(quint32 bandMap)
{
    // Built in one buffer: award tables call this for thousands of rows, and
    // joining piece by piece copied the text once per band.
    QString names;
    names.reserve(std::popcount(bandMap) * 6);
    for (std::size_t bit = 0; bit < bandBits.size(); ++bit) {
        if (!(bandMap & (quint32(1) << bit)))
            continue;
        if (!names.isEmpty())
            names += QLatin1String(", ");
        names += QLatin1String(bandBits[bit].name);
    }
    return names;
}

QString frequencyToBand(double megahertz)
{
    if (const BandPlanLookup *lookup = BandPlanLookup::installed())
        return lookup->frequencyToBand(megahertz);
    return QStringLiteral("???");
}

double anyBandToFrequency(const QString &band)
{
    if (band.isEmpty())
        return 0.0;
    // A name without digits reads as 0 and divides to infinity, which sorts
    // such names after every real band.
    const double length = leadingDecimalValue(trimmedToDigits(band));
    if (band.contains(QLatin1String("CM"), Qt::CaseInsensitive))
        return speedOfLightMetresMegahertz / length * 100.0;
    return speedOfLightMetresMegahertz / length;
}
