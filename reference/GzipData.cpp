/*
 * Unpacks a whole compressed buffer in memory, in pieces of at most 256 KB, and checks the output
 * size on each round against the caller's ceiling. All state lives within one call, and a failure
 * gives no bytes at all, only a text through setError.
 */
#include "reference/GzipData.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<QByteArray> GzipData::gunzip(const QByteArray &compressed, qint64 maxOutputBytes, QString *error)
{
    if (compressed.isEmpty()) {
        setError(error, QStringLiteral("no data"));
        return std::nullopt;
    }
    z_stream stream{};
    // 32 added to the window bits: detect gzip or zlib headers.
    if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK) {
        setError(error, QStringLiteral("zlib init failed"));
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(std::min<qsizetype>(compressed.size(), UINT_MAX));

    QByteArray output;
    constexpr qsizetype chunk = 256 * 1024;
    int status = Z_OK;
    while (true) {
        if (output.size() >= maxOutputBytes) {
            inflateEnd(&stream);
            setError(error, QStringLiteral("decompressed data exceeds %1 bytes").arg(maxOutputBytes));
            return std::nullopt;
        }
        // The extra byte above the ceiling makes an overrun visible: with a ceiling of 10 the room
        // is 11, so data of 11 bytes gives a size above 10 and is refused instead of being cut to
        // 10.
        const qsizetype room = std::min<qsizetype>(chunk, maxOutputBytes - output.size() + 1);
        const qsizetype before = output.size();
        output.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + before);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        output.resize(before + room - stream.avail_out);
        if (status == Z_STREAM_END) {
            // Concatenated gzip members continue the same data.
            if (stream.avail_in == 0)
                break;
            if (inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        if (status != Z_OK) {
            inflateEnd(&stream);
            setError(error, QStringLiteral("damaged data (zlib %1)").arg(status));
            return std::nullopt;
        }
        // No input is left although inflate still had room to write, so the end mark is missing.
        // With a full output more bytes may be waiting inside zlib, and the loop goes round again.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            setError(error, QStringLiteral("truncated data"));
            return std::nullopt;
        }
    }
    inflateEnd(&stream);
    if (output.size() > maxOutputBytes) {
        setError(error, QStringLiteral("decompressed data exceeds %1 bytes").arg(maxOutputBytes));
        return std::nullopt;
    }
    return output;
}
