/*
 * Keeps one process-wide set of stream-object makers and supplies the plain object that stands in
 * for a missing one. Callers get a copy of the set with the gaps filled, so they can call any
 * maker without a check and without the lock being held. A later install affects only copies taken
 * after it. Plain objects guard their state with a mutex of their own.
 */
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
    // Filled by position: the three makers have the same type, so reordering them in the struct
    // would swap them without a compile error.
    RadioStreamFactories factories{orPlain(installed.makePanafall), orPlain(installed.makeWaterfall),
                                   orPlain(installed.makeDaxAudio)};
    factories.makeOpusAudio = orPlain(installed.makeOpusAudio);
    factories.makeRemoteAudio = installed.makeRemoteAudio;
    // Handled apart from orPlain because this maker takes three arguments, which the plain object
    // ignores.
    if (!factories.makeRemoteAudio)
        factories.makeRemoteAudio = [](const QString &, const QString &, const QString &) {
            return std::make_shared<PlainStreamObject>();
        };
    return factories;
}

void RadioStreamFactories::install(RadioStreamFactories factories)
{
    std::lock_guard lock(factoriesMutex);
    // Replaces the whole set; a maker left empty falls back to plain objects even if one was
    // installed before.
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
    // Held weakly, so two objects linked to each other do not keep each other alive.
    m_partner = partner;
}

void PlainStreamObject::streamHandler(const VITA &)
{
    std::lock_guard lock(m_mutex);
    ++m_packets;
}

void PlainStreamObject::statusParser(const QString &status, bool)
{
    std::lock_guard lock(m_mutex);
    // Keys missing from a line keep their earlier values, and words without "=" are skipped.
    for (const QStringView pair : QStringView(status).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView key = pair.left(equals);
        // Only spaces split the pairs, so trimming removes a line end left on the last value.
        const QString value = pair.mid(equals + 1).trimmed().toString();
        if (key == QLatin1String("client_handle"))
            m_clientHandle = value;
        else if (key == QLatin1String("waterfall") || key == QLatin1String("panadaptor"))
            m_partnerStreamId = value;
    }
}

QString PlainStreamObject::ownerClientHandle() const
{
    std::lock_guard lock(m_mutex);
    return m_clientHandle;
}

QString PlainStreamObject::partnerStreamId() const
{
    std::lock_guard lock(m_mutex);
    return m_partnerStreamId;
}

std::shared_ptr<RadioStreamObject> PlainStreamObject::partner() const
{
    std::lock_guard lock(m_mutex);
    // Null once the partner is gone or if none was linked.
    return m_partner.lock();
}

long long PlainStreamObject::packetsHandled() const
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}
