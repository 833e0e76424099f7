#include "spots/intake/CombinedCallSplit.h"

#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/intake/WholeCallResolver.h"

void CombinedCallSplit::takeOver(DXSpotObject &spot, const dxcc &record, const WholeCallResolver &resolver)
{
    spot.dxcc_country = record.dxccEntity;
    spot.dxcc_id = record.dxcc_numeric;
    if (record.dxcc_numeric == 0)
        return;
    spot.continent = record.continent;
    if (resolver.suggestCqZone() && LogFieldRules::validCqZone(record.cqZone))
        spot.cq_zone = record.cqZone;
    if (resolver.suggestItuZone() && LogFieldRules::validItuZone(record.ituZone))
        spot.itu_zone = record.ituZone;
}

// Every branch of the split names the whole-call resolution's record, but
// the one where neither part identifies an entity.
DxccPtr CombinedCallSplit::entityOfCall(const QString &call, WholeCallResolver &resolver)
{
    if (call.isEmpty())
        return nullptr;
    // Views: only the entity is wanted, the parts are not kept.
    QStringView baseCall;
    QStringView prefixCall;
    CallSign::splitCallViews(call, &baseCall, &prefixCall);
    if (CallSign::nonIdentifyingPrefix(prefixCall) && CallSign::nonIdentifyingPrefix(baseCall)) {
        debugLog(QStringLiteral("splitCallAndGetDXCC:[%1] non Identifying Prefix").arg(call));
        return nullptr;
    }
    return resolver.getDXCCFromCombinedCall(call);
}

DxccPtr CombinedCallSplit::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call, WholeCallResolver &resolver)
{
    if (call.isEmpty())
        return nullptr;
    spot.loadSpotWithCall(call);
    spot.continent.clear();
    spot.cq_zone.clear();
    spot.itu_zone.clear();

    // Parts that carry no entity ("P", "QRP") are passed over.
    if (CallSign::nonIdentifyingPrefix(spot.prefixCall))
        spot.prefixCall.clear();
    const QString prefixCall = spot.prefixCall;
    if (prefixCall.isEmpty()) {
        spot.portable = false;
        if (CallSign::nonIdentifyingPrefix(spot.baseCall)) {
            debugLog(QStringLiteral("splitCallAndGetDXCC:[%1] non Identifying Prefix").arg(call));
            return nullptr;
        }
        const DxccPtr record = resolver.getDXCCFromCombinedCall(call);
        if (record)
            takeOver(spot, *record, resolver);
        return record;
    }

    // Whatever the rule below, the entity is the whole-call resolution's.
    const DxccPtr record = resolver.getDXCCFromCombinedCall(call);
    spot.portable = true;

    // A call listed whole names its own entity: not a portable operation.
    if (resolver.getDXCCException(call)) {
        if (record)
            takeOver(spot, *record, resolver);
        spot.portable = false;
        return record;
    }

    const bool holdsSlash = prefixCall.contains(QLatin1Char('/'));
    if (!holdsSlash && resolver.validDXCCPrefix(prefixCall)) {
        // FR5AB/G: a one-letter suffix that makes a separate entity of the base call.
        if (CallSign::legalCountrySuffixFor(prefixCall, spot.baseCall)) {
            if (record) {
                takeOver(spot, *record, resolver);
                spot.prefixCall.clear();
            }
            spot.portable = false;
            return record;
        }
        if (record)
            takeOver(spot, *record, resolver);
        // At sea or in the air is a kind of operation, not a portable one.
        if (CallSign::voidPrefix(prefixCall))
            spot.portable = false;
        return record;
    }

    // A part that is no prefix: a call-area digit after the call ("K1ABC/3")
    // moves the station within its entity.
    const bool digitsOnly = !holdsSlash && StringToolkit::isAllDigits(prefixCall);
    const bool afterTheCall = !call.startsWith(prefixCall);
    if (digitsOnly && !call.contains(QLatin1Char('-')) && afterTheCall && prefixCall.size() == 1)
        spot.numeric_suffix = prefixCall.toLongLong();
    spot.portable = false;
    if (!record)
        return nullptr;
    takeOver(spot, *record, resolver);
    spot.prefixCall.clear();
    return record;
}
