/*
 * Writes a report to a file in two stages. start() opens the file and writes the header, then
 * hands file, request and listener to a background task, where writeRecords() adds the lines and
 * reports back through the main queue. Both stages build lines from field(), which frames a single
 * value. The first write failure is remembered and travels to the final callback, since start()
 * has long returned by then.
 */
#include "awards/report/ReportExport.h"

#include "awards/report/ReportFields.h"
#include "platform/DebugLog.h"

bool ReportExport::start(const QString &path, Request request, DispatchQueuePtr background, Listener listener,
                         QString *error)
{
    // Shared ownership keeps the file open after start() returns, until the background task is
    // done with it.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file->errorString();
        debugLog(QStringLiteral("exportReport: Failed to open report file, Error:%1 path:%2")
                     .arg(file->errorString(), path));
        return false;
    }
    debugLog(QStringLiteral("exportReport: exporting %1 QSOs to path:%2").arg(request.qsos.size()).arg(path));
    const QByteArray header = headerLine(request.visibleColumns, request.csv);
    QString headerFailure;
    // A failed header does not make start() return false; the text goes along to the writer and
    // ends up in the finished callback.
    if (file->write(header) != header.size())
        headerFailure = file->errorString();
    background->async([file, request = std::move(request), listener = std::move(listener), headerFailure] {
        writeRecords(file, request, listener, headerFailure);
    });
    return true;
}

void ReportExport::writeRecords(const std::shared_ptr<QFile> &file, const Request &request, const Listener &listener,
                                QString failure)
{
    auto written = std::make_shared<std::atomic<int>>(0);
    const int total = int(request.qsos.size());
    for (const QSORecord &qso : request.qsos) {
        const QByteArray line = recordLine(*qso, request.visibleColumns, request.csv, request.kmDistance);
        // After the first failure nothing more is written, but the loop still counts the remaining
        // records. The count therefore says how many were handled, and `failure` says whether the
        // file is whole.
        if (failure.isEmpty() && file->write(line) != line.size())
            failure = file->errorString();
        written->fetch_add(1);
        // The counter is read when the task runs, not when it is queued. If three records are done
        // before the first task gets its turn, that task already reports 3.
        DispatchQueue::main()->async([listener, written, total] {
            if (listener.progress)
                listener.progress(written->load(), total);
        });
    }
    // Buffered bytes meet a full disk only here.
    if (!file->flush() && failure.isEmpty())
        failure = file->errorString();
    file->close();
    if (file->error() != QFileDevice::NoError && failure.isEmpty())
        failure = file->errorString();
    if (!failure.isEmpty())
        debugLog(QStringLiteral("exportReport: writing %1 failed: %2").arg(file->fileName(), failure));
    DispatchQueue::main()->async([listener, written, total, failure] {
        if (listener.finished)
            listener.finished(written->load(), total, failure);
    });
}

// In the comma form, say "hi" becomes "say ""hi""" followed by a comma. In the tab form a CR LF
// pair becomes two blanks, as characters are replaced one for one.
QByteArray ReportExport::field(const QString &value, bool csv)
{
    if (csv) {
        QString quoted = value;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return '"' + quoted.toUtf8() + "\",";
    }
    QString plain = value;
    for (QChar &c : plain) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return plain.toUtf8() + '\t';
}

QByteArray ReportExport::headerLine(const QStringList &columns, bool csv)
{
    QByteArray line;
    for (const QString &column : columns)
        line += field(column, csv);
    return line + '\n';
}

QByteArray ReportExport::recordLine(const QSOObject &qso, const QStringList &columns, bool csv, bool kmDistance)
{
    QByteArray line;
    for (const QString &column : columns) {
        const QString text = ReportFields::exportText(qso, column, kmDistance);
        // Null and empty differ here: an empty text still writes its frame, which keeps later
        // fields in their columns, while a null one writes nothing at all.
        if (!text.isNull())
            line += field(text, csv);
    }
    return line + '\n';
}
