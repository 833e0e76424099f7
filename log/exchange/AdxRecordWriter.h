#pragma once

#include <QString>

class RecordCompletionHost;
class QSOObject;
class QXmlStreamWriter;

// Writes one log entry as one RECORD element of an ADX document: the ADIF
// fields as XML elements, in a fixed order, each only when its source holds
// a value (CALL, FREQ and DXCC always). Keeps no state between records; safe
// on any thread as long as the entry is not changed meanwhile.
class AdxRecordWriter
{
public:
    // The host gives the band plan and the entity table (continents);
    // borrowed, it must outlive the writer.
    explicit AdxRecordWriter(RecordCompletionHost *host);

    void writeRecord(QXmlStreamWriter &xml, const QSOObject &qso, bool exportAddresses) const;

    // The text of an element value: control characters other than tab, line
    // feed and carriage return removed, and every character XML 1.0 cannot
    // carry (lone surrogates, U+FFFE, U+FFFF) with them.
    static QString cleanedValue(const QString &value);
    // A real number as its shortest decimal text that reads back the same,
    // without exponent ("14.074", "100", "0").
    static QString numberText(double value);

private:
    RecordCompletionHost *m_host;
};
