/*
 * Stamps the QSL text of the selected contacts in a pass on a background queue.
 * tagQSLSentReceived() takes the selection and queues tagPass(), which takes the log's busy token,
 * hands the contacts one by one to stampOne() and stops at the first that fails; those marked
 * before it stay marked. Sounds go back through onMain(). Both kinds of queued job hold a weak
 * pointer to m_alive, so one that starts after the destructor has reset it does nothing.
 */
#include "log/store/QslStamping.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSORowMapping.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

QslStamping::QslStamping(QSODataSource &log, Host host)
    : m_log(log)
    , m_host(std::move(host))
{
}

QslStamping::~QslStamping()
{
    // Reset before the drain: passes still waiting in the queue then find the pointer expired and
    // return at once, so the drain has only a running pass to wait for.
    m_alive.reset();
    // A pass under way ends before the stamping goes.
    m_log.queues().tagQslSent->drain(std::chrono::seconds(30));
}

QString QslStamping::cardStamp(const QDateTime &now)
{
    return QStringLiteral("CardC:%1").arg(DateTimeHelpers::adifDate(now));
}

QString QslStamping::qslPanelMarkSentStamp(const QDateTime &now)
{
    return QStringLiteral("QSL Panel Mark Sent  %1").arg(DateTimeHelpers::adifDateNoSeconds(now));
}

void QslStamping::onMain(std::function<void()> job) const
{
    // The job may capture this, and the main queue can reach it after the object is gone, so the
    // weak pointer is checked first.
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void QslStamping::tagQSLSentReceived(int kind, const QString &stamp)
{
    const QSOList selected = m_host.selectedQSOs ? m_host.selectedQSOs() : QSOList();
    if (selected.isEmpty()) {
        debugLog(QStringLiteral("tagQSLSentReceived:Nothing Selected"));
        m_log.showStatusText(QStringLiteral("Nothing Selected"));
        return;
    }
    if (stamp.isEmpty()) {
        debugLog(QStringLiteral("tagQSLSentReceived:qslStamp missing"));
        m_log.showStatusText(QStringLiteral("Stamp Missing"));
        return;
    }
    m_log.queues().tagQslSent->async([this, alive = std::weak_ptr<int>(m_alive), kind, stamp, selected] {
        if (alive.lock())
            tagPass(kind, stamp, selected);
    });
}

int QslStamping::tagPass(int kind, const QString &stamp, const QSOList &selected)
{
    const LogBusyToken token = m_log.lockDatabase();
    if (!token) {
        onMain([this] {
            if (m_host.beep)
                m_host.beep();
        });
        m_log.showStatusText(QStringLiteral("Database is locked"));
        return -1;
    }
    m_log.showLogBusyIndicator(true);
    int marked = 0;
    QString failedCall;
    for (const QSORecord &qso : selected) {
        // An unknown kind, say 7, stops at the first contact but still goes through the unlock
        // below, reports "0 QSOs Marked" and returns 0, not -1.
        if (kind != qslSentKind && kind != qslReceivedKind) {
            debugLog(QStringLiteral("tagQSLSentReceived:Invalid qsl_field %1").arg(kind));
            break;
        }
        bool failedWrite = false;
        // A null record or a lock time-out also ends the pass, but leaves failedWrite false, so no
        // call is named and no warning shown.
        if (!qso || !stampOne(qso, kind, stamp, &failedWrite)) {
            if (failedWrite)
                failedCall = qso->call();
            break;
        }
        ++marked;
        m_log.showStatusText(QStringLiteral("Marking QSO %1 of %2").arg(marked).arg(selected.size()));
    }
    m_log.unlockDatabase(token);
    m_log.showLogBusyIndicator(false);

    // With five selected and the third failing to write, marked is 2 and the line begins "2 QSOs
    // Marked of 5".
    QString status = marked == 1 ? QStringLiteral("%1 QSO Marked").arg(marked)
                                 : QStringLiteral("%1 QSOs Marked").arg(marked);
    if (!failedCall.isEmpty()) {
        status += QStringLiteral(" of %1, the QSO with %2 could not be written to the log file")
                      .arg(selected.size())
                      .arg(failedCall);
        UserAlertPresenter::presentWarning(
            QStringLiteral("QSO not saved"),
            QStringLiteral("The QSO with %1 could not be written to the log file, so it was left unmarked. "
                           "%2 of %3 selected QSOs were marked.")
                .arg(failedCall)
                .arg(marked)
                .arg(selected.size()),
            QStringLiteral("tagQSLSentReceived"));
    }
    debugLog(QStringLiteral("tagQSLSentReceived:%1").arg(status));
    m_log.showStatusText(status);
    m_log.reloadRecords();
    if (marked > 0)
        onMain([this] {
            if (m_host.playDingSound)
                m_host.playDingSound();
        });
    return marked;
}

// The stamp appended under the log's lock and the contact written; a failed
// write puts the old text back, so memory and file agree.
bool QslStamping::stampOne(const QSORecord &qso, int kind, const QString &stamp, bool *failedWrite)
{
    // Any kind but 4 picks qsl_received here; tagPass() lets only 4 and 5 through.
    const QSOObject::TextField field =
        kind == qslSentKind ? QSOObject::TextField::qsl_sent : QSOObject::TextField::qsl_received;
    QString oldText;
    {
        // Held only while the text changes in memory: the block ends before the database write, so
        // readers of the list need not wait for the file.
        NamedLockGuard lock(m_log.qso_array_lock(), "tagQSLSentReceived", m_log.lockDeadline());
        if (!lock) {
            debugLog(QStringLiteral("tagQSLSentReceived:timed out waiting for _qso_array_lock"));
            return false;
        }
        oldText = qso->text(field);
        qso->setText(field, StringToolkit::addWithOptionalCommaIfNotRedundant(oldText, stamp));
        m_log.recordEditedInPlace();
    }
    if (QSORowMapping::updateDatabaseVerbose(*qso, false))
        return true;
    debugLog(QStringLiteral("tagQSLSentReceived:updateDatabase error for %1").arg(qso->call()));
    NamedLockGuard lock(m_log.qso_array_lock(), "tagQSLSentReceived", m_log.lockDeadline());
    if (lock) {
        qso->setText(field, oldText);
        m_log.recordEditedInPlace();
    }
    *failedWrite = true;
    return false;
}
