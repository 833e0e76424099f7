#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The part of a DX spot that the log compares and fills in: the keys it is
// looked up by, and the worked/confirmed answers (0 not worked, 1 worked,
// 2 confirmed; band maps as in core/Bands.h). The spot record
// (spots/intake/DXSpotObject.h) is built on it, so the log store can work
// on spots without knowing the spot subsystem.
struct SpotWorkedStatus
{
    // Keys, set by whoever makes the spot.
    bool lotw = false;          // the station uploads to LoTW
    QString qsl_via;            // QSL route; the status pass may add "LoTW"
    qint32 dxcc_id = 0;         // entity number, 0 none
    QString combinedCallsign;   // the spotted call as spotted
    QString grid;
    QString state;
    QString mode;
    quint32 mode_type = 0;      // 1 CW, 2 phone, 3 digital, 0 none
    quint32 band_numeric = 0;   // band number, 0 none
    QString continent;

    // Answers from the log.
    QDateTime worked;           // start of the first logged contact with the call
    QString first_name;
    bool log_first_name_override = false; // first_name came from the log
    quint32 callStatus = 0;
    quint32 dxccStatus = 0;
    quint32 dxccModeStatus = 0;
    quint32 dxccBandStatus = 0;
    quint32 gridStatus = 0;
    quint32 stateStatus = 0;
    quint32 continentStatus = 0;
    quint32 sotaStatus = 0;
    quint32 potaStatus = 0;
    quint32 wwffStatus = 0;
    quint32 bandWorkedMap = 0;
    quint32 bandConfirmedMap = 0;
    quint32 dxccWorkedMap = 0;
    quint32 dxccConfirmedMap = 0;
    bool processedSync = false; // the status pass has run

    // Forgets what the log said, before a new pass; the name, its origin
    // and the QSL route stay.
    void clearWorkedStatus()
    {
        bandWorkedMap = bandConfirmedMap = dxccWorkedMap = dxccConfirmedMap = 0;
        worked = QDateTime();
        callStatus = dxccStatus = dxccModeStatus = dxccBandStatus = gridStatus = 0;
        sotaStatus = potaStatus = wwffStatus = stateStatus = continentStatus = 0;
    }
};
