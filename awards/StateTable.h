#pragma once

#include "awards/AwardRows.h"

#include <QSet>
#include <QString>

// One US state's row of the WAS table: what the state list says of it and
// what the last count of the log found for it, with the bands of each.
struct state_award
{
    QString state_name;
    QString abbreviation;
    QSet<QString> calls;
    QString bands_worked;
    QString bands_confirmed;
    QString confirmed_by;
    // 110 Hawaii, 6 Alaska, 291 the United States.
    qint32 dxcc = 291;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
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
    static qint32 dxccOfAbbreviation(const QString &abbreviation);
};

// The WAS table, keyed by the abbreviation as the list writes it, with the
// upper-cased names of its states.
struct StateTable : AwardRows<state_award, QString>
{
    QSet<QString> upperCaseNames;
};
