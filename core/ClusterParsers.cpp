#include "core/ClusterParsers.h"

#include <limits>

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

// The leading decimal integer of a text, 0 when it starts with none; bounded so
// that an absurd port cannot overflow.
int leadingInteger(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        negative = text.at(at++) == u'-';
    qint64 value = 0;
    for (; at < text.size() && isAsciiDigit(text.at(at)); ++at)
        value = qMin<qint64>(value * 10 + (text.at(at).unicode() - u'0'), std::numeric_limits<int>::max());
    return int(negative ? -value : value);
}

} // namespace

bool ClusterParsers::clusterZulu(const QString &line, int *hour, int *minute)
{
    if (!hour || !minute || line.size() < timeColumn + 2)
        return false;
    const qsizetype zulu = line.indexOf(u'Z', timeColumn);
    if (zulu < 0 || zulu - timeColumn < timeDigits)
        return false;
    const qsizetype digits = zulu - timeDigits;
    for (qsizetype i = digits; i < zulu; ++i)
        if (!isAsciiDigit(line.at(i)))
            return false;
    const int h = twoDigitValue(line, digits);
    const int m = twoDigitValue(line, digits + 2);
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
    const QString address = entry.mid(blank + 1).section(u' ', 0, 0);
    const qsizetype colon = address.indexOf(u':');
    if (name)
        *name = entry.left(blank);
    if (host)
        *host = colon < 0 ? address : address.left(colon);
    if (port)
        *port = colon < 0 ? telnetPort : leadingInteger(address.mid(colon + 1));
    return true;
}
