/*
 * Reduces mode names to one comparable log mode through a chain of table lookups, compares texts,
 * and supplies a fallback for a null host.
 */
#include "log/store/LogStatusRules.h"

#include "core/ModeAndBandTables.h"
#include "log/store/NullLogStatusHost.h"

namespace LogStatusRules {

bool sameText(const QString &a, const QString &b)
{
    // Two empty texts give false, so a missing value matches nothing.
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString normalisedMode(const QString &mode)
{
    if (mode.isEmpty())
        return mode;
    const QString upper = mode.toUpper();
    if (QString common = commonADIFMode(upper); !common.isEmpty())
        return common;
    if (majorADIFMode(upper))
        return upper;
    if (QString major = subADIFMode(upper); !major.isEmpty())
        return major;
    // From here on the tables get the name in its stored case, not the upper-cased copy.
    if (QString native = adifMapNativeModes(mode); !native.isEmpty())
        return native;
    if (QString satellite = adifMapSatModes(mode); !satellite.isEmpty())
        return satellite;
    return mode;
}

LogStatusHost &orDefault(LogStatusHost *host)
{
    static NullLogStatusHost none;
    return host ? *host : none;
}

} // namespace LogStatusRules
