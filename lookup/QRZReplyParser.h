#pragma once

#include "lookup/LookupHost.h"
#include "lookup/QRZHost.h"
#include "lookup/QRZRecordMapping.h"

#include <QByteArray>
#include <QString>

class LookupDispatcher;
class QRZSession;

// The QRZ XML parse entry: turns one reply, fresh or from the reply cache,
// into the spot and its lookup record, follows the session's key and error
// ("Not found", an expired session), and reads the key request's reply. The
// reply is outside data: it is read with the XML reader's limits, never
// changed, and logged only without its key.
class QRZReplyParser
{
public:
    using SpotRecord = LookupHost::SpotRecord;
    // What the reply of a portable call said when the service did not know it.
    enum class Answer { found, rejected, portableNotFound };

    QRZReplyParser(LookupDispatcher &dispatcher, LookupResults &results, QRZHost &host);

    // True when the reply held a station. Any thread; status fields change
    // on the main queue.
    bool qrzSentData(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display);
    // The same, telling a portable call's "Not found" apart: the client then
    // asks for the base call itself, and nothing is displayed.
    Answer parse(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display);
    // The key request's reply: the key, counters, version and error. Main thread.
    void qrzSentKey(const QByteArray &reply);

    // QRZ's own "403 Forbidden" page.
    static bool isForbiddenPage(const QByteArray &reply);
    // That page's answer, also for a 403 status whose page the session kept
    // back: the operator sees QRZ's refusal, the key stays. Always NO.
    bool forbidden(const SpotRecord &spot, const QString &call, bool display);

private:
    bool applySession(const QRZSession &session, DXSpotObject &spot, const QString &call, bool found);
    void showSessionFields(const QRZSession &session);
    void show(QRZHost::Field field, const QString &text);

    LookupDispatcher &m_dispatcher;
    QRZHost &m_host;
    QRZRecordMapping m_mapping;
};
