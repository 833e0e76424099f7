/*
 * Decodes big-endian fields by moving a position through the bytes. Each read first asks take(),
 * which only checks the room; the read itself then moves the position. A refused read leaves the
 * position where it was, and since the failure is never cleared, the reads after it return empty
 * values.
 */
#include "integration/wsjtx/WsjtByteReader.h"

#include <QTimeZone>
#include <QtEndian>
#include <cstring>

WsjtByteReader::WsjtByteReader(const QByteArray &bytes, qsizetype position)
    : m_bytes(bytes)
    , m_position(position)
{
    // A position equal to the size is accepted: nothing is left, and the first read fails.
    if (position < 0 || position > bytes.size()) {
        m_failed = true;
        m_failedAt = position;
    }
}

bool WsjtByteReader::take(qsizetype count)
{
    if (m_failed)
        return false;
    // Comparing with the bytes left avoids an overflowing sum. With 10 bytes and position 8, a
    // count of 4 exceeds 2 and is refused.
    if (count < 0 || count > m_bytes.size() - m_position) {
        m_failed = true;
        m_failedAt = m_position;
        return false;
    }
    return true;
}

bool WsjtByteReader::readBool() { return readUInt8() != 0; }

quint8 WsjtByteReader::readUInt8()
{
    if (!take(1))
        return 0;
    return quint8(m_bytes.at(m_position++));
}

quint32 WsjtByteReader::readUInt32()
{
    if (!take(4))
        return 0;
    const quint32 value = qFromBigEndian<quint32>(m_bytes.constData() + m_position);
    m_position += 4;
    return value;
}

qint32 WsjtByteReader::readInt32() { return qint32(readUInt32()); }

quint64 WsjtByteReader::readUInt64()
{
    if (!take(8))
        return 0;
    const quint64 value = qFromBigEndian<quint64>(m_bytes.constData() + m_position);
    m_position += 8;
    return value;
}

qint64 WsjtByteReader::readInt64() { return qint64(readUInt64()); }

double WsjtByteReader::readDouble()
{
    const quint64 bits = readUInt64();
    double value = 0.0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

QByteArray WsjtByteReader::readStringBytes()
{
    const quint32 length = readUInt32();
    if (m_failed || length == nullStringLength)
        return {};
    // Where qsizetype has 32 bits a huge length turns negative, which take() refuses as well.
    if (!take(qsizetype(length)))
        return {};
    const QByteArray text = m_bytes.mid(m_position, qsizetype(length));
    m_position += qsizetype(length);
    return text;
}

QString WsjtByteReader::readString() { return QString::fromUtf8(readStringBytes()); }

QDateTime WsjtByteReader::readDateTime()
{
    // All parts, 13 bytes or 17 with an offset, are read before any check, so the next field
    // starts in the right place.
    const qint64 julianDay = readInt64();
    const quint32 milliseconds = readUInt32();
    const quint8 timeSpec = readUInt8();
    if (timeSpec == 2)
        readInt32();
    // A day number no calendar date has (past the year 9999) reads as no
    // date; the field is still stepped over.
    if (m_failed || julianDay < 0 || julianDay > lastJulianDay)
        return {};
    const double seconds = secondsSince1970(julianDay, milliseconds);
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), QTimeZone::utc());
}

void WsjtByteReader::skip(qsizetype count)
{
    if (take(count))
        m_position += count;
}

double WsjtByteReader::secondsSince1970(qint64 julianDay, quint32 millisecondsOfDay)
{
    // The day number counts from noon; its midnight is half a day earlier.
    const double julianDate = double(julianDay) - 0.5;
    // Day 2440588 at 0 ms gives 0; day 2440589 at 1500 ms gives 86401.5.
    return (julianDate - 2440587.5) * 86400.0 + double(millisecondsOfDay) / 1000.0;
}
