#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QFile;

// The UTF-8 text of an ADIF file with its records as views into that text, so
// that a large file is cut into records without copying it. The views stay
// valid as long as this object (or a copy of it) lives.
class AdifFileRecords
{
public:
    AdifFileRecords(QByteArray text, QList<QByteArrayView> records)
        : m_text(std::move(text)), m_records(std::move(records))
    {
    }
    const QByteArray &text() const { return m_text; }
    const QList<QByteArrayView> &records() const { return m_records; }
    // The records that hold a field: the white space after the last
    // end-of-record marker is no record.
    QList<QByteArrayView> recordsWithFields() const
    {
        QList<QByteArrayView> records;
        records.reserve(m_records.size());
        for (const QByteArrayView &record : m_records)
            if (record.contains('<'))
                records.append(record);
        return records;
    }

private:
    QByteArray m_text;
    QList<QByteArrayView> m_records;
};

// Cuts ADIF text into record texts at every "<EOR>" in any case. The pieces
// keep their surrounding white space; the first one still carries the file
// header, which the field tokenizer passes over, and the text after the last
// marker is a last piece (empty when the text ends with the marker). A text
// with no marker holds no record: the answer is nothing.
class AdifRecordSplitter
{
public:
    // Larger files are refused rather than read whole.
    static constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

    // Why the file named by the user or a script is not read, empty when it
    // may be: only a regular file up to maxFileBytes is (a FIFO would block
    // the reader, a device never ends). Looks at the file without opening it.
    static QString refusedFile(const QString &path);
    // A file that is not UTF-8 is decoded by the shared 8-bit code-page
    // fallback first; the records are ready for AdifFieldTokenizer. A file
    // refused by refusedFile is not opened: its reason goes to *refusal.
    static std::optional<AdifFileRecords> adifRecordsInFile(const QString &path, QString *refusal = nullptr);
    // The open file's bytes from where it stands, no more than limit: one
    // past maxFileBytes tells a file that grew too large while read.
    static QByteArray readFileUpTo(QFile &file, qint64 limit);
    // The same for a file's bytes already read.
    static std::optional<AdifFileRecords> adifRecordsInData(const QByteArray &bytes);
    static std::optional<QStringList> adifRecordsInString(const QString &text);
    // Views into the given text.
    static std::optional<QList<QByteArrayView>> adifRecordsInUtf8(QByteArrayView text);
};
