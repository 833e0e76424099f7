#pragma once

class ADX_Record;
class RecordCompletionHost;
class QSOObject;

// Turns the element texts of one ADX RECORD into a new log entry: dates and
// times, the station, band, frequency and mode (completed by the entry
// panel's fill-in services), entity, QSL, references, own station. Numbers
// that are not numbers read as 0; dates that are not "yyyyMMdd" with a
// "HHmm" or "HHmmss" time leave the times absent. Comment, QSL comment,
// notes and the items without a field of their own (AGE, SAT_MODE, MY_ANTENNA)
// are joined in the comment with ", ".
class AdxRecordTransfer
{
public:
    // The host is borrowed and must outlive the transfer.
    explicit AdxRecordTransfer(RecordCompletionHost *host);

    void transfer(const ADX_Record &record, QSOObject *qso, bool withAddress) const;

private:
    void transferTimes(const ADX_Record &record, QSOObject *qso) const;
    void transferEntity(const ADX_Record &record, QSOObject *qso) const;

    RecordCompletionHost *m_host;
};
