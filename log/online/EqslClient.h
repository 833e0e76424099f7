#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class OnlineLogbookSettings;
class OnlineLogbooks;
class URLSession;

// The eQSL client: uploads a logged contact to the operator's eQSL account
// and downloads the contacts eQSL reports as confirmed since the last report,
// for the log's confirmation pass.
//
// Every request is a GET with every value in the query, the user name and
// password among them; so requests go over https only and their addresses are
// never logged or shown with the query. A download is two requests: the inbox
// page prepares a file and names it, and the file is fetched a second later.
// The last report moves, to the time of the inbox request, only once the
// confirmation pass has applied the file. Requests leave from the service's
// serial queues; replies are judged on the main thread.
class EqslClient
{
public:
    struct Waits
    {
        std::chrono::milliseconds beforeFile{1000};
        std::chrono::milliseconds batchSpacing{500};
    };

    struct Transport
    {
        URLSession *session = nullptr; // uploads and downloads (60 s, 90 s)
        DispatchQueuePtr uploadQueue;
        DispatchQueuePtr downloadQueue;
        // Authorities trusted beside the system's (tests' own).
        QList<QSslCertificate> extraCaCertificates;
    };

    EqslClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport);
    EqslClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Waits waits);
    ~EqslClient();
    EqslClient(const EqslClient &) = delete;
    EqslClient &operator=(const EqslClient &) = delete;

    // Uploads one contact; update is accepted and not used. Main thread.
    void postNewQSOToeQSLRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch);
    // The status line of an upload reply: its first line holding "Result:",
    // "Error:" or "Warning:", without markup or line breaks; empty when none.
    static QString parseeQSLReturn(const QByteArray &data);
    // Asks the inbox for the confirmations since the last report, fetches
    // the prepared file and hands it to the log. Main thread.
    void downloadeQSLReport();
    // The prepared file's name in an inbox reply: from the end of the first
    // "downloadedfiles" to the first ".adi" followed by a double quote;
    // empty when either is missing or out of order.
    static QString downloadFileName(const QString &reply);
    // A name the file address may take: letters, digits, "_", ".", "-" and
    // "/" only, and no "..".
    static bool safeDownloadFileName(const QString &name);

    // ---- Menu commands (main thread) ----
    void eqslConfirmations();
    // The contacts are the table's selection, taken when the command starts.
    void uploadSelectedQSOToeQSL(const QSOList &selected);
    void eqslResetLastReport();

    // A download is under way (from the inbox request to its end).
    bool downloadRunning() const { return m_download != nullptr; }

private:
    struct Download;
    struct Credentials
    {
        QString username;
        QString password;
        QString nickname; // empty when not used
    };
    Credentials credentials() const;
    QUrl serviceUrl(const QString &path, const QList<QPair<QString, QString>> &query, QString *refusal) const;
    // decode, when given, turns the reply into text on the session's thread;
    // judge gets the reply, that text and the error on the main thread.
    using Decode = std::function<QString(const QByteArray &data)>;
    using Judge = std::function<void(const QByteArray &data, const QString &text, const QString &error)>;
    void startRequest(const DispatchQueuePtr &queue, const QUrl &url, Decode decode, Judge judge);
    void judgeUpload(const QSORecord &qso, const QString &nickname, bool notification, int qsosInBatch,
                     const QString &record, const QByteArray &data, const QString &transportError);
    void uploadFailed(const QString &text, const QString &report, int qsosInBatch);
    void judgeInbox(const QString &text);
    void judgeFile(const QString &text);
    void passFinished(quint64 downloadId, bool applied);
    void showDownloadText(const QString &text, bool statusLineToo);
    void endDownload();

    OnlineLogbooks &m_logbooks;
    OnlineLogbookSettings &m_settings;
    Transport m_transport;
    Waits m_waits;
    std::unique_ptr<Download> m_download;
    quint64 m_downloadCount = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
