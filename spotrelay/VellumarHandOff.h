#pragma once

#include "spotrelay/WebSpot.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class VellumarLink;

// Hands web spots and cluster lines to the running main program. A web spot
// goes as the notification "spotrelay_spot"; a cluster line as
// "spotrelay_line" to a main program that receives it, else by the scripting
// command processSpot. The echo lines go to the log view through echo().
class VellumarHandOff : public QObject
{
    Q_OBJECT

public:
    // The first main-program version with the two receivers: every version of
    // this system has them, so a line never goes by the scripting command and
    // loses the node's name on the way.
    static double firstVersionWithNotifications();

    explicit VellumarHandOff(VellumarLink &link, QObject *parent = nullptr);

    // Echoes the spot and posts it. Main thread.
    void sendSpot(const WebSpot &spot);
    // Hands one cluster line over; host is the node it came from. Runs on the
    // hand-off queue, so a slow main program delays only the next line.
    void sendSpotLineToVellumar(const QString &line, const QString &host);
    // Whether the main program runs; logs its version when log is set.
    bool appIsRunning(bool log);

    static QString echoLine(const WebSpot &spot);
    static QVariantMap spotDictionary(const WebSpot &spot);
    // A version text read as a decimal number: "6.10" is 6.1, "0.1.0" is 0.1.
    static double versionNumber(const QString &text);
    // The line as the scripting fallback carries it.
    static QString scriptSafeLine(QString line);

signals:
    void echo(const QString &text);
    void vellumarRunning(bool running);

private:
    VellumarLink &m_link;
};
