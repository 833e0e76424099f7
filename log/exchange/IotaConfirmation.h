#pragma once

#include "log/exchange/iota_qso.h"
#include "log/store/LogBusyToken.h"
#include "records/QSOList.h"
#include "reference/dxcc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RecordCompletionHost;
class AdifJobHost;
class QFile;
class QSODataSource;

// Applies an IOTA credit list ("myqsos.csv") to the open log: each line is
// matched to the logged contact of its call nearest in time (at most 30
// minutes away; band and mode are not compared), whose QSL-received text
// takes the line's credit; with logMissing, lines without a match are added
// to the log as new contacts. Every step goes to "IOTA confirmations_log.txt"
// in the confirmations folder; unmatched lines to a numbered error report
// that is opened for the user at the end.
//
// A pass is one job on the log's confirm queue (shared with the ADIF
// confirmations, so the two never overlap). It works on its own copy of the
// file's lines and owns its log stream and report: a later validation or
// pass never disturbs it. It holds the log's busy mark from its start until
// the missing contacts are added, matches against a snapshot of the log
// filed by call, and changes logged contacts only under qso_array_lock; the
// changed ones are saved together before the missing ones are added.
//
// Create and destroy it on the main thread.
class IotaConfirmation
{
public:
    static constexpr double readyTimeoutSeconds = 5.0;
    static constexpr qint64 matchRangeSeconds = 1800;

    // Results of one line.
    enum Result { Matched = 0, NoMatch = -1, Unusable = -2 };

    struct Outcome
    {
        bool ran = false;
        qint32 processed = 0;
        qint32 confirmed = 0;
        qint32 errors = 0;
        qint32 added = 0;
        bool cancelled = false;
        QString errorReportPath; // empty: no report written
    };

    struct Services
    {
        // The entity of a call, as the spot intake's combined-call split
        // resolves it; any thread.
        std::function<DxccPtr(const QString &call)> entityOfCall;
        std::function<QString()> stationCallSign;
        std::function<QString()> stationGridSquare;
    };

    IotaConfirmation(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, Services services);
    ~IotaConfirmation();
    IotaConfirmation(const IotaConfirmation &) = delete;
    IotaConfirmation &operator=(const IotaConfirmation &) = delete;

    // Reads the file as ASCII (anything else counts as empty) into lines and
    // keeps them as iota_lines; true when it has at least two lines and the
    // first holds "Ref. No." and "Callsign". Main thread.
    bool validIotaFile(const QString &path);
    const QStringList &iota_lines() const { return m_iota_lines; }
    // The panel's completion (main thread): validates the file and queues a
    // pass on a copy of its lines; an invalid file is told to the user and
    // starts no pass.
    bool confirmWithIotaFile(const QString &path, bool logMissingQSOs);

    // The pass itself, on the thread that calls it (the confirm queue); path
    // names the file in the error report.
    Outcome confirmWithIotaThread(const QStringList &lines, const QString &path, bool logMissingQSOs);

    // The contact made of an unmatched line for the log.
    QSORecord qsoFromIotaLine(const iota_qso &line) const;

    static QString errorReportBaseName() { return QStringLiteral("IOTA Confirmation Errors"); }
    static QString confirmationsLogName() { return QStringLiteral("IOTA confirmations_log.txt"); }

    // The logged contacts of a snapshot filed by upper-case call, each with
    // its start; the nearest within 30 minutes (inclusive) wins, the first in
    // log order on a tie.
    class LogSnapshot
    {
    public:
        explicit LogSnapshot(const QSOList &log);
        QSORecord findExactIotaQSOInLog(const iota_qso &line) const;

    private:
        struct Entry
        {
            QSORecord qso;
            qint64 startMSecs = 0;
        };
        QHash<QString, std::vector<Entry>> m_byCall;
    };

private:
    struct Pass;
    int confirmIotaQSO(const iota_qso &line, Pass &pass, QString *error_string);
    void addMissingQSOs(Pass &pass, Outcome &outcome, const LogBusyToken &token);
    void writeReportHeader(Pass &pass, const QString &path);
    void finishOnMainQueue(std::shared_ptr<Pass> pass, const Outcome &outcome, bool logMissingQSOs);
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    AdifJobHost &m_host;
    Services m_services;
    QStringList m_iota_lines;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
