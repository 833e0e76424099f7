#pragma once

#include <QDateTime>
#include <QString>

// Now, in local time, as "yyyyMMdd_HHmmss": the stamp in debug-log and
// temporary file names.
QString debugTimeStamp();

// A date of a SOTA log, "dd/MM/yy HHmm" (also with a four-digit year) or
// "dd/MM/yyyy HH:mm", read as UTC. Two-digit years fall in 1950-2049. An
// invalid QDateTime when neither form fits.
QDateTime sotaDateAndTime(const QString &text);
