#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Reads the big-endian fields of a WSJT-X datagram from a byte run. Every
// read checks that the field lies inside the run; the first one that does not
// leaves the reader failed, and every later read answers an empty value, so a
// caller reads all its fields and asks ok() once.
//
// A string is read by its whole 32-bit length: 0xFFFFFFFF is a null string of
// no bytes, any other length must fit in what is left. Text that is not UTF-8
// is read with replacement characters rather than refused: a station's odd
// free text must not stop the listener.
class WsjtByteReader
{
public:
    static constexpr quint32 nullStringLength = 0xFFFFFFFFu;
    // 31 December 9999.
    static constexpr qint64 lastJulianDay = 5373484;

    explicit WsjtByteReader(const QByteArray &bytes, qsizetype position = 0);

    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_position >= m_bytes.size(); }
    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_failed ? 0 : m_bytes.size() - m_position; }
    // Where the first read past the end was tried (for the log line).
    qsizetype failedAt() const { return m_failedAt; }

    bool readBool();
    quint8 readUInt8();
    quint32 readUInt32();
    qint32 readInt32();
    quint64 readUInt64();
    qint64 readInt64();
    double readDouble();
    QString readString();
    // The raw bytes of a string field (null and empty alike give none).
    QByteArray readStringBytes();
    // Julian day, milliseconds of the day and the Qt::TimeSpec byte; a
    // TimeSpec of 2 (offset from UTC) carries its 4-byte offset.
    QDateTime readDateTime();
    void skip(qsizetype count);

    // Seconds since 1970 of midnight of a Julian day number plus the
    // milliseconds of that day.
    static double secondsSince1970(qint64 julianDay, quint32 millisecondsOfDay);

private:
    bool take(qsizetype count);

    QByteArray m_bytes;
    qsizetype m_position = 0;
    qsizetype m_failedAt = -1;
    bool m_failed = false;
};
