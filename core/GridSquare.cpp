#include "core/GridSquare.h"

#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int pairRanges[] = {18, 10, 24, 10, 24, 10};
constexpr int maxPairs = 6;
constexpr int gridPairsWritten = 3;

// Keeps a position that sits on a square boundary (or a rounding error below it)
// in the square to its north or east.
constexpr double boundaryNudge = 0.000001;

// The pole itself would wrap to the southernmost field; anything this close to it
// still lands in the last subsquare (2.5 minutes tall) once nudged.
constexpr double northernmostLatitude = 90.0 - 0.00001;

bool isDigitPair(int pairIndex)
{
    return pairIndex % 2 == 1;
}

double positiveModulo(double value, double modulus)
{
    double result = std::fmod(value, modulus);
    if (result < 0)
        result += modulus;
    return result;
}

// One pass over either coordinate, already mapped onto 0..180; writes the pass's
// three characters at every second position starting from firstPosition.
void writeGridCharacters(double x, QChar *grid, int firstPosition)
{
    double step = 180.0;
    for (int pair = 0; pair < gridPairsWritten; ++pair) {
        step /= pairRanges[pair];
        int value = static_cast<int>(x / step);
        value = qBound(0, value, pairRanges[pair] - 1);
        x -= value * step;
        const char base = isDigitPair(pair) ? '0' : 'A';
        grid[firstPosition + 2 * pair] = QChar(base + value);
    }
}

// The value of one locator character, or -1 when it is out of its pair's range.
int locatorCharacterValue(char character, int pairIndex)
{
    int value;
    if (isDigitPair(pairIndex))
        value = character - '0';
    else if (character >= 'A' && character <= 'Z')
        value = character - 'A';
    else
        value = character - 'a';
    if (value < 0 || value >= pairRanges[pairIndex])
        return -1;
    return value;
}

int pairsToRead(qsizetype length)
{
    return static_cast<int>(qMin<qsizetype>(length / 2, maxPairs));
}

// Sum of one coordinate's pass (latitude, or half the longitude), or NaN when a
// character is out of range.
double decodePass(QByteArrayView locator, int offset)
{
    const int pairs = pairsToRead(locator.size());
    double sum = -90.0;
    double divisor = 1.0;
    for (int pair = 0; pair < pairs; ++pair) {
        const int value = locatorCharacterValue(locator.at(2 * pair + offset), pair);
        if (value < 0)
            return std::nan("");
        divisor *= pairRanges[pair];
        sum += value * 180.0 / divisor;
    }
    return sum + 90.0 / divisor;
}

// Calls read with the UTF-8 bytes of the locator. A short ASCII one, the
// usual case, is copied on the stack: locators are checked and decoded for
// every contact a file brings, where a converted copy each time showed.
template <typename Read>
auto readLocatorBytes(const QString &locator, Read read)
{
    constexpr qsizetype stackLength = 16;
    if (locator.size() <= stackLength) {
        char bytes[stackLength];
        bool ascii = true;
        for (qsizetype i = 0; i < locator.size(); ++i) {
            const char16_t unit = locator.at(i).unicode();
            ascii = ascii && unit < 0x80;
            bytes[i] = char(unit);
        }
        if (ascii)
            return read(QByteArrayView(bytes, locator.size()));
    }
    return read(QByteArrayView(locator.toUtf8()));
}

bool hasGridPrefix(const QString &upper)
{
    auto isFieldLetter = [](QChar c) { return c >= u'A' && c <= u'R'; };
    auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return isFieldLetter(upper.at(0)) && isFieldLetter(upper.at(1)) && isAsciiDigit(upper.at(2))
           && isAsciiDigit(upper.at(3));
}

bool isPlaceholderIgnoringCase(const QString &text, QStringView first, QStringView second)
{
    return text.compare(first, Qt::CaseInsensitive) == 0 || text.compare(second, Qt::CaseInsensitive) == 0;
}

