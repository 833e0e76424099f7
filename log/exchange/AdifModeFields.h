#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes the MODE (and SUBMODE) fields of a log entry from its mode name, on
// the shared mode tables, and tells whether the name was recognised.
class AdifModeFields
{
public:
    // The fields go to the stream when one is given; the answer is the same
    // without one, which serves the log check. The call only names the entry
    // in the log line of an unrecognised mode.
    static bool emitADIFModeCheck(const QString &call, const QString &mode, QIODevice *stream);
    static bool emitADIFModeCheck(const QString &call, const QString &mode, QByteArray *out);

    // "CW", "Phone", "Digital", or "???" for an unclassified or empty mode.
    static QString modeTypeString(const QString &mode);
};
