/*
 * Keeps a waterfall's settings in step with the radio and announces their changes. A status line
 * is split into pairs, each key is looked up by its token, and the value is stored in m_values at
 * once or by a job on the main queue. The display setters go the other way: they store and
 * announce first, then queue the command text on the run queue, which must have been set or made
 * by attaching. Queued jobs hold a weak pointer, so they do nothing once the waterfall is gone.
 */
#include "sdr/display/Waterfall.h"

#include "platform/DebugLog.h"
#include "sdr/display/Panafall.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/BoxedValue.h"

#include <chrono>

namespace WaterfallStatusTable {

using Property = Waterfall::Property;

// How a status value is read.
enum class StatusForm {
    None,     // recognised, no effect
    Int32,    // leading signed decimal, truncated to 32 bits
    FlagText, // true when the text begins with Y, T or a digit 1 to 9
    StreamId, // text, "0x" put in front before the radio's API 3
};

struct StatusKey
{
    const char *key;
    // Must be the entry's position plus one, because applyStatusPair indexes with token - 1:
    // "black_level" has token 18 and sits at index 17. A key inserted in the middle means
    // renumbering those after it.
    int token;
    StatusForm form;
    Property property;
};

constexpr auto noProperty = Property::PanadaptorId; // unused by keys without effect

// Every key of a waterfall's "display" status line, by its token.
constexpr StatusKey statusKeys[] = {
    {"x_pixels", 1, StatusForm::None, noProperty},
    {"center", 2, StatusForm::None, noProperty},
    {"bandwidth", 3, StatusForm::None, noProperty},
    {"line_duration", 4, StatusForm::Int32, Property::LineDuration},
    {"rfgain", 5, StatusForm::None, noProperty},
    {"rxant", 6, StatusForm::None, noProperty},
    {"wide", 7, StatusForm::None, noProperty},
    {"loopa", 8, StatusForm::None, noProperty},
    {"loopb", 9, StatusForm::None, noProperty},
    {"band", 10, StatusForm::None, noProperty},
    {"daxiq", 11, StatusForm::None, noProperty},
    {"daxiq_rate", 12, StatusForm::None, noProperty},
    {"capacity", 13, StatusForm::None, noProperty},
    {"available", 14, StatusForm::None, noProperty},
    {"panadaptor", 15, StatusForm::StreamId, Property::PanadaptorId},
    {"color_gain", 16, StatusForm::Int32, Property::ColorGain},
    {"auto_black", 17, StatusForm::FlagText, Property::AutoBlack},
    {"black_level", 18, StatusForm::Int32, Property::BlackLevel},
    {"gradient_index", 19, StatusForm::Int32, Property::GradientIndex},
    {"xvtr", 20, StatusForm::None, noProperty},
    {"client_handle", 21, StatusForm::None, noProperty},
    {"band_zoom", 22, StatusForm::None, noProperty},
    {"segment_zoom", 23, StatusForm::None, noProperty},
    {"daxiq_channel", 24, StatusForm::None, noProperty},
    {"panadapter", 25, StatusForm::None, noProperty},
};
constexpr int statusKeyCount = int(std::size(statusKeys));
static_assert(statusKeyCount == 25);

// The command text carries a flag as 1 or 0, while the stored value stays a bool.
int flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace WaterfallStatusTable

std::shared_ptr<Waterfall> Waterfall::create()
{
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // what gives weak_from_this something to point to in the queued jobs.
    return std::shared_ptr<Waterfall>(new Waterfall());
}

Waterfall::Waterfall()
{
// Gives each property a zero, false or empty value of its declared type; XPixels is then
// overwritten with 100.
#define WATERFALL_STORE_DEFAULT(name, Name, Type, Kind) m_values.store(Property::Name, QVariant::fromValue(Type{}));
    WATERFALL_PROPERTIES(WATERFALL_STORE_DEFAULT)
#undef WATERFALL_STORE_DEFAULT
    m_values.store(Property::XPixels, QVariant::fromValue(100));
}

Waterfall::~Waterfall() = default;

QString Waterfall::propertyName(Property property)
{
    // Built from the same macro list as the enum, so the names stand in enum order and the
    // property's number is the index.
    static const QStringList names{
#define WATERFALL_PROPERTY_NAME(name, Name, Type, Kind) QStringLiteral(#name),
        WATERFALL_PROPERTIES(WATERFALL_PROPERTY_NAME)
#undef WATERFALL_PROPERTY_NAME
    };
    return names.value(int(property));
}

const QHash<QString, int> &Waterfall::waterfallTokens()
{
    using namespace WaterfallStatusTable;
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> table;
        for (const StatusKey &entry : statusKeys)
            table.insert(QString::fromLatin1(entry.key), entry.token);
        return table;
    }();
    return tokens;
}

void Waterfall::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    m_radio.store(radio);
    m_streamId.store(streamId);
    std::lock_guard lock(m_lock);
    // A queue that is already there is kept, so attaching again under another id changes
    // m_streamId but not the queue's label.
    if (!m_runQueue)
        m_runQueue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.waterfallQueue-%1").arg(streamId));
}

DispatchQueuePtr Waterfall::runQueue() const
{
    std::lock_guard lock(m_lock);
    return m_runQueue;
}

void Waterfall::setRunQueue(DispatchQueuePtr queue)
{
    std::lock_guard lock(m_lock);
    m_runQueue = std::move(queue);
}

void Waterfall::setDelegate(const std::weak_ptr<WaterfallData> &sink)
{
    std::lock_guard lock(m_lock);
    m_delegate.store(sink);
}

