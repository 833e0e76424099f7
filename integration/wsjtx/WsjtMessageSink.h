#pragma once

#include "integration/wsjtx/WsjtMessages.h"

#include <QByteArray>
#include <QString>

// What the listener knows of one sending instance from its last Status.
struct WsjtInstanceState
{
    QString id;
    bool hasStatus = false;
    double dialMegahertz = 0.0;
    QString mode;
    QString dxCall;
};

// Where the listener hands what becomes spots and contacts. All calls come on
// the listener's queue, one at a time. Every answer here is that of an absent
// receiver: the message is read, checked and logged, and goes no further.
class WsjtMessageSink
{
public:
    virtual ~WsjtMessageSink() = default;

    // A Decode: `datagram` is the whole datagram, kept for the Reply.
    virtual void decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram)
    {
        (void)instance, (void)decode, (void)datagram;
    }
    // A Status whose DX call differs from the one the instance had.
    virtual void dxCallChanged(const WsjtInstanceState &instance, const WsjtStatus &status)
    {
        (void)instance, (void)status;
    }
    // The message data of a QSO Logged and of a Logged ADIF message.
    virtual void qsoLogged(const QString &id, const QByteArray &data) { (void)id, (void)data; }
    virtual void loggedAdif(const QString &id, const QByteArray &data) { (void)id, (void)data; }
    // The ADIF record (no end-of-record tag) of a JS8Call "LOG.QSO".
    virtual void js8CallMessage(const QString &adifRecord) { (void)adifRecord; }
    // A Close: what was pending for the program is dropped.
    virtual void closed() {}
    // Listening began or ended; the two-hour maintenance.
    virtual void listeningStarted() {}
    virtual void listeningStopped() {}
    virtual void maintainCalls() {}
};
