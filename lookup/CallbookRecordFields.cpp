/*
 * Helpers that move single callbook fields into a spot and its contact record, creating the record
 * when the spot has none. appendQslVia and applyPosition fill in values, and finishRecord then
 * passes the spot to LookupResults for some origins, so it belongs after the fields are set.
 * applyPosition does not consult keepsItsPosition; a caller that wants a fixed place respected has
 * to ask first.
 */
#include "lookup/CallbookRecordFields.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "lookup/LookupResults.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Position sources of a spot.
constexpr qint16 callbookWebPosition = 11;
constexpr qint16 callbookSummitPosition = 14;
constexpr qint16 callbookParkPosition = 15;
constexpr qint16 callbookWsjtPosition = 16;

QSOObject &callbookRecordOf(DXSpotObject &spot)
{
    if (!spot.spot_qso)
        spot.spot_qso = std::make_shared<QSOObject>();
    return *spot.spot_qso;
}

} // namespace

void CallbookRecordFields::appendQslVia(DXSpotObject &spot, const QString &route)
{
    // Spot and record are extended separately, each from its own text, because the two may already
    // hold different routes.
    spot.qsl_via = StringToolkit::addWithOptionalCommaIfNotRedundant(spot.qsl_via, route);
    QSOObject &record = callbookRecordOf(spot);
    record.setQsl_via(StringToolkit::addWithOptionalCommaIfNotRedundant(record.qsl_via(), route));
}

double CallbookRecordFields::leadingNumber(const QString &text)
{
    // Unlike CallbookPosition::leadingNumber this reads no exponent: "1e5" gives 1, and "-73.9 W"
    // gives -73.9.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

bool CallbookRecordFields::keepsItsPosition(const DXSpotObject &spot)
{
    return spot.portable || spot.locator == callbookSummitPosition || spot.locator == callbookParkPosition;
}

bool CallbookRecordFields::applyPosition(DXSpotObject &spot, const QString &latitudeText,
                                         const QString &longitudeText, LookupResults &results)
{
    // A false answer from here or from the range check below leaves the spot untouched, so the
    // caller can try another source.
    if (latitudeText.isEmpty() || longitudeText.isEmpty())
        return false;
    const double latitude = leadingNumber(latitudeText);
    const double longitude = leadingNumber(longitudeText);
    // Two texts without numbers both read as 0, so this pair counts as no position.
    if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0 || (latitude == 0.0 && longitude == 0.0))
        return false;
    const QString grid = LatLon2Grid(latitude, longitude);
    // A spot with its own valid short grid has it refined through LookupResults; the locator is
    // not set here, and the answer is still true.
    if (spot.locator == callbookWsjtPosition && !spot.grid.isEmpty() && !GridSquare::zeroGrid(spot.grid)
        && validateShortGrid(spot.grid)) {
        results.upgradeGrid(spot, grid, latitude, longitude);
        return true;
    }
    spot.locator = callbookWebPosition;
    QSOObject &record = callbookRecordOf(spot);
    record.setGrid(grid);
    record.setLatitude(latitude);
    record.setLongitude(longitude);
    return true;
}

void CallbookRecordFields::finishRecord(DXSpotObject &spot, LookupResults &results)
{
    // Spots of any other origin keep their fields as they are; only the record has been filled.
    switch (spot.origin) {
    case DXSpotObject::OriginTelnet:
    case DXSpotObject::OriginExternal:
    case DXSpotObject::OriginWSJTX:
    case DXSpotObject::OriginLookup:
        results.loadSpotFromQSO(spot);
        break;
    default:
        break;
    }
}
