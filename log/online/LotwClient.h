#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>

class OnlineLogbookSettings;
class OnlineLogbooks;
class URLSession;
struct ProcessResult;

// The LoTW client: contacts are signed and uploaded by the outside program
// tqsl, run on an ADIF file with an argument list (never through a shell);
// its printed output decides the outcome. The confirmation report since the
// last report is downloaded over https and handed to the log's confirmation
// pass; the last report moves, to the time of the request, only once the
// pass has applied it.
//
// tqsl's arguments (the certificate password among them) are visible to local
// users while it runs; the password is blanked in every logged line. Runs are
// serialised on the upload queue and ended at their time limit; results are
// judged on the main thread.
//
// One service in one source file of some 750 lines: the upload and the report
// share the certificate, the queue and the outcome texts, and splitting them
// would only move those into a third place.
class LotwClient
{
public:
    struct Limits
    {
        double versionProbeSeconds = 10.0;
        double uploadSeconds = 30.0;
        std::chrono::milliseconds batchSpacing{500};
    };

    struct Transport
    {
        URLSession *session = nullptr; // the long time-out session (downloads)
        DispatchQueuePtr uploadQueue;   // serial: one tqsl run at a time
        DispatchQueuePtr downloadQueue;
        // Authorities trusted beside the system's (tests' own).
        QList<QSslCertificate> extraCaCertificates;
    };

    // Above this many selected contacts the upload is one bulk run.
    static constexpr int bulkThreshold = 100;
    static const QString defaultSwitches; // "-d -u -a all -x"

    LotwClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport);
    LotwClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Limits limits);
    ~LotwClient();
    LotwClient(const LotwClient &) = delete;
    LotwClient &operator=(const LotwClient &) = delete;

    // ---- Settings ----
    // The station call, the web user name and the web password are set.
    bool lotwInUse() const;
    // Finds tqsl and checks the settings; alerts only below 2 contacts.
    bool lotwPrefsHaveBeenSet(int qsosInBatch);
    // The tqsl the last check found; empty before.
    QString tqslAppPath() const { return m_tqslAppPath; }
    // tqsl's answer to "-v" (asked once per session, off the main thread);
    // empty until it has answered.
    QString tqslVersion() const;

    // ---- Upload ----
    static QString lotwUploadCommentsTimeStamp(bool updating);
    static QString tqslResultCodeDescription(int code);
    // The arguments of one run: the switches in words, -c and the call, -p
    // and the password when not blank, -l and the location when not blank,
    // then the file.
    QStringList lotwArguments(const QString &adifPath, const QString &callSign, const QString &password,
                              const QString &location) const;
    // The run as one line for the log, the -p value blanked.
    static QString shownCommand(const QString &program, const QStringList &arguments);

    struct TqslOutcome
    {
        bool success = false;
        int code = -1; // -1 when the output held no code
        QString errorLine;
    };
    // Judges tqsl's printed output: the last line's code in parentheses
    // (ASCII or full-width), 0 is success; a run that did not end normally
    // fails whatever it printed.
    static TqslOutcome interpretTqslOutput(const QString &output, bool endedNormally = true);
    // The output of a finished run as the judging reads it.
    static QString runOutputText(const ProcessResult &result, const QString &shownCommand);

    void postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int qsosInBatch);
    void postBulkQSOsToLoTW(const QSOList &qsos, bool notification);
    // The Log menu's command on the contacts selected when it starts.
    void uploadSelectedQSOToLoTW(const QSOList &selected);
    // tqsl runs handed to the upload queue and not yet judged.
    int uploadsPending() const { return m_uploadsPending; }

    // ---- Confirmation download (main thread) ----
    void lotwConfirmations();
    void downloadLoTWReport();
    void lotwResetLastReport();
    bool downloadRunning() const { return m_download != nullptr; }
    // The record count shown after a download: from "APP_LoTW_NUMREC:" to the
    // end of its line, without a carriage return.
    static QString recordCountText(const QString &report);

private:
    struct Download
    {
        quint64 id = 0;
        QDateTime requested; // UTC: the next report's start once this one is applied
    };
    bool findTqsl(bool showAlert);
    void probeVersionOnce();
    struct Run
    {
        QString program;
        QStringList arguments;
        QString path;
    };
    Run prepareRun(const QString &path) const;
    void startRun(const Run &run, std::function<void(const QString &output, bool endedNormally)> judge);
    void judgeSingle(const QSORecord &qso, bool notification, int qsosInBatch, const Run &run,
                     const QString &output, bool endedNormally);
    void judgeBulk(int count, bool notification, const Run &run, const QString &output, bool endedNormally);
    void showUploadText(const QString &text);
    QUrl reportUrl(QString *refusal) const;
    QString reportBase() const;
    void judgeReport(const QString &text, const QString &error, bool undecodable);
    void passFinished(quint64 downloadId, bool applied, const QString &count);
    void showDownloadText(const QString &text);
    void endDownload();

    OnlineLogbooks &m_logbooks;
    OnlineLogbookSettings &m_settings;
    Transport m_transport;
    Limits m_limits;
    QString m_tqslAppPath;
    QString m_stationCallSign;
    bool m_versionAsked = false;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_uploadsPending = 0;
    std::unique_ptr<Download> m_download;
    quint64 m_downloadCount = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
