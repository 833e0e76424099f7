#pragma once

#include "bandplan/BandPlan.h"
#include "spots/intake/SpotStoreControl.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class SpotCommandRadio;
class TciSpotLink;

// What the SDR spot feeds ask of the delegate. The application implements
// it; tests hand a fake. Called from the main thread and the feeds' queues.
class SdrSpotsHost
{
public:
    virtual ~SdrSpotsHost() = default;

    struct SubBands
    {
        double cwLower = 0, cwUpper = 0, rttyLower = 0, rttyUpper = 0, fmLower = 0, fmUpper = 0;
    };

    virtual bool shuttingDown() const = 0;
    // The list the spot table shows, copied.
    virtual std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() = 0;
    virtual qsizetype getFullSpotsArrayCount() const = 0;
    virtual bool showSkimmers() const = 0;
    // The spot age limit in hours.
    virtual double ageHours() const = 0;
    virtual bool rigDebug() const = 0;
    // The rig controller's port is open with this port type (2 networked
    // SDR radio, 3 TCI).
    virtual bool rigPortOpen(int portType) const = 0;
    // The connected FlexRadio and the TCI link; null when there is none.
    // The radio is shared: a reload's sends on the low-priority queue keep
    // it alive while the rig closes it on main.
    virtual std::shared_ptr<SpotCommandRadio> openRadio() const = 0;
    virtual TciSpotLink *tciLink() const = 0;
    // The maker's SDR application: its feed switched on, and running.
    virtual bool quenbrySdrSpots() const = 0;
    virtual bool quenbrySDRRunning() const = 0;
    virtual QList<BandPlan> bandPlanArray() const = 0;
    virtual SubBands subBands(const QString &band) const = 0;
    // A distributed notification to the maker's SDR application.
    virtual void postNotification(const QString &name, const QVariantMap &userInfo) = 0;
};
