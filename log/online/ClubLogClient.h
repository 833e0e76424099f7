#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

class OnlineLogbookSettings;
class OnlineLogbooks;
class QNetworkRequest;
class URLSession;

// The Club Log client: uploads one contact as a form field (after logging,
// or when one contact is selected), several selected contacts as one ADIF
// file in a multipart form, deletes contacts one request each, and updates
// contacts by deleting them and uploading them again once every delete has
// been answered.
//
// The server's address and the program's application key are settings; the
// key and the password are never logged. Requests leave from the service's
// serial queue; answers are judged on the main thread, where a non-2xx
// answer is a failure whatever its text.
class ClubLogClient
{
public:
    static constexpr int maxSelected = 100;
    static inline const char *const boundary = "AaB03x";
    static inline const char *const uploadFileName = "Vellumar.ADI";

    struct Transport
    {
        URLSession *fileSession = nullptr;     // file uploads (10 s, 15 s)
        URLSession *realTimeSession = nullptr; // real-time uploads and deletes (30 s, 45 s)
        DispatchQueuePtr queue;
        // Authorities trusted beside the system's (tests' own).
        QList<QSslCertificate> extraCaCertificates;
        // Where a file upload's file is made; empty: the system's.
        QString temporaryFolder;
    };

    // What the multipart form's text fields carry.
    struct FormFields
    {
        QString email;
        QString password;
        QString callsign;
        QString api;
    };

    ClubLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport);
    ~ClubLogClient();
    ClubLogClient(const ClubLogClient &) = delete;
    ClubLogClient &operator=(const ClubLogClient &) = delete;

    // "Uploaded to Club Log <yyyy-MM-dd HH:mm>" ("Updated in ..."), UTC.
    static QString clubLogCommentsTimeStamp(bool updating);

    // ---- Jobs (main thread) ----
    void postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int qsosInBatch);
    void postQSOsToClubLog(const QSOList &qsos, bool notification, bool updating);
    void postDeleteClubLogQSOs(const QSOList &qsos, bool thenUpload);

    // ---- Menu commands on the table's selection (main thread) ----
    void uploadSelectedQSOsToClubLog(const QSOList &selected);
    void updateQSOOnClubLog(const QSOList &selected);
    void deleteQSOOnClubLog(const QSOList &selected);

    // ---- Request bodies ----
    QByteArray realTimeBody(const QString &adif) const;
    // Empty when the contact has no band to name.
    QByteArray deleteBody(const QSOObject &qso) const;
    // The form fields of a file upload, each followed by the delimiter.
    static void addMultipartVarsToBody(QByteArray &body, const QByteArray &boundary, const QString &fileName,
                                       bool merge, const FormFields &fields);
    // One file part and the closing delimiter; the request's Content-Type
    // and Content-Length follow the whole body.
    static void addMultipartDataToBody(QByteArray &body, QNetworkRequest &request, const QByteArray &data,
                                       const QString &fieldName, const QString &fileName, const QString &contentType,
                                       const QByteArray &boundary);
    // "20M" gives "20", "70CM" gives "70": letters trimmed from both ends.
    static QString bandId(const QString &band);

private:
    struct Answer;
    struct DeleteRun;
    void startRequest(URLSession *session, const QString &path, QNetworkRequest request, const QByteArray &body,
                      std::function<void(const Answer &)> judge);
    QNetworkRequest formRequest(const QByteArray &body) const;
    void judgeRealTime(const QSORecord &qso, bool updating, bool notification, int qsosInBatch, const Answer &answer);
    void realTimeRefused(const QSORecord &qso, bool updating, int qsosInBatch, const QString &reply,
                         const QString &fieldText);
    void judgeFileUpload(const QSOList &sent, int given, bool notification, bool updating, const Answer &answer);
    void judgeDelete(const QSORecord &qso, int index, const std::shared_ptr<DeleteRun> &run, const Answer &answer);
    void deleteAnswered(const std::shared_ptr<DeleteRun> &run);
    void fileUploadFailed(const QString &text, const QString &report, int given);
    void stamp(const QSOList &qsos, bool updating, const QString &caller);
    bool askBeforeMany(const QSOList &selected, const QString &verb, std::function<void()> goOn);

    OnlineLogbooks &m_logbooks;
    OnlineLogbookSettings &m_settings;
    Transport m_transport;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
