#include "rig/tci/TciModeTables.h"

#include <array>

namespace TciModeTables {

namespace {

struct NamedMode
{
    const char *name;
    int mode;
};

constexpr std::array<NamedMode, 23> receiveTable{{
    {"am", 24},   {"lsb", 7},   {"usb", 12},  {"cw", 1},    {"cwu", 5},   {"cwl", 6},   {"fm", 18},
    {"nfm", 23},  {"wspr", 45}, {"ft8", 45},  {"ft4", 45},  {"ft2", 45},  {"jt65", 45}, {"jt9", 45},
    {"rtty", 34}, {"bpsk", 48}, {"digl", 44}, {"digu", 45}, {"wfm", 22},  {"drm", 54},  {"dsb", 17},
    {"sam", 30},  {"spec", 55},
}};

// Both columns of the send table agree except for the CW sidebands and FM.
constexpr std::array<NamedMode, 12> sendTable{{
    {"lsb", 7},   {"usb", 12},  {"wfm", 22},  {"nfm", 23},  {"am", 24},   {"sam", 30},  {"rtty", 34},
    {"digl", 44}, {"digu", 45}, {"bpsk", 48}, {"drm", 54},  {"spec", 55},
}};

} // namespace

std::optional<int> modeForName(const QString &name)
{
    for (const NamedMode &entry : receiveTable) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.mode;
    }
    return std::nullopt;
}

QString nameForMode(int mode, int radioType)
{
    const bool thetis = radioType == ananThetisType;
    switch (mode) {
    case 5:
        return thetis ? QStringLiteral("cwu") : QStringLiteral("cw");
    case 6:
        return thetis ? QStringLiteral("cwl") : QStringLiteral("cw");
    case 18:
        // The SunSDR family's own receive table names FM "nfm"; "cw" would
        // switch a radio asked for FM to CW.
        return thetis ? QStringLiteral("fm") : QStringLiteral("nfm");
    default:
        break;
    }
    for (const NamedMode &entry : sendTable) {
        if (entry.mode == mode)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("cw");
}

} // namespace TciModeTables

namespace TciModeTables {

std::uint64_t supportedModes()
{
    std::uint64_t mask = 0;
    for (const NamedMode &entry : receiveTable)
        mask |= std::uint64_t(1) << (entry.mode - 1);
    return mask;
}

} // namespace TciModeTables
