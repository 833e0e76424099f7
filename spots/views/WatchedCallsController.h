#pragma once

#include "spots/views/WatchedCallsControl.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

class SpotSettings;
class WatchedCallTableModel;
class WatchedCallTracker;
class WatchedCallsHost;
class WatchedCallsWindow;

// The DXpedition tracker: the watched-call list, its table model and its
// window, made hidden at construction. The window shows the list's rows and
// hands its actions to the list; the delegate reaches it as its
// WatchedCallsControl. Main thread.
class WatchedCallsController : public QObject, public WatchedCallsControl
{
    Q_OBJECT

public:
    WatchedCallsController(SpotSettings &settings, WatchedCallsHost &host,
                           std::function<QColor()> defaultTableTextColor, QObject *parent = nullptr);
    ~WatchedCallsController() override;

    WatchedCallTracker &tracker() const { return *m_tracker; }
    WatchedCallTableModel &model() const { return *m_model; }
    WatchedCallsWindow *window() const { return m_window.get(); }

    // WatchedCallsControl
    void showWindow() override;
    bool windowVisible() const override;
    void setWindowFloating(bool floating) override;
    void setDXpeditionTimeInterval() override;
    void refreshWatchedCalls() override;
    void addCallToDxpedions(const QString &call) override;
    void loadTrackList() override;
    void spotStored(const std::shared_ptr<DXSpotObject> &spot) override;
    void darkWindowsChanged(bool dark) override;

private:
    void showSettingsInControls();
    void connectControls();
    void updateDeleteButton();
    void addTypedCall();
    void removeSelectedCalls();
    void doubleClicked(int row);

    SpotSettings &m_settings;
    std::unique_ptr<WatchedCallTracker> m_tracker;
    std::unique_ptr<WatchedCallTableModel> m_model;
    std::unique_ptr<WatchedCallsWindow> m_window;
};
