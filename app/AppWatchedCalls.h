#pragma once

#include "spots/views/WatchedCallsHost.h"

#include <QAction>
#include <QPointer>
#include <memory>

class AppController;
class WatchedCallsController;

// The delegate's side of the watched calls: the DXpedition tracker's
// controller with its window, made hidden at start, and the Window menu's
// item that shows it; it answers the list from the log, the spot store, the
// entry panel and the radio.
class AppWatchedCalls : public WatchedCallsHost
{
public:
    explicit AppWatchedCalls(AppController &app);
    ~AppWatchedCalls() override;

    WatchedCallsController &controller() const { return *m_controller; }
    QAction *windowMenuItem() const { return m_windowMenuItem; }

    // WatchedCallsHost
    bool logOpenAndNotBusy() const override;
    bool controllersStarted() const override;
    bool callInLog(const QString &call) const override;
    quint64 logGeneration() const override;
    std::optional<QSOList> fullLogSnapShot(bool *lockHeld) override;
    SpotStoreControl &spotStore() override;
    bool spotQualifiesForTable(const DXSpotObject &spot) override;
    void requestLookup(const DXSpotPtr &spot) override;
    void queueTuneWithSpot(const DXSpotPtr &spot) override;
    void setMainStatusText(const QString &text) override;
    void beep() override;
    void wsjtxReply(const DXSpotPtr &spot) override;
    void dxpeditionAlarm(const DXSpotPtr &spot) override;

private:
    AppController &m_app;
    std::unique_ptr<WatchedCallsController> m_controller;
    QPointer<QAction> m_windowMenuItem; // in the main window's menu, which may go first
};
