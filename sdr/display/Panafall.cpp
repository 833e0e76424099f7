/*
 * Gives a panadapter its default values, ties it to its radio, waterfall and sink, and takes in
 * the preamplifier list. attachedRadio stores the radio and id, makes the serial queue and asks
 * for the list; the reply comes back through radioCommandResponse into preAmpList. Radio,
 * waterfall and sink are held weakly, so this object keeps none of them alive.
 */
#include "sdr/display/Panafall.h"

#include "platform/DebugLog.h"
#include "sdr/display/Waterfall.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/BoxedValue.h"

std::shared_ptr<Panafall> Panafall::create()
{
    // The private constructor rules out make_shared; the shared owner made here is what lets
    // weak_from_this work in the callbacks.
    return std::shared_ptr<Panafall>(new Panafall());
}

Panafall::Panafall()
{
#define PANAFALL_STORE_DEFAULT(name, Name, Type, Kind) m_values.store(Property::Name, QVariant::fromValue(Type{}));
    PANAFALL_PROPERTIES(PANAFALL_STORE_DEFAULT)
#undef PANAFALL_STORE_DEFAULT
    m_values.store(Property::PanDimensions, QVariant::fromValue(QSizeF(100, 100)));
    m_values.store(Property::UserSetSize, QVariant::fromValue(QSizeF(0, 0))); // QSizeF{} is -1 × -1
    m_values.store(Property::Band, QVariant::fromValue(QStringLiteral("")));
}

Panafall::~Panafall() = default;

QString Panafall::propertyName(Property property)
{
    // Built from the same macro list as the enum, so a property's integer value is the index of
    // its name.
    static const QStringList names{
#define PANAFALL_PROPERTY_NAME(name, Name, Type, Kind) QStringLiteral(#name),
        PANAFALL_PROPERTIES(PANAFALL_PROPERTY_NAME)
#undef PANAFALL_PROPERTY_NAME
    };
    return names.value(int(property));
}

void Panafall::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    m_radio.store(radio);
    m_streamId.store(streamId);
    ensureRunQueue(streamId);
    const std::shared_ptr<SdrRadioLink> link = radio.lock();
    if (!link)
        return;
    link->commandToRadio(QStringLiteral("display pan rfgain_info %1").arg(streamId),
                         [weak = weak_from_this()](std::uint32_t sequence, const QString &reply) {
                             // A reply that arrives after the panadapter is gone finds the weak
                             // pointer empty and is dropped.
                             if (const std::shared_ptr<Panafall> panafall = weak.lock())
                                 panafall->radioCommandResponse(sequence, reply);
                         });
}

DispatchQueuePtr Panafall::ensureRunQueue(const QString &suffix)
{
    std::lock_guard lock(m_lock);
    // An existing queue is kept, so attaching again under another id does not rename or replace
    // it.
    if (!m_runQueue)
        m_runQueue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.panafallQueue-%1").arg(suffix));
    return m_runQueue;
}

DispatchQueuePtr Panafall::runQueue() const
{
    std::lock_guard lock(m_lock);
    return m_runQueue;
}

void Panafall::setRunQueue(DispatchQueuePtr queue)
{
    std::lock_guard lock(m_lock);
    m_runQueue = std::move(queue);
}

void Panafall::setDelegate(const std::weak_ptr<PanafallData> &sink)
{
    std::lock_guard lock(m_lock);
    m_delegate.store(sink);
}

void Panafall::linkPartner(const std::shared_ptr<RadioStreamObject> &partner)
{
    updateWaterfallRef(std::dynamic_pointer_cast<Waterfall>(partner));
}

void Panafall::updateWaterfallRef(const std::shared_ptr<Waterfall> &waterfall)
{
    // A partner that is not a waterfall arrives here as null, which clears both the link and the
    // id that partnerStreamId returns.
    m_waterfall.store(waterfall);
    setWaterfallId(waterfall ? waterfall->streamId() : QString());
}

void Panafall::willRemoveStreamProcessor()
{
    setDelegate({});
}

void Panafall::statusParserSelfStatus(const QString &, bool)
{
    debugLog(QStringLiteral("Panafall statusParser use updateWithNotifyImmediate"));
}

void Panafall::radioCommandResponse(std::uint32_t, const QString &reply)
{
    // "R<sequence>|<error>|<text>"
    qsizetype at = 1;
    while (at < reply.size() && reply[at].isDigit())
        ++at;
    if (at >= reply.size() || reply[at] != u'|')
        return;
    const qsizetype errorEnd = reply.indexOf(u'|', at + 1);
    if (errorEnd < 0)
        return;
    // For "R12|0|a,b" the digit scan stops at the bar behind 12, the error field is "0", and the
    // list becomes "a" and "b". A nonzero error leaves the previous list in place.
    if (BoxedValue::leadingInteger(QStringView(reply).sliced(at + 1, errorEnd - at - 1)) != 0)
        return;
    QStringView text = QStringView(reply).sliced(errorEnd + 1);
    const qsizetype lineEnd = text.indexOf(u'\n');
    if (lineEnd >= 0)
        text = text.first(lineEnd);
    setPreAmpList(text.toString().split(u','));
}

void Panafall::storeAndAnnounce(Property property, const QVariant &newValue)
{
    const QString name = propertyName(property);
    // A directly connected listener still reads the old value here and the new one in
    // propertyDidChange. Both signals go out even when the value is unchanged.
    emit propertyWillChange(name);
    m_values.store(property, newValue);
    emit propertyDidChange(name);
}
