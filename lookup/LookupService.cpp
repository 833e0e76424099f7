/*
 * Keeps name lookups within the numbers 0 to 17 and tells online callbooks by their index range.
 */
#include "lookup/LookupService.h"

#include "log/entry/EntryPanelPreferences.h"

QString LookupService::callBookIndexToName(qint64 index)
{
    if (index < 0 || index > 17)
        return QStringLiteral("Unknown");
    return EntryPanelPreferences::callBookIndexToName(int(index));
}

bool LookupService::isOnlineCallbook(qint64 index)
{
    // Works because these five are numbered 1 to 5 without a gap; QrzCd, at 6, falls outside.
    return index >= Tarnlic && index <= QRZCQ;
}
