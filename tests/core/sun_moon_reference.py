#!/usr/bin/env python3
"""Reference sun and moon positions from PyEphem for the core tests.

Reads lines "utc_iso latitude longitude" on standard input and prints, per
line: sub-solar latitude and longitude, the earth-sun distance (AU), the
topocentric sub-lunar latitude and longitude seen from the station, and the
sunrise and sunset (ISO, or "-" when the sun stays up or down) around the
day's transit at the station.
"""
import math
import sys

import ephem


def wrap180(degrees):
    return (degrees + 180.0) % 360.0 - 180.0


def greenwich(date):
    observer = ephem.Observer()
    observer.lon = '0'
    observer.lat = '0'
    observer.date = date
    return observer.sidereal_time()


def rise_and_set(date, latitude, longitude):
    observer = ephem.Observer()
    observer.lat = str(latitude)
    observer.lon = str(longitude)
    observer.pressure = 0
    observer.horizon = '-0:34'
    day = ephem.Date(date).datetime().date()
    noon = ephem.Date('%04d/%02d/%02d 12:00:00' % (day.year, day.month, day.day)) - longitude / 360.0
    observer.date = noon
    sun = ephem.Sun()
    transit = observer.next_transit(sun, start=noon - 0.5)
    observer.date = transit
    try:
        rising = observer.previous_rising(sun)
        observer.date = transit
        setting = observer.next_setting(sun)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return '-', '-'
    fmt = lambda d: ephem.Date(d).datetime().strftime('%Y-%m-%dT%H:%M:%S')
    return fmt(rising), fmt(setting)


def main():
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 3:
            continue
        when = parts[0].replace('T', ' ').replace('-', '/').rstrip('Z')
        latitude, longitude = float(parts[1]), float(parts[2])
        date = ephem.Date(when)
        gst = greenwich(date)
        sun = ephem.Sun(date)
        sun_lon = wrap180(math.degrees(sun.ra - gst))
        observer = ephem.Observer()
        observer.lat = str(latitude)
        observer.lon = str(longitude)
        observer.elevation = 0
        observer.pressure = 0
        observer.date = date
        moon = ephem.Moon(observer)
        moon_lon = wrap180(math.degrees(moon.ra - gst))
        rising, setting = rise_and_set(date, latitude, longitude)
        print('%.6f %.6f %.8f %.6f %.6f %s %s' % (math.degrees(sun.dec), sun_lon, sun.earth_distance,
                                                  math.degrees(moon.dec), moon_lon, rising, setting))
    sys.stdout.flush()


if __name__ == '__main__':
    main()
