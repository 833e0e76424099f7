#pragma once

#include <QColor>

// The named status colours of every table and status line, each with a light
// and a dark variant. Components outside 0..1 are clamped, so every colour
// answered is a valid calibrated RGB colour.
class TablePalette
{
public:
    enum Name {
        Red,
        RedSelected,
        Green,
        GreenSelected,
        Yellow,
        YellowSelected,
        Blue,
        Brown,
        BrownSelected,
        Grey,
        GreySelected,
        Black,
        NameCount
    };

    static QColor color(Name name, bool dark);
    // Red, green, blue and alpha as given, each clamped to 0..1.
    static QColor calibrated(double red, double green, double blue, double alpha = 1.0);

    // The named desktop colours the palette starts from.
    static QColor systemRed() { return QColor::fromRgbF(1.0f, 0.0f, 0.0f); }
    static QColor systemGreen() { return QColor::fromRgbF(0.0f, 1.0f, 0.0f); }
    static QColor systemYellow() { return QColor::fromRgbF(1.0f, 1.0f, 0.0f); }
    static QColor systemBrown() { return QColor::fromRgbF(0.6f, 0.4f, 0.2f); }
    static QColor systemMagenta() { return QColor::fromRgbF(1.0f, 0.0f, 1.0f); }
    static QColor systemBlack() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f); }
    static QColor systemLightGray() { return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f); }
};
