#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What the contest helper asks of the application.
class LogCompletionHost
{
public:
    virtual ~LogCompletionHost() = default;
    // The radio's receive band when a radio is connected, else the panel's.
    virtual QString currentBand() const = 0;
    // The times of the last logged contact and the last band change (invalid: unknown).
    virtual QDateTime lastQSO() const = 0;
    virtual QDateTime lastBandChange() const = 0;
    virtual double qsosPerMinute() const = 0;
    // The SKCC member number of the call; nothing for a non-member.
    virtual std::optional<QString> skccNumber(const QString &call) = 0;
    // The contact's call into both call fields, and the contact on the panel.
    virtual void showContactOnPanel(const QSORecord &qso) = 0;
    // A copy of the whole log; called off the main thread, so it may wait
    // for the log's lock. Nothing when the log is empty or not had.
    virtual std::optional<QSOList> fullLogSnapshot() = 0;
};
