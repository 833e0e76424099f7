/*
 * Works directly on the pixel memory of a QImage: fills, alpha rearrangement, runs of pixels and
 * scrolling. Images without pixels are turned away first. The two fills build one row and copy it
 * over the others, while the remaining writers address the whole buffer by byte offset, with
 * bytesPerLine() as the distance between rows.
 */
#include "core/widgets/BitmapOperations.h"

#include "platform/DebugLog.h"

#include <QByteArray>

#include <cstring>

namespace {

bool hasPixelMemory(const QImage &image)
{
    return !image.isNull() && image.constBits() != nullptr && image.sizeInBytes() > 0;
}

// The first byteCount bytes of value, least significant first.
void putLittleEndian(uchar *target, quint32 value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        target[i] = uchar((value >> (8 * i)) & 0xFF);
}

// The row must not be longer than bytesPerLine(), or the last copy would run past the image; both
// callers size it to exactly that.
void copyRowOverEveryRow(QImage &image, const QByteArray &row)
{
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), row.constData(), size_t(row.size()));
}

// For RGB formats red stands for the other channels; a format without a red size reports its whole
// pixel width.
int bitsPerSample(const QImage &image)
{
    const QPixelFormat format = image.pixelFormat();
    if (format.colorModel() == QPixelFormat::RGB && format.redSize() > 0)
        return format.redSize();
    return format.bitsPerPixel();
}

} // namespace

int BitmapOperations::bytesPerPixel(const QImage &image)
{
    // Formats below 8 bits give 0, which callers must rule out before using it as a step.
    return image.depth() / 8;
}

void BitmapOperations::log(const QImage &image)
{
    if (!hasPixelMemory(image))
        return;
    // Dividing by the ratio logs logical sizes: 200 pixels at ratio 2 appear as 100.00.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    debugLog(QStringLiteral("NSBitmapImageRep:planar:%1 format:[%2] bitsPerSample:[%3] bitsPerPixel:[%4] "
                            "rowbytes:[%5] width:[%6] height:[%7]")
                 .arg(0)
                 .arg(int(image.format()))
                 .arg(bitsPerSample(image))
                 .arg(image.depth())
                 .arg(image.bytesPerLine())
                 .arg(image.width() / ratio, 0, 'f', 2)
                 .arg(image.height() / ratio, 0, 'f', 2));
}

void BitmapOperations::clearTo32Bit(QImage &image, quint32 value)
{
    if (!hasPixelMemory(image))
        return;
    QByteArray row(image.bytesPerLine(), '\0');
    // The row size caps the count for narrower pixels. A 24-bit row 10 pixels wide takes 32 bytes
    // with padding, so 8 words are written, not 10.
    const qsizetype words = qMin<qsizetype>(image.width(), row.size() / 4);
    for (qsizetype i = 0; i < words; ++i)
        std::memcpy(row.data() + i * 4, &value, 4);
    copyRowOverEveryRow(image, row);
}

void BitmapOperations::clearTo24Bit(QImage &image, int value)
{
    if (!hasPixelMemory(image) || bytesPerPixel(image) < 1)
        return;
    const int pixelBytes = bytesPerPixel(image);
    // The value has only four bytes; in wider pixels the rest stay zero from the row's initial
    // fill.
    const int valueBytes = qMin(pixelBytes, 4);
    QByteArray row(image.bytesPerLine(), '\0');
    for (qsizetype i = 0; i < image.width() && (i + 1) * pixelBytes <= row.size(); ++i)
        putLittleEndian(reinterpret_cast<uchar *>(row.data()) + i * pixelBytes, quint32(value), valueBytes);
    copyRowOverEveryRow(image, row);
}

void BitmapOperations::transposeAndClampAlpha32(QImage &image)
{
    if (!hasPixelMemory(image))
        return;
    const qsizetype words = qMin<qsizetype>(qsizetype(image.width()) * image.height(), image.sizeInBytes() / 4);
    uchar *pixels = image.bits();
    for (qsizetype i = 0; i < words; ++i) {
        quint32 word;
        std::memcpy(&word, pixels + i * 4, 4);
        // The top byte is shifted out and the lowest becomes 0xFF: 0x80112233 turns into
        // 0x112233FF.
        word = (word << 8) | 0xFF;
        std::memcpy(pixels + i * 4, &word, 4);
    }
}

void BitmapOperations::scan32(QImage &image, int row, int column, int count, quint32 colour)
{
    const int pixelBytes = bytesPerPixel(image);
    // Rows and columns count from 1, so zero is refused along with negative numbers.
    if (!hasPixelMemory(image) || pixelBytes < 1 || row < 1 || column < 1 || count < 1)
        return;
    const qsizetype end = qsizetype(image.height()) * image.bytesPerLine();
    // With 4-byte pixels and 40-byte rows, row 2, column 3 starts at 2 * 4 + 1 * 40 = 48. The run
    // is bounded by the end of the image, not of the row, so a long one continues into the next
    // row.
    qsizetype offset = qsizetype(column - 1) * pixelBytes + qsizetype(row - 1) * image.bytesPerLine();
    uchar *pixels = image.bits();
    for (int i = 0; i < count && offset + pixelBytes <= end; ++i, offset += pixelBytes)
        putLittleEndian(pixels + offset, colour, qMin(pixelBytes, 4));
}

bool BitmapOperations::scrollDown(QImage &image)
{
    if (!hasPixelMemory(image))
        return false;
    if (image.height() > 1) {
        uchar *pixels = image.bits();
        // Source and target overlap by all but one row, which memmove allows and memcpy does not.
        // The top row keeps its old content for the caller to redraw.
        std::memmove(pixels + image.bytesPerLine(), pixels, size_t(image.height() - 1) * size_t(image.bytesPerLine()));
    }
    return true;
}
