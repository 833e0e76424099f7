#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The numbered text encodings texts are stored and exchanged in, conversions
// between them and bytes, and the byte-stream decoder for input of unknown
// encoding. UTF-8, ASCII, ISO Latin 1 and UTF-16 are converted by Qt,
// NEXTSTEP, Adobe Symbol and non-lossy ASCII by our own tables
// (EncodingTables), the other code pages by the C library's iconv.
using StringEncoding = quint32;

class TextEncodings
{
public:
    static constexpr StringEncoding ASCII = 1;
    static constexpr StringEncoding NEXTSTEP = 2;
    static constexpr StringEncoding JapaneseEUC = 3;
    static constexpr StringEncoding UTF8 = 4;
    static constexpr StringEncoding ISOLatin1 = 5;
    static constexpr StringEncoding Symbol = 6;
    static constexpr StringEncoding NonLossyASCII = 7;
    static constexpr StringEncoding ShiftJIS = 8;
    static constexpr StringEncoding ISOLatin2 = 9;
    static constexpr StringEncoding Unicode = 10;   // UTF-16 with a byte-order mark
    static constexpr StringEncoding WindowsCP1251 = 11;
    static constexpr StringEncoding WindowsCP1252 = 12;
    static constexpr StringEncoding WindowsCP1253 = 13;
    static constexpr StringEncoding WindowsCP1254 = 14;
    static constexpr StringEncoding WindowsCP1250 = 15;
    static constexpr StringEncoding ISO2022JP = 21;
    static constexpr StringEncoding MacOSRoman = 30;

    // Lossless conversions: nothing when a character (or byte) has no place in
    // the encoding, or the encoding is unknown.
    static std::optional<QByteArray> encode(const QString &text, StringEncoding encoding);
    static std::optional<QString> decode(const QByteArray &bytes, StringEncoding encoding);

    // Writes a length byte and the text's bytes into the buffer; answers the
    // bytes written, or 0 when the text does not fit (255 bytes at most, and
    // the buffer's size) or cannot be represented.
    static int convertToPascalStringInBuffer(const QString &text, unsigned char *buffer, qsizetype size,
                                             StringEncoding encoding);
    // The text of a length-prefixed byte string; nothing when the bytes are
    // shorter than their length byte says or do not decode.
    static std::optional<QString> stringWithPascalString(const QByteArray &pascalString, StringEncoding encoding);

    // The text's bytes in one encoding read back in another.
    static QString translateStringFromEncoding(const QString &text, StringEncoding from, StringEncoding to);
    // A 7-bit copy: ASCII unchanged, other characters simplified or "?".
    static QString convertUTF8ToAscii(const QString &text);
    static QString convertUTF8ToAsciiOld(const QString &text);

    // The regional-indicator flag of an upper-case two-letter country code.
    static QString emojiFlagForISOCountryCode(const QString &code);

    // The first of the encodings that reads the bytes as non-empty text; when
    // none does, logs the bytes in hex and answers the empty text.
    static QString decodeTrying(const QByteArray &bytes, const QList<StringEncoding> &encodings);
};

// "NSUTF8StringEncoding" and the like; "Unknown:<n>" for any other number.
QString encodingString(StringEncoding encoding);

// Bytes of unknown encoding as text: UTF-8 when they are valid UTF-8, else the
// first of a fixed list of 8-bit code pages that reads them (in practice ISO
// Latin 1, which reads every byte).
QString decodeStringData(const QByteArray &bytes);
