#pragma once

#include "records/QSOList.h"

#include <QColor>
#include <QFont>

// What the report window asks of the rest of the program. Main thread.
class ReportHost
{
public:
    virtual ~ReportHost() = default;

    // The log window's selected contacts in row order, and every contact it
    // lists (the search result while one is shown).
    virtual QSOList selectedLogQSOs() const = 0;
    virtual QSOList shownLogQSOs() const = 0;
    virtual bool kmDistance() const = 0;
    virtual QColor confirmedColor() const = 0;
    virtual QColor unConfirmedColor() const = 0;
    virtual QColor defaultTableTextColor() const = 0;
    // The program's table font at that size, for when none is chosen.
    virtual QFont standardFont(int pointSize) const = 0;
    // The "ding" of a finished export, when the program's sounds are on;
    // silent without the sound file.
    virtual void playDingWhenSoundsOn() = 0;
};
