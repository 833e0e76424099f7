#pragma once

#include <QString>

class DXSpotObject;
class HamQTHRecord;
class LookupResults;

// What one HamQTH station record puts into a spot and its lookup record:
// names, address, zones, QSL routes, web page, picture and position. Touches
// only the spot it is given; any thread.
class HamQTHRecordMapping
{
public:
    // call: the call the reply was asked for (its web page when the record
    // names none); includeComments adds the record's extras as comments.
    static void apply(const HamQTHRecord &record, DXSpotObject &spot, const QString &call, bool includeComments,
                      LookupResults &results);

private:
    static void applyName(const HamQTHRecord &record, DXSpotObject &spot);
    static void applyAddress(const HamQTHRecord &record, DXSpotObject &spot, bool includeComments);
    static void applyZonesAndYears(const HamQTHRecord &record, DXSpotObject &spot, bool includeComments);
    static void applyQslRoutes(const HamQTHRecord &record, DXSpotObject &spot);
    static void applyPosition(const HamQTHRecord &record, DXSpotObject &spot, LookupResults &results);
};
