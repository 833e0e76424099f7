/*
 * Carries changes of the station's call, grid, position and award references into the shared
 * settings and on to the host, which shows them and moves the station. A profile runs through the
 * same handlers as typed edits: the call is set, the panel saved, and then either the grid or the
 * coordinates are handed to the handler that derives the other. The order matters, because later
 * steps read settings that earlier ones wrote. A position from either handler ends in the host's
 * setStationPosition().
 */
#include "station/StationLocation.h"

#include "station/StationLocationHost.h"
#include "station/StationSettings.h"
#include "core/CallSign.h"
#include "core/GridSquare.h"
#include "core/ThreadChecks.h"
#include "core/user_location.h"
#include "platform/DebugLog.h"

#include <cmath>

namespace {

// The value clamped to the range; a value outside it (or not a number) beeps
// and gives the bound, as text.
bool clampCoordinate(double *value, double bound)
{
    // Tested first because each comparison with NaN is false: without this, NaN would pass both
    // range checks and count as in range.
    if (std::isnan(*value)) {
        *value = 0.0;
        return true;
    }
    if (*value < -bound) {
        *value = -bound;
        return true;
    }
    if (*value > bound) {
        *value = bound;
        return true;
    }
    return false;
}

} // namespace

StationLocation::StationLocation(StationSettings &settings, StationLocationHost &host)
    : m_settings(settings)
    , m_host(host)
{
}

QString StationLocation::coordinateText(double degrees)
{
    // asprintf writes a decimal point whatever the system's language, which leadingNumber() relies
    // on when latLonChanged() reads the text back: 51.5 becomes "51.50000".
    return QString::asprintf("%0.5f", degrees);
}

bool StationLocation::changeLocation(const user_location &profile)
{
    threadCheckWarning();
    // Refused before a setting is touched, so a false result leaves the station as it was.
    if (profile.call_sign.isEmpty()) {
        debugLog(QStringLiteral("changeLocation:missing call sign"));
        m_host.showNotification(QStringLiteral("Change Location"), QStringLiteral("Missing call sign"));
        return false;
    }
    m_settings.callSign.set(profile.call_sign);
    debugLog(QStringLiteral("changeLocation:call:[%1] grid:[%2] eqsluser:[%3]")
                 .arg(profile.call_sign, profile.grid, profile.eqsl_username));
    // Saves the panel as it is now, before the profile's place is put in.
    stationPrefsChanged();
    // The grid wins over the profile's coordinates. Without a grid, one coordinate other than zero
    // is enough (0.0 and 10.0 is a position); with both at 0.0 the profile counts as having no
    // position and the present grid and position stay.
    if (!profile.grid.isEmpty())
        gridChanged(profile.grid);
    else if (profile.latitude != 0.0 || profile.longitude != 0.0)
        latLonChanged(coordinateText(profile.latitude), coordinateText(profile.longitude));
    m_settings.city.set(profile.city);
    m_settings.county.set(profile.county);
    m_settings.state.set(profile.state);
    m_settings.country.set(profile.country);
    UploadIdentities identities;
    identities.location_name = profile.location_name;
    // The fallback is read from the setting, not from the profile, so it is the call as
    // stationPrefsChanged() left it.
    identities.eqsl_username = profile.eqsl_username.isEmpty() ? m_settings.callSign.value() : profile.eqsl_username;
    identities.eqsl_nickname = profile.eqsl_nickname;
    identities.qrz_upload_key = profile.qrz_upload_key;
    identities.hrdlog_upload_code = profile.hrdlog_upload_code;
    m_host.setUploadIdentities(identities);
    return true;
}

void StationLocation::stationPrefsChanged()
{
    // Must come first: it fills the settings from the panel, and the lines below read the call
    // from there.
    m_host.savePrefs();
    const QString typed = m_settings.callSign.value();
    if (!typed.isEmpty())
        m_settings.callSign.set(CallSign::cleanUpCall(typed));
    m_host.unitsChanged();
    m_host.updateStationDXCC();
    m_host.showOwnCall(m_settings.callSign.value());
}

void StationLocation::gridChanged(const QString &typed)
{
    m_settings.gridSquare.set(typed);
    double latitude = 0.0;
    double longitude = 0.0;
    // Only the lookup uses this shortened form; the setting keeps the whole text. "fn31pr, fn32"
    // is looked up as "FN31PR".
    const QString square = typed.section(QLatin1Char(','), 0, 0).trimmed().toUpper();
    if (typed.isEmpty() || !Grid2LatLon(square, &longitude, &latitude)) {
        // The position is shown as unknown, but not stored.
        m_host.beep();
        // Clears whatever the failed conversion may have left, so the host gets 0.0, 0.0.
        latitude = longitude = 0.0;
        m_host.showPositionFields(QStringLiteral("0.0"), QStringLiteral("0.0"));
    } else {
        const QString latitudeText = QString::asprintf("%0.4f", latitude);
        const QString longitudeText = QString::asprintf("%0.4f", longitude);
        m_settings.latitude.set(latitudeText);
        m_settings.longitude.set(longitudeText);
        m_host.showPositionFields(latitudeText, longitudeText);
        // Reads the rounded texts back, so the position in use equals the one the settings give
        // later: 41.714583 is stored as "41.7146" and 41.7146 is passed on.
        latitude = StationSettings::leadingNumber(latitudeText);
        longitude = StationSettings::leadingNumber(longitudeText);
    }
    m_host.setStationPosition(latitude, longitude);
}

void StationLocation::latLonChanged(const QString &latitudeTyped, const QString &longitudeTyped)
{
    QString latitudeText = latitudeTyped;
    QString longitudeText = longitudeTyped;
    double latitude = StationSettings::leadingNumber(latitudeText);
    double longitude = StationSettings::leadingNumber(longitudeText);
    // The typed text is replaced only when its number was out of range: "95" is stored as "90",
    // while "51.5N" stays as typed and counts as 51.5.
    if (clampCoordinate(&latitude, 90.0)) {
        m_host.beep();
        latitudeText = QString::number(latitude);
    }
    if (clampCoordinate(&longitude, 180.0)) {
        m_host.beep();
        longitudeText = QString::number(longitude);
    }
    m_settings.latitude.set(latitudeText);
    m_settings.longitude.set(longitudeText);
    m_host.showPositionFields(latitudeText, longitudeText);
    // Set directly and not through gridChanged(), which would replace the typed position with the
    // one computed from the square.
    m_settings.gridSquare.set(LatLon2Grid(latitude, longitude));
    m_host.setStationPosition(latitude, longitude);
    m_host.moveStationSpot(latitude, longitude);
    m_host.redrawMapsOnScreen();
}

void StationLocation::sotaChanged(const QString &typed)
{
    m_settings.sota.set(typed);
    if (typed.isEmpty()) {
        // An emptied field gets its plain tip back without a summit lookup.
        m_host.setSotaToolTip(QStringLiteral("My SOTA"));
        return;
    }
    const QString name = m_host.summitName(typed);
    m_host.setSotaToolTip(name.isEmpty() ? QStringLiteral("Unknown SOTA") : name);
}

void StationLocation::potaChanged(const QString &typed)
{
    // Stored before the host is called, since it builds the tips from the references.
    m_settings.pota.set(typed.toUpper());
    m_host.stationToolTips();
}

void StationLocation::wwffChanged(const QString &typed)
{
    m_settings.wwff.set(typed.toUpper());
    m_host.stationToolTips();
}
