#pragma once

#include <QSet>
#include <QString>

// What the stored spots carry, upper-cased: their calls, 4-character grid
// squares, summit, park and WWFF references, US states and Canadian
// provinces. The worked-band-map job skips every comparison whose value no
// stored spot holds.
struct SpotIndexSets
{
    QSet<QString> calls;
    QSet<QString> grids;
    QSet<QString> sotas;
    QSet<QString> potas;
    QSet<QString> wwffs;
    QSet<QString> states;
    QSet<QString> provinces;
};
