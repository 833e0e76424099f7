#pragma once

#include <QString>
#include <QtGlobal>

struct SpotWorkedStatus;

// What the worked/confirmed queries and the spot status pass need of the
// application and the log window. The application implements it; tests pass
// a fake. The first four are asked from any thread (the cluster's and the
// entry panel's queues) and must not touch widgets; the log-window calls
// come on the main thread only.
class LogStatusHost
{
public:
    virtual ~LogStatusHost() = default;

    // The user's own mapping of a mode name (upper case) onto a log mode.
    virtual QString mappedModeForString(const QString &mode) const = 0;
    virtual bool shuttingDown() const = 0;
    // Worked/confirmed status of the spot's continent.
    virtual quint32 fastContinentStatus(const SpotWorkedStatus &spot) const = 0;
    // The Option (Alt) key is held down now.
    virtual bool alternateKeyHeld() const = 0;

    // Log window.
    virtual void beep() = 0;
    // Row of the first shown contact with exactly this call that is neither
    // confirmed nor marked sent; -1 when none.
    virtual qsizetype selectUnconfirmedCallInTable(const QString &call) = 0;
    virtual void addRowToLogTableSelection(qsizetype row) = 0;
    // 1 call search, 5 entity-number search.
    virtual void setSearchCallCategory(int category) = 0;
    virtual void setExactCallSearch(bool exact) = 0;
    virtual void setCallSearchText(const QString &text) = 0;
    virtual void setCallSearchPlaceholder(const QString &text) = 0;
    virtual void findCallInLog() = 0;
};
