#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class OnlineLogbookHost;
class QSODataSource;

// What the clients of the online logbooks share: the tests that say whether
// a service is in use and whether its credentials are complete, the check of
// a contact's own call, the stamps written into a contact after an upload,
// the one way every upload and download reports failure, the running marks of
// the confirmation downloads and the report files they write.
//
// Main thread, except the running marks, which any thread may read.
class OnlineLogbooks
{
public:
    // The length of a QRZ Logbook key.
    static constexpr int qrzKeyLength = 19;
    // Modal alerts are asked for below this many contacts in one batch.
    static bool alertFor(int qsosInBatch) { return qsosInBatch < 2; }

    OnlineLogbooks(OnlineLogbookHost &host, QSODataSource &dataSource);
    OnlineLogbooks(const OnlineLogbooks &) = delete;
    OnlineLogbooks &operator=(const OnlineLogbooks &) = delete;

    OnlineLogbookHost &host() const { return m_host; }
    QSODataSource &dataSource() const { return m_dataSource; }

    // ---- Reporting ----
    // A failed upload: a modal alert when showAlert is on and unattended
    // logging is off, else a notification.
    void logBookUploadError(const QString &title, const QString &error, bool showAlert);
    // A failed confirmation download: the alert when showAlert is on, else
    // a notification, whatever unattended logging says.
    void logBookConfirmationError(const QString &title, const QString &error, bool showAlert);

    // ---- Checks ----
    bool qrzLogInUse() const;
    // The key field holds a key of the right length: it becomes the key
    // every request sends. level: 1 for one contact or a menu command, the
    // batch size, 12 from the all-confirmations command.
    bool qrzPrefsHaveBeenSet(int level);
    // The key accepted by the last successful check.
    QString qrzUploadAPIKey() const { return m_qrzUploadAPIKey; }
    // True (after reporting it) when the contact's own call is empty or not
    // the station call, letter case aside.
    bool missingMyCall(const QString &label, const QSOObject &qso, bool showAlert);
    // The station call, the Club Log password and e-mail are all set.
    bool clubLogInUse() const;
    // Each of them set, else the operator is told what is missing; on
    // success their values are kept for the requests.
    bool clubLogPrefsHaveBeenSet(int level);
    struct ClubLogCredentials
    {
        QString stationCallSign;
        QString password;
        QString email;
    };
    const ClubLogCredentials &clubLogCredentials() const { return m_clubLog; }
    // The station call and the eQSL password are set.
    bool eqslInUse() const;
    // The eQSL user name and password are set, else the operator is told
    // which is missing.
    bool eQSLPrefsHaveBeenSet(int level);
    // The station call and the HRDLOG upload code are set.
    bool hrdLogInUse() const;
    // The station call and the upload code are set, else the operator is
    // told which is missing.
    bool HRDLOGPrefsHaveBeenSet(int level);

    // ---- Stamps ----
    // "Uploaded to <service> <yyyy-MM-dd HH:mm>" ("Updated in ..." for an
    // update), the time in UTC.
    static QString timeStamp(const QString &service, bool update, const QDateTime &now);
    QString qrzUploadCommentsTimeStamp(bool update) const;
    QString eQSLCommentsTimeStamp() const;
    QString HRDLOGCommentsTimeStamp() const;
    // Appends the stamp to the contact's qsl_sent (", " after earlier text),
    // saves it and has the table show it; false when the save failed.
    bool stampQslSent(const QSORecord &qso, const QString &stamp, const QString &caller);
    // The stamp added to a field's text: the whole text when it was empty.
    static QString withStamp(const QString &before, const QString &stamp);
    enum StampField { commentsField = 1, qslSentField = 2 };
    // Adds the stamp to the chosen fields of each contact, saves them
    // together and has the table show them; false when the save failed.
    bool stampContacts(const QSOList &qsos, const QString &stamp, int fields, const QString &caller);

    // ---- Commands on the table's selection ----
    // The most contacts one command sends.
    static constexpr int maxSelected = 100;
    // True when 1 to 100 contacts are selected; else the "Nothing Selected"
    // alert with nothingText or the "Too Many Selected" alert with
    // tooManyText, whose "%1" is the limit.
    static bool selectionAccepted(const QSOList &selected, const QString &nothingText, const QString &tooManyText,
                                  const QString &origin);
    // Sends the contacts taken when the command started, so a list changed
    // meanwhile never sends another one: one contact at once, with a batch
    // size of 1; more on the main queue one after another, spacing apart,
    // each with the batch's size. Nothing more is sent once alive has gone.
    static void sendEach(const QSOList &selected, std::chrono::milliseconds spacing, const std::weak_ptr<int> &alive,
                         const std::function<void(const QSORecord &qso, int qsosInBatch)> &send);

    // ---- Upload files ----
    // The contact as one ADIF record without header, written into a new
    // temporary file named from its call and the service word and read
    // back; the file is removed once read. On failure *openError ("<errno>
    // <text>") or *readError is set and *path names the file.
    // extraFields is ready-made ADIF written into the record.
    bool uploadRecordText(const QSOObject &qso, const QString &serviceWord, QString *record, QString *path,
                          QString *openError, QString *readError, const QString &extraFields = QString()) const;

    // ---- Confirmation downloads ----
    // Writes a service's confirmations as "<reports folder>/<prefix>_<local
    // yyyyMMdd_HHmmss>.adi" (UTF-8, atomically); the path, or empty with the
    // reason in *error.
    QString writeConfirmationReport(const QString &prefix, const QString &text, QString *error) const;

    // Set while a confirmation download of the service runs (set by the
    // all-confirmations command, cleared at every end of the download).
    std::atomic_bool &qrzlConfirmationsRunning() { return m_qrzlConfirmationsRunning; }
    std::atomic_bool &eqslConfirmationsRunning() { return m_eqslConfirmationsRunning; }
    std::atomic_bool &lotwConfirmationsRunning() { return m_lotwConfirmationsRunning; }

private:
    OnlineLogbookHost &m_host;
    QSODataSource &m_dataSource;
    QString m_qrzUploadAPIKey;
    ClubLogCredentials m_clubLog;
    std::atomic_bool m_qrzlConfirmationsRunning{false};
    std::atomic_bool m_eqslConfirmationsRunning{false};
    std::atomic_bool m_lotwConfirmationsRunning{false};
};
