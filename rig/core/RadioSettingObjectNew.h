#pragma once

#include <QCborMap>
#include <QString>

// One radio set: the port, model and line settings the operator keeps for
// one radio. A new set has every text empty, every number 0 and every flag
// false; an empty port type marks a set that was never filled.
struct RadioSettingObjectNew
{
    static constexpr const char *className = "RadioSettingObjectNew";

    QString settingName;
    QString portType;
    QString portName;
    QString driverName;
    QString pttMethodName;
    QString cwMethodName;
    QString pttPortName;
    QString speechChannel;
    QString customName;
    QString boundGuiClient;
    int icomAddress = 0;
    int baudRate = 0;
    int stopBits = 0;
    double volume = 0.0;
    double squelch = 0.0;
    double commandDelay = 0.0;
    double splitDelay = 0.0;
    bool reportPower = false;
    bool enableMKIIDecoding = false;
    bool autoTuneModeFirst = false;
    bool runPollInThread = false;
    bool sendIcomFilterWidth = false;
    bool requiresIcomEcho = false;
    bool dtr = false;
    bool rts = false;

    bool isEmpty() const { return portType.isEmpty(); }

    // The archived object; a missing or mistyped key reads as no text, 0 or false.
    QCborMap encodeWithCoder() const;
    static RadioSettingObjectNew initWithCoder(const QCborMap &coder);
};
