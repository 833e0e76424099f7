#pragma once

#include <QString>

// Maidenhead locators ("grid squares"). Positions are decimal degrees, north and
// east positive. The functions keep no state and run on the caller's thread.

// The six-character locator of a position, e.g. "FN42ll". Latitude comes first.
// A latitude of 90 or more falls into the northernmost square, -90 or less into
// the southernmost; longitude 180 wraps to -180. Non-finite input gives "".
QString LatLon2Grid(double latitude, double longitude);

// The centre of the smallest square the locator names (2 to 12 characters; an odd
// last character and anything after the twelfth are ignored). False, with the
// outputs untouched, when the text is not a locator or an output is missing.
bool Grid2LatLon(const QString &locator, double *longitude, double *latitude);

// 0 when every character pair of the locator is in range, -1 otherwise.
int validLocator(const char *locator);
int validLocator(const QString &locator);

// Exactly four characters: two field letters A-R and two digits (any case).
bool validateShortGrid(const QString &grid);
// Exactly six characters: the short form plus two letters A-Z (any case).
bool validateLongGrid(const QString &grid);
bool validateAnyGrid(const QString &grid);

// The rules of the log's grid fields. Under one name so that a caller's own
// validGrid or formattedGrid cannot hide them.
namespace GridSquare {

// A square that stands in for an unknown grid: AA00 (the first square) or
// JJ00 (0 N 0 E), with "aa" after it in the six-character form (any case).
bool zeroGrid(const QString &text);
// A locator of 2 to 8 characters whose every pair is in range.
bool validGrid(const QString &text);
// A comma-separated list of locators (blanks around an item are allowed);
// a text shorter than four characters is too short to judge and passes.
bool validGrids(const QString &text);
// The same by the older rule: only the first four characters of each item
// are checked, and items shorter than four pass.
bool validGridsOld(const QString &text);
// Whether both texts have at least four characters and the first four agree (case counts).
bool sameGrid4Chars(const QString &text, const QString &other);
// Upper case, but for the last two characters of a six-character locator,
// which are lower case ("fn42AB" gives "FN42ab").
QString formattedGrid(const QString &text);

} // namespace GridSquare
