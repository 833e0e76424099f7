#pragma once

#include "records/QSOList.h"

#include <QString>

// The subject and body of a card's e-mail.
class QSLEmailText
{
public:
    // "QSL from <station> to <call>", then ", <remarks>" when there are any.
    static QString subject(const QString &stationCall, const QString &call, const QString &remarks);
    // The letter for a contact; the short "QSL from <station>" without one.
    static QString body(const QSORecord &qso, const QString &stationCall, const QString &note,
                        const QString &preamble);
};
