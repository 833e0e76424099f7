#pragma once

#include "spotrelay/WebSpot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One web spot service, asked at its period while its box is on. Its spots
// leave one at a time, a tenth of a second apart, so a first long answer
// does not flood the main program. Main thread.
class WebSpotPoller : public QObject
{
    Q_OBJECT

public:
    using Parser = std::function<QList<WebSpot>(const QByteArray &data, bool flag)>;

    struct Service
    {
        QString name;        // "pota": the log lines' "potaTimer:"
        double periodSeconds = 30.0;
        QString path;        // "/spot/activator"
        // WSPRnet counts its period from the request, the others from the answer.
        bool renewOnRequest = false;
    };

    static constexpr int pauseBetweenSpotsMsecs = 100;

    WebSpotPoller(Service service, QNetworkAccessManager &network, Parser parser, QObject *parent = nullptr);

    // The one-second tick: host is the service's address setting, flag the
    // skimmer or "-@" box as it stands now.
    void tick(bool enabled, const QString &host, bool flag);
    bool requestInFlight() const { return m_reply != nullptr; }

signals:
    void spotFound(const WebSpot &spot);

private:
    void answered(QNetworkReply *reply, bool flag);
    void sendNext();

    Service m_service;
    QNetworkAccessManager &m_network;
    Parser m_parser;
    // The distant past: every enabled poller asks at its first tick.
    qint64 m_lastPollTime = 0;
    QNetworkReply *m_reply = nullptr;
    QList<WebSpot> m_waiting;
    QTimer m_pause;
};
