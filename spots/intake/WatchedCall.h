#pragma once

#include "records/QSOList.h"
#include "records/DXSpotObject.h"

#include <QList>
#include <QString>

// A watched call (a row of the DXpedition tracker): the logged contacts with
// it within the chosen time span and its stored spots. Rebuilt on every
// refresh; the spots and contacts are the store's and the log's own records.
struct WatchedCall
{
    // As added (upper-cased from the window or a link, as stored when loaded).
    QString callSign;
    // By ascending receive frequency.
    QSOList qsos;
    // Spots of origin 1, 2 or 3 of exactly this call, newest first.
    QList<DXSpotPtr> spots;
    // Taken from the first contact, else the first spot found.
    QString dxcc_name;
};
