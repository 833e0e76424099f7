#pragma once

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>

class QIODevice;

// Brings one reference-data file up to the server's copy. The server's
// "Last-Modified" date decides, and becomes the local file's modification
// date, so the next check compares like with like. Requests block the calling
// thread (meant for the update queue, never the main thread).
class DataFileUpdater
{
public:
    using StatusCallback = std::function<void(const QString &text)>;

    struct Settings
    {
        int requestMSecs = 30000;   // no byte for this long (idle)
        int resourceMSecs = 45000;  // a whole transfer; 0: no limit
        qint64 maxBodyBytes = qint64(512) << 20;
        // Trusted besides the system's authorities (a private update server).
        QList<QSslCertificate> extraCaCertificates;
    };

    enum Result { ServerFailed = -1, Unchanged = 0, Updated = 1 };

    // How one GET ended; ok only for a complete answer with a 2xx status.
    struct Fetch
    {
        bool ok = false;
        int status = 0;
        bool timedOut = false;
        qint64 bytes = 0;
        QString error;
        // No HTTP answer came at all, or it stopped coming: the server
        // cannot be reached (an error status is an answer).
        bool unreachable() const { return status == 0 || timedOut; }
    };

    DataFileUpdater();
    explicit DataFileUpdater(Settings settings);

    // -1: the server gave no usable date, or (with leastSize) a body too
    // small to be the list; 0: the local copy is current, or the download or
    // write failed; 1: a newer copy replaced the local one. In every case but
    // 1 the previous file stays as it was: the body goes to a temporary file
    // that replaces the local copy only once it is whole. statusCallback, when
    // given, gets "Downloading Newer <name>".
    int checkForDBUpdates(const QString &remoteURL, const QString &localPath,
                          const StatusCallback &statusCallback = {}, qint64 leastSize = 0) const;

    // The server's modification date from a HEAD request; invalid when none.
    QDateTime remoteFileModDate(const QString &remoteURL) const;

    // Streams the body of a GET into sink (failures are logged under the caller's name).
    Fetch get(const QString &remoteURL, QIODevice &sink, const QString &caller) const;

    // PEM certificates of a file, for Settings::extraCaCertificates; none when unreadable.
    static QList<QSslCertificate> certificatesFromFile(const QString &path);

private:
    Settings m_settings;
};
