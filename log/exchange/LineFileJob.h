#pragma once

#include "records/QSOList.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class AdifExport;
class AdifImport;
class AdifJobHost;
class LineLogFormat;
class QFileDevice;
class QSODataSource;

// The export and import jobs of a line-based log format, in the model of the
// ADIF jobs: each runs on its queue of the log, holds the log's busy mark from
// start to end, polls Escape once per contact or line and shows its progress.
// The export writes its list (a snapshot taken by the command) through a
// QSaveFile, so a failed write leaves any old file as it was and is told to
// the user; Escape keeps what was written up to the contact in hand. A
// device or pipe named as the target is written directly. The import reads
// the whole file, then adds the contacts through the ADIF import's load pass
// in one transaction; lines it cannot take are counted and named to the user.
//
// Create and destroy it on the main thread; jobs still queued when it goes do
// nothing.
class LineFileJob
{
public:
    // Rejected lines named in the import's alert; the rest are counted.
    static constexpr int namedRejects = 10;

    struct ExportOutcome
    {
        bool ran = false;
        int exportedCount = 0; // contacts walked, written or left out
        int writtenLines = 0;
        bool cancelled = false;
        QString failure; // why the file was not written; empty on success
    };

    struct ImportOutcome
    {
        bool ran = false;
        int readCount = 0; // lines that gave a contact
        int added = 0;     // contacts that entered the log
        int rejected = 0;
        QStringList namedRejections; // "Line 3: no call sign"
        bool cancelled = false;
        QString failure; // why the file was not read
    };

    // The ADIF jobs lend their check of an export target and their load pass;
    // all are borrowed and must outlive the job.
    LineFileJob(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport, AdifExport &adifExport,
                const LineLogFormat &format);
    ~LineFileJob();
    LineFileJob(const LineFileJob &) = delete;
    LineFileJob &operator=(const LineFileJob &) = delete;

    // The export panel's completion (main thread): opens the file and writes
    // the contacts on the export queue. False, after telling the user why,
    // when the file cannot be opened; debugName names the command.
    bool exportFile(const QString &path, const QSOList &qsos, const QString &debugName);
    // The import panel's completion (main thread): reads the file on the
    // import queue.
    void importFile(const QString &path);

    // The jobs, on the thread that calls them. The export takes the file.
    ExportOutcome runExport(std::unique_ptr<QFileDevice> file, const QSOList &qsos);
    ImportOutcome runImport(const QString &path);

    // The file opened for writing (a QSaveFile for a regular file); none,
    // with the reason, for a target that must not be written or cannot be
    // opened.
    std::unique_ptr<QFileDevice> openTarget(const QString &path, QString *error) const;

private:
    QSOList readLines(const QStringList &pieces, ImportOutcome &outcome);
    void finishExport(const ExportOutcome &outcome, const QString &path);
    void finishImport(const ImportOutcome &outcome, const QString &path);
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    AdifJobHost &m_host;
    AdifImport &m_adifImport;
    AdifExport &m_adifExport;
    const LineLogFormat &m_format;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
