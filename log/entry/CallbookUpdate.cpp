/*
 * Runs a batch of callbook lookups for the selected contacts and merges what comes back. The main
 * thread builds the work list, the loop queue starts the lookups spaced out, and answers are
 * merged on the queue they arrive on before the serial bookkeeping queue counts them. A run ends
 * when the counter reaches the total or reports stay away too long, and both ways lead through
 * updateComplete. Contacts from other programs share the merge and the save list but not the
 * counter.
 */
#include "log/entry/CallbookUpdate.h"

#include "log/entry/BulkFieldEdit.h"
#include "log/entry/CallbookUpdateHost.h"
#include "log/entry/ChangedQSOsSave.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"

#include <QRandomGenerator>
#include <thread>

struct CallbookUpdate::State
{
    // Kept on the bookkeeping queue only.
    bool updateRunning = false;
    int updateNmberOfQSOsToUpdate = 0;
    int updateRecordsChecked = 0;
    qint64 updateLastCheck = 0;
    // Outlives a run: contacts that could not be written stay here and go out with the next save.
    QSOList updateQSOsToSaveToDisk;
    // Grows by one with each started update, so a watchdog timer can tell its own run from a later
    // one.
    quint64 run = 0;
    // Read by updateRunning() from any thread.
    std::atomic<bool> running{false};
    // Set before a run starts.
    std::chrono::milliseconds paceBase{100};
    std::chrono::milliseconds paceRandom{100};
    std::chrono::milliseconds watchdogPeriod{1000};
    std::chrono::milliseconds logWait = ChangedQSOsSave::defaultLogWait;
    std::chrono::milliseconds placemarkWait{1000};
};

namespace {

// Empty text gives false, so "13" counts as a bare code while "" and "Bavaria" do not.
bool onlyDigits(const QString &text)
{
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return !text.isEmpty();
}

// Pads both numbers to three places with zeros: 7 of 42 reads "007 of 042 Records Checked". Longer
// numbers are not cut.
QString checkedStatus(int checked, int total)
{
    return QStringLiteral("%1 of %2 Records Checked")
        .arg(checked, 3, 10, QLatin1Char('0'))
        .arg(total, 3, 10, QLatin1Char('0'));
}

} // namespace

CallbookUpdate::CallbookUpdate(QSODataSource &dataSource, CallbookUpdateHost &host, DispatchQueuePtr loopQueue)
    : m_dataSource(dataSource)
    , m_host(host)
    , m_loopQueue(std::move(loopQueue))
    , m_bookkeeping(DispatchQueue::createSerial(QStringLiteral("lookup_update_bookkeeping")))
    , m_state(std::make_unique<State>())
{
}

// The token goes first: queued jobs then return early and the loop stops at its next contact.
// Draining follows because the jobs hold a bare this and use m_state, which must outlast them.
CallbookUpdate::~CallbookUpdate()
{
    m_alive.reset();
    drain();
}

void CallbookUpdate::drain()
{
    // The loop hands answers to the bookkeeping queue, which hands nothing back.
    if (m_loopQueue)
        m_loopQueue->drain(std::chrono::seconds(60));
    m_bookkeeping->drain(std::chrono::seconds(60));
}

void CallbookUpdate::setPacing(std::chrono::milliseconds base, std::chrono::milliseconds random)
{
    m_state->paceBase = base;
    m_state->paceRandom = random;
}

void CallbookUpdate::setWatchdogPeriod(std::chrono::milliseconds period)
{
    m_state->watchdogPeriod = period;
}

void CallbookUpdate::setLogWait(std::chrono::milliseconds wait)
{
    m_state->logWait = wait;
}

std::chrono::milliseconds CallbookUpdate::placemarkWait() const
{
    return m_state->placemarkWait;
}

void CallbookUpdate::setPlacemarkWait(std::chrono::milliseconds wait)
{
    m_state->placemarkWait = wait;
}

