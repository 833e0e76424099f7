/*
 * Builds test datagrams by appending fields to one byte array in big-endian order. Each writer
 * returns the builder, so calls chain in the order of the fields, and bytes() gives the result.
 * Static helpers make complete messages or their parts. Nothing checks that the fields suit the
 * type, which lets tests write broken datagrams too.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

// Writes WSJT-X datagrams field by field, big-endian, as a sender would.
class WsjtDatagramBuilder
{
public:
    // A header of the type for the id; the message data follows.
    static WsjtDatagramBuilder header(quint32 type, const QByteArray &id = "WSJT-X", quint32 schema = 3)
    {
        // The id is a length-prefixed string, so the type sits at bytes 8 to 11 whatever the id.
        WsjtDatagramBuilder b;
        b.u32(0xADBCCBDAu).u32(schema).u32(type).string(id);
        return b;
    }

    WsjtDatagramBuilder &u8(quint8 v) { m_bytes.append(char(v)); return *this; }
    WsjtDatagramBuilder &boolean(bool v) { return u8(v ? 1 : 0); }
    WsjtDatagramBuilder &u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    WsjtDatagramBuilder &i32(qint32 v) { return u32(quint32(v)); }
    WsjtDatagramBuilder &u64(quint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        m_bytes.append(b, 8);
        return *this;
    }
    WsjtDatagramBuilder &f64(double v)
    {
        quint64 bits;
        // Copies the bits of the double, as a cast would convert the value: 0.3 would become 0.
        std::memcpy(&bits, &v, 8);
        return u64(bits);
    }
    // The length counts bytes: "abc" gives 00 00 00 03 61 62 63. An empty text writes length 0,
    // which is not the same as nullString().
    WsjtDatagramBuilder &string(const QByteArray &text) { return u32(quint32(text.size())).raw(text); }
    WsjtDatagramBuilder &nullString() { return u32(0xFFFFFFFFu); }
    // 13 bytes: the day in eight, the milliseconds in four, and the time spec 1 for UTC.
    WsjtDatagramBuilder &dateTime(qint64 julianDay, quint32 msecs) { return u64(quint64(julianDay)).u32(msecs).u8(1); }
    // No length goes in front, so this serves for joining parts and for cut-off fields.
    WsjtDatagramBuilder &raw(const QByteArray &bytes) { m_bytes.append(bytes); return *this; }

    QByteArray bytes() const { return m_bytes; }

    // A Decode of the text in FT8 (the mode string three bytes long).
    static QByteArray decode(const QByteArray &message, const QByteArray &id = "WSJT-X")
    {
        return header(2, id)
            .boolean(true)
            .u32(45000000)
            .i32(-12)
            .f64(0.3)
            .u32(1500)
            .string("~")
            .string(message)
            .boolean(false)
            .boolean(false)
            .bytes();
    }

    static WsjtDatagramBuilder statusData(const QByteArray &dxCall)
    {
        // The message data alone; the caller puts header(1) in front and adds this with raw().
        WsjtDatagramBuilder b;
        b.u64(14074000).string("FT8").string(dxCall).string("-10").string("FT8");
        b.boolean(true).boolean(false).boolean(true).u32(1200).u32(1500);
        b.string("K1ABC").string("FN42").string("JO22");
        return b;
    }

    static QByteArray heartbeat(const QByteArray &id = "WSJT-X")
    {
        return header(0, id).u32(3).string("2.6.1").string("abc123").bytes();
    }

private:
    QByteArray m_bytes;
};
