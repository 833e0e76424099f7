#pragma once

#include <QString>

#include <memory>
#include <optional>

class Park;
using ParkPtr = std::shared_ptr<const Park>;

// One POTA park, as one line of the parks list gives it. Every field is text
// as written; a line without a position gets the placeholder one.
class Park
{
public:
    QString reference;
    QString name;
    QString active;
    QString entityId;
    // Location codes such as "US-ME", several separated by "|".
    QString locationDesc;
    QString latitude;
    QString longitude;
    QString grid;

    // The park of one list line; none for the header, a line of fewer than
    // five columns, or a park without name or reference or marked deleted.
    static ParkPtr initWithCSV(const QString &line);

    bool validGeo() const;
    // The state part of the first location code of at least four characters
    // ("US-ME" gives "ME"); empty when there is none, none when locationDesc
    // is shorter than four characters.
    std::optional<QString> state() const;

    // The shared position test of parks and summits.
    static bool validGeo(const QString &grid, const QString &latitude, const QString &longitude);
};
