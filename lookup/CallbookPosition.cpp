/*
 * Chooses where a callbook's answer places a spot and writes the result to the spot's locator and
 * its contact record. apply tries the latitude and longitude texts first and turns to the grid
 * only when they are missing or unusable. The locator records which source won, and later calls
 * read it to decide whether the place may be changed.
 */
#include "lookup/CallbookPosition.h"

#include "core/GridSquare.h"
#include "lookup/LookupResults.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Position sources of a spot (its locator).
constexpr qint16 webPosition = 11;
constexpr qint16 webGrid = 12;
constexpr qint16 summitPosition = 14;
constexpr qint16 parkPosition = 15;
constexpr qint16 wsjtPosition = 16;

bool usablePosition(double latitude, double longitude)
{
    // Exactly 0/0 is refused because leadingNumber gives 0 for text without a number. An oversized
    // value such as "1e999" reads as infinity and is refused too.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0
           && std::fabs(longitude) <= 180.0 && !(latitude == 0.0 && longitude == 0.0);
}

// A WSJT-X spot's own short grid is refined by the callbook, not replaced.
bool hasOwnShortGrid(const DXSpotObject &spot)
{
    return spot.locator == wsjtPosition && !spot.grid.isEmpty() && !GridSquare::zeroGrid(spot.grid)
           && validateShortGrid(spot.grid);
}

} // namespace

double CallbookPosition::leadingNumber(const QString &text)
{
    // Trailing text is ignored and an exponent is read: "48.5N" gives 48.5 and "1.2e1 deg" gives
    // 12, while "N48" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

void CallbookPosition::apply(DXSpotObject &spot, LookupResults &results, const QString &latitudeText,
                             const QString &longitudeText, const QString &grid, GridRule rule)
{
    if (spot.portable || spot.locator == summitPosition || spot.locator == parkPosition)
        return;
    QSOObject &qso = spot.spotQSO();
    if (!latitudeText.isEmpty() && !longitudeText.isEmpty()) {
        const double latitude = leadingNumber(latitudeText);
        const double longitude = leadingNumber(longitudeText);
        if (usablePosition(latitude, longitude)) {
            const QString square = LatLon2Grid(latitude, longitude);
            if (hasOwnShortGrid(spot)) {
                results.upgradeGrid(spot, square, latitude, longitude);
            } else {
                spot.locator = webPosition;
                qso.setGrid(square);
                qso.setLatitude(latitude);
                qso.setLongitude(longitude);
            }
            return;
        }
    }
    if (grid.isEmpty() || GridSquare::zeroGrid(grid))
        return;
    double latitude = 0.0;
    double longitude = 0.0;
    // Longitude is passed before latitude here, the reverse of LatLon2Grid. Upper case serves the
    // conversion only; the record keeps the grid as received.
    const bool converts = Grid2LatLon(grid.toUpper(), &longitude, &latitude);
    if (!converts && rule == GridRule::onlyWhenItConverts)
        return;
    qso.setGrid(grid);
    spot.locator = webGrid;
    // Under alwaysTakeGrid a grid that does not convert leaves the record's earlier latitude and
    // longitude in place.
    if (converts) {
        qso.setLatitude(latitude);
        qso.setLongitude(longitude);
    }
}
