#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <mutex>

class LogStatusHost;

// The log controller's state for opening, loading, closing and the status
// queries, kept apart from the in-memory log it sits next to.
struct LogOpenState
{
    std::atomic<LogStatusHost *> statusHost{nullptr};

    // Schema version of the open log: -1 before the first open, 0 after a close.
    std::atomic_int dbVersion{-1};
    std::atomic_bool qsosWereDeleted{false};
    std::atomic_bool useFuzzyModes{true};
    std::atomic_bool updateConfirmedQSOLocationData{true};
    // Set while a spot status pass runs; taken by one atomic exchange.
    std::atomic_bool processingSpotBandMapsAndStatus{false};

    mutable std::mutex mutex; // the fields below
    QDateTime oldestQSOInLog;
    // SQLite's message of the last failed open, for the status line.
    QString openErrorMessage;
    // Records the load fixed up, written back after the open.
    QSOList openQSOsToSaveToDisk;
};
