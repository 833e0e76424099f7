#pragma once

#include "records/QSOObject.h"

#include <QList>

#include <memory>

// What the summit counts need of the log: its state and a snapshot of its
// contacts. The log controller implements it; tests pass a fake.
class LogSnapshotSource
{
public:
    using Snapshot = QList<std::shared_ptr<const QSOObject>>;

    virtual ~LogSnapshotSource() = default;

    virtual bool dataBaseOpen() const = 0;
    virtual bool dataBaseBusy() const = 0;
    // The program is shutting down: long walks over the log stop.
    virtual bool shuttingDown() const = 0;
    // Every contact of the log, to be walked without a lock; empty when the
    // log is empty or stays busy for 5 seconds.
    virtual Snapshot getFullLogSnapShot() = 0;
};
