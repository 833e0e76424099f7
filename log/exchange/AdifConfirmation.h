#pragma once

#include "log/store/LogBusyToken.h"
#include "records/QSOList.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RecordCompletionHost;
class AdifFileRecords;
class AdifJobHost;
class AdifReadPass;
class LoggedQSOIndex;
class QFile;
class QSODataSource;
class QSOObject;

// Applies a confirmation file (an ADIF report of LoTW, eQSL, QRZ Logbook or
// any ADIF file) to the open log: each record is matched to a logged contact,
// whose QSL-received text takes the confirmation and whose state, county and
// grid may be corrected. Every step goes to "ADIF confirmations_log.txt" in
// the confirmations folder; records without a match go to a numbered error
// report that is opened for the user at the end.
//
// A pass is one job on the log's confirm queue and owns its record reader
// state, its log stream and its report: passes never share them. It holds the
// log's busy mark from its start until the changed contacts are saved, looks
// contacts up in a snapshot of the log filed by call, and changes logged
// contacts only under qso_array_lock.
//
// Create and destroy it on the main thread.
class AdifConfirmation
{
public:
    static constexpr double readyTimeoutSeconds = 5.0;
    static constexpr double matchRangeMinutes = 30.0;
    static constexpr double noTimeMatchRangeMinutes = 1440.0;
    // Reports of this many records or more are read by up to maxReaders threads.
    static constexpr qsizetype parallelReadFrom = 2000;
    static constexpr int maxReaders = 4;
    // The matched contacts are saved in one transaction, with a line of
    // progress every this many.
    static constexpr qsizetype saveProgressStep = 5000;

    // Results of one record.
    enum Result { Matched = 0, NoMatch = -1, Unusable = -2 };

    struct Outcome
    {
        bool ran = false;
        int processed = 0;
        int confirmed = 0;
        int errors = 0;
        int saved = 0;
        bool cancelled = false;
        QString errorReportPath; // empty: no report written
    };

    AdifConfirmation(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host);
    ~AdifConfirmation();
    AdifConfirmation(const AdifConfirmation &) = delete;
    AdifConfirmation &operator=(const AdifConfirmation &) = delete;

    // The downloads' and scripts' way in (main thread): true when the file
    // was taken and its pass queued; the file is read by the pass, off the
    // main thread. A missing file, or one that is no regular file or too
    // large, is refused at once; an empty or unreadable one is told to the
    // user by the pass, which then calls finished: true for an empty one
    // (nothing to apply), false for one that could not be read.
    bool confirmAdif(const QString &path);
    // The same; when a pass was queued, finished is called on the main queue
    // after it, with true when the pass applied the whole file (it ran and
    // was not cancelled).
    // When refused, *refusal (if given) says why.
    bool confirmAdif(const QString &path, std::function<void(bool applied)> finished, QString *refusal = nullptr);
    // The confirmation panel's completion (main thread): the same, with the
    // panel's alert for a file that holds no record.
    bool confirmWithAdifFile(const QString &path);

    // The pass itself, on the thread that calls it (the confirm queue).
    Outcome confirmWithAdifThread(const AdifFileRecords &records, const QString &path);

    // True while a pass runs (from finding the log ready to its last step).
    bool confirmWithAdifRunning() const { return m_runningPasses.load() > 0; }

    // The names of the pass's files in the confirmations folder.
    static QString errorReportBaseName() { return QStringLiteral("ADIF Confirmation Errors"); }
    static QString confirmationsLogName() { return QStringLiteral("ADIF confirmations_log.txt"); }

private:
    struct Pass;
    // What a file without a record is told with.
    enum class EmptyFile { StatusText, Alert };
    void queuePass(const QString &path, EmptyFile empty, std::function<void(bool applied)> finished = {});
    std::vector<std::optional<QSOObject>> readRecords(const QList<QByteArrayView> &records, AdifReadPass &pass,
                                                      bool &cancelled);
    int confirmAdifQSO(const QSOObject &qso, double minutes, Pass &pass, QString *error);
    int saveConfirmed(QSOList &toSave, quint64 columns, const LogBusyToken &token);
    void writeReportHeader(Pass &pass, const QString &path);
    void finishOnMainQueue(std::shared_ptr<Pass> pass, const Outcome &outcome);
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    AdifJobHost &m_host;
    std::atomic_int m_runningPasses{0};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
