#pragma once

#include "records/QSOList.h"

#include <QString>
#include <chrono>

class QSODataSource;

// The write-back at the end of a run that changed logged contacts (bulk
// edit, callbook update): waits for the log as the imports do, writes the
// contacts in one batch and, when some could not be written (the log stayed
// busy or was closed), tells the operator how many changes are not saved.
// The unsaved contacts of the open log stay in the list, changed in memory,
// for the next run; those of a log closed meanwhile are dropped.
class ChangedQSOsSave
{
public:
    static constexpr std::chrono::milliseconds defaultLogWait{5000};

    struct Outcome
    {
        int written = 0;
        qsizetype unsaved = 0;
    };

    // Any queue but the main one: the wait for the log may take its time.
    static Outcome save(QSODataSource &dataSource, QSOList &qsos, const QString &caller,
                        std::chrono::milliseconds logWait = defaultLogWait);
    static QString unsavedMessage(qsizetype unsaved);
};
