/*
 * Connects the callbook update to the log table, the entry panel and the lookup dispatcher, and
 * times the saving of contacts that arrive from other programs. Follow-up lookups hop from the
 * main queue, where the panel is cleared, to the panel's lookup queue, where the dispatcher is
 * called. An incoming contact is held as a merge until its lookup has ended and a minimum wait has
 * passed, or until a time limit. Queued jobs carry a weak pointer to m_alive and do nothing once
 * this object has begun to go.
 */
#include "app/AppCallbookUpdate.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/AppLookup.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "log/window/LogTablePanel.h"
#include "core/UserAlert.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {
// Age limit, in days, given to the placemark cache when cachedPlacemark() reads it.
constexpr double placemarkCacheDays = 60;
constexpr auto finalStatusDelay = std::chrono::seconds(1);
// The save of a contact from another program waits for its follow-up lookup,
// at least the first of these and at most the second.
constexpr auto incomingSaveDelay = std::chrono::seconds(3);
constexpr auto incomingSaveLimit = std::chrono::seconds(15);
} // namespace

// The data source is dereferenced here, so the AppController must already have one. The log table
// should exist by now too: without it the context menu command is not connected.
AppCallbookUpdate::AppCallbookUpdate(AppController &app, LookupController &controller,
                                     const EntryPanelSettings &settings)
    : m_app(app)
    , m_controller(controller)
    , m_settings(settings)
    , m_update(std::make_unique<CallbookUpdate>(*app.qsoDataSource(), *this,
                                                controller.resources().queue(LookupQueue::lookup_update)))
{
    // The handler only posts to the main queue, because m_incoming and the merges' flags are used
    // on the main thread alone and so need no lock.
    m_update->setIncomingFollowUpEnded([this, alive = std::weak_ptr<int>(m_alive)](const QSORecord &answered) {
        DispatchQueue::main()->async([this, alive, answered] {
            if (alive.lock())
                incomingFollowUpEnded(answered);
        });
    });
    if (LogTablePanel *panel = table())
        QObject::connect(panel, &LogTablePanel::contextMenuCommand, panel, [this](int position) {
            // The menu reports a bare position, so this number has to follow any reordering of the
            // log table's context menu.
            constexpr int updateFromCallbookPosition = 4;
            if (position == updateFromCallbookPosition)
                updateSelectedQSOs();
        });
}

AppCallbookUpdate::~AppCallbookUpdate()
{
    // m_alive goes first, so jobs still waiting on the main queue find it expired and return. The
    // update is then destroyed explicitly, while the members declared after it, such as m_lookup
    // and m_incoming, still exist for anything it calls back.
    m_alive.reset();
    m_update.reset();
}

void AppCallbookUpdate::addMenuItem(QMenu *logMenu)
{
    if (!logMenu)
        return;
    m_menuItem = logMenu->addAction(QStringLiteral("Update Selected QSOs from Callbook"));
    // The log window's rules enable it by the selection.
    m_menuItem->setObjectName(QStringLiteral("updateSelectedLOGMenuItem"));
    QObject::connect(m_menuItem, &QAction::triggered, logMenu, [this] { updateSelectedQSOs(); });
}

void AppCallbookUpdate::updateSelectedQSOs()
{
    QSODataSource *dataSource = m_app.qsoDataSource();
    LogTablePanel *panel = table();
    // The database is checked before the selection, so an unavailable log ends the command before
    // any selection is counted.
    if (!dataSource || !panel || !dataSource->dbAvailableWithAlert())
        return;
    if (panel->logSelectionCountWithAlert(false) == 0)
        return;
    m_update->updateSelectedQSOs();
}

LogTablePanel *AppCallbookUpdate::table() const
{
    AppLogCommands *commands = m_app.logCommands();
    return commands ? commands->table() : nullptr;
}

// ---- CallbookUpdateHost ----

QSOList AppCallbookUpdate::selectedQSOs()
{
    LogTablePanel *panel = table();
    return panel ? panel->selectedQSOs() : QSOList();
}

int AppCallbookUpdate::primaryLookupServiceIndex()
{
    return m_controller.prefs().primaryLookUpServiceIndex();
}

