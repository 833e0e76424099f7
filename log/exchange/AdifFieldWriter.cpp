/*
 * Turns tag and value pairs into ADIF text: a head with the value's length, the value in 7-bit
 * ASCII and a space. The work is done by appending to a byte array; the two stream functions
 * gather their text in such a buffer first and hand it over in one write. A value that is empty,
 * before or after conversion, leaves nothing in the output, not even a head.
 */
#include "log/exchange/AdifFieldWriter.h"

#include "core/TextEncodings.h"

#include <QCoreApplication>
#include <QIODevice>

#include <charconv>

namespace {

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

void appendLength(QByteArray &out, qsizetype length)
{
    // A 64-bit number takes at most 20 characters with its sign, so to_chars cannot run out of
    // room and its error code needs no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, qint64(length));
    out.append(digits, result.ptr - digits);
}

void appendFieldHead(QByteArray &out, QByteArrayView tag, qsizetype length)
{
    out.append('<');
    out.append(tag);
    out.append(':');
    appendLength(out, length);
    out.append('>');
}

} // namespace

QByteArray AdifFieldWriter::asciiValue(const QString &value)
{
    if (isAscii(value))
        return value.toLatin1();
    QByteArray ascii = TextEncodings::convertUTF8ToAscii(value).toLatin1();
    // Whatever the conversion leaves outside ASCII would break the byte count
    // of readers that count bytes: drop it.
    ascii.removeIf([](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return ascii;
}

void AdifFieldWriter::appendField(QByteArray &out, QByteArrayView tag, const QString &value)
{
    if (value.isEmpty())
        return;
    // Plain ASCII, by far the most frequent value, is copied straight into the
    // output: a whole log is written without a temporary per field.
    if (isAscii(value)) {
        // In plain ASCII one UTF-16 unit is one byte, so value.size() is the length to write: tag
        // CALL with K1ABC gives "<CALL:5>K1ABC ".
        appendFieldHead(out, tag, value.size());
        const qsizetype start = out.size();
        out.resize(start + value.size());
        // Taken after the resize, which may move the buffer.
        char *target = out.data() + start;
        for (const QChar c : value)
            *target++ = char(c.unicode());
        out.append(' ');
        return;
    }
    const QByteArray ascii = asciiValue(value);
    if (ascii.isEmpty())
        return;
    // The length is that of the converted text, which can differ from value.size().
    appendFieldHead(out, tag, ascii.size());
    out.append(ascii);
    out.append(' ');
}

void AdifFieldWriter::adifTagToFile(QIODevice *stream, const QString &tag, const QString &value)
{
    if (!stream || value.isEmpty())
        return;
    QByteArray field;
    appendField(field, tag.toUtf8(), value);
    if (!field.isEmpty())
        stream->write(field);
}

void AdifFieldWriter::appendHeader(QByteArray &out, const QString &programVersion)
{
    out.append("This ADIF file was created by Vellumar\n");
    appendField(out, "PROGRAMID", QStringLiteral("Vellumar"));
    appendField(out, "PROGRAMVERSION", programVersion);
    appendField(out, "ADIF_VER", QStringLiteral("3.1.7"));
    out.append("\n<EOH>\n\n");
}

void AdifFieldWriter::addADIFHeader(QIODevice *stream)
{
    if (!stream)
        return;
    QByteArray header;
    appendHeader(header, QCoreApplication::applicationVersion());
    stream->write(header);
}
