#pragma once

#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class CallbookUpdateHost;
class QSODataSource;

// The callbook update of selected contacts: every selected contact that
// lacks station data is looked up again in the primary callbook, one after
// another on the "lookup_update" queue, 0.1 to 0.2 s apart; each answer
// fills the contact's empty fields, the cached placemark its state and
// country, the reference names its comments; the changed contacts are
// written back in one batch at the end.
//
// The counters, the running mark and the contacts to save are kept on one
// serial queue of their own, whatever queue a lookup answers on. A watchdog
// on that queue ends an update after 15 s without a report, so a lost answer
// cannot leave automatic lookups and tuning suspended.
class CallbookUpdate
{
public:
    static constexpr qsizetype recommendedMaximum = 250;
    static constexpr int noneCallbook = 0;
    static constexpr int qrzCdCallbook = 6;
    static constexpr std::chrono::seconds silenceLimit{15};

    CallbookUpdate(QSODataSource &dataSource, CallbookUpdateHost &host, DispatchQueuePtr loopQueue);
    ~CallbookUpdate();

    // Main thread: the menu command.
    void updateSelectedQSOs();
    // Main thread: the work list and the start of the loop.
    void updateSelectedQSOLoop(int service);
    // A contact another program has just logged: its callbook lookup, whose
    // answer completes it for the delegate's later saveUpdatedQSOs. Any thread.
    void followUpIncomingQSO(const QSORecord &qso);

    // Why a follow-up lookup was started: the update of selected contacts,
    // or a contact another program has just logged.
    enum class FollowUp : int { updateOfLoggedContact = 1, contactFromOtherProgram = 5 };

    // A follow-up lookup's answer for the contact, from any queue. An answer
    // for a contact from another program completes it for the next save
    // without counting in an update under way.
    void asyncLookUpFollowUpBlockUpdateQSO(const QSORecord &qso, const QSOObject &record,
                                           FollowUp followUp = FollowUp::updateOfLoggedContact);
    // A follow-up lookup that ended without an answer, from any queue.
    void lookupEndedWithoutAnswer(FollowUp followUp = FollowUp::updateOfLoggedContact);
    // Told, on the bookkeeping queue, when the follow-up of a contact from
    // another program has ended: with the contact when it was answered (its
    // completion then waits for the next save), with none when it ended
    // without an answer. Set before any follow-up starts.
    void setIncomingFollowUpEnded(std::function<void(const QSORecord &answered)> ended)
    {
        m_incomingFollowUpEnded = std::move(ended);
    }
    // A contact the caller has completed itself (a park named in its
    // comments): written with the next saveUpdatedQSOs. Any thread.
    void keepForSave(const QSORecord &qso);
    // Writes the completed contacts not yet saved, on the bookkeeping queue;
    // done (when given) gets the number written, on that queue.
    void saveUpdatedQSOs(const QString &caller, std::function<void(int written)> done = {});

    bool updateRunning() const;
    // Waits until the loop and the bookkeeping have nothing left (tests, shut-down).
    void drain();
    // The 0.1 s spacing plus its random part; tests set it to zero.
    void setPacing(std::chrono::milliseconds base, std::chrono::milliseconds random);
    // How often the watchdog looks; tests shorten it.
    void setWatchdogPeriod(std::chrono::milliseconds period);
    // How long the write-back waits for a busy log; tests shorten it.
    void setLogWait(std::chrono::milliseconds wait);
    // How long the lookups wait, once placemarks were asked for, so that the
    // placemarks arrive before the first answer reads them; tests shorten it.
    std::chrono::milliseconds placemarkWait() const;
    void setPlacemarkWait(std::chrono::milliseconds wait);

private:
    struct State;
    void startConfirmedUpdate(int service, qsizetype selected);
    void runLoop(const QSOList &work, int service, const std::weak_ptr<int> &alive);
    bool completeFromPlacemark(QSOObject &qso);
    bool addReferenceNames(QSOObject &qso);
    // On the bookkeeping queue.
    void countChecked();
    void checkForEndOfUpdates();
    void updateComplete();
    int writeUpdatedQSOs(const QString &caller);
    void armWatchdog(quint64 run);

    QSODataSource &m_dataSource;
    CallbookUpdateHost &m_host;
    DispatchQueuePtr m_loopQueue;
    DispatchQueuePtr m_bookkeeping;
    std::unique_ptr<State> m_state;
    std::function<void(const QSORecord &answered)> m_incomingFollowUpEnded;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
