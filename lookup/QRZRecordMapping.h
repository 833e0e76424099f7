#pragma once

#include <QString>

class DXSpotObject;
class LookupResults;
class QRZHost;
class QRZRecord;

// Writes one QRZ XML station record into a spot and its lookup record: names,
// address (with the split of a city and postal code that QRZ sends in one
// line), zones, QSL routes, the station's page and picture, and the position
// as far as the record's geolocation rating allows. Fields the record lacks
// keep what the spot already had. Runs on the parse entry's thread.
class QRZRecordMapping
{
public:
    QRZRecordMapping(LookupResults &results, const QRZHost &host);

    // True when the record named a station (a non-empty call).
    bool apply(QRZRecord &record, DXSpotObject &spot, const QString &askedCall) const;

private:
    void applyNames(const QRZRecord &record, DXSpotObject &spot) const;
    void applyAddress(const QRZRecord &record, DXSpotObject &spot) const;
    static void splitCityLine(const QRZRecord &record, DXSpotObject &spot);
    void applyExtras(const QRZRecord &record, DXSpotObject &spot, const QString &askedCall) const;
    static void applyQslRoutes(const QRZRecord &record, DXSpotObject &spot);
    void applyPosition(const QRZRecord &record, DXSpotObject &spot, const QString &askedCall, qint32 rating) const;
    void comment(DXSpotObject &spot, const QString &text) const;

    LookupResults &m_results;
    const QRZHost &m_host;
};
