#pragma once

#include "log/exchange/LineFileJob.h"
#include "log/exchange/LineLogFormat.h"

#include <QByteArray>
#include <QString>
#include <memory>

class RecordCompletionHost;
class AdifExport;
class AdifImport;
class AdifJobHost;
class QFileDevice;
class QSODataSource;

// The tab-separated log file ("log.dat"): a header line of 36 column names,
// then one contact per line, every field followed by a tab, lines ended by a
// line feed; texts in UTF-8, numbers with a point whatever the user's locale,
// dates "yyyyMMdd HHmmss" UTC. Tabs and line ends inside a text are written as
// blanks, so the columns and lines stay where they are. The import reads
// UTF-8, or Mac OS Roman when the bytes are not UTF-8, and completes each
// contact's bands and own station as the entry panel would.
//
// The export and import are jobs of LineFileJob; the line reader is also the
// way in for a single line handed over by a script.
class TabSeparatedLog : public LineLogFormat
{
public:
    static constexpr int columnCount = 36;

    TabSeparatedLog(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                    AdifImport &adifImport, AdifExport &adifExport);
    ~TabSeparatedLog() override;

    // The export panel's completion (main thread): opens the file and writes
    // the contacts (a snapshot of those selected or shown) on the export
    // queue; false, after telling the user, when it cannot be opened.
    bool exportOldLogFile(const QString &path, const QSOList &qsos);
    // The import panel's completion (main thread): imports on the import queue.
    void importOldLogFile(const QString &path);

    // The jobs, on the thread that calls them.
    LineFileJob::ExportOutcome exportOldLogThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos);
    LineFileJob::ImportOutcome importOldLogThread(const QString &path);

    // The header line, with its line feed.
    static QByteArray headerLine();
    // One contact as one line, with its line feed.
    static QByteArray exportQSOtoOldLog(const QSOObject &qso);
    // One line without line ends into the empty contact, completed; Read when
    // the log can take it.
    LineVerdict readLogString(const QString &line, QSOObject *qso) const;
    // The same, then adds the contact to the log (sortAndReload re-sorts and
    // reloads the table after it); true when it entered the log.
    bool importLogString(const QString &line, const QSORecord &qso, bool sortAndReload);
    // The text before the first "-": the call without its suffix.
    static QString stripSuffix(const QString &text);

    // LineLogFormat
    const Texts &texts() const override;
    QByteArray header() const override { return headerLine(); }
    std::optional<QByteArray> lineForQSO(const QSOObject &qso) const override { return exportQSOtoOldLog(qso); }
    // Cut at carriage returns when that gives more pieces, else at line
    // feeds; a text of one piece gives none.
    QStringList splitLines(const QString &text) const override;
    LineVerdict readLine(const QString &line, QSOObject *qso) const override { return readLogString(line, qso); }

private:
    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    LineFileJob m_job;
};
