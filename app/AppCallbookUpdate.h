#pragma once

#include "log/entry/CallbookUpdate.h"
#include "log/entry/CallbookUpdateHost.h"

#include <QList>
#include <memory>

class AppController;
class AppLookup;
class EntryPanelSettings;
class LogTablePanel;
class LookupController;
class QAction;
class QMenu;

// The callbook update of selected contacts in the running program: the Log
// menu's and the log table's "Update Selected QSOs from Callbook" run it on
// the entry panel's "lookup_update" queue. Answers its questions from the
// panel, the delegate's placemark cache and reference lists. Main thread.
//
// Each follow-up lookup goes through the callbook dispatcher (AppLookup),
// cache allowed, and answers the update through it.
class AppCallbookUpdate : public CallbookUpdateHost
{
public:
    AppCallbookUpdate(AppController &app, LookupController &controller, const EntryPanelSettings &settings);
    ~AppCallbookUpdate() override;

    void addMenuItem(QMenu *logMenu);
    // The menu command: checks the log and the selection, then starts.
    void updateSelectedQSOs();
    CallbookUpdate &update() { return *m_update; }
    // The dispatcher the follow-ups go through; without one each ends unanswered.
    void setLookup(AppLookup *lookup) { m_lookup = lookup; }
    // A contact another program has logged: its follow-up lookup now, and
    // once that has ended, but no sooner than 3 s and no later than 15 s
    // after it started, the save of what it completed; then afterSave
    // (main thread) with the number written. Main thread.
    void processIncomingLoggedQSO(const QSORecord &qso, std::function<void(int written)> afterSave);

    // CallbookUpdateHost
    QSOList selectedQSOs() override;
    int primaryLookupServiceIndex() override;
    void confirmLargeUpdate(qsizetype selected, std::function<void(bool update)> answer) override;
    void cannotUpdateAlert(const QString &callbookName) override;
    void suspendAutomaticWork(bool suspended) override;
    void requestNewPlacemark(const QString &call, double latitude, double longitude) override;
    bool checkForCancelAlert(const QString &message) override;
    void forgetEarlierEscape() override;
    void startFollowUpLookup(const QSORecord &qso, int service, int followUp) override;
    bool updateQsoObject(QSOObject *target, const QSOObject *record) override;
    std::optional<Placemark> cachedPlacemark(const QString &call) override;
    bool includeSigNames() override;
    QString iotaName(const QString &reference) override;
    QString summitName(const QString &reference) override;
    QString parkName(const QString &reference) override;
    void showLogStatus(const QString &text) override;
    void updateEnded(const QString &finalStatus) override;

private:
    struct IncomingMerge;
    using IncomingMergePtr = std::shared_ptr<IncomingMerge>;

    LogTablePanel *table() const;
    void incomingFollowUpEnded(const QSORecord &answered);
    void saveIncoming(const IncomingMergePtr &merge);

    AppController &m_app;
    LookupController &m_controller;
    const EntryPanelSettings &m_settings;
    std::unique_ptr<CallbookUpdate> m_update;
    AppLookup *m_lookup = nullptr;
    QAction *m_menuItem = nullptr;
    // Merges whose save has not run yet, oldest first (main thread).
    QList<IncomingMergePtr> m_incoming;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
