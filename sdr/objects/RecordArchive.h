#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>
#include <QString>
#include <optional>

// Reading one archived record of the radio's: each key is read with the kind
// it must hold, and a value of another kind fails the whole record (ok()
// false, the first fault in error()), as a secure reader must. A missing key
// leaves its field as it was.
class RecordArchiveReader
{
public:
    explicit RecordArchiveReader(QCborMap archive) : m_archive(std::move(archive)) {}

    void text(const char *key, std::optional<QString> &field);
    void text(const char *key, QString &field);
    void real(const char *key, double &field);
    void date(const char *key, std::optional<QDateTime> &field);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The record's map out of archive bytes, refusing every other class.
    static std::optional<QCborMap> objectFromData(const QByteArray &bytes, const QString &className, QString *error);
    // The map's class tag is the record's.
    static bool isObjectOf(const QCborMap &archive, const QString &className, QString *error);

private:
    void refuse(const char *key, const char *expected);

    const QCborMap m_archive;
    QString m_error;
};

// Writing: absent text is left out; numbers and dates as they are.
void archiveText(QCborMap &archive, const char *key, const std::optional<QString> &value);
