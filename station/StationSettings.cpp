/*
 * Turns the station's text settings into the values the rest of the program computes with.
 * snapshot() copies them into a plain structure, taking the position from latitudeDegrees() and
 * longitudeDegrees(), which share one rule: the given texts count first, then the grid's centre,
 * then 0.0.
 */
#include "station/StationSettings.h"

#include "core/GridSquare.h"

#include <QLocale>
#include <optional>
#include <utility>
#include <QRegularExpression>

PreferencesStation StationSettings::snapshot() const
{
    PreferencesStation station;
    station.callSign = callSign.value();
    station.gridSquare = gridSquare.value();
    station.sota = sota.value();
    // Capitals are applied here as well, for a setting that was not filled through potaChanged().
    station.pota = pota.value().toUpper();
    station.wwff = wwff.value().toUpper();
    station.name = name.value();
    station.city = city.value();
    station.county = county.value();
    station.state = state.value();
    station.country = country.value();
    station.latitude = latitudeDegrees();
    station.longitude = longitudeDegrees();
    return station;
}

namespace {

// The centre of a grid square: longitude and latitude, or none for a text
// that is no grid square.
std::optional<std::pair<double, double>> gridCentre(const QString &grid)
{
    const QString square = grid.trimmed();
    double longitude = 0.0;
    double latitude = 0.0;
    if (square.isEmpty() || !validateAnyGrid(square) || !Grid2LatLon(square, &longitude, &latitude))
        return std::nullopt;
    return std::pair{longitude, latitude};
}

} // namespace

bool StationSettings::positionGiven() const
{
    // One text is enough: latitude "51.5" with an empty longitude gives 51.5 and 0.0, not the
    // grid's centre.
    return !latitude.value().trimmed().isEmpty() || !longitude.value().trimmed().isEmpty();
}

double StationSettings::latitudeDegrees() const
{
    if (!positionGiven()) {
        if (const auto centre = gridCentre(gridSquare.value()))
            return centre->second;
    }
    return leadingNumber(latitude.value());
}

double StationSettings::longitudeDegrees() const
{
    if (!positionGiven()) {
        if (const auto centre = gridCentre(gridSquare.value()))
            return centre->first;
    }
    return leadingNumber(longitude.value());
}

double StationSettings::leadingNumber(const QString &text)
{
    // Anchored at the start: "N51" gives 0.0 and "51,5" gives 51.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    // A number too large for a double, such as "1e999", also gives 0.0.
    return ok ? value : 0.0;
}
