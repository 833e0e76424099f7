#pragma once

#include <QtGlobal>

// ADIF dates and times are whole UTC days plus a time of day; instants are
// kept in milliseconds since the Unix epoch, so both the reader and the
// writer convert with the same day length (no leap seconds).
inline constexpr qint64 millisecondsPerDay = 86400000;
