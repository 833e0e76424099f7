#include "pictures/BoundedImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool pictureIsJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

// A JPEG ends with its end-of-image marker; one cut short by a dropped
// connection does not (an embedded preview's marker sits near the start).
bool pictureJpegComplete(const QByteArray &data)
{
    constexpr qsizetype kTail = 1024;
    const QByteArray tail = data.right(kTail);
    return tail.contains("\xFF\xD9");
}

} // namespace

QImage BoundedImageDecoder::decode(const QByteArray &data, bool *tooLarge, bool *cutShort) const
{
    if (tooLarge)
        *tooLarge = false;
    if (cutShort)
        *cutShort = false;
    if (data.size() > m_limits.maxPictureBytes) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(m_limits.decoderAllocationMiB);
    if (!reader.canRead())
        return QImage();
    // The header's size first: an image bomb is refused before it is decoded.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > m_limits.maxPixels) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    if (pictureIsJpeg(data) && !pictureJpegComplete(data)) {
        if (cutShort)
            *cutShort = true;
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull() && tooLarge && reader.error() == QImageReader::InvalidDataError && size.isValid())
        *tooLarge = qint64(size.width()) * size.height() * 4 > qint64(m_limits.decoderAllocationMiB) << 20;
    return image;
}
