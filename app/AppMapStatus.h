#pragma once

#include "spots/intake/AlarmCount.h"
#include "maps/MapStatusHost.h"
#include "maps/MapStatusLine.h"

#include <QPointer>
#include <memory>

class AppController;
class LauncherBadge;
class MainWindow;
class QLineEdit;

// The delegate's side of the map status line: answers the line's questions
// from the spot store, the log, the maps, the entry panel and the rig. It
// also keeps the alarm count of the task-bar badge and the main window's
// tool-bar search field and Bearing item.
class AppMapStatus : public MapStatusHost
{
public:
    explicit AppMapStatus(AppController &app);
    ~AppMapStatus() override;

    MapStatusLine &line() { return m_line; }
    AlarmCount &alarmCount() { return *m_alarmCount; }
    // Where the count goes (tests hand a fake); the session bus by default.
    void setLauncherBadge(std::unique_ptr<LauncherBadge> badge);
    // The tool bar's search field (Return searches the log) and the Windows
    // menu's "Bearing" item.
    void addToMainWindow(MainWindow &window);
    QLineEdit *toolBarSearchField() const { return m_toolBarSearchField; }

    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override;
    bool showLogOnMap() const override;
    std::shared_ptr<const QSOList> shownLog() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    QString distanceString(double kilometres) const override;
    int modeStringToNum(const QString &mode) const override;
    double mapStatusFieldWidth() const override;
    void setMapStatusText(const QString &text, bool richText) override;
    void setEntryCallFields(const QString &call) override;
    void lookupSpot(const std::shared_ptr<DXSpotObject> &spot, bool allowCache) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void setMainStatusText(const QString &text) override;

private:
    AppController &m_app;
    MapStatusLine m_line;
    std::unique_ptr<LauncherBadge> m_badge;
    std::unique_ptr<AlarmCount> m_alarmCount;
    QPointer<QLineEdit> m_toolBarSearchField;
};
