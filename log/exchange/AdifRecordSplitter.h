#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Cuts ADIF text into record texts at every "<EOR>" in any case. The pieces
// keep their surrounding white space; the first one still carries the file
// header, which the field tokenizer passes over, and the text after the last
// marker is a last piece (empty when the text ends with the marker). A text
// with no marker holds no record: the answer is nothing.
class AdifRecordSplitter
{
public:
    // The records of a file as UTF-8 bytes, ready for AdifFieldTokenizer; a
    // file that is not UTF-8 is decoded by the shared 8-bit code-page fallback.
    static std::optional<QList<QByteArray>> adifRecordsInFile(const QString &path);
    static std::optional<QStringList> adifRecordsInString(const QString &text);
    static std::optional<QList<QByteArray>> adifRecordsInUtf8(QByteArrayView text);
};
