#include "log/exchange/AdifLocation.h"

#include "core/LenientNumber.h"

#include <charconv>
#include <cmath>

namespace {

constexpr qsizetype locationTextLength = 11;

// "%06.3f": minutes with three decimals and a leading zero, in ASCII whatever
// the user's locale.
QByteArray minutesText(double minutes)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, minutes,
                                      std::chars_format::fixed, 3);
    QByteArray text(digits, result.ptr - digits);
    while (text.size() < 6)
        text.prepend('0');
    return text;
}

QString encodeLocation(double degrees, double bound, char positiveLetter, char negativeLetter)
{
    double magnitude = 0.0;
    if (degrees < -bound || degrees > bound)
        magnitude = bound;
    else if (std::isfinite(degrees))
        magnitude = std::fabs(degrees);
    const char letter = degrees < 0 ? negativeLetter : positiveLetter;

    int wholeDegrees = int(magnitude);
    QByteArray minutes = minutesText((magnitude - wholeDegrees) * 60.0);
    // A fraction just short of a whole degree rounds to 60 minutes, which no
    // reader accepts: carry it into the degrees.
    if (minutes.startsWith("60")) {
        ++wholeDegrees;
        minutes = QByteArrayLiteral("00.000");
    }

    QByteArray text;
    text.reserve(locationTextLength);
    text.append(letter);
    text.append(char('0' + wholeDegrees / 100 % 10));
    text.append(char('0' + wholeDegrees / 10 % 10));
    text.append(char('0' + wholeDegrees % 10));
    text.append(' ');
    text.append(minutes);
    return QString::fromLatin1(text);
}

// Some programs write the hemisphere in lower case; it still means south or
// west. The text is known to be 11 characters long.
double decodeLocation(bool southOrWest, QByteArrayView ascii)
{
    const double degrees = double(LenientNumber::leadingInteger(ascii.sliced(1, 3)));
    const double minutes = LenientNumber::leadingDouble(ascii.sliced(5));
    return (southOrWest ? -1.0 : 1.0) * (degrees + minutes / 60.0);
}

} // namespace

QString AdifLocation::encodeAdifLatitude(double degrees)
{
    return encodeLocation(degrees, 90.0, 'N', 'S');
}

QString AdifLocation::encodeAdifLongitude(double degrees)
{
    return encodeLocation(degrees, 180.0, 'E', 'W');
}

double AdifLocation::decodeAdifLocation(const QString &text)
{
    if (text.size() != locationTextLength)
        return 0.0;
    const QChar hemisphere = text.at(0).toUpper();
    return decodeLocation(hemisphere == u'S' || hemisphere == u'W', text.toLatin1());
}

double AdifLocation::decodeAdifLocation(QByteArrayView utf8)
{
    for (const char c : utf8) {
        // Characters, not bytes, count: leave other texts to the text form.
        if (static_cast<unsigned char>(c) >= 0x80)
            return decodeAdifLocation(QString::fromUtf8(utf8));
    }
    if (utf8.size() != locationTextLength)
        return 0.0;
    const char hemisphere = char(utf8[0] & ~0x20);
    return decodeLocation(hemisphere == 'S' || hemisphere == 'W', utf8);
}
