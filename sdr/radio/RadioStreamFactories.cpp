#include "sdr/radio/RadioStreamFactories.h"

#include <mutex>

namespace {

std::mutex factoriesMutex; // guards installed
RadioStreamFactories installed;

RadioStreamFactories::Make orPlain(RadioStreamFactories::Make make)
{
    if (make)
        return make;
    return [] { return std::make_shared<PlainStreamObject>(); };
}

} // namespace

RadioStreamFactories RadioStreamFactories::current()
{
    std::lock_guard lock(factoriesMutex);
    RadioStreamFactories factories{orPlain(installed.makePanafall), orPlain(installed.makeWaterfall),
                                   orPlain(installed.makeDaxAudio)};
    factories.makeOpusAudio = orPlain(installed.makeOpusAudio);
    factories.makeRemoteAudio = installed.makeRemoteAudio;
    if (!factories.makeRemoteAudio)
        factories.makeRemoteAudio = [](const QString &, const QString &, const QString &) {
            return std::make_shared<PlainStreamObject>();
        };
    return factories;
}

void RadioStreamFactories::install(RadioStreamFactories factories)
{
    std::lock_guard lock(factoriesMutex);
    installed = std::move(factories);
}

void PlainStreamObject::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    std::lock_guard lock(m_mutex);
    m_radio = std::move(radio);
    m_streamId = streamId;
}

QString PlainStreamObject::streamId() const
{
    std::lock_guard lock(m_mutex);
    return m_streamId;
}

void PlainStreamObject::linkPartner(const std::shared_ptr<RadioStreamObject> &partner)
{
    std::lock_guard lock(m_mutex);
    m_partner = partner;
}

void PlainStreamObject::streamHandler(const VITA &)
{
    std::lock_guard lock(m_mutex);
    ++m_packets;
}

std::shared_ptr<RadioStreamObject> PlainStreamObject::partner() const
{
    std::lock_guard lock(m_mutex);
    return m_partner.lock();
}

long long PlainStreamObject::packetsHandled() const
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}
