#pragma once

#include <QImage>

// Raw pixel operations on bitmaps whose samples are 8 bits each, interleaved,
// so that a pixel is bytesPerPixel consecutive bytes. Colour values are given
// as integers whose least significant byte is written first. Every operation
// does nothing on an image without pixel memory, and none writes outside it.
class BitmapOperations
{
public:
    static int bytesPerPixel(const QImage &image);

    // Writes the bitmap's layout to the debug log.
    static void log(const QImage &image);
    // Every 32-bit pixel word of every row becomes value.
    static void clearTo32Bit(QImage &image, quint32 value);
    // Every pixel gets the first bytesPerPixel bytes of value (at most 4).
    static void clearTo24Bit(QImage &image, int value);
    // Each of the width x height words from the start becomes (word << 8) | 0xFF.
    static void transposeAndClampAlpha32(QImage &image);
    // count pixels of colour from (row, column), both counted from 1.
    static void scan32(QImage &image, int row, int column, int count, quint32 colour);
    // Moves every row down by one; row 0 stays as it was.
    static bool scrollDown(QImage &image);
};
