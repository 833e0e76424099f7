#pragma once

#include "platform/DispatchQueue.h"
#include "records/QSOList.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// One export of the report list to a text file: the header line of the
// visible column identifiers, then one line per contact. Tab-separated, or
// comma-separated with each field in double quotes; every field is followed
// by its separator and every line by a line feed.
//
// The list and the visible columns are copied when the export starts, so a
// re-sort, a new report or a closed window while it runs changes nothing in
// the file. A field's own quotes are doubled in the comma-separated form and
// its TABs and line breaks become blanks in the tab-separated one, so that a
// spreadsheet reads the columns as written.
//
// start() opens the file and writes the header on the calling (main) thread;
// the records follow on the background queue, and progress and the end are
// reported on the main queue.
class ReportExport
{
public:
    struct Listener
    {
        // The running count, from a main-queue task per record.
        std::function<void(int written, int total)> progress;
        // The end; `failure` is empty when every byte reached the disk.
        std::function<void(int written, int total, const QString &failure)> finished;
    };

    struct Request
    {
        QSOList qsos;
        QStringList visibleColumns;
        bool csv = false;
        bool kmDistance = false;
    };

    // False (with the reason) when the file cannot be created; then nothing
    // is queued and no file is left behind by us.
    static bool start(const QString &path, Request request, DispatchQueuePtr background, Listener listener,
                      QString *error);

    static QByteArray field(const QString &value, bool csv);
    static QByteArray headerLine(const QStringList &columns, bool csv);
    static QByteArray recordLine(const QSOObject &qso, const QStringList &columns, bool csv, bool kmDistance);

private:
    static void writeRecords(const std::shared_ptr<QFile> &file, const Request &request, const Listener &listener,
                             QString headerFailure);
};
