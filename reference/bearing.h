#pragma once

#include <QString>

#include <memory>

// A rough position for the calls that begin with a prefix pattern ("*" any
// one character, "-" a call-area mark).
class bearing
{
public:
    QString prefix;
    QString country;
    QString continent;
    QString zone;
    // East positive; the file writes west positive.
    float longitude = 0;
    float latitude = 0;
};

using BearingPtr = std::shared_ptr<const bearing>;
