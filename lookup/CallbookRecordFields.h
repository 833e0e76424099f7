#pragma once

#include <QString>

class DXSpotObject;
class LookupResults;

// What the callbooks that answer in XML records share when they fill a spot:
// the QSL routes, the flags, the position rules and the last step of a record.
// Each call touches only the spot it is given; any thread.
class CallbookRecordFields
{
public:
    // The route joins the spot's and then its record's qsl_via, unless the
    // list already names it (case ignored).
    static void appendQslVia(DXSpotObject &spot, const QString &route);
    // A QSL flag is set only by "1" or "Y", exactly.
    static bool isSetFlag(const QString &flag) { return flag == QLatin1String("1") || flag == QLatin1String("Y"); }
    // The decimal number the text begins with; 0 when it begins with none.
    static double leadingNumber(const QString &text);
    // A portable spot, or one placed by its summit or park, keeps its position.
    static bool keepsItsPosition(const DXSpotObject &spot);
    // Places the spot at the callbook's position when both texts give one in
    // range and not both 0 (a WSJT-X spot's own grid may be refined instead).
    // False when the texts give no such position.
    static bool applyPosition(DXSpotObject &spot, const QString &latitude, const QString &longitude,
                              LookupResults &results);
    // A spot of the cluster, an outside feed, WSJT-X or a clicked line shows
    // what its record now holds.
    static void finishRecord(DXSpotObject &spot, LookupResults &results);
};
