#pragma once

#include <array>

// The periodic-term tables of the NREL Solar Position Algorithm (Reda and
// Andreas, NREL/TP-560-34302) and its Moon Position Algorithm (after Meeus,
// Astronomical Algorithms, tables 47.A and 47.B), as published.
namespace SolarPositionTables {

// A row of the earth's heliocentric terms: A cos(B + C t).
struct EarthTerm
{
    double a;
    double b;
    double c;
};

// One power of t: its rows.
struct EarthTermSeries
{
    const EarthTerm *rows;
    int count;
};

extern const std::array<EarthTermSeries, 6> L_TERMS; // l_subcount 64, 34, 20, 7, 3, 1
extern const std::array<EarthTermSeries, 2> B_TERMS; // b_subcount 5, 2
extern const std::array<EarthTermSeries, 5> R_TERMS; // r_subcount 40, 10, 6, 2, 1

constexpr int nutationRowCount = 63;
// Multipliers of the five nutation arguments (D, M, M', F, Omega).
extern const int Y_TERMS[nutationRowCount][5];
// Nutation coefficients: (a + b T) sin for longitude, (c + d T) cos for obliquity.
extern const double PE_TERMS[nutationRowCount][4];

constexpr int moonRowCount = 60;
// Multipliers of D, M, M', F, then the longitude (sine) and distance (cosine)
// coefficients.
extern const double ML_TERMS[moonRowCount][6];
// Multipliers of D, M, M', F, then the latitude (sine) coefficient and a
// column of zeros.
extern const double MB_TERMS[moonRowCount][6];

} // namespace SolarPositionTables
