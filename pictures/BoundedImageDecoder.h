#pragma once

#include <QByteArray>
#include <QImage>

// Decodes downloaded or stored picture bytes within limits: too many bytes or
// pixels (read from the header before decoding, so an image bomb is refused
// unread) or a JPEG cut short give a null image and say why.
class BoundedImageDecoder
{
public:
    struct Limits
    {
        // Largest downloaded or stored picture read, and the largest image
        // decoded (in pixels, and in MiB for the decoder).
        qint64 maxPictureBytes = 16 * 1024 * 1024;
        qint64 maxPixels = 40'000'000;
        int decoderAllocationMiB = 256;
    };

    explicit BoundedImageDecoder(const Limits &limits)
        : m_limits(limits)
    {
    }

    // Null when the bytes are not an image, too large, or a JPEG cut short;
    // tooLarge and cutShort tell why.
    QImage decode(const QByteArray &data, bool *tooLarge = nullptr, bool *cutShort = nullptr) const;

private:
    Limits m_limits;
};
