#pragma once

#include <QString>

// What a logging field may hold: dates, zones, QSL states and whether a mode
// takes a signal report in RST. Bad or empty input gives false. The rules for
// grid fields sit with the locators in core/GridSquare.
class LogFieldRules
{
public:
    // Eight digits, as an ADIF date is written (YYYYMMDD); the calendar is not checked.
    static bool validADIFDate(const QString &text);
    // A zone number, leading zeros allowed: CQ 1 to 40, ITU 1 to 90.
    static bool validCqZone(const QString &text);
    static bool validItuZone(const QString &text);
    // One letter of the ADIF QSL_SENT or QSL_RCVD enumeration, any case.
    static bool validQSLSentEnumeration(const QString &text);
    static bool validQSLReceivedEnumeration(const QString &text);
    // Whether a QSL field holds a state other than no (N), ignore (I) or requested (R).
    static bool qslStatus(const QString &text);
    // Whether a QSL field says the contact is to be left out of QSLing ("I").
    static bool ignoreQsl(const QString &text);
    // Every mode but phone is reported in RST (an unknown mode too).
    static bool isRSTMode(const QString &mode);
};
