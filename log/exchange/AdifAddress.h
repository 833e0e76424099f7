#pragma once

#include <QString>

class QSOObject;

// The multi-line ADIF ADDRESS: name and call, street, city, state with postal
// code, and country, one per line, separated by CR LF.
class AdifAddress
{
public:
    // All five lines even when empty; the empty text (logged) for no entry.
    static QString encodeAdifAddress(const QSOObject *qso);
    // Stores street, city, state, postal state, ZIP code and country found in
    // the text into the entry; the name line is never stored. Texts of other
    // shapes change nothing.
    static void decodeAdifAddress(const QString &address, QSOObject *qso);
};
