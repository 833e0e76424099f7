/*
 * A test double for the delegate behind the spot history and its details text. Its questions are
 * answered from public fields that a test fills in beforehand, and its requests are appended to
 * lists or counted so that the test can compare them afterwards. Nothing here takes a lock, so a
 * test lets the queues run dry before it reads what was recorded.
 */
#pragma once

#include "records/DXSpotObject.h"
#include "spots/views/SpotHistoryHost.h"

#include <QStringList>
#include <atomic>
#include <mutex>
#include <vector>

// Records what the history asks of the delegate; every spot qualifies unless
// its call is listed in rejectedCalls.
class FakeSpotHistoryHost : public SpotHistoryHost
{
public:
    bool shuttingDown() const override { return false; }
    QString dataPath() const override { return folder; }
    bool spotQualifiesForTable(const DXSpotObject &spot) const override
    {
        // This matches the whole call and its case, so listing K1ABC does not reject K1ABC/P.
        return !rejectedCalls.contains(spot.combinedCallsign);
    }
    void setHistorySaved(bool saved) override { historySaved = saved; }
    void purgeCachedThumbnailsWithKeys(const QStringList &keys) override { purged += keys; }
    void showProgressPanel(const QString &text) override { progressTexts.append(text); }
    void hideProgressPanel() override { ++progressHides; }
    SpotTableColours colours() const override { return {}; }
    QImage thumbnailImageForSpot(const DXSpotObject &) const override { return thumbnail; }
    QImage fullImageForSpot(const DXSpotObject &) override { return picture; }
    bool openPictureWindow(const QImage &, const QString &title) override
    {
        pictureTitles.append(title);
        return true;
    }
    // USB becomes SSB and other modes come back unchanged, so a test can tell mapped text from raw
    // text.
    QString mappedModeForString(const QString &mode) const override { return mode == "USB" ? "SSB" : mode; }
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override { lookups.push_back(spot); }
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override { tunes.push_back(spot); }
    void setMainStatusText(const QString &text) override { statusTexts.append(text); }

    QString folder;
    QStringList rejectedCalls;
    // Atomic so that it can be set on one thread and read on another; the plain fields around it
    // give no such guarantee.
    std::atomic<bool> historySaved{false};
    QStringList purged;
    QStringList progressTexts;
    int progressHides = 0;
    QImage thumbnail;
    QImage picture;
    QStringList pictureTitles;
    std::vector<std::shared_ptr<DXSpotObject>> lookups;
    std::vector<std::shared_ptr<DXSpotObject>> tunes;
    QStringList statusTexts;
};
