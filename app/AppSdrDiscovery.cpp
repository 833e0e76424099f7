#include "app/AppSdrDiscovery.h"

#include "platform/DispatchQueue.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/RadioFactory.h"

AppSdrDiscovery::AppSdrDiscovery() : m_flexRadio(FlexRadioConnection::create()) {}

AppSdrDiscovery::~AppSdrDiscovery()
{
    close();
}

void AppSdrDiscovery::start()
{
    if (!m_factory)
        m_factory = RadioFactory::create(SdrNotificationCenter::defaultCenter());
}

void AppSdrDiscovery::close()
{
    if (m_flexRadio->openRadio())
        m_flexRadio->closeFlexRadio();
    if (!m_factory)
        return;
    // The shut-down runs on a thread of its own; the factory's socket and
    // timer belong to the main thread and must end there.
    RadioFactory *factory = m_factory.release();
    const auto closeAndDelete = [factory] {
        factory->close();
        delete factory;
    };
    if (DispatchQueue::isMainThread())
        closeAndDelete();
    else
        DispatchQueue::main()->async(closeAndDelete);
}
