#pragma once

#include <QString>

// Numbers as printf writes them in the C locale ("%0.5f", "%g"): a "." for
// the decimal point whatever locale the program runs in, and halves rounded
// as the C library rounds them, so listeners see what every other sender of
// these formats writes.
class CLocaleNumbers
{
public:
    // "%0.<places>f"
    static QString fixed(double value, int places);
    // "%g"
    static QString shortest(double value);
};
