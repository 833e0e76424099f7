/*
 * Turns the parsed Club Log records into lookup tables and answers from them which CQ zone a call
 * has. fromRecords files each record by its class, dropping those outside their period or without
 * a field they need, and then calls sortAndIndex, which has to run after the last prefix is in.
 * suggestCqZone tries the tables keyed by the full call first and falls back to longestPrefixFor,
 * which depends on the index and the greatest prefix length that sortAndIndex recorded.
 */
#include "reference/ClubLogCallTables.h"

#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"

#include <algorithm>

namespace {

// Adif 105 (Guantanamo Bay, KG4) counts only for calls of two letters after
// the digit, so its prefix is passed over for search texts of other lengths.
constexpr qint32 guantanamoBay = 105;

// A text of 3 characters is the bare prefix and one of 5, such as KG4AA, has two letters after the
// digit; KG4ABC has 6 and is refused.
bool guantanamoPrefixApplies(const QString &searchText)
{
    return searchText.size() == 3 || searchText.size() == 5;
}

} // namespace

ClubLogCallTables::ClubLogCallTables() = default;

std::shared_ptr<ClubLogCallTables> ClubLogCallTables::fromRecords(const QList<XMLModelObjectPtr> &records,
                                                                  const QDateTime &parseTime)
{
    auto tables = std::make_shared<ClubLogCallTables>();
    for (const XMLModelObjectPtr &record : records) {
        if (const auto exception = std::dynamic_pointer_cast<const club_log_exception>(record)) {
            if (dateIsInRange(parseTime, exception->start_time, exception->end_time) && !exception->call.isEmpty()
                && !exception->entity.isEmpty())
                tables->m_exceptions.insert(exception->call, exception);
        } else if (const auto zone = std::dynamic_pointer_cast<const club_log_zone_exception>(record)) {
            if (dateIsInRange(parseTime, zone->start_time, zone->end_time) && !zone->call.isEmpty()
                && !zone->zone.isEmpty())
                tables->m_zoneExceptions.insert(zone->call, zone);
        } else if (const auto prefix = std::dynamic_pointer_cast<const club_log_prefix>(record)) {
            if (dateIsInRange(parseTime, prefix->start_time, prefix->end_time) && !prefix->call.isEmpty()
                && !prefix->entity.isEmpty())
                tables->m_prefixArray.append(prefix);
        } else if (const auto invalid = std::dynamic_pointer_cast<const club_log_invalid>(record)) {
            if (dateIsInRange(parseTime, invalid->start_time, invalid->end_time) && !invalid->call.isEmpty())
                tables->m_invalid.insert(invalid->call, invalid);
        }
    }
    tables->sortAndIndex();
    return tables;
}

void ClubLogCallTables::sortAndIndex()
{
    // Stability keeps prefixes that differ only in case, or not at all, in the order of the
    // records, and that order decides which of them longestPrefixFor returns.
    std::stable_sort(m_prefixArray.begin(), m_prefixArray.end(),
                     [](const club_log_prefix_ptr &a, const club_log_prefix_ptr &b) {
                         return QString::compare(a->call, b->call, Qt::CaseInsensitive) < 0;
                     });
    for (const club_log_prefix_ptr &prefix : std::as_const(m_prefixArray)) {
        // The keys are case-folded, so a search text must be folded in the same way to find them.
        m_prefixIndex[prefix->call.toCaseFolded()].append(prefix);
        m_longestPrefix = std::max(m_longestPrefix, prefix->call.size());
    }
}

// The longest prefix that begins the search text, the first of equally long
// ones in sorted order.
club_log_prefix_ptr ClubLogCallTables::longestPrefixFor(const QString &searchText) const
{
    const QString folded = searchText.toCaseFolded();
    // Lengths run downwards, so the first hit is the longest: with the prefixes K and KG4, the
    // text KG4AA is probed at 3 characters first and finds KG4 before K. An empty text finds
    // nothing.
    for (qsizetype length = std::min(folded.size(), m_longestPrefix); length > 0; --length) {
        const auto candidates = m_prefixIndex.constFind(folded.left(length));
        if (candidates == m_prefixIndex.cend())
            continue;
        for (const club_log_prefix_ptr &prefix : *candidates) {
            // A refused entry does not end the search: other records of the same call, and then
            // shorter prefixes, still get their turn.
            if (prefix->adif != guantanamoBay || guantanamoPrefixApplies(searchText))
                return prefix;
        }
    }
    return nullptr;
}

QString ClubLogCallTables::suggestCqZone(const QString &call) const
{
    // The lookups by full call compare it exactly, case included, unlike the prefix search.
    if (m_invalid.contains(call))
        return QString();
    const club_log_exception_ptr exception = m_exceptions.value(call);
    const club_log_zone_exception_ptr zoneException = m_zoneExceptions.value(call);
    if (zoneException)
        return zoneException->zone;
    // fromRecords requires an entity of an exception but not a zone, so this may be empty, and the
    // prefixes are not consulted even then.
    if (exception)
        return exception->cqz;

    QString searchText = CallSign::getBaseCall(call);
    const QString part = CallSign::getPrefixOrSuffixCall(call);
    if (!part.isEmpty() && !CallSign::nonIdentifyingPrefix(part))
        searchText = part;
    const club_log_prefix_ptr best = longestPrefixFor(searchText);
    return best ? best->cqz : QString();
}
