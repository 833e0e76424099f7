#pragma once

#include <QString>

// The fifty states and the District of Columbia: their two-letter postal
// abbreviations and full names, as the state award counts them.
class UsStateNames
{
public:
    // Case is ignored in both tests.
    static bool validUSStateAbbreviation(const QString &text);
    static bool validUSStateName(const QString &text);
    // The abbreviation of a full state name; empty when the name is not one.
    static QString stateNameToAbbreviation(const QString &name);
};