void Waterfall::linkPartner(const std::shared_ptr<RadioStreamObject> &partner)
{
    // A partner of another kind casts to null, which clears the link and the stored panadapter id.
    updatePanafallRef(std::dynamic_pointer_cast<Panafall>(partner));
}

void Waterfall::updatePanafallRef(const std::shared_ptr<Panafall> &panafall)
{
    m_panafall.store(panafall);
    // This setter only stores, so a change of link emits no signal.
    setPanadaptorId(panafall ? panafall->streamId() : QString());
}

void Waterfall::willRemoveStreamProcessor()
{
    // Tiles already queued look up the sink when they run, so they are not delivered after this
    // either.
    setDelegate({});
}

void Waterfall::statusParserSelfStatus(const QString &, bool)
{
    debugLog(QStringLiteral("Waterfall statusParser use updateWithNotifyImmediate"));
}

void Waterfall::updateXPixelSize(int width)
{
    setXPixels(width);
    announceLater(Property::XPixels);
}

void Waterfall::storeAndAnnounce(Property property, const QVariant &newValue)
{
    const QString name = propertyName(property);
    // Sent before the store, so a directly connected listener can still read the old value here
    // and the new one at propertyDidChange. Equal values are not filtered out.
    emit propertyWillChange(name);
    m_values.store(property, newValue);
    emit propertyDidChange(name);
}

// The value is stored already: the late job only announces, so a newer
// value stored in the meantime is never put back to this one.
void Waterfall::announceLater(Property property)
{
    DispatchQueue::main()->after(std::chrono::milliseconds(1), [weak = weak_from_this(), property] {
        const std::shared_ptr<Waterfall> self = weak.lock();
        if (!self)
            return;
        const QString name = propertyName(property);
        // The store came earlier, so a listener that reads the property at this signal already
        // gets the new value.
        emit self->propertyWillChange(name);
        emit self->propertyDidChange(name);
    });
}

void Waterfall::statusParser(const QString &status, bool immediate)
{
    DisplayText::forEachPair(status, [&](QStringView key, QStringView value) { applyStatusPair(key, value, immediate); });
}

void Waterfall::applyStatusPair(QStringView key, QStringView value, bool immediate)
{
    using namespace WaterfallStatusTable;
    // No key has token 0, so it marks an unknown one.
    const int token = waterfallTokens().value(key.toString(), 0);
    if (token < 1 || token > statusKeyCount) {
        debugLog(QStringLiteral("Waterfall:statusParser:Unrecognized key:[%1] value:[%2]").arg(key, value));
        return;
    }
    const StatusKey &entry = statusKeys[token - 1];
    switch (entry.form) {
    case StatusForm::None:
        return;
    case StatusForm::Int32:
        applyStatus(entry.property, DisplayText::int32FromText(value), immediate);
        return;
    case StatusForm::FlagText:
        applyStatus(entry.property, BoxedValue::flagFromText(value), immediate);
        return;
    case StatusForm::StreamId: {
        const std::shared_ptr<SdrRadioLink> link = radio();
        // Without a live radio link this is false, and the id is read as for a radio before API 3.
        const bool supportsV3Api = link && link->radioLinkCapabilities().supportsV3_API;
        applyStatus(entry.property, DisplayText::streamIdFromStatus(value, supportsV3Api), immediate);
        return;
    }
    }
}

void Waterfall::applyStatus(Property property, const QVariant &newValue, bool immediate)
{
    if (immediate) {
        // Stored on the calling thread, so a getter called right after statusParser returns sees
        // the new value.
        m_values.store(property, newValue);
        announceLater(property);
        return;
    }
    DispatchQueue::main()->async([weak = weak_from_this(), property, newValue] {
        if (const std::shared_ptr<Waterfall> self = weak.lock())
            self->storeAndAnnounce(property, newValue);
    });
}

void Waterfall::command(Property property, const QVariant &newValue, const QString &text)
{
    // The local value changes even when there is no queue or the radio has gone; nothing here
    // takes it back.
    storeAndAnnounce(property, newValue);
    const DispatchQueuePtr queue = runQueue();
    if (!queue)
        return;
    queue->async([weak = weak_from_this(), text] {
        const std::shared_ptr<Waterfall> self = weak.lock();
        if (!self)
            return;
        // The link is looked up when the job runs, so the command goes to the radio attached at
        // that moment.
        if (const std::shared_ptr<SdrRadioLink> link = self->radio())
            link->commandToRadio(text);
    });
}

void Waterfall::setLineDuration(int milliseconds)
{
    // The text is built before queueing and keeps the stream id of the time of the call. With id
    // 0x42000000 and 100 it reads "display panafall set 0x42000000 line_duration=100".
    command(Property::LineDuration, milliseconds,
            QStringLiteral("display panafall set %1 line_duration=%2").arg(streamId()).arg(milliseconds));
}

void Waterfall::setColorGain(int gain)
{
    command(Property::ColorGain, gain, QStringLiteral("display panafall set %1 color_gain=%2").arg(streamId()).arg(gain));
}

void Waterfall::setAutoBlack(bool on)
{
    using namespace WaterfallStatusTable;
    command(Property::AutoBlack, on,
            QStringLiteral("display panafall set %1 auto_black=%2").arg(streamId()).arg(flag(on)));
}

void Waterfall::setBlackLevel(int level)
{
    command(Property::BlackLevel, level,
            QStringLiteral("display panafall set %1 black_level=%2").arg(streamId()).arg(level));
}

void Waterfall::setGradientIndex(int index)
{
    // Setting the index it already has still announces and sends, since command compares nothing.
    command(Property::GradientIndex, index,
            QStringLiteral("display panafall set %1 gradient_index=%2").arg(streamId()).arg(index));
}
