#pragma once

#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"
#include "records/QSOList.h"

#include <QString>
#include <functional>
#include <memory>

class RecordCompletionHost;
class AdifJobHost;
class QSODataSource;

// ADX, the XML form of ADIF: writes contacts of the open log as one ADX
// document and reads ADX documents into the log.
//
// Each is one job on the log's queues (export, import), in the model of the
// ADIF jobs: it holds the log's busy mark from start to end, walks snapshots
// of the log, and enters contacts only through the store's additions inside
// one transaction (the ADIF import's load pass). The written file replaces
// the old one only once complete; a failure to write or read is named to the
// user and the status line counts only what really was written or added.
//
// Create and destroy it on the main thread; jobs still queued when it goes do
// nothing.
class ADIF_ADX
{
public:
    static constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024;

    struct ExportOutcome
    {
        bool ran = false;
        int exportedCount = 0;
        bool cancelled = false;
        QString failure; // why the file was not written; empty on success
    };

    struct ImportOutcome
    {
        bool ran = false;
        int records = 0; // RECORD elements seen
        int duplicates = 0;
        int unusable = 0; // no legal call or no time: not added
        int added = 0;
        bool cancelled = false;
        QString failure; // why the file was not read or not added
    };

    // The ADIF jobs lend their checks of the export target and their load
    // pass; all four are borrowed and must outlive this object.
    ADIF_ADX(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, AdifImport &adifImport,
             AdifExport &adifExport);
    ~ADIF_ADX();
    ADIF_ADX(const ADIF_ADX &) = delete;
    ADIF_ADX &operator=(const ADIF_ADX &) = delete;

    // The export panel's completion (main thread): saves the options and
    // writes the contacts (a snapshot of those shown or selected) on the
    // export queue. False, after telling the user why, for a path that must
    // not be written.
    bool exportAdxFile(const QString &path, const AdifExport::Options &options, const QSOList &qsos);
    // The import panel's completion (main thread): saves the options and
    // reads the file on the import queue.
    void importAdxFile(const QString &path, const AdifImport::Options &options);

    // The export job, on the thread that calls it.
    ExportOutcome writeXMLLogtoUrl(const QString &path, const QSOList &qsos, bool exportAddresses, bool skipIgnore);
    // The import job, on the thread that calls it: the number of RECORD
    // elements seen (header left out, unusable and duplicate ones counted).
    int parseFileAtUrl(const QString &path, bool withAddress, bool rejectDupes, ImportOutcome *outcome = nullptr);

    // The ADX document of these contacts, pretty-printed, counting the
    // records in outcome.exportedCount; polls Escape once per contact.
    QByteArray adxDocument(const QSOList &qsos, bool exportAddresses, bool skipIgnore, ExportOutcome &outcome);

private:
    QSOList readRecords(const QString &path, bool withAddress, bool rejectDupes, ImportOutcome &outcome);
    void finishExport(const ExportOutcome &outcome, const QString &path);
    void finishImport(const ImportOutcome &outcome);
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    AdifJobHost &m_host;
    AdifImport &m_adifImport;
    AdifExport &m_adifExport;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