// Set and cleared on the bookkeeping queue, so it can still be false just after
// updateSelectedQSOLoop returns.
bool CallbookUpdate::updateRunning() const
{
    return m_state->running.load();
}

void CallbookUpdate::updateSelectedQSOs()
{
    const int service = m_host.primaryLookupServiceIndex();
    const qsizetype selected = m_host.selectedQSOs().size();
    if (selected == 0)
        return;
    // Exactly 250 contacts start at once; 251 ask first. The weak token covers an answer that
    // comes after this object is gone.
    if (selected > recommendedMaximum) {
        m_host.confirmLargeUpdate(selected, [this, alive = std::weak_ptr<int>(m_alive), service, selected](bool go) {
            if (go && alive.lock())
                startConfirmedUpdate(service, selected);
        });
        return;
    }
    startConfirmedUpdate(service, selected);
}

// Turns away noneCallbook and qrzCdCallbook before anything is suspended, so a refusal has nothing
// to undo. The count serves the log line only; updateSelectedQSOLoop reads the selection again.
void CallbookUpdate::startConfirmedUpdate(int service, qsizetype selected)
{
    if (service == noneCallbook || service == qrzCdCallbook) {
        m_host.cannotUpdateAlert(EntryPanelPreferences::callBookIndexToName(service));
        return;
    }
    debugLog(QStringLiteral("upDateSelected:numberOfRowsToUpdate:[%1], Call Book:[%2]")
                 .arg(selected)
                 .arg(EntryPanelPreferences::callBookIndexToName(service)));
    updateSelectedQSOLoop(service);
}

void CallbookUpdate::updateSelectedQSOLoop(int service)
{
    // Stays in force until the host's updateEnded, which is why even an empty work list goes
    // through updateComplete.
    m_host.suspendAutomaticWork(true);
    QSOList work;
    std::chrono::milliseconds startDelay{0};
    for (const QSORecord &qso : m_host.selectedQSOs()) {
        if (!LookupController::incompleteQSO(*qso))
            continue;
        // Reverse geocoding fills the placemark cache before the first answer reads it.
        if ((qso->state().isEmpty() || qso->ext_val_3().isEmpty() || qso->county().isEmpty())
            && qso->latitude() != 0 && qso->longitude() != 0) {
            // Set, not added up: after one request or twenty, the loop as a whole starts 1 s later
            // by default.
            startDelay = m_state->placemarkWait;
            m_host.requestNewPlacemark(qso->call(), qso->latitude(), qso->longitude());
        }
        work.append(qso);
    }
    const int total = int(work.size());
    // Queued before the loop is started: the queue is serial, so the counters are reset and the
    // total is known before the first answer of this run is counted.
    m_bookkeeping->async([this, total] {
        State &state = *m_state;
        state.updateRecordsChecked = 0;
        state.updateNmberOfQSOsToUpdate = total;
        // Contacts a busy log could not take last time stay for this run's save.
        ++state.run;
        // With nothing to look up the run ends at once, still saving contacts left from earlier
        // and reporting "000 of 000 Records Checked".
        if (total == 0) {
            updateComplete();
            return;
        }
        state.updateRunning = true;
        state.running = true;
        state.updateLastCheck = Clock::nowMSecsSinceEpoch();
        armWatchdog(state.run);
    });
    if (total == 0)
        return;
    m_loopQueue->after(startDelay, [this, alive = std::weak_ptr<int>(m_alive), work, service] {
        if (alive.lock())
            runLoop(work, service, alive);
    });
}

