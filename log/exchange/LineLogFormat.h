#pragma once

#include "records/QSOList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QSOObject;

// A log format of one contact per text line (the tab-separated log file,
// SOTA CSV): what LineFileJob needs to write and read it. The job holds the
// busy mark, walks the list, polls Escape, shows progress and adds the read
// contacts; the format only turns contacts into lines and lines into
// contacts. Every method may be called from the export and import queues.
class LineLogFormat
{
public:
    // The texts the user sees of one format's jobs.
    struct Texts
    {
        QString formatName;       // in the loading progress and alerts: "log.dat"
        QString exportFailed;     // title of the failed-export alert
        QString importTitle;      // title of the import alerts
        QString stoppedImporting; // Escape's alert during the import
        QString importedStatus;   // %1 count, %2 log name, %3 log size
        QString exportJob;        // names of the jobs in debug lines
        QString importJob;        // ... and in the change announcement
    };

    // What reading one line gave.
    struct LineVerdict
    {
        enum class Kind { Read, Skipped, Rejected };
        Kind kind = Kind::Rejected;
        QString why; // for a rejected line, said to the user

        static LineVerdict read() { return {Kind::Read, {}}; }
        static LineVerdict skipped() { return {Kind::Skipped, {}}; }
        static LineVerdict rejected(const QString &why) { return {Kind::Rejected, why}; }
    };

    virtual ~LineLogFormat() = default;

    virtual const Texts &texts() const = 0;
    // Written before the first contact; may be empty.
    virtual QByteArray header() const = 0;
    // Written after the last contact written, also after Escape, so the file
    // stays whole; may be empty.
    virtual QByteArray footer() const { return {}; }
    // Escape's alert during the export.
    virtual QString stoppedExporting() const { return QStringLiteral("Stopped Exporting QSOs"); }
    // The status line while the export runs (count walked so far) and after
    // it (count walked, the log's file name and full path).
    virtual QString exportProgress(int count, const QString &logPath) const;
    virtual QString exportedStatus(int count, const QString &logName, const QString &logPath) const;
    // The contacts in the order they are written.
    virtual QSOList exportOrder(const QSOList &qsos) const { return qsos; }
    // One contact's line with its line end; none when it is left out.
    virtual std::optional<QByteArray> lineForQSO(const QSOObject &qso) const = 0;

    // The file's text cut into lines; a piece may still hold line ends.
    virtual QStringList splitLines(const QString &text) const = 0;
    // One line without line ends into an empty contact, completed and checked
    // as the log wants it; Read only for a contact the log can take.
    virtual LineVerdict readLine(const QString &line, QSOObject *qso) const = 0;
};
