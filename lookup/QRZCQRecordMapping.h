#pragma once

#include <QString>

class DXSpotObject;
class LookupResults;
class QRZCQRecord;

// What one QRZCQ station record puts into a spot and its lookup record:
// name, address, zones, QSL routes, web page, picture and position. Touches
// only the spot it is given; any thread.
class QRZCQRecordMapping
{
public:
    // call: the call the reply was asked for (its web page when the record
    // names none); includeComments adds the record's extras as comments.
    static void apply(const QRZCQRecord &record, DXSpotObject &spot, const QString &call, bool includeComments,
                      LookupResults &results);

private:
    static void applyName(const QString &name, DXSpotObject &spot);
    static void applyAddress(const QRZCQRecord &record, DXSpotObject &spot);
    static void applyExtras(const QRZCQRecord &record, DXSpotObject &spot, bool includeComments);
    static void applyQslRoutes(const QRZCQRecord &record, DXSpotObject &spot);
    static void applyPosition(const QRZCQRecord &record, DXSpotObject &spot, LookupResults &results);
};
