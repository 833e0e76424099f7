#pragma once

#include "records/DXSpotObject.h"

#include <QList>
#include <QString>

#include <optional>

// Saves spots as an archived list, written aside and renamed into place. An
// empty path or list is logged and answers false. With skipOwnStation the
// station's own spot is left out (session spots; the history keeps it);
// a list with nothing else is saved empty. Null entries are left out.
bool encodeSpots(const QList<DXSpotPtr> &spots, const QString &path, bool skipOwnStation);

// The list of an archive of spots read one spot at a time, or none when the
// file is larger than maxBytes, damaged, or holds anything but spots; each
// refusal is logged under the caller's name. A missing file is an empty list.
std::optional<QList<DXSpotPtr>> decodeSpotsAtPath(const QString &path, const char *caller, qint64 maxBytes);
