#pragma once

#include "awards/AwardRows.h"

#include <QString>
#include <QStringList>

// One grid square's row of the VUCC table: the contacts counted in it, the
// bands of each, and the square's centre for the map.
struct vucc_award
{
    QString grid;
    // The set of calls in the order first counted: thousands of rows each
    // hold a handful, which a list stores in a fraction of a hash set's room.
    QStringList calls;
    QString bands_worked;
    QString bands_confirmed;
    QString confirmed_by;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
    // 0, 0 when the square gives no position.
    double latitude = 0.0;
    double longitude = 0.0;
    quint32 bandWorkedMap = 0;
    quint32 bandConfirmedMap = 0;

    void resetValues()
    {
        worked = sent = received = 0;
        bandWorkedMap = bandConfirmedMap = 0;
        calls.clear();
        bands_worked.clear();
        bands_confirmed.clear();
        confirmed_by.clear();
    }
};

// The VUCC table, keyed by the upper-case four-character square. Only
// squares found in the log have a row.
using VuccTable = AwardRows<vucc_award, QString>;
