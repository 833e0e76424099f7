#include "rig/core/RadioModeNames.h"

#include <QHash>
#include <array>

namespace RadioModeNames {

const QStringList &names()
{
    static const QStringList list{
        "CW",          "CW-R",      "CW Wide",  "CW Narrow", "UCW",     "LCW",      "LSB",     "LSB-D",
        "LSB-D2",      "LSB-D3",    "LSB Sync", "USB",       "USB-D",   "USB-D2",   "USB-D3",  "USB Sync",
        "Double SB",   "FM",        "FM-D",     "FM-D2",     "FM-D3",   "FM Wide",  "FM Narrow", "AM",
        "AM-D",        "AM-D2",     "AM-D3",    "AM Wide",   "AM Narrow", "AM Sync", "Digital", "FSK",
        "FSK-R",       "RTTY",      "RTTY-R",   "RTTY-L",    "RTTY-U",  "Packet",   "PKT-FM",  "PKT-U",
        "PKT-L",       "Data",      "Data-R",   "Data-L",    "Data-U",  "Data-FM",  "Data-FMN", "PSK",
        "PSK-R",       "DV",        "P25",      "C4FM",      "FDV",     "DRM",      "Spectral"};
    return list;
}

QString modeToString(int mode)
{
    if (mode < 1 || mode > names().size())
        return QString();
    return names().at(mode - 1);
}

int modeStringToNum(const QString &name)
{
    static const QHash<QString, int> numbers = [] {
        QHash<QString, int> map;
        for (int i = 0; i < names().size(); ++i)
            map.insert(names().at(i), i + 1);
        return map;
    }();
    return numbers.value(name, usbMode);
}

bool maskHasMode(std::uint64_t mask, int mode)
{
    // The number is taken as a byte, and the bit position wraps at 64.
    const unsigned position = (static_cast<std::uint8_t>(mode) + 255u) % 256u % 64u;
    return (mask >> position) & 1u;
}

bool maskHasModeIndex(std::uint64_t mask, int index)
{
    const unsigned position = static_cast<unsigned>(index) % 64u;
    return (mask >> position) & 1u;
}

namespace {

template <size_t N>
QString firstSupported(std::uint64_t mask, const std::array<int, N> &modes, const char *fallback)
{
    for (int mode : modes) {
        if (maskHasMode(mask, mode))
            return modeToString(mode);
    }
    return QString::fromLatin1(fallback);
}

} // namespace

QString mappedUSBDMode(std::uint64_t mask)
{
    static constexpr std::array<int, 6> dataModes{13, 45, 42, 48, 40, 31};
    return firstSupported(mask, dataModes, "USB");
}

QString mappedLSBDMode(std::uint64_t mask)
{
    static constexpr std::array<int, 6> dataModes{8, 44, 43, 49, 41, 31};
    return firstSupported(mask, dataModes, "LSB");
}

} // namespace RadioModeNames
