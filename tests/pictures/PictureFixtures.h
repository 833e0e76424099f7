/*
 * Builds picture and non-picture answers in memory, so that download tests need neither a server
 * nor sample files. The JPEG and PNG helpers let Qt encode a generated image, while pngClaiming
 * assembles its file by hand from pngChunk pieces, because an encoder would only write a header
 * that matches its pixels.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <zlib.h>

// Picture bytes as a callbook server might send them.
namespace PictureFixtures {

// A JPEG of the size, with enough detail that cutting it loses the end.
inline QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

inline QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray pngChunk(const char *kind, const QByteArray &data)
{
    QByteArray chunk;
    // The length counts the data alone, without the kind and the checksum, and PNG wants it in
    // big-endian order.
    quint32 length = qToBigEndian(quint32(data.size()));
    chunk.append(reinterpret_cast<const char *>(&length), 4);
    QByteArray body = QByteArray(kind, 4) + data;
    chunk.append(body);
    // The checksum covers kind and data but not the length, which is why body is built separately
    // first.
    quint32 crc = qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    chunk.append(reinterpret_cast<const char *>(&crc), 4);
    return chunk;
}

// A small PNG whose header claims the size: an image bomb.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The two 4-byte sizes and the 5 bytes after them make up the 13 bytes that a PNG header chunk
    // must have.
    QByteArray header;
    const quint32 w = qToBigEndian(width), h = qToBigEndian(height);
    header.append(reinterpret_cast<const char *>(&w), 4);
    header.append(reinterpret_cast<const char *>(&h), 4);
    header.append("\x08\x02\x00\x00\x00", 5);
    // Only 64 bytes of pixel data stand behind the header, however large the claimed size is.
    const QByteArray row(64, '\0');
    QByteArray compressed(128, '\0');
    // compress reads size as the room available and overwrites it with the bytes written, so the
    // buffer is cut to it afterwards.
    uLongf size = uLongf(compressed.size());
    compress(reinterpret_cast<Bytef *>(compressed.data()), &size, reinterpret_cast<const Bytef *>(row.constData()),
             uLong(row.size()));
    compressed.resize(qsizetype(size));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", QByteArray());
}

inline QByteArray errorDocument()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code>"
                             "<Message>The specified key does not exist.</Message></Error>");
}

} // namespace PictureFixtures
