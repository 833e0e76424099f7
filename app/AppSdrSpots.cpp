/*
 * Answers the SDR spot controller's questions from the other parts of the program and passes it
 * the changes of the feed switches. The spot store, bands, rig, preferences and band plan are
 * looked up at each call and not kept, so a part may appear or go during the run. Where one is
 * absent, a null object or a plain default answers in its place. Only the FlexRadio connection is
 * taken once, in the constructor, and shared from then on.
 */
#include "app/AppSdrSpots.h"

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppSettings.h"
#include "rig/core/RigPreferences.h"
#include "app/AppEntryPanel.h"
#include "app/PreferencesController.h"
#include "platform/DebugLog.h"
#include "bandplan/BandPlanController.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/NullRigControl.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/SessionBusNotification.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullBandsControl.h"

// The controller receives this object as its host while it is being built, so m_app and
// m_flexRadio must stay declared before it. m_switchContext is declared after it and is therefore
// destroyed first, which ends the switch connections before the controller they call.
AppSdrSpots::AppSdrSpots(AppController &app)
    : m_app(app)
    , m_flexRadio(app.sdrDiscovery().flexRadioConnection())
    , m_controller(*this, {app.queues().qbsdrSpots, app.queues().sunsdrSpots,
                           DispatchQueue::global(DispatchQueue::Priority::Background), DispatchQueue::main()})
{
    watchFeedSwitches();
}

void AppSdrSpots::watchFeedSwitches()
{
    using Feed = SdrSpotsController::Feed;
    SpotSettings &spots = m_app.settings().spots;
    const auto watch = [this](const Setting<bool> &setting, Feed feed) {
        // The feed is captured by value because the parameter is gone when the setting changes.
        setting.onChanged(m_switchContext.get(), [this, feed](bool on) { m_controller.feedSwitched(feed, on); });
    };
    watch(spots.quenbrySdrSpots, Feed::QuenbrySdr);
    watch(spots.smartSdrSpots, Feed::SmartSdr);
    watch(spots.sunSdrSpots, Feed::SunSdr);
}

bool AppSdrSpots::shuttingDown() const { return m_app.shuttingDown(); }

std::optional<SpotsArray> AppSdrSpots::getQualifiedSpotsArraySnapShot()
{
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore).getQualifiedSpotsArraySnapShot();
}

qsizetype AppSdrSpots::getFullSpotsArrayCount() const
{
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore).getFullSpotsArrayCount();
}

bool AppSdrSpots::showSkimmers() const { return orNull<NullBandsControl>(m_app.controllers().bands).showSkimmers(); }

double AppSdrSpots::ageHours() const
{
    const PreferencesController *preferences = m_app.preferences();
    // Without a preferences controller the spot age is one hour.
    return preferences ? preferences->ageHours() : 1.0;
}

bool AppSdrSpots::rigDebug() const { return orNull<NullRigControl>(m_app.controllers().rig).debug(); }

// The rig's own controller: its port type and whether that port is open.
bool AppSdrSpots::rigPortOpen(int portType) const
{
    const AppRig *rig = m_app.appRig();
    if (!rig)
        return false;
    switch (portType) {
    case RigPreferences::TciServer: return rig->tciOpen();
    case RigPreferences::FlexRadio:
        // An open port is not enough, since the rig may have a port of another type open; the
        // chosen type must be FlexRadio as well. The TCI server has a question of its own on the
        // rig.
        return rig->controller().prefs().portType() == RigPreferences::FlexRadio && rig->controller().portIsOpen();
    // Other port types answer false even when such a port is open.
    default: return false;
    }
}

std::shared_ptr<SpotCommandRadio> AppSdrSpots::openRadio() const
{
    return m_flexRadio ? m_flexRadio->openRadio() : nullptr;
}

TciSpotLink *AppSdrSpots::tciLink() const { return m_app.appRig() ? m_app.appRig()->tciSpotLink() : nullptr; }

bool AppSdrSpots::quenbrySdrSpots() const { return m_app.settings().spots.quenbrySdrSpots.value(); }
bool AppSdrSpots::quenbrySDRRunning() const { return m_app.quenbrySDRRunning(); }

QList<BandPlan> AppSdrSpots::bandPlanArray() const
{
    // The plan belongs to the entry panel, and either may be missing; the list is then empty.
    const BandPlanController *plan = m_app.entryPanel() ? m_app.entryPanel()->bandPlan() : nullptr;
    return plan ? plan->bandPlanArray() : QList<BandPlan>();
}

SdrSpotsHost::SubBands AppSdrSpots::subBands(const QString &band) const
{
    const BandPlanController *plan = m_app.entryPanel() ? m_app.entryPanel()->bandPlan() : nullptr;
    if (!plan)
        return {};
    // The values are matched by position: CW, RTTY, then FM, each lower before upper. A change in
    // the order of the SubBands fields must be made here too, or the limits would be swapped
    // without a compile error.
    return {plan->getBandCWLowerBoundary(band),   plan->getBandCWUpperBoundary(band),
            plan->getBandRTTYLowerBoundary(band), plan->getBandRTTYUpperBoundary(band),
            plan->getBandFMLowerBoundary(band),   plan->getBandFMUpperBoundary(band)};
}

void AppSdrSpots::postNotification(const QString &name, const QVariantMap &userInfo)
{
    // A failed post is only logged; the caller gets no result.
    if (!postSessionBusNotification(QDBusConnection::sessionBus(), name, userInfo))
        debugLog(QStringLiteral("postNotification:%1 not posted").arg(name));
}
