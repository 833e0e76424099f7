#pragma once

#include "records/DXSpotObject.h"

#include <QList>
#include <QString>

// Saves spots as an archived list, written aside and renamed into place. An
// empty path or list is logged and answers false. With skipOwnStation the
// station's own spot is left out (session spots; the history keeps it);
// a list with nothing else is saved empty. Null entries are left out.
bool encodeSpots(const QList<DXSpotPtr> &spots, const QString &path, bool skipOwnStation);
