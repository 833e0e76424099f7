/*
 * Turns an origin number into a fixed label ending in a colon; 1 to 10 have their own texts, and
 * any other number, zero and negatives included, gives "Unknown:".
 */
#include "records/SpotOriginLabel.h"

QString spotOriginLabel(int origin)
{
    switch (origin) {
    case 1: return QStringLiteral("DXSpot:");
    case 2: return QStringLiteral("EXSpot:");
    case 3: return QStringLiteral("WSJT Spot:");
    case 4: return QStringLiteral("Log:");
    case 5: return QStringLiteral("Lookup:");
    case 6: return QStringLiteral("Beacon:");
    case 7: return QStringLiteral("QTH:");
    case 8: return QStringLiteral("DX de:");
    case 9: return QStringLiteral("Internal Lookup:");
    case 10: return QStringLiteral("QSO Update:");
    default: return QStringLiteral("Unknown:");
    }
}