void AppCallbookUpdate::confirmLargeUpdate(qsizetype selected, std::function<void(bool update)> answer)
{
    UserAlert alert;
    alert.message = QStringLiteral("It is recommended that you update 250 or fewer Log Entries at a time");
    alert.informativeText = QStringLiteral("(You have selected %1)").arg(selected);
    alert.buttons = {QStringLiteral("Stop"), QStringLiteral("Update")};
    alert.origin = QStringLiteral("updateSelectedQSOs");
    // Buttons count from 0 in the order listed, so 1 is "Update" and any other value answers
    // false. Swapping the two titles would turn the answer round.
    alert.onDismiss = [answer = std::move(answer)](int button) { answer(button == 1); };
    UserAlertPresenter::present(alert);
}

void AppCallbookUpdate::cannotUpdateAlert(const QString &callbookName)
{
    UserAlert alert;
    alert.message = QStringLiteral("Cannot Update Log Entries");
    alert.informativeText =
        QStringLiteral("(You have selected \"%1\" Call Book in the Look Up Prefs)").arg(callbookName);
    alert.origin = QStringLiteral("updateSelectedQSOs");
    UserAlertPresenter::present(alert);
}

void AppCallbookUpdate::suspendAutomaticWork(bool suspended)
{
    // The two calls have opposite senses: suspending passes false to setLookupImages() but true to
    // the disabling call.
    m_controller.setLookupImages(!suspended);
    m_app.setAutoLookUpAndAutoTuneDisabled(suspended);
}

void AppCallbookUpdate::requestNewPlacemark(const QString &call, double latitude, double longitude)
{
    m_app.requestNewPlacemark(call, latitude, longitude);
}

bool AppCallbookUpdate::checkForCancelAlert(const QString &message)
{
    return m_app.checkForCancelAlert(message);
}

void AppCallbookUpdate::forgetEarlierEscape()
{
    m_app.forgetEarlierEscape();
}

void AppCallbookUpdate::startFollowUpLookup(const QSORecord &qso, int service, int followUp)
{
    // The panel's fields are cleared before each lookup, on the main queue;
    // the lookup follows on the panel's lookup queue.
    DispatchQueuePtr lookupQueue = m_controller.resources().queue(LookupQueue::lookup_lookup);
    // The job holds its own copies of the contact and the queue pointer, since the caller will
    // have returned before it runs.
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), lookupQueue, qso, service, followUp] {
        if (!alive.lock())
            return;
        m_controller.clearLogFields();
        lookupQueue->async([this, alive, qso, service, followUp] {
            // Checked a second time because this object may have gone while the job waited on the
            // lookup queue.
            if (!alive.lock())
                return;
            // Without a dispatcher or a contact no answer can come, so the end is reported here;
            // otherwise the update would not learn that this lookup is over.
            if (!m_lookup || !qso) {
                m_update->lookupEndedWithoutAnswer(CallbookUpdate::FollowUp(followUp));
                return;
            }
            auto spot = std::make_shared<DXSpotObject>();
            // The spot gets a fresh QSOObject rather than the logged contact, which travels
            // separately as the last argument of the lookup. It must be in place before the spot
            // is loaded with the call.
            spot->spot_qso = std::make_shared<QSOObject>();
            spot->loadSpotWithCall(qso->call());
            spot->timestamp = Clock::nowUtc();
            spot->origin = DXSpotObject::OriginQSOUpdate;
            m_lookup->dispatcher().doLookupToLogObjectFromSpot(spot, service, true, FollowUp(followUp), qso);
        });
    });
}

// One contact waiting to be saved. It is saved once lookupEnded and minimumPassed are both true,
// in whichever order they come, or when the limit timer fires; saved makes sure that happens once.
struct AppCallbookUpdate::IncomingMerge
{
    QSORecord qso;
    std::function<void(int written)> afterSave;
    bool lookupEnded = false;
    bool minimumPassed = false;
    bool saved = false;
};

void AppCallbookUpdate::processIncomingLoggedQSO(const QSORecord &qso, std::function<void(int written)> afterSave)
{
    auto merge = std::make_shared<IncomingMerge>();
    merge->qso = qso;
    merge->afterSave = std::move(afterSave);
    // Listed before the follow-up starts, so that even a very quick end finds its merge. Timing,
    // for example: a lookup that ends after 1 s is saved at 3 s, one that ends after 7 s is saved
    // at 7 s, and one that never reports is saved at 15 s.
    m_incoming.append(merge);
    m_update->followUpIncomingQSO(qso);
    const std::weak_ptr<int> alive = m_alive;
    DispatchQueue::main()->after(incomingSaveDelay, [this, alive, merge] {
        if (!alive.lock())
            return;
        // If the lookup is still running, this flag lets incomingFollowUpEnded() save as soon as
        // it ends.
        merge->minimumPassed = true;
        if (merge->lookupEnded)
            saveIncoming(merge);
    });
    // A lookup that never reports must not hold the contact back for good.
    DispatchQueue::main()->after(incomingSaveLimit, [this, alive, merge] {
        // This timer is not cancelled by an earlier save; saveIncoming() simply returns when the
        // merge is already saved.
        if (alive.lock())
            saveIncoming(merge);
    });
}

