#pragma once

#include <QString>
#include <compare>

// Sort orders of table columns. "less" puts the first text first.
class ColumnComparators
{
public:
    // Shorter texts first; equal lengths in plain text order.
    static std::strong_ordering compareLength(const QString &a, const QString &b);
    // By the leading floating-point value of each text (0 when there is none).
    static std::strong_ordering compareNumeric(const QString &a, const QString &b);
    // By the nominal frequency of the band names; names without a wavelength
    // ("SAT") after every band.
    static std::strong_ordering compareBand(const QString &a, const QString &b);
    // By the number of comma-separated items.
    static std::strong_ordering compareNumberCommas(const QString &a, const QString &b);
    // Spotter column: "Lookup" first, then "Log", then plain text order.
    static std::strong_ordering compareDXDE(const QString &a, const QString &b);
};
