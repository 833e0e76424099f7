/*
 * Carries the find commands, contact lookups and small view refreshes from the controller to the
 * panels that do the work. The find action works out which page the user is on and hands over to
 * it, while the toolbar search and the profile calls first bring the log to the front, unless it
 * is detached, and then query it. The log steps are skipped when the log commands are absent. The
 * alarm count moves itself to the main thread and retries until it gets a snapshot of the spots or
 * the program shuts down.
 */
#include "app/AppController.h"

#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "app/AppMapStatus.h"
#include "app/AppSettings.h"
#include "app/FindRouting.h"
#include "log/window/LogColumnBoxes.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTablePanel.h"
#include "log/window/LogWindowDriver.h"
#include "app/MainTabs.h"
#include "app/ViewSettings.h"
#include "awards/NullAwardsControl.h"
#include "log/entry/LogCompletionDataSource.h"
#include "log/entry/LookupController.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rotor/NullRotorControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

// Minus one stands for no page, here for a missing tab view and in Qt for a tab widget without
// pages.
int currentPage(const QTabWidget *tabView) { return tabView ? tabView->currentIndex() : -1; }

} // namespace

void AppController::findAction()
{
    const int clusterTab = m_mainTabs ? currentPage(m_mainTabs->DXClusterTabView()) : -1;
    switch (FindRouting::findTarget(logPanelActive(), getMainTabIndex(), clusterTab)) {
    case FindRouting::Target::LogWindow:
        if (m_logCommands && m_logCommands->table())
            m_logCommands->table()->findAction();
        break;
    case FindRouting::Target::ClusterConsole:
        orNull<NullClusterControl>(controllers().cluster).findAction();
        break;
    case FindRouting::Target::SpotTable:
        orNull<NullSpotTableControl>(controllers().spotTable).findAction();
        break;
    case FindRouting::Target::Award:
        if (m_mainTabs)
            orNull<NullAwardsControl>(controllers().awards).findAction(currentPage(m_mainTabs->awardsTabView()));
        break;
    case FindRouting::Target::None:
        break;
    }
}

void AppController::toolBarFindAction()
{
    LogTablePanel *table = m_logCommands ? m_logCommands->table() : nullptr;
    const QLineEdit *searchField = mapStatus().toolBarSearchField();
    // Both ends are checked before the tab changes, so a missing table or field leaves the view as
    // it was.
    if (!table || !searchField)
        return;
    if (!detachedLogActive())
        setMainTab(0);
    // findCallInLog() takes no argument, so the text has to be in the log's own call field first.
    table->searchFields()->callSearchField()->setText(searchField->text());
    table->findCallInLog();
}

void AppController::showPreviousContacts()
{
    const LookupController *panel = m_entryPanel ? m_entryPanel->lookupController() : nullptr;
    if (!panel)
        return;
    callProfile(panel->text(panel->dxTabSelected() ? EntryField::callSignTextField
                                                   : EntryField::contestCallSignTextField));
}

void AppController::callProfile(const QString &call)
{
    if (!detachedLogActive())
        setMainTab(0);
    if (m_logCommands)
        m_logCommands->logWindowDriver().showPreviousContacts(call);
}

void AppController::dxccProfile(int dxcc)
{
    if (!detachedLogActive())
        setMainTab(0);
    if (m_logCommands)
        m_logCommands->logWindowDriver().dxccProfile(dxcc);
}

void AppController::logColumnsChanged()
{
    if (m_logCommands && m_logCommands->table() && m_logCommands->table()->columnBoxes())
        m_logCommands->table()->columnBoxes()->showColumnVisibility();
}

// The rotor's bearing panel comes to the front; it is reopened at the next
// start (the rotor stores NO when it is closed).
void AppController::openBearingHUD()
{
    orNull<NullRotorControl>(controllers().rotor).openBearingHUD();
    settings().views.bearingPanelVisible.set(true);
}

void AppController::countAlarms()
{
    // Off the main thread the call posts itself to the main queue and returns at once, so the
    // caller can't rely on the new count being there.
    if (!DispatchQueue::isMainThread()) {
        DispatchQueue::main()->async([this] { countAlarms(); });
        return;
    }
    // The GUI thread never waits for the spot lock: while a queue holds it
    // the count is taken again shortly.
    std::optional<SpotsArray> spots =
        orNull<NullSpotStoreControl>(controllers().spotStore).tryGetFullSpotsArraySnapShot();
    // An empty array is a valid snapshot and is counted; only an empty optional leads to another
    // try.
    if (!spots) {
        // The controller may be gone when the delay ends, hence the guarded pointer; the shutdown
        // test ends the chain of retries.
        DispatchQueue::main()->after(std::chrono::milliseconds(20), [guard = QPointer<AppController>(this)] {
            if (guard && !guard->shuttingDown())
                guard->countAlarms();
        });
        return;
    }
    mapStatus().alarmCount().countAlarms(*spots);
}

quint32 AppController::dockTileCount() const { return mapStatus().alarmCount().dockTileCount(); }

void AppController::clusterSpot(const QString &call)
{
    if (LogCompletionDataSource *helper = entryPanel()->logCompletionDataSource())
        helper->clusterSpot(call);
}
