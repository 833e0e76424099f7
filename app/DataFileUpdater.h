#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Brings one reference-data file up to the server's copy. The server's
// "Last-Modified" date decides, and becomes the local file's modification
// date, so the next check compares like with like. Requests block the calling
// thread (meant for the update queue, never the main thread).
class DataFileUpdater
{
public:
    using StatusCallback = std::function<void(const QString &text)>;

    struct Timeouts
    {
        int requestMSecs = 30000;   // no answer at all
        int resourceMSecs = 45000;  // a whole transfer
    };

    enum Result { ServerFailed = -1, Unchanged = 0, Updated = 1 };

    DataFileUpdater();
    explicit DataFileUpdater(Timeouts timeouts);

    // -1: the server gave no usable date (or, with leastSize, an answer that
    // is too small to be the list); 0: the local copy is current, or the
    // download or write failed (the old file stays); 1: a newer copy replaced
    // the local one. statusCallback, when given, gets "Downloading Newer <name>".
    int checkForDBUpdates(const QString &remoteURL, const QString &localPath,
                          const StatusCallback &statusCallback = {}, qint64 leastSize = 0) const;

    // The server's modification date from a HEAD request; invalid when none.
    QDateTime remoteFileModDate(const QString &remoteURL) const;

private:
    bool download(const QString &remoteURL, QByteArray &body) const;
    static bool replaceFile(const QString &localPath, const QByteArray &body);

    Timeouts m_timeouts;
};
