#include "station/StationSettings.h"

#include <QLocale>
#include <QRegularExpression>

PreferencesStation StationSettings::snapshot() const
{
    PreferencesStation station;
    station.callSign = callSign.value();
    station.gridSquare = gridSquare.value();
    station.sota = sota.value();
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

double StationSettings::latitudeDegrees() const
{
    return leadingNumber(latitude.value());
}

double StationSettings::longitudeDegrees() const
{
    return leadingNumber(longitude.value());
}

double StationSettings::leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    return ok ? value : 0.0;
}
