/*
 * Turns stored preferences into values the map page can show: numbers are held to a range, and
 * pop-up selections are checked against their title lists. The title's position in its list is the
 * stored value, so reordering a list changes what existing settings mean.
 */
#include "maps/MapSettings.h"

#include <algorithm>

namespace {

int selectionIn(const QStringList &titles, int stored)
{
    return stored >= 0 && stored < titles.size() ? stored : -1;
}

} // namespace

int MapSettings::clampedSpotCount(int typed, bool *outOfRange)
{
    // A typed 20000 becomes 16384 and sets the flag; a value in range clears it. The flag pointer
    // may be null.
    const int held = std::clamp(typed, 0, largestSpotCount);
    if (outOfRange)
        *outOfRange = held != typed;
    return held;
}

const QStringList &MapSettings::resolutionTitles()
{
    // The order matches the indices of MapImageTable::choiceForIndex, so 2 is 4096.
    static const QStringList titles{QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                                    QStringLiteral("8192")};
    return titles;
}

// Off, every band, the radio's band, then one band each.
const QStringList &MapSettings::propagationTitles()
{
    static const QStringList titles{QStringLiteral("Propagation Off"), QStringLiteral("All Bands"),
                                    QStringLiteral("Current Band"),    QStringLiteral("160M"),
                                    QStringLiteral("80M"),             QStringLiteral("60M"),
                                    QStringLiteral("40M"),             QStringLiteral("30M"),
                                    QStringLiteral("20M"),             QStringLiteral("17M"),
                                    QStringLiteral("15M"),             QStringLiteral("12M"),
                                    QStringLiteral("10M"),             QStringLiteral("6M")};
    return titles;
}

int MapSettings::resolutionSelection() const
{
    return selectionIn(resolutionTitles(), mapResolution.value());
}

int MapSettings::propagationSelection() const
{
    return selectionIn(propagationTitles(), showPropagation.value());
}

QString MapSettings::propagationTitle() const
{
    const int selection = propagationSelection();
    // The check must come first, since -1 is not a valid index for at().
    return selection < 0 ? QString() : propagationTitles().at(selection);
}
