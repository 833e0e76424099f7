#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <memory>

class RecordCompletionHost;
class OnlineLogbookSettings;
class OnlineLogbooks;
class URLSession;

// The QRZ Logbook client: inserts a logged contact into the operator's QRZ
// Logbook, replaces one that is already there, and downloads the contacts the
// logbook reports as confirmed, a page of 250 at a time, each page written to
// the reports folder and handed to the log's confirmation pass.
//
// Every request is a form POST to the API address (a setting) carrying the
// operator's key. Requests leave from the service's serial queues on the
// panel's sessions; replies are judged on the main thread.
//
// A download is a chain of pages: the next page asks for the records after
// the largest record number this chain has read, with the same MODSINCE
// date, once the log has worked the page in. The last-report date moves only
// when every page's file has been applied, to the date of the chain's first
// request.
class QrzLogbookClient
{
public:
    static constexpr int pageSize = 250;
    static constexpr int maxSelected = 100;

    // The waits of the page chain and of a batch of selected contacts.
    struct Waits
    {
        std::chrono::milliseconds beforePoll{250};
        std::chrono::milliseconds pollStep{200};
        std::chrono::milliseconds pollLimit{30000};
        std::chrono::milliseconds beforeNextPage{250};
        std::chrono::milliseconds batchSpacing{500};
    };

    struct Transport
    {
        URLSession *uploadSession = nullptr;   // inserts and replaces (30 s, 45 s)
        URLSession *downloadSession = nullptr; // confirmations (60 s, 90 s)
        DispatchQueuePtr uploadQueue;
        DispatchQueuePtr downloadQueue;
        // Authorities trusted beside the system's (tests' own).
        QList<QSslCertificate> extraCaCertificates;
    };

    QrzLogbookClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport);
    QrzLogbookClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Waits waits);
    ~QrzLogbookClient();
    QrzLogbookClient(const QrzLogbookClient &) = delete;
    QrzLogbookClient &operator=(const QrzLogbookClient &) = delete;

    // Insert (update off) or replace (update on) one contact. Main thread.
    void postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch);
    // Starts a download chain at _lastQRZLogIDRead. Main thread.
    void downloadQRZReport();
    // Splits a fetch reply: *recordCount and *resultString take its COUNT and
    // RESULT parts (unchanged when absent), *lastlogid is raised to the
    // largest APP_QRZLOG_LOGID of its records. Answers the reply with its
    // ADIF part decoded.
    static QString processQRZADIFString(const QString &reply, QString *recordCount, QString *resultString,
                                        qint64 *lastlogid, RecordCompletionHost *adifHost);

    // ---- Menu commands (main thread) ----
    void qrzConfirmations();
    // The contacts are the table's selection, taken when the command starts.
    void uploadSelectedQSOToQRZ(const QSOList &selected);
    void updateSelectedQSOInQRZ(const QSOList &selected);
    void qrzResetLastReport();

    qint64 lastQRZLogIDRead() const { return m_lastQRZLogIDRead; }
    void setLastQRZLogIDRead(qint64 logid) { m_lastQRZLogIDRead = logid; }
    // A download chain is under way (from its first request to its end).
    bool downloadRunning() const { return m_chain != nullptr; }

private:
    struct Chain;
    void sendSelected(const QSOList &selected, bool update);
    void judgeUpload(const QSORecord &qso, bool update, bool notification, int qsosInBatch, const QString &record,
                     const QByteArray &data, const QString &transportError);
    void requestPage();
    void judgePage(const QByteArray &data, const QString &transportError, qint64 startedMs);
    void passFinished(quint64 chainId, bool applied);
    void finishChainWhenDone();
    void endChain();
    void pollBeforeNextPage(std::chrono::steady_clock::time_point began);
    bool readyForNextPage() const;
    void confirmationError(const QString &fieldText, const QString &statusText, const QString &report);
    void startRequest(URLSession *session, const DispatchQueuePtr &queue, const QByteArray &body,
                      std::function<void(const QByteArray &data, const QString &error)> judge);

    OnlineLogbooks &m_logbooks;
    OnlineLogbookSettings &m_settings;
    Transport m_transport;
    Waits m_waits;
    qint64 m_lastQRZLogIDRead = 0;
    std::unique_ptr<Chain> m_chain;
    quint64 m_chainCount = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
