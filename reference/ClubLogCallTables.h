#pragma once

#include "core/XMLModelObject.h"
#include "reference/club_log_exception.h"
#include "reference/club_log_invalid.h"
#include "reference/club_log_prefix.h"
#include "reference/club_log_zone_exception.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class ClubLogCallTables;
using ClubLogCallTablesPtr = std::shared_ptr<const ClubLogCallTables>;

// The call-sign half of one load of the Club Log country file: prefixes,
// exceptions, zone exceptions and invalid operations valid at the time of the
// parse. Built aside from the reader's records and never changed once
// published, so a suggestion never sees a half-filled table.
class ClubLogCallTables
{
public:
    ClubLogCallTables();

    // Keeps the records valid at parseTime that carry the fields they need;
    // a later record of the same call replaces an earlier one.
    static std::shared_ptr<ClubLogCallTables> fromRecords(const QList<XMLModelObjectPtr> &records,
                                                          const QDateTime &parseTime);

    // Sorted by call without regard to case.
    const QList<club_log_prefix_ptr> &clubLogPrefixArray() const { return m_prefixArray; }
    const QHash<QString, club_log_exception_ptr> &clubLogExceptionDictionary() const { return m_exceptions; }
    const QHash<QString, club_log_zone_exception_ptr> &clubLogZoneExceptionDictionary() const
    {
        return m_zoneExceptions;
    }
    const QHash<QString, club_log_invalid_ptr> &clubLogInvalidDictionary() const { return m_invalid; }

    // The CQ zone Club Log gives the call: empty for an invalid operation,
    // else the zone exception's zone, else the call exception's zone, else the
    // zone of the longest prefix that begins the call's DXCC part.
    QString suggestCqZone(const QString &call) const;

private:
    void addRecord(const XMLModelObjectPtr &record);
    void sortAndIndex();
    club_log_prefix_ptr longestPrefixFor(const QString &searchText) const;

    QList<club_log_prefix_ptr> m_prefixArray;
    QHash<QString, club_log_exception_ptr> m_exceptions;
    QHash<QString, club_log_zone_exception_ptr> m_zoneExceptions;
    QHash<QString, club_log_invalid_ptr> m_invalid;

    // Upper-cased prefix call to its records in sorted order.
    QHash<QString, QList<club_log_prefix_ptr>> m_prefixIndex;
    qsizetype m_longestPrefix = 0;
};
