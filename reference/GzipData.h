#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// In-memory gzip (and zlib) decompression with a ceiling on the output, so a
// small hostile file cannot expand into gigabytes.
class GzipData
{
public:
    // The decompressed bytes, or none with *error set when the data is not
    // gzip, is damaged or truncated, or would exceed maxOutputBytes.
    static std::optional<QByteArray> gunzip(const QByteArray &compressed, qint64 maxOutputBytes,
                                            QString *error = nullptr);
};
