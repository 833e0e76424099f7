#pragma once

#include <QString>

// The program runs once per desktop session: owning the session-bus name is
// the lock, held until the process ends. The name is also where scripting
// clients and a second start reach the running copy.
class SingleInstanceLock
{
public:
    enum class Result { Acquired, AlreadyRunning, NoSessionBus };

    static const QString serviceName; // "com.quenbrysoftware.Vellumar"

    // Asks for the name without queueing or replacing; the reason a bus is
    // missing or refused goes to *detail.
    static Result acquire(QString *detail = nullptr);
};
