/*
 * Holds the pop-up titles, each list built once on first use, and checks a stored resolution index
 * against them.
 */
#include "maps/globe/GlobeSettings.h"

const QStringList &GlobeSettings::resolutionTitles()
{
    static const QStringList titles{QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                                    QStringLiteral("8192")};
    return titles;
}

const QStringList &GlobeSettings::fontScalingTitles()
{
    static const QStringList titles{QStringLiteral("Default"), QStringLiteral("1"), QStringLiteral("1.5"),
                                    QStringLiteral("2"), QStringLiteral("3")};
    return titles;
}

int GlobeSettings::resolutionSelection(int current) const
{
    // Only 0 to 3 name a title: a stored 4 with current 1 gives 1.
    const int stored = resolution.value();
    return stored >= 0 && stored < resolutionTitles().size() ? stored : current;
}