// The comma-separated items of a grid list, upper-cased and without blanks around them.
QStringList gridListItems(const QString &text)
{
    QStringList items = text.toUpper().split(u',');
    for (QString &item : items)
        item = StringToolkit::stripLeadingAndTrailingBlanks(item);
    return items;
}

int validLocatorBytes(QByteArrayView bytes)
{
    if (bytes.size() < 2)
        return -1;
    const int pairs = pairsToRead(bytes.size());
    for (int pair = 0; pair < pairs; ++pair) {
        for (int offset = 0; offset < 2; ++offset) {
            if (locatorCharacterValue(bytes.at(2 * pair + offset), pair) < 0)
                return -1;
        }
    }
    return 0;
}

} // namespace

QString LatLon2Grid(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return QString();
    latitude = qBound(-90.0, latitude, northernmostLatitude);

    QChar grid[6];
    writeGridCharacters(positiveModulo(longitude / 2 + 270.0 + boundaryNudge, 180.0), grid, 0);
    writeGridCharacters(positiveModulo(latitude + 270.0 + boundaryNudge, 180.0), grid, 1);
    grid[4] = grid[4].toLower();
    grid[5] = grid[5].toLower();
    return QString(grid, 6);
}

bool Grid2LatLon(const QString &locator, double *longitude, double *latitude)
{
    if (locator.size() < 2)
        return false;
    if (!longitude || !latitude) {
        debugLog(QStringLiteral("locator2longlat:null pointers passed"));
        return false;
    }
    const auto [halfLongitude, latitudeSum] = readLocatorBytes(locator, [](QByteArrayView bytes) {
        return std::pair(decodePass(bytes, 0), decodePass(bytes, 1));
    });
    if (std::isnan(halfLongitude) || std::isnan(latitudeSum))
        return false;
    *latitude = latitudeSum;
    *longitude = 2.0 * halfLongitude;
    return true;
}

int validLocator(const char *locator)
{
    return locator ? validLocatorBytes(QByteArray(locator)) : -1;
}

// Taken whole, so a NUL inside the text fails the range test instead of ending it.
int validLocator(const QString &locator)
{
    return readLocatorBytes(locator, validLocatorBytes);
}

bool validateShortGrid(const QString &grid)
{
    return grid.size() == 4 && hasGridPrefix(grid.toUpper());
}

bool validateLongGrid(const QString &grid)
{
    if (grid.size() != 6)
        return false;
    const QString upper = grid.toUpper();
    auto isLatinLetter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return hasGridPrefix(upper) && isLatinLetter(upper.at(4)) && isLatinLetter(upper.at(5));
}

bool validateAnyGrid(const QString &grid)
{
    return validateShortGrid(grid) || validateLongGrid(grid);
}

namespace GridSquare {

bool zeroGrid(const QString &text)
{
    if (text.size() == 4)
        return isPlaceholderIgnoringCase(text, u"AA00", u"JJ00");
    if (text.size() == 6)
        return isPlaceholderIgnoringCase(text, u"AA00aa", u"JJ00aa");
    return false;
}

bool validGrid(const QString &text)
{
    return text.size() >= 2 && text.size() <= 8 && validLocator(text) == 0;
}

bool validGrids(const QString &text)
{
    if (text.size() < 4)
        return true;
    const QStringList items = gridListItems(text);
    return std::all_of(items.cbegin(), items.cend(), [](const QString &grid) { return validLocator(grid) == 0; });
}

bool validGridsOld(const QString &text)
{
    if (text.size() < 4)
        return true;
    const QStringList items = gridListItems(text);
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QString &grid) { return grid.size() < 4 || validateShortGrid(grid.left(4)); });
}

bool sameGrid4Chars(const QString &text, const QString &other)
{
    return StringToolkit::equalPrefix(text, other, 4);
}

QString formattedGrid(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.size() == 6)
        return text.left(4).toUpper() + text.right(2).toLower();
    return text.toUpper();
}

} // namespace GridSquare
