/*
 * Turns one line of the parks list into a Park, tests whether a grid and position are usable, and
 * picks the state out of the location codes.
 */
#include "reference/Park.h"

#include "core/GridSquare.h"
#include "reference/AwardListCsv.h"
#include "reference/TextNumberValues.h"

#include <QStringList>

#include <cmath>

ParkPtr Park::initWithCSV(const QString &line)
{
    if (line.isEmpty() || AwardListCsv::isParksHeader(line))
        return nullptr;
    const QStringList columns = AwardListCsv::columns(line);
    if (columns.size() < 5)
        return nullptr;
    auto park = std::make_shared<Park>();
    park->reference = columns.at(0);
    park->name = columns.at(1);
    park->active = columns.at(2);
    park->entityId = columns.at(3);
    park->locationDesc = columns.at(4);
    if (columns.size() >= 8) {
        park->latitude = columns.at(5);
        park->longitude = columns.at(6);
        park->grid = columns.at(7);
    } else {
        // validGeo turns this placeholder down, so a five-column line still gives a park, but one
        // without a usable position.
        park->latitude = QStringLiteral("0.0");
        park->longitude = QStringLiteral("0.0");
        park->grid = QStringLiteral("JJ00aa");
    }
    if (park->name.isEmpty() || park->reference.isEmpty()
        || park->name.startsWith(QLatin1String("deleted"), Qt::CaseInsensitive))
        return nullptr;
    return park;
}

bool Park::validGeo() const
{
    return validGeo(grid, latitude, longitude);
}

bool Park::validGeo(const QString &grid, const QString &latitude, const QString &longitude)
{
    if (GridSquare::zeroGrid(grid) || !validateAnyGrid(grid))
        return false;
    const double lat = TextNumberValues::doubleValue(latitude);
    const double lon = TextNumberValues::doubleValue(longitude);
    // Written as negated comparisons so that a NaN, which fails every comparison, is rejected too.
    if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
        return false;
    return !(lat == 0 && lon == 0);
}

std::optional<QString> Park::state() const
{
    if (locationDesc.size() < 4)
        return std::nullopt;
    for (const QString &code : locationDesc.split(u'|')) {
        // Skips a two-letter prefix and its dash: "US-ME|US-NH" gives "ME". A text such as "A|B|C"
        // is long enough to be split but has no code of four characters, and so gives the empty
        // text below.
        if (code.size() >= 4)
            return code.mid(3);
    }
    return QString(QLatin1String(""));
}
