#pragma once

#include "awards/AwardRows.h"

#include <QSet>
#include <QString>

// One CQ zone's row of the WAZ table: what the zone list says of it and
// what the last count of the log found for it.
struct cqzone_award
{
    qint32 zone_num = 0;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
    QString name;
    QString prefixes;
    QString confirmed_by;
    QSet<QString> calls;

    void resetValues()
    {
        worked = sent = received = 0;
        confirmed_by.clear();
        calls.clear();
    }
};

// The WAZ table, keyed by zone number.
using CqZoneTable = AwardRows<cqzone_award, qint32>;
