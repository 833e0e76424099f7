#include "rig/core/RigStatusFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace RigStatusFunctions {

namespace {

// Radios tune well below this; anything larger is not a frequency.
constexpr double maxHertz = 1.0e15;
// The largest double below one half: adding it rounds halves away from zero
// without lifting a value just below a half over the line.
constexpr double justBelowHalf = 0.49999999999999994;

double roundedHertz(double megahertz)
{
    const double hertz = megahertz * 1.0e6;
    return std::trunc(hertz + (hertz < 0.0 ? -justBelowHalf : justBelowHalf));
}

} // namespace

std::optional<std::uint64_t> hertzOf(double megahertz)
{
    const double hertz = megahertz * 1.0e6;
    if (!std::isfinite(hertz) || hertz <= 0.0 || hertz > maxHertz)
        return std::nullopt;
    return std::uint64_t(roundedHertz(megahertz));
}

std::optional<std::int64_t> hertzOffsetOf(double megahertz)
{
    const double hertz = megahertz * 1.0e6;
    if (!std::isfinite(hertz) || std::fabs(hertz) > maxHertz)
        return std::nullopt;
    return std::int64_t(roundedHertz(megahertz));
}

int adaptivePollGap(double secondsSinceFrequencyChange)
{
    static constexpr std::array<std::pair<double, int>, 5> gaps{{{5.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}, {60.0, 5}}};
    for (const auto &[below, gap] : gaps) {
        if (secondsSinceFrequencyChange < below)
            return gap;
    }
    return 6;
}

double frequencyStepForModifiers(Qt::KeyboardModifiers modifiers)
{
    // Qt names the keys by their Linux places: Control is the Command key's
    // and Meta the Control key's. Linux keeps no caps lock state in the
    // modifiers, so the finest step takes Shift and Control together.
    if ((modifiers & Qt::ShiftModifier) && (modifiers & Qt::ControlModifier))
        return 1.0;
    if (modifiers & Qt::ShiftModifier)
        return 10.0;
    if (modifiers & Qt::MetaModifier)
        return 1000.0;
    if (modifiers & Qt::AltModifier)
        return 10000.0;
    if (modifiers & Qt::ControlModifier)
        return 100000.0;
    return 100.0;
}

int dbmToS(double dbm)
{
    // Lower edges of each step; S15 and S17 are not shown.
    static constexpr std::array<std::pair<double, int>, 16> steps{{{-7.0, 18},
                                                                   {-17.0, 16},
                                                                   {-27.0, 14},
                                                                   {-37.0, 13},
                                                                   {-47.0, 12},
                                                                   {-57.0, 11},
                                                                   {-63.0, 10},
                                                                   {-73.0, 9},
                                                                   {-79.0, 8},
                                                                   {-85.0, 7},
                                                                   {-91.0, 6},
                                                                   {-97.0, 5},
                                                                   {-103.0, 4},
                                                                   {-109.0, 3},
                                                                   {-115.0, 2},
                                                                   {-121.0, 1}}};
    for (const auto &[edge, units] : steps) {
        if (dbm >= edge)
            return units;
    }
    return 0;
}

SplitItem splitItemFor(bool splitOn, double kilohertz)
{
    const QString other = QStringLiteral("Other");
    if (!splitOn)
        return {0, other};
    static constexpr std::array<double, 5> fixed{1.0, 2.0, 3.0, 5.0, 10.0};
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (kilohertz == fixed[i])
            return {int(i) + 1, other};
    }
    if (std::fabs(kilohertz) >= 1000.0)
        return {6, other};
    return {6, QString::asprintf("%0.1f kHz", kilohertz)};
}

double stationPowerOf(double reading, double multiplier)
{
    const double tenths = reading * multiplier * 10.0;
    return std::trunc(tenths + (tenths < 0.0 ? -justBelowHalf : justBelowHalf)) / 10.0;
}

} // namespace RigStatusFunctions

int RigStatusFunctions::level64(double value)
{
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 255.0) : 0.0;
    return int(clamped * 0.25098039215686274);
}

int RigStatusFunctions::level259(double value)
{
    const int level = level64(value);
    return level * 4 + (level >= 32 ? 3 : 0);
}