// Only starts the lookups; their reports are counted on the bookkeeping queue. After Escape the
// contacts not started never report, so the counter stays below the total and the silence limit
// ends the run.
void CallbookUpdate::runLoop(const QSOList &work, int service, const std::weak_ptr<int> &alive)
{
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    for (const QSORecord &qso : work) {
        // The program is closing: the update ends with it.
        if (alive.expired())
            break;
        // Escape: this contact is still looked up, then the loop stops.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Updating Selected Log Entries"));
        m_host.startFollowUpLookup(qso, service, int(FollowUp::updateOfLoggedContact));
        if (stop)
            break;
        // Spaces the callbook requests.
        const auto random = m_state->paceRandom.count() > 0
                                ? std::chrono::milliseconds(QRandomGenerator::global()->bounded(
                                      int(m_state->paceRandom.count()) + 1))
                                : std::chrono::milliseconds(0);
        // With the defaults the pause is 100 ms plus 0 to 100 ms: bounded excludes its upper end,
        // hence the + 1 above.
        std::this_thread::sleep_for(m_state->paceBase + random);
    }
}

void CallbookUpdate::followUpIncomingQSO(const QSORecord &qso)
{
    if (!qso || qso->call().isEmpty())
        return;
    m_host.startFollowUpLookup(qso, m_host.primaryLookupServiceIndex(), int(FollowUp::contactFromOtherProgram));
}

void CallbookUpdate::asyncLookUpFollowUpBlockUpdateQSO(const QSORecord &qso, const QSOObject &record,
                                                       FollowUp followUp)
{
    // The contact is the log's own: completed as a copy, put back under the list's lock.
    QSOObject edited = qso->copy();
    // Callbook data goes in first, the placemark fills only what is still empty, and the reference
    // names come last so they see the completed record. |= runs each step even when an earlier one
    // changed something; || would skip it.
    bool changed = m_host.updateQsoObject(&edited, &record);
    changed |= completeFromPlacemark(edited);
    changed |= addReferenceNames(edited);
    if (changed) {
        // The deadline bounds the wait for the list. When it passes, changed goes back to false
        // below, so an untouched contact is not queued for saving.
        NamedLockGuard lock(m_dataSource.qso_array_lock(), "asyncLookUpFollowUpBlockUpdateQSO",
                            m_dataSource.lockDeadline());
        if (lock) {
            BulkFieldEdit::putBack(*qso, edited);
        } else {
            debugLog(QStringLiteral("asyncLookUpFollowUpBlockUpdateQSO: log list locked, %1 left unchanged")
                         .arg(qso->call()));
            changed = false;
        }
    }
    m_bookkeeping->async([this, alive = std::weak_ptr<int>(m_alive), qso, changed, followUp] {
        if (!alive.lock())
            return;
        State &state = *m_state;
        if (changed && !state.updateQSOsToSaveToDisk.contains(qso))
            state.updateQSOsToSaveToDisk.append(qso);
        // The delegate saves a contact from another program after its lookup.
        if (followUp == FollowUp::contactFromOtherProgram) {
            if (m_incomingFollowUpEnded)
                m_incomingFollowUpEnded(qso);
            // Leaves before countChecked: this contact is not part of the update's total.
            return;
        }
        countChecked();
        if (!state.updateRunning) {
            // A late answer after the end: saved now, so memory and file agree.
            if (changed && writeUpdatedQSOs(QStringLiteral("asyncLookUpFollowUpBlockUpdateQSO")) > 0)
                m_dataSource.databaseChanged(QStringLiteral("updateComplete"));
            return;
        }
        // Shown before the end check, so the host gets the final status after this one.
        if (state.updateRecordsChecked > 0 && state.updateNmberOfQSOsToUpdate >= 1)
            m_host.showLogStatus(checkedStatus(state.updateRecordsChecked, state.updateNmberOfQSOsToUpdate));
        checkForEndOfUpdates();
    });
}

