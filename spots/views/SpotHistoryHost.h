#pragma once

#include "spots/views/SpotTableCellHost.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class DXSpotObject;

// What the spot history asks of the delegate. The application answers it
// (AppSpotHistory); tests hand a fake.
class SpotHistoryHost
{
public:
    virtual ~SpotHistoryHost() = default;

    // ---- Any thread ----
    virtual bool shuttingDown() const = 0;
    // The data folder of the history file; "" while there is none.
    virtual QString dataPath() const = 0;
    // The spot table's one filter.
    virtual bool spotQualifiesForTable(const DXSpotObject &spot) const = 0;
    // The history's save has ended (whatever its outcome): shut-down goes on.
    virtual void setHistorySaved(bool saved) = 0;

    // ---- Main ----
    // Drops the cached thumbnails of these base calls.
    virtual void purgeCachedThumbnailsWithKeys(const QStringList &keys) = 0;
    virtual void showProgressPanel(const QString &text) = 0;
    // Hides the panel and brings the main window to the front.
    virtual void hideProgressPanel() = 0;
    virtual SpotTableColours colours() const = 0;
    virtual QImage thumbnailImageForSpot(const DXSpotObject &spot) const = 0;
    // The station's picture, else the entity's flag, else an image of the call.
    virtual QImage fullImageForSpot(const DXSpotObject &spot) = 0;
    // A picture window the delegate keeps open; false when none could be made.
    virtual bool openPictureWindow(const QImage &image, const QString &title) = 0;
    virtual QString mappedModeForString(const QString &mode) const = 0;
    virtual void requestLookup(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void setMainStatusText(const QString &text) = 0;
    // The folder of the shipped lamp pictures ("red_ball.png" ...); "" for none.
    virtual QString lampFolder() const { return {}; }
};