void AppCallbookUpdate::incomingFollowUpEnded(const QSORecord &answered)
{
    // An answer names its contact; a lookup that ended without one is taken
    // for the oldest merge still waiting, as lookups end in the order begun.
    IncomingMergePtr merge;
    // Merges already marked as ended are passed over. With A and B waiting in that order, an
    // answer for B marks B, and a later end without an answer marks A.
    for (const IncomingMergePtr &waiting : std::as_const(m_incoming)) {
        if (waiting->lookupEnded)
            continue;
        if (!answered || waiting->qso == answered) {
            merge = waiting;
            break;
        }
    }
    // Nothing matches when, for example, the limit timer has already saved the merge and taken it
    // off the list.
    if (!merge)
        return;
    merge->lookupEnded = true;
    if (merge->minimumPassed)
        saveIncoming(merge);
}

void AppCallbookUpdate::saveIncoming(const IncomingMergePtr &merge)
{
    if (merge->saved)
        return;
    // Marked and delisted before the save starts, so neither the other timer nor a late lookup end
    // can start a second one.
    merge->saved = true;
    m_incoming.removeOne(merge);
    // The callback takes its own copy of afterSave and hands it to the main queue. If this object
    // goes first, afterSave is not called at all, so its owner must not depend on it at shutdown.
    m_update->saveUpdatedQSOs(QStringLiteral("processIncomingLoggedQSO"),
                              [alive = std::weak_ptr<int>(m_alive), afterSave = merge->afterSave](int written) {
                                  DispatchQueue::main()->async([alive, afterSave, written] {
                                      if (alive.lock() && afterSave)
                                          afterSave(written);
                                  });
                              });
}

bool AppCallbookUpdate::updateQsoObject(QSOObject *target, const QSOObject *record)
{
    return m_controller.updateQsoObject(target, record);
}

std::optional<Placemark> AppCallbookUpdate::cachedPlacemark(const QString &call)
{
    return m_app.readAppleGeoCache(m_app.fullApplePlaceMarkPath(call), placemarkCacheDays);
}

bool AppCallbookUpdate::includeSigNames()
{
    return m_settings.isOn(EntryPanelSettings::Switch::includeSigNamesButton);
}

QString AppCallbookUpdate::iotaName(const QString &reference)
{
    const std::optional<IotaAward> iota = m_app.getIota(reference);
    return iota ? iota->iota_name : QString();
}

QString AppCallbookUpdate::summitName(const QString &reference)
{
    const SummitPtr summit = m_app.getSummit(reference);
    return summit ? summit->summitName : QString();
}

QString AppCallbookUpdate::parkName(const QString &reference)
{
    // The park is looked up first, so an unknown reference gives an empty name whatever
    // getParkName() would return for it.
    return m_app.getPark(reference) ? m_app.getParkName(reference) : QString();
}

void AppCallbookUpdate::showLogStatus(const QString &text)
{
    // Posted rather than set directly, so the update may call this from its own queue. Texts
    // appear in the order they were posted.
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), text] {
        if (!alive.lock())
            return;
        if (LogTablePanel *panel = table())
            panel->setLogStatusText(text);
    });
}

void AppCallbookUpdate::updateEnded(const QString &finalStatus)
{
    DispatchQueue::main()->async([this, alive = std::weak_ptr<int>(m_alive), finalStatus] {
        if (!alive.lock())
            return;
        m_app.playDingSound();
        m_controller.stopProgressAnimation();
        // The final text waits a second so that it lands after status lines already posted, which
        // would otherwise overwrite it. The table is looked up again then, as it may have gone
        // meanwhile.
        DispatchQueue::main()->after(finalStatusDelay, [this, alive, finalStatus] {
            if (!alive.lock())
                return;
            if (LogTablePanel *panel = table())
                panel->setLogStatusText(finalStatus);
        });
        // Lifted at once, not after the delay, so automatic lookup and tuning do not wait for the
        // final status text.
        suspendAutomaticWork(false);
        if (LogTablePanel *panel = table())
            panel->reloadLogTable();
    });
}
