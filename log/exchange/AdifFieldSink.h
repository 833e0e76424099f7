#pragma once

#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifNumberText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstring>

// Writes the fields of one record straight into the output buffer: room is
// made in chunks and each field is copied in with its head, with no
// temporary per field. Header-only: every member is on the writer's hot path
// and stays where the compiler can inline it.
class AdifFieldSink
{
public:
    explicit AdifFieldSink(QByteArray &out)
        : m_out(out)
    {
        resume();
    }
    AdifFieldSink(const AdifFieldSink &) = delete;
    AdifFieldSink &operator=(const AdifFieldSink &) = delete;

    // A field with an ASCII value made by the writer itself.
    void ascii(QByteArrayView tag, QByteArrayView value)
    {
        if (value.isEmpty())
            return;
        writeHead(tag, value.size());
        char *target = room(value.size() + 1);
        std::memcpy(target, value.data(), size_t(value.size()));
        target[value.size()] = ' ';
    }

    // A field with a value of the log entry, in 7-bit ASCII as the field
    // writer makes it; plain ASCII is copied as it is.
    void text(QByteArrayView tag, const QString &value)
    {
        if (value.isEmpty())
            return;
        const qsizetype start = m_size;
        writeHead(tag, value.size());
        char *target = room(value.size() + 1);
        char16_t outside = 0;
        for (const QChar c : value) {
            outside |= c.unicode() & 0xFF80;
            *target++ = char(c.unicode());
        }
        *target = ' ';
        if (outside != 0) {
            m_size = start;
            ascii(tag, AdifFieldWriter::asciiValue(value));
        }
    }

    void raw(QByteArrayView bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    }

    // The buffer holding exactly what was written, for writers that append
    // to it themselves; resume() goes on after them.
    QByteArray &commit()
    {
        m_out.resize(m_size);
        return m_out;
    }
    void resume()
    {
        m_size = m_out.size();
        m_end = m_size;
        m_data = m_out.data();
    }

private:
    static constexpr qsizetype chunk = 1024;

    char *room(qsizetype count)
    {
        if (m_size + count > m_end)
            grow(count);
        char *place = m_data + m_size;
        m_size += count;
        return place;
    }

    void grow(qsizetype count)
    {
        const qsizetype wanted = m_size + count + chunk;
        if (wanted > m_out.capacity())
            m_out.reserve(qMax(wanted, m_out.capacity() * 2));
        m_out.resize(wanted);
        m_end = wanted;
        m_data = m_out.data();
    }

    void writeHead(QByteArrayView tag, qsizetype length)
    {
        const AdifNumberText digits = AdifNumberText::ofInteger(length);
        char *target = room(tag.size() + digits.size + 3);
        *target++ = '<';
        std::memcpy(target, tag.data(), size_t(tag.size()));
        target += tag.size();
        *target++ = ':';
        std::memcpy(target, digits.digits, size_t(digits.size));
        target += digits.size;
        *target = '>';
    }

    QByteArray &m_out;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_end = 0;
};
