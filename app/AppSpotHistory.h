#pragma once

#include "spots/views/SpotHistoryHost.h"

#include <QPointer>
#include <memory>

class AppController;
class HistoryDataSource;
class MainTabs;
class SpotHistorySettings;
class SpotHistoryWindow;

// The delegate's side of the spot history: the controller, made at start
// and kept for the run (set in ControllerSet::spotHistory), with its window on
// the History page; it answers the history's questions from the data folder,
// the spot table, the pictures, the lookups and the radio.
class AppSpotHistory : public SpotHistoryHost
{
public:
    explicit AppSpotHistory(AppController &app);
    ~AppSpotHistory() override;

    HistoryDataSource &controller() const { return *m_controller; }
    SpotHistoryWindow *window() const;
    void addToMainTabs(MainTabs &tabs);

    bool shuttingDown() const override;
    QString dataPath() const override;
    bool spotQualifiesForTable(const DXSpotObject &spot) const override;
    void setHistorySaved(bool saved) override;
    void purgeCachedThumbnailsWithKeys(const QStringList &keys) override;
    void showProgressPanel(const QString &text) override;
    void hideProgressPanel() override;
    SpotTableColours colours() const override;
    QImage thumbnailImageForSpot(const DXSpotObject &spot) const override;
    QImage fullImageForSpot(const DXSpotObject &spot) override;
    bool openPictureWindow(const QImage &image, const QString &title) override;
    QString mappedModeForString(const QString &mode) const override;
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void setMainStatusText(const QString &text) override;
    QString lampFolder() const override;

private:
    AppController &m_app;
    std::unique_ptr<SpotHistorySettings> m_settings;
    std::unique_ptr<HistoryDataSource> m_controller;
    QPointer<SpotHistoryWindow> m_window;
};
