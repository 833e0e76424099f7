#pragma once

#include <QDateTime>
#include <QVariantMap>

// Sunrise, sunset and the countdown to the next of them at a place, for the
// entry panel and the spot texts: the sun's upper limb on a horizon with the
// usual refraction, from a short solar series (good to a minute or two).
// Core's SunTimes answers the heart beat's local-day question instead.
class SunriseAndSunset
{
public:
    // For the UTC calendar day of the date at a latitude and longitude
    // (degrees, east positive): "sunrise" and "sunset" (QDateTime, UTC),
    // "daylight" ("Light" or "Dark") and "next_event" ("hh:mm to Sunset" or
    // "hh:mm to Sunrise"), counted from now (the platform's clock). A sun that
    // never rises gives sunrise equal to sunset at the transit; one that never
    // sets gives both twelve hours either side of it.
    static QVariantMap sunriseAndSetForDate(const QDateTime &date, double latitude, double longitude);

    // The day's rise and set alone (UTC), and the transit hour they centre on.
    struct Times
    {
        QDateTime sunrise;
        QDateTime sunset;
        double transitHours = 0.0;
        double halfArcHours = 0.0;
    };
    static Times timesForDate(const QDateTime &date, double latitude, double longitude);
};
