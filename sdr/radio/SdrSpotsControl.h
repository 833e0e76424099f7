#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class DXSpotObject;

// What the delegate asks of the software-defined radios' spot feeds.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSdrSpotsControl answers in its place.
class SdrSpotsControl
{
public:
    virtual ~SdrSpotsControl() = default;

    virtual bool sunSDROpenForSpots() const = 0;
    virtual void reloadSunSDRSpots() = 0;
    virtual bool flexOpenForSpots() const = 0;
    virtual void reloadSmartSDRSpots() = 0;
    virtual void reloadqbsdrSpots() = 0;
    virtual void bandPlanNotification() = 0;
    // Every spot leaves the FlexRadio panadapter, the TCI panadapter, the
    // maker's SDR application.
    virtual void resetSmartSDRSpots() = 0;
    virtual void resetSunSDRSpots() = 0;
    virtual void resetQbsdrSpotsNotification() = 0;
    // The panadapters' filter of a new spot.
    virtual bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // One new spot to the maker's SDR application, a FlexRadio panadapter,
    // a TCI (SunSDR) panadapter; main thread.
    virtual void sendqbsdrSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void sendSmartSDRSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void sendSunSDRSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // A TCI message ("spot_delete" and the call ...) to the radio.
    virtual void sendWebSocketMessage(const QString &message, const QStringList &args) = 0;
};
