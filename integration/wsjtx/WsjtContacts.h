#pragma once

#include "integration/wsjtx/WsjtMessages.h"
#include "platform/InputRateLimit.h"
#include "records/QSOList.h"

#include <QByteArray>
#include <QString>

class WsjtIntakeHost;

// Contacts that WSJT-X, JTDX and JS8Call log. WSJT-X and JTDX send each
// contact twice, as a QSO Logged message and as a Logged ADIF message; the
// log-ADIF switch says which of the two is taken, and the other is ignored.
// JS8Call's "LOG.QSO" is always taken. A contact that repeats the one just
// before it (the same QSO Logged contact, the same ADIF text in any case) is
// dropped. At most contactsPerSecond contacts a second go to the log: a
// flood past that (no operator logs that fast) is refused, and logged once.
//
// Runs on the listener's queue, which alone touches the two guards.
class WsjtContacts
{
public:
    static constexpr int contactsPerSecond = 20;

    explicit WsjtContacts(WsjtIntakeHost &host);

    void messageQSOLogged(const QString &id, const QByteArray &data, bool logAdif, bool debug);
    void messageLoggedADIF(const QString &id, const QByteArray &data, bool logAdif, bool debug);
    void js8CallMessage(const QString &adifRecord, bool debug);

    // The contact of a QSO Logged message as it goes to the log.
    QSORecord qsoFromLogged(const WsjtQsoLogged &logged);
    // The ADIF text of a Logged ADIF message: ASCII only; empty when it holds
    // other bytes, which no ADIF record may.
    static QString adifText(const QByteArray &data);
    // The number at the start of a power text ("5W" is 5); 0 without one.
    static double power(const QString &text);

private:
    // False, after logging the flood's first refusal, when the contact is one
    // too many for this second.
    bool admitContact(const QString &source);

    WsjtIntakeHost &m_host;
    InputRateLimit m_contactLimit{contactsPerSecond};
    QSORecord m_lastQSOLogged;
    QString m_lastADIFStringLogged;
};
