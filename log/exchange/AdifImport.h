#pragma once

#include "log/store/LogBusyToken.h"
#include "records/QSOList.h"

#include <QByteArrayView>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <memory>

class RecordCompletionHost;
class AdifFileRecords;
class AdifJobHost;
class AdifSettings;
class LoggedQSOIndex;
class LoggedQSOIndexKeeper;
class QSODataSource;

// Brings ADIF records into the open log: whole files (the import command and
// files opened from the desktop), with the optional duplicate review, and
// single records handed over by other programs and scripts.
//
// A file import is one job on the log's import queue: it holds the log's busy
// mark from its start to its end, so no other job changes the log under its
// review and its additions; the review reads a snapshot of the log filed by
// call. Every count it shows is of contacts that really entered the log.
//
// Create and destroy it on the main thread; jobs still queued when it goes do
// nothing.
class AdifImport
{
public:
    static constexpr double readyTimeoutSeconds = 5.0;
    // The in-file review compares a record with at most this many followers.
    static constexpr int inFileLookAhead = 50;
    // Files of this many records or more are read by up to maxReaders threads.
    static constexpr qsizetype parallelReadFrom = 2000;
    static constexpr int maxReaders = 4;

    // The import panel's check boxes, kept in the ADIF settings.
    struct Options
    {
        bool withAddress = false;
        bool rejectDupes = false;

        static Options fromSettings(const AdifSettings &settings);
        void save(AdifSettings &settings) const;
    };

    // What one file import did.
    struct Outcome
    {
        bool ran = false; // the log was had; false: nothing read or added
        int readCount = 0;
        int loadedCount = 0;
        bool cancelled = false;
        bool writeFailed = false; // the additions could not be written: none kept
        bool stoppedByQuit = false; // the program ended during the additions: none kept
    };

    // The settings keep the panel's choices of each import; they must
    // outlive the import.
    AdifImport(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, AdifSettings &settings);
    ~AdifImport();
    AdifImport(const AdifImport &) = delete;
    AdifImport &operator=(const AdifImport &) = delete;

    AdifSettings &settings() const { return m_settings; }

    // The import panel's completion (main thread): saves the options, then
    // reads the file and imports it on the import queue.
    void importAdifFile(const QString &path, const Options &options);
    // A file opened from the desktop: asks the user first, then imports it
    // without addresses and with duplicates rejected.
    void importADIFFromFinder(const QString &path);

    // The file import itself, on the thread that calls it (the import queue).
    Outcome importAdifThread(const AdifFileRecords &records, bool withAddress, bool rejectDupes);
    // The records of the candidates that are in the log already or repeated in
    // the list. Sorts the candidates, newest first; sets cancelled on Escape.
    QSOList rejectedDupesInQSOArray(QSOList &candidates, bool &cancelled, const LoggedQSOIndex &log);

    // One record from another program: added unless the reader refuses it or
    // a twin started less than 0.6 s from it is logged. The new contact, or
    // none when nothing was added (refused, twin, or the addition failed).
    QSORecord importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress);

    // Adds the contacts through the log's additions in one transaction, under
    // the job's mark; polls Escape per contact; *added (when given) gets the
    // contacts added, in order. The number added; a failed
    // commit adds none and is told to the user. Escape keeps the contacts
    // added so far; the program's end keeps none and says so at the next start. Also serves the ADX, the
    // tab-separated and the SOTA imports, whose format names its texts.
    int loadPass(const QSOList &readList, const LogBusyToken &token, Outcome &outcome,
                 const QString &formatName = QStringLiteral("ADIF"), QSOList *added = nullptr);

private:
    void queueFileImport(const QString &path, bool withAddress, bool rejectDupes);
    QSOList readPass(const QList<QByteArrayView> &records, bool withAddress, Outcome &outcome);
    std::unique_ptr<LoggedQSOIndex> loggedIndex(quint64 contentsGeneration) const;
    void keepIndexWhenCurrent(std::unique_ptr<LoggedQSOIndex> index, QSOList added, quint64 contentsAtStart);
    void takeOutOfLog(const QSOList &rolledBack);
    void rememberStoppedByQuit(qsizetype count, const QString &formatName);
    void tellStoppedAtLastQuit();
    void finishOnMainQueue(const Outcome &outcome);
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    AdifJobHost &m_host;
    AdifSettings &m_settings;
    std::shared_ptr<LoggedQSOIndexKeeper> m_keptIndex;
    QList<QMetaObject::Connection> m_logClosing;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
