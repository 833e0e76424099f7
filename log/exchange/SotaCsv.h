#pragma once

#include "log/exchange/LineFileJob.h"
#include "log/exchange/LineLogFormat.h"
#include "reference/Summit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class RecordCompletionHost;
class AdifExport;
class AdifImport;
class AdifJobHost;
class QFileDevice;
class QSODataSource;

// The SOTA (summits) award's CSV log: one contact per line, no header.
// The export writes the version-2 form
//   V2,own call,own summit,dd/MM/yyyy,HHmm,<MHz>MHz,mode,call[,summit][,comment]
// ended by CR LF, for every contact with a summit on either side, oldest
// first (by the end time, else the start). A comment holding a comma, tab or
// quote is quoted with its quotes doubled; line ends inside a text become
// blanks. The import reads that form and the unmarked older one (own call
// first); quoted fields are read as RFC 4180 reads them, and the comment is
// everything from its column on, so commas of an unquoted comment survive.
class SotaCsv : public LineLogFormat
{
public:
    using SummitLookup = std::function<SummitPtr(const QString &code)>;

    // A line's fields and the separator they were cut at.
    struct Fields
    {
        QStringList values;
        QChar separator = QLatin1Char(',');
        bool quoted = false;
    };

    SotaCsv(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, AdifImport &adifImport,
            AdifExport &adifExport, SummitLookup getSummit);
    ~SotaCsv() override;

    // The panels' completions (main thread), as for the tab-separated file.
    bool exportSotaFile(const QString &path, const QSOList &qsos);
    void importSotaFile(const QString &path);

    // The jobs, on the thread that calls them.
    LineFileJob::ExportOutcome exportSotaThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos);
    LineFileJob::ImportOutcome importSotaThread(const QString &path);

    // One contact's line with CR LF; none (with a debug line) for a contact
    // without a summit on either side or without a time.
    static std::optional<QByteArray> exportQSO(const QSOObject &qso);
    // The SOTA word of a log mode: "Other" for none, the SOTA mode table's
    // entry, else the mode itself.
    static QString sotaModeText(const QString &mode);
    // Cut at commas, or at tabs when that gives more fields; a line holding a
    // double quote is read as RFC 4180 reads quoted fields.
    static Fields splitSotaLine(const QString &line);

    // One line without line ends into the empty contact, completed; Read when
    // the log can take it.
    LineVerdict readSotaString(const QString &line, QSOObject *qso) const;
    // The same, then adds the contact to the log; true when it entered it.
    bool importSotaString(const QString &line, const QSORecord &qso, bool sortAndReload);

    // LineLogFormat
    const Texts &texts() const override;
    QByteArray header() const override { return {}; }
    QSOList exportOrder(const QSOList &qsos) const override;
    std::optional<QByteArray> lineForQSO(const QSOObject &qso) const override { return exportQSO(qso); }
    QStringList splitLines(const QString &text) const override;
    LineVerdict readLine(const QString &line, QSOObject *qso) const override { return readSotaString(line, qso); }

private:
    void takeSummitPosition(QSOObject *qso) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    SummitLookup m_getSummit;
    LineFileJob m_job;
};
