/*
 * Picks the Zulu time out of a fixed-column cluster line and splits a cluster list entry into
 * name, host and port.
 */
#include "core/ClusterParsers.h"

#include "core/LenientNumber.h"

namespace {

constexpr qsizetype timeColumn = 69;
constexpr qsizetype timeDigits = 4;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int twoDigitValue(const QString &text, qsizetype at)
{
    return (text.at(at).unicode() - u'0') * 10 + (text.at(at + 1).unicode() - u'0');
}

} // namespace

bool ClusterParsers::clusterZulu(const QString &line, int *hour, int *minute)
{
    if (!hour || !minute || line.size() < timeColumn + 2)
        return false;
    const qsizetype zulu = line.indexOf(u'Z', timeColumn);
    if (zulu < 0 || zulu - timeColumn < timeDigits)
        return false;
    // The four digits end right before the Z: with "1234Z" starting at index 69, the Z is at 73,
    // digits is 69, and the result is 12 and 34.
    const qsizetype digits = zulu - timeDigits;
    for (qsizetype i = digits; i < zulu; ++i)
        if (!isAsciiDigit(line.at(i)))
            return false;
    const int h = twoDigitValue(line, digits);
    const int m = twoDigitValue(line, digits + 2);
    // The outputs are written only past this check, so a rejected line leaves them unchanged.
    if (h > 23 || m > 59)
        return false;
    *hour = h;
    *minute = m;
    return true;
}

bool ClusterParsers::decomposeClusterName(const QString &entry, QString *name, QString *host, int *port)
{
    const qsizetype blank = entry.indexOf(u' ');
    if (blank < 0)
        return false;
    // The address ends at the next blank; whatever follows it in the entry is dropped.
    const QString address = entry.mid(blank + 1).section(u' ', 0, 0);
    const qsizetype colon = address.indexOf(u':');
    if (name)
        *name = entry.left(blank);
    if (host)
        *host = colon < 0 ? address : address.left(colon);
    if (port)
        *port = colon < 0 ? telnetPort : int(LenientNumber::leadingInteger(address.mid(colon + 1)));
    return true;
}
