#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QString>
#include <QStringList>
#include <functional>

class RecordCompletionHost;

// The operator's own after-log script: an executable "qso_was_logged" (or
// "qso_was_logged.scpt") in the log folder, run with fourteen text arguments
// that end with the contact as one ADIF record. The record is written to a
// temporary ".adi" file first and read back, the file is removed once the
// script has ended. The script runs on its own serial queue, never on the GUI
// thread, within a time limit; a script that overruns it is killed and
// counted as failed. The contact stays logged whatever the script does.
class AfterLogScript
{
public:
    static constexpr double defaultTimeLimitSeconds = 10.0;
    static constexpr int argumentCount = 14;

    // The ADIF host must outlive the runs; it is used on the script's queue.
    explicit AfterLogScript(RecordCompletionHost *adifHost);

    // The script to run in the log folder: "qso_was_logged", else
    // "qso_was_logged.scpt", whichever is an executable file; "" for none.
    static QString scriptPathIn(const QString &logFolder);
    // The fourteen arguments: call, end time, receive and transmit frequency,
    // band, mode, power, entity number and name, city, state, first and last
    // name, and the ADIF text. A missing value is an empty text.
    static QStringList arguments(const QSOObject &qso, const QString &adifText);

    // Queues one run of the script for the contact. `finished` (optional)
    // is called on the script's queue once the run and its clean-up are over.
    void run(const QString &scriptPath, const QSORecord &qso, std::function<void(bool called)> finished = {});

    void setTimeLimitSeconds(double seconds) { m_timeLimitSeconds = seconds; }
    const DispatchQueuePtr &queue() const { return m_queue; }

private:
    bool runNow(const QString &scriptPath, const QSOObject &qso) const;
    // Writes the record to a new temporary file; its path, or "" when it
    // could not be created (logged).
    QString writeTemporaryFile(const QSOObject &qso) const;

    RecordCompletionHost *m_adifHost;
    double m_timeLimitSeconds = defaultTimeLimitSeconds;
    DispatchQueuePtr m_queue;
};
