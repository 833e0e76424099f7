#pragma once

#include <QByteArrayView>
#include <QString>

class RecordCompletionHost;
class AdifReadPass;
class AdifRecordMapper;
class QSOObject;

// Turns one ADIF record into the fields of a log entry and completes the
// entry (entity, position, band and frequency, own station, times, programme
// references) so that it can be logged as it is. Every ADIF input goes
// through it: file imports, confirmation files, logbook downloads and single
// records from other programs.
//
// What a record tells about the whole text (its creator, the online-logbook
// record id) goes to the caller's AdifReadPass, never to shared state. The
// reader itself keeps no state: one reader may serve several passes at once.
//
// The fields themselves are read by AdifRecordMapper, sectioned by field
// group: every ADIF field the log knows is read in one place. This class
// completes the entry once the record is read.
class AdifRecordReader
{
public:
    // The host gives the DXCC lookups and the entry panel's fill-in services;
    // borrowed, it must outlive the reader.
    explicit AdifRecordReader(RecordCompletionHost *host);

    // record: one record as the splitter cut it (UTF-8; a header in front and
    // the end-of-record marker are allowed). qso: the entry to fill, normally
    // new; fields the record does not carry keep their values. withAddress:
    // ADDRESS is decoded into the address fields, else ignored.
    // True when the filled entry may be logged; the entry may be partly filled
    // when the answer is false.
    bool importAdifRecord(QByteArrayView record, QSOObject *qso, bool withAddress, AdifReadPass &pass) const;
    bool importAdifRecord(const QString &record, QSOObject *qso, bool withAddress, AdifReadPass &pass) const;

private:
    void completeEntity(AdifRecordMapper &mapper, QSOObject *qso) const;

    RecordCompletionHost *m_host;
};
