#pragma once

#include <QByteArrayView>
#include <QString>

// The ADIF LAT and LON texts: a hemisphere letter, three digits of degrees, a
// blank and minutes with three decimals ("N042 21.120", "W071 03.000").
class AdifLocation
{
public:
    static QString encodeAdifLatitude(double degrees);
    static QString encodeAdifLongitude(double degrees);
    // Signed degrees, north and east positive; 0 for a text that is not 11
    // characters long. No range check: readers drop values out of range.
    static double decodeAdifLocation(const QString &text);
    // The same for the UTF-8 bytes of a field, without a text conversion.
    static double decodeAdifLocation(QByteArrayView utf8);
};
