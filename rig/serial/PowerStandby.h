#pragma once

#include <QByteArray>
#include <QString>

class RadioConnectionChecks;
class SerialRadioPort;

// Wakes a radio before identification and puts it into standby at quit, by
// model. Answers how long the caller must leave the radio alone before
// talking to it again.
class PowerStandby
{
public:
    struct Line
    {
        // The modem lines the radio set raises on the port.
        bool dtr = false;
        bool rts = false;
    };

    PowerStandby(SerialRadioPort &port, RadioConnectionChecks &connections);

    // standby NO switches the radio on. 0 and nothing sent when the port is
    // not open.
    double setPowerStandby(int radioType, bool standby, Line lines, bool debug);

private:
    double yaesuNewGeneration(bool standby, bool debug);
    double wakeThen(const QByteArray &off, double pauseSeconds, bool standby, double wait);
    double kenwood(const QString &title, bool standby, Line lines);
    double yaesuFT817(bool standby);
    double hamlib(bool standby);
    void send(const QByteArray &command);

    SerialRadioPort &m_port;
    RadioConnectionChecks &m_connections;
};
