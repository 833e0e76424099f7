#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class OnlineLogbookSettings;
class OnlineLogbooks;
class URLSession;

// The HRDLOG client: inserts a logged contact into the operator's HRDLOG log,
// updates or deletes one, and reports the station on the air with its
// frequency, mode, radio and position. Every command is one form POST that
// carries the station call, the operator's upload code (a secret, never
// logged) and the program's name; the server's address is a setting.
// Requests leave from the service's serial queue; replies are judged on the
// main thread.
class HrdLogClient
{
public:
    enum Command { insert = 0, update = 1, remove = 2, onAir = 3 };

    struct Waits
    {
        std::chrono::milliseconds batchSpacing{500};
    };

    struct Transport
    {
        URLSession *session = nullptr; // every command (60 s, 90 s)
        DispatchQueuePtr queue;
        // Authorities trusted beside the system's (tests' own).
        QList<QSslCertificate> extraCaCertificates;
    };

    HrdLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport);
    HrdLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Waits waits);
    ~HrdLogClient();
    HrdLogClient(const HrdLogClient &) = delete;
    HrdLogClient &operator=(const HrdLogClient &) = delete;

    // Sends one command (insert, update, delete with a contact; the on-air
    // report without). Main thread.
    void postToHRDLOG(const QSORecord &qso, int command, bool notification, int qsosInBatch);
    // Judges a reply by its command's tag; *resultString is always set.
    static bool parseHRDLOGResult(const QByteArray &data, int command, QString *resultString);
    // The receive frequency as the on-air report sends it: whole hertz, the
    // fraction cut off, in 64 bits; 0 for no frequency.
    static qint64 onAirHertz(double megahertz);

    // ---- Menu commands (main thread) ----
    // The contacts are the table's selection, taken when the command starts;
    // each selected contact is sent.
    void uploadSelectedQSOToHRDLOG(const QSOList &selected);
    void updateSelectedQSOInHRDLOG(const QSOList &selected);
    void deleteSelectedQSOInHRDLOG(const QSOList &selected);
    void reportOnAirHRDLOG();

private:
    void sendSelected(const QSOList &selected, int command, const QString &nothingText, const QString &tooManyText);
    void judge(const QSORecord &qso, int command, bool notification, int qsosInBatch, const QString &station,
               const QByteArray &data, const QString &transportError);
    void showText(const QString &text);

    OnlineLogbooks &m_logbooks;
    OnlineLogbookSettings &m_settings;
    Transport m_transport;
    Waits m_waits;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
