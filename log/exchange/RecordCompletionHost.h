#pragma once

#include "reference/DxccPrefixTables.h"
#include "reference/dxcc.h"

#include <QString>

class QSOObject;

// What completing a record read from a file or typed in a window asks of
// the program: the own station's entity, the DXCC lookups, the band of a
// frequency and the fill-in of the own station, bands and frequencies. The
// log's own answer is RecordCompletionService (log/entry); tests hand over
// fakes. Every method may be called from the import and export queues.
class RecordCompletionHost
{
public:
    // getDXCCName's answer for a number that names no entity.
    static inline const QString unknownDxccName = QStringLiteral("Unknown DXCC");

    virtual ~RecordCompletionHost() = default;

    // The own station's entity record; none when no station entity is set.
    virtual DxccPtr station_dxcc() const = 0;
    // The entity table the DXCC service last published, read without a lock;
    // none (or an empty table) before the first load of the list.
    virtual DxccPrefixTablesPtr publishedDxccTable() const = 0;

    // The band plan's name for a frequency in MHz, "???" when no row holds it.
    virtual QString frequencyToBand(double megahertz) const = 0;

    // The entity of a whole call, portable prefix or suffix included, as the
    // DXCC service answers it for every caller; none when it has none.
    virtual DxccPtr getDXCCFromCombinedCall(const QString &call) = 0;
    // The entity number of an entity name, or a value beyond the 32-bit range
    // when the name is unknown.
    virtual qsizetype getDXCCByName(const QString &name) = 0;
    // The entity's name, unknownDxccName when the number names none.
    virtual QString getDXCCName(qint32 number) = 0;

    // Complete what is still empty or zero; true when something changed.
    virtual bool fillInQSOBandAndFrequency(QSOObject *qso) = 0;
    virtual bool fillInMyStationDetails(QSOObject *qso) = 0;
};
