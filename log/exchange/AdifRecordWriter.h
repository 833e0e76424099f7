#pragma once

#include <QByteArray>
#include <QString>

class AdifDateFormatter;
class RecordCompletionHost;
class QIODevice;
class QSOObject;

// Writes one log entry as one ADIF record, field by field in a fixed order;
// apart from FREQ and DXCC a field shows only when its source holds a value.
// Every producer of ADIF (export, logbook uploads, the after-log script file)
// goes through it. Keeps no state between records; safe on any thread as
// long as the entry is not changed meanwhile.
//
// One thing: the writer's source (some 610 lines) is the fixed field order,
// which reads best as one list.
class AdifRecordWriter
{
public:
    // The host gives the own station's entity, the published entity table
    // (continents) and the band plan; borrowed, it must outlive the writer.
    explicit AdifRecordWriter(RecordCompletionHost *host);

    // The record goes to the stream from its current position; the stream is
    // neither flushed nor closed and its write errors are the caller's.
    // Without formatters the writer makes a pair for this record: callers
    // that write many records pass theirs. extraFields is ready-made ADIF,
    // written unchanged after the dates.
    void exportAdifQSO(QIODevice *stream, const QSOObject &qso, bool includeAddress,
                       const AdifDateFormatter *dateFormatter = nullptr,
                       const AdifDateFormatter *timeFormatter = nullptr,
                       const QString &extraFields = QString()) const;
    // The same appended to a buffer; false (and nothing appended) for an
    // entry without a call sign.
    bool appendAdifQSO(QByteArray &out, const QSOObject &qso, bool includeAddress,
                       const AdifDateFormatter *dateFormatter = nullptr,
                       const AdifDateFormatter *timeFormatter = nullptr,
                       const QString &extraFields = QString()) const;

    // Frequencies, power and distance: plain decimal, at most 16 significant
    // digits, no trailing zeros; anything not finite reads as 0.
    static QByteArray frequencyText(double value);
    // Azimuth and elevation: six significant digits, as "%g" gives them.
    static QByteArray shortNumberText(double value);

private:
    RecordCompletionHost *m_host;
};
