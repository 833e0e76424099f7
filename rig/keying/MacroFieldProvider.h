#pragma once

#include <QString>

// What the macro tokens read: the station, the contact being logged and the
// clock. app/ fills it from the station settings and the entry panel; the
// keyer window never reaches those itself.
class MacroFieldProvider
{
public:
    virtual ~MacroFieldProvider() = default;

    virtual QString stationCallSign() const = 0;
    virtual QString stationGridSquare() const = 0;
    virtual QString stationName() const = 0;
    virtual QString stationCity() const = 0;

    virtual QString qsoCall() const = 0;
    virtual QString sentReport() const = 0;
    virtual QString receivedReport() const = 0;
    virtual QString power() const = 0;
    virtual QString sentSerialNumber() const = 0;
    virtual QString sentExchange() const = 0;
    virtual QString firstName() const = 0;
    virtual QString band() const = 0;
    virtual QString megahertz() const = 0;
    virtual QString mode() const = 0;
    // The contest chosen in the contest pop-up; empty while its first item
    // (no contest) is chosen, which leaves the token in the text.
    virtual QString selectedContest() const = 0;

    // The current time in UTC as "HH:mm:ss" and as "HHmm".
    virtual QString utcTime() const = 0;
    virtual QString utcHoursMinutes() const = 0;
};
