/*
 * Runs the discovery of networked radios and holds the one FlexRadio connection. Discovery is on
 * while m_factory holds an object: start() makes the first one, startFlexDiscovery() drops or
 * remakes it, and close() ends the open radio and then discovery. The pointer changes only under
 * m_factoryMutex, so other threads can ask for the radio list meanwhile, but the factory itself is
 * closed on the main thread. Subscriptions and the GUI switch go to the open radio and do nothing
 * when there is none.
 */
#include "app/AppSdrDiscovery.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "sdr/audio/DAXAudio.h"
#include "sdr/audio/OpusAudio.h"
#include "sdr/audio/RemoteAudio.h"
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioFactory.h"
#include "sdr/radio/RadioInstance.h"
#include "sdr/radio/RadioStreamFactories.h"

namespace {

// The radio makes its stream objects through these makers; one set of
// makers for the whole program, installed before any radio is opened.
void installSdrStreamMakers()
{
    RadioStreamFactories factories;
    factories.makePanafall = [] { return std::shared_ptr<RadioStreamObject>(Panafall::create()); };
    factories.makeWaterfall = [] { return std::shared_ptr<RadioStreamObject>(Waterfall::create()); };
    factories.makeDaxAudio = [] { return DAXAudio::create(); };
    factories.makeOpusAudio = [] { return OpusAudio::create(); };
    factories.makeRemoteAudio = [](const QString &streamType, const QString &ip, const QString &compression) {
        return RemoteAudio::create(streamType, ip, compression);
    };
    RadioStreamFactories::install(std::move(factories));
}

} // namespace

AppSdrDiscovery::AppSdrDiscovery() : m_flexRadio(FlexRadioConnection::create())
{
    installSdrStreamMakers();
}

AppSdrDiscovery::~AppSdrDiscovery()
{
    close();
}

void AppSdrDiscovery::start()
{
    m_started = true;
    std::lock_guard lock(m_factoryMutex);
    // A second call keeps the running factory and the radios it has already found.
    if (!m_factory)
        m_factory = RadioFactory::create(SdrNotificationCenter::defaultCenter());
}

void AppSdrDiscovery::startFlexDiscovery(bool on, bool debug)
{
    // Ignored before start() and also after close(), so the rig's switch cannot bring discovery
    // back once it has been shut down.
    if (!m_started)
        return;
    if (on) {
        if (m_factory) {
            if (debug)
                debugLog(QStringLiteral("startFlexDiscovery:already started"));
            return;
        }
        {
            std::lock_guard lock(m_factoryMutex);
            m_factory = RadioFactory::create(SdrNotificationCenter::defaultCenter());
        }
        if (debug)
            debugLog(QStringLiteral("startFlexDiscovery:started"));
        return;
    }
    if (!m_factory) {
        if (debug)
            debugLog(QStringLiteral("startFlexDiscovery:already stopped"));
        return;
    }
    closeFactory();
    if (debug)
        debugLog(QStringLiteral("startFlexDiscovery:stopped"));
}

void AppSdrDiscovery::close()
{
    if (m_flexRadio->openRadio())
        m_flexRadio->closeFlexRadio();
    // Cleared before the factory is dropped, so a later request to switch discovery on returns at
    // its first check.
    m_started = false;
    closeFactory();
}

bool AppSdrDiscovery::discoveryRunning() const
{
    std::lock_guard lock(m_factoryMutex);
    return m_factory != nullptr;
}

QList<std::shared_ptr<RadioInstance>> AppSdrDiscovery::availableRadioInstances() const
{
    // The lock is held for the whole query, so closeFactory() cannot take the factory away
    // halfway. With discovery off the list is empty.
    std::lock_guard lock(m_factoryMutex);
    return m_factory ? m_factory->availableRadioInstances() : QList<std::shared_ptr<RadioInstance>>();
}

void AppSdrDiscovery::closeFactory()
{
    RadioFactory *factory = nullptr;
    {
        // The pointer is detached under the lock and the closing is done outside it. From here on
        // readers see discovery as stopped, even if the factory still waits for the main thread to
        // close it.
        std::lock_guard lock(m_factoryMutex);
        factory = m_factory.release();
    }
    // A repeated close ends here, as when the destructor follows an explicit close().
    if (!factory)
        return;
    // The shut-down runs on a thread of its own; the factory's socket and
    // timer belong to the main thread and must end there.
    const auto closeAndDelete = [factory] {
        // The job captures only the factory pointer and not this object, so it can still run after
        // this object is gone.
        factory->close();
        delete factory;
    };
    // On the main thread the factory is gone when this method returns; from another thread it is
    // only queued, and the caller does not wait.
    if (DispatchQueue::isMainThread())
        closeAndDelete();
    else
        DispatchQueue::main()->async(closeAndDelete);
}

bool AppSdrDiscovery::openFlexRadioNamed(const QString &name, bool debug)
{
    std::shared_ptr<RadioInstance> chosen;
    for (const std::shared_ptr<RadioInstance> &instance : availableRadioInstances()) {
        // A radio without a name counts as having an empty one. The loop does not stop at a match:
        // with "Shack" and "SHACK" listed in that order, asking for "shack" opens the second.
        if (instance && instance->name.value_or(QString()).compare(name, Qt::CaseInsensitive) == 0)
            chosen = instance;
    }
    // False means either that no listed radio has the name or that the connection did not open it.
    return chosen && m_flexRadio->openFlexRadioInstance(chosen, debug);
}

void AppSdrDiscovery::subscribeFlex(const QString &subscription)
{
    // The local shared pointer keeps the radio alive through the call, even if the connection lets
    // go of it meanwhile.
    if (const std::shared_ptr<Radio> radio = m_flexRadio->openRadio())
        radio->subscribe(subscription);
}

void AppSdrDiscovery::setFlexIsGui(bool isGui)
{
    if (const std::shared_ptr<Radio> radio = m_flexRadio->openRadio())
        radio->setIsGui(isGui);
}

void AppSdrDiscovery::closeFlexRadio(bool debug) { m_flexRadio->closeFlexRadio(debug); }

void AppSdrDiscovery::setFlexStateHandler(std::function<void(int)> handler)
{
    m_flexRadio->setStateHandler(std::move(handler));
}