// A failed lookup of a selected contact still counts as checked, or the total could not be
// reached. For a contact from another program the ended function gets a null contact.
void CallbookUpdate::lookupEndedWithoutAnswer(FollowUp followUp)
{
    if (followUp == FollowUp::contactFromOtherProgram) {
        m_bookkeeping->async([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock() && m_incomingFollowUpEnded)
                m_incomingFollowUpEnded(QSORecord());
        });
        return;
    }
    // Only the update's own lookups count as its checked contacts.
    if (followUp != FollowUp::updateOfLoggedContact)
        return;
    m_bookkeeping->async([this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.lock())
            return;
        countChecked();
        checkForEndOfUpdates();
    });
}

// Stops at the total: with 3 contacts a fourth report leaves the count at 3, and outside a run
// nothing is counted.
void CallbookUpdate::countChecked()
{
    State &state = *m_state;
    if (state.updateRunning && state.updateRecordsChecked < state.updateNmberOfQSOsToUpdate)
        ++state.updateRecordsChecked;
}

// With 40 contacts the fortieth report ends the run. Before that, a report coming 15001 ms after
// the previous one ends it too, while 15000 ms does not.
void CallbookUpdate::checkForEndOfUpdates()
{
    State &state = *m_state;
    if (!state.updateRunning)
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    if (state.updateRecordsChecked >= state.updateNmberOfQSOsToUpdate) {
        debugLog(QStringLiteral("checkForEndOfUpdates: [%1/%2] updateComplete")
                     .arg(state.updateRecordsChecked)
                     .arg(state.updateNmberOfQSOsToUpdate));
        state.updateRunning = false;
        updateComplete();
    } else if (now - state.updateLastCheck > std::chrono::milliseconds(silenceLimit).count()) {
        debugLog(QStringLiteral("checkForEndOfUpdates: [%1/%2] update timed out")
                     .arg(state.updateRecordsChecked)
                     .arg(state.updateNmberOfQSOsToUpdate));
        state.updateRunning = false;
        updateComplete();
    }
    // Restarts the silence that the watchdog measures.
    state.updateLastCheck = now;
}

// A single timer that arms itself again until its run is over. Without the run number, a timer
// left from an old run would go on beside the new one. At the default 1 s period a lost answer
// ends the update roughly 15 to 16 s after the last report.
void CallbookUpdate::armWatchdog(quint64 run)
{
    m_bookkeeping->after(m_state->watchdogPeriod, [this, alive = std::weak_ptr<int>(m_alive), run] {
        if (!alive.lock())
            return;
        State &state = *m_state;
        if (state.run != run || !state.updateRunning)
            return;
        // A lost answer would otherwise leave the update, and the suspended
        // automatic lookups, running for good.
        if (Clock::nowMSecsSinceEpoch() - state.updateLastCheck > std::chrono::milliseconds(silenceLimit).count()) {
            debugLog(QStringLiteral("checkForEndOfUpdates: [%1/%2] update timed out")
                         .arg(state.updateRecordsChecked)
                         .arg(state.updateNmberOfQSOsToUpdate));
            state.updateRunning = false;
            updateComplete();
            return;
        }
        armWatchdog(run);
    });
}

// The running mark drops first, as the save may wait for a busy log. A run over 40 contacts with
// 12 written ends as "040 of 040 Records Checked 12 Modified"; contacts left from an earlier run
// are in the second number too.
void CallbookUpdate::updateComplete()
{
    State &state = *m_state;
    state.updateRunning = false;
    state.running = false;
    const int modified = writeUpdatedQSOs(QStringLiteral("updateComplete"));
    // Counts, awards and maps follow the changed contacts.
    if (modified > 0)
        m_dataSource.databaseChanged(QStringLiteral("updateComplete"));
    m_host.updateEnded(QStringLiteral("%1 %2 Modified")
                           .arg(checkedStatus(state.updateRecordsChecked, state.updateNmberOfQSOsToUpdate))
                           .arg(modified));
}

void CallbookUpdate::keepForSave(const QSORecord &qso)
{
    if (!qso)
        return;
    m_bookkeeping->async([this, alive = std::weak_ptr<int>(m_alive), qso] {
        if (!alive.lock())
            return;
        QSOList &toSave = m_state->updateQSOsToSaveToDisk;
        if (!toSave.contains(qso))
            toSave.append(qso);
    });
}

