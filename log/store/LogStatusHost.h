#pragma once

#include <QString>
#include <QtGlobal>

struct SpotWorkedStatus;

// What the worked/confirmed queries, the spot status pass and opening and
// closing the log need of the application. The application implements it;
// tests pass a fake. The first four are asked from any thread (the cluster's
// and the entry panel's queues) and must not touch widgets; beep comes on
// the main thread only.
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

    // The warning sound.
    virtual void beep() = 0;
};
