#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QSODataSource;

// Marks the selected contacts as QSL card sent (kind 4, qsl_sent) or
// received (kind 5, qsl_received) by appending a stamp to that text, unless
// the text already holds it (any case). The log window's card items, the QSL
// card window and the labels stamp through it.
//
// The pass runs on the log's "qso_tag_qsl_sent_queue" holding the log's busy
// mark, so no import, confirmation or edit runs meanwhile; each contact
// changes under the log's lock (a reader copying it on another queue never
// sees half a change) and is written at once. A contact whose write fails is
// put back as it was, the pass ends, and the status line tells how many
// contacts were really marked.
class QslStamping
{
public:
    static constexpr int qslSentKind = 4;
    static constexpr int qslReceivedKind = 5;

    // What a pass needs of the window and the program; one not given does
    // nothing. Called on the main queue.
    struct Host
    {
        // The selected contacts of the shown list, in selection order (any thread).
        std::function<QSOList()> selectedQSOs;
        std::function<void()> beep;
        // The ding of a finished job (it asks the sounds switch itself).
        std::function<void()> playDingSound;
    };

    QslStamping(QSODataSource &log, Host host);
    ~QslStamping();

    // Main thread: takes the selection now and stamps it on the tag queue.
    void tagQSLSentReceived(int kind, const QString &stamp);
    // The pass itself, on the calling thread: the number of contacts marked,
    // or -1 when the log was in another job's use and nothing was stamped.
    int tagPass(int kind, const QString &stamp, const QSOList &selected);

    // The log window's stamp, "CardC:" and the UTC date as yyyyMMdd.
    static QString cardStamp(const QDateTime &now);
    // The QSL card window's "mark sent" stamp (two blanks before the date).
    static QString qslPanelMarkSentStamp(const QDateTime &now);

private:
    bool stampOne(const QSORecord &qso, int kind, const QString &stamp, bool *failedWrite);
    void onMain(std::function<void()> job) const;

    QSODataSource &m_log;
    Host m_host;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
