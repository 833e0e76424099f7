#pragma once

#include "records/QSOObject.h"
#include "records/QSOList.h"

#include <QDateTime>
#include <QTimeZone>

// A contact for the award tests: a call, an entity and a band, the rest set
// by the test.
struct AwardTestContact
{
    QSOObject qso;

    AwardTestContact(const QString &call, int dxcc, const QString &band)
    {
        qso.initStrings();
        qso.setCall(call);
        qso.setDxcc_id(dxcc);
        qso.setBand_rx(band);
        qso.setMode(QStringLiteral("CW"));
        qso.setQso_start(QDateTime(QDate(2020, 5, 1), QTime(12, 0), QTimeZone::utc()));
    }
    AwardTestContact &confirmedBy(const QString &received)
    {
        qso.setQsl_received(received);
        return *this;
    }
    QSORecord record() const { return makeQSORecord(qso.copy()); }
};