// done also runs when nothing was waiting, with 0. It does not run once this object is being
// destroyed.
void CallbookUpdate::saveUpdatedQSOs(const QString &caller, std::function<void(int written)> done)
{
    m_bookkeeping->async([this, alive = std::weak_ptr<int>(m_alive), caller, done = std::move(done)] {
        if (!alive.lock())
            return;
        const int written = writeUpdatedQSOs(caller);
        if (done)
            done(written);
    });
}

// toSave is a reference, so ChangedQSOsSave works on the kept list itself: what it leaves there is
// tried again by the next save.
int CallbookUpdate::writeUpdatedQSOs(const QString &caller)
{
    QSOList &toSave = m_state->updateQSOsToSaveToDisk;
    if (toSave.isEmpty()) {
        debugLog(QStringLiteral("saveUpdatedQSOs:%1 0 modified QSOs to save").arg(caller));
        return 0;
    }
    return ChangedQSOsSave::save(m_dataSource, toSave, caller, m_state->logWait).written;
}

// Fills empty fields only, so data from the callbook or the operator stays. The placemark is found
// by call, and without one nothing changes.
bool CallbookUpdate::completeFromPlacemark(QSOObject &qso)
{
    if (!qso.state().isEmpty() && !qso.county().isEmpty() && !qso.postal_country().isEmpty() && !qso.zip().isEmpty())
        return false;
    const std::optional<Placemark> placemark = m_host.cachedPlacemark(qso.call());
    if (!placemark)
        return false;
    bool changed = false;
    // A region made only of digits is a code, not a state.
    const QString area = placemark->administrativeArea;
    const bool areaUsable = !area.isEmpty() && !onlyDigits(area);
    if (qso.state().isEmpty() && areaUsable) {
        qso.setState(area);
        changed = true;
    }
    // The region goes into both state and ext_val_3, each tested for itself, as one may be filled
    // while the other is empty.
    if (qso.ext_val_3().isEmpty() && areaUsable) {
        qso.setExt_val_3(area);
        changed = true;
    }
    if (qso.county().isEmpty() && !placemark->subAdministrativeArea.isEmpty()) {
        qso.setCounty(placemark->subAdministrativeArea);
        changed = true;
    }
    if (qso.postal_country().isEmpty() && !placemark->country.isEmpty()) {
        qso.setPostal_country(placemark->country);
        changed = true;
    }
    if (qso.zip().isEmpty() && !placemark->postalCode.isEmpty()) {
        qso.setZip(placemark->postalCode);
        changed = true;
    }
    return changed;
}

// Each name goes in front of the comments, so the last one handled stands first: "Tnx" with an
// island "Unst" and a park "Dartmoor" becomes "Dartmoor, Unst, Tnx".
bool CallbookUpdate::addReferenceNames(QSOObject &qso)
{
    if (!m_host.includeSigNames() || (qso.iota().isEmpty() && qso.sota().isEmpty() && qso.pota().isEmpty()))
        return false;
    bool changed = false;
    const auto putInFront = [&qso, &changed](const QString &name) {
        // Read anew for each name, so the test sees names added a moment ago. A name already there
        // is left out, so a second lookup does not repeat it.
        const QString comments = qso.comments();
        if (name.isEmpty() || comments.contains(name, Qt::CaseInsensitive))
            return;
        qso.setComments(comments.isEmpty() ? name : name + QStringLiteral(", ") + comments);
        changed = true;
    };
    if (!qso.iota().isEmpty())
        putInFront(m_host.iotaName(qso.iota()));
    if (!qso.sota().isEmpty())
        putInFront(m_host.summitName(qso.sota()));
    if (!qso.pota().isEmpty())
        putInFront(m_host.parkName(qso.pota()));
    return changed;
}
