#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/display/DisplayDataSinks.h"
#include "sdr/display/DisplayValues.h"
#include "sdr/link/RadioStreamObjects.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class Panafall;
class SdrRadioLink;

// Every observable value of a waterfall: name, Name, type and how it is set
// from outside (COMMAND: a setter of its own sends a display command; PLAIN:
// the setter only stores).
#define WATERFALL_PROPERTIES(X) \
    X(panadaptorId, PanadaptorId, QString, PLAIN) \
    X(xPixels, XPixels, int, PLAIN) \
    X(lineDuration, LineDuration, int, COMMAND) \
    X(colorGain, ColorGain, int, COMMAND) \
    X(autoBlack, AutoBlack, bool, COMMAND) \
    X(blackLevel, BlackLevel, int, COMMAND) \
    X(gradientIndex, GradientIndex, int, COMMAND) \
    X(wide, Wide, bool, PLAIN) \
    X(capacity, Capacity, int, PLAIN) \
    X(available, Available, int, PLAIN)

#define WATERFALL_SETTER_COMMAND(Name, Type)
#define WATERFALL_SETTER_PLAIN(Name, Type) \
    void set##Name(const Type &newValue) { m_values.store(Property::Name, QVariant::fromValue(newValue)); }

// The waterfall of one panadapter: the scrolling history of its spectrum,
// which the radio renders and streams as tiles. It keeps the settings of its
// "display waterfall" status lines, sends its display commands, knows its
// panadapter, and turns the tile packets of its stream into tiles for a sink.
//
// Threads: the radio queue attaches it, parses its first status line and runs
// the settings its panadapter forwards; the main queue applies later lines
// and announces; commands leave and tiles reach the sink on its own serial
// queue "com.quenbrysoftware.qbsdr.waterfallQueue-<id>"; tile packets arrive
// on the stream endpoint's queue. Every value is atomic.
class Waterfall : public QObject,
                  public RadioStreamObject,
                  public PanafallWaterfallData,
                  public std::enable_shared_from_this<Waterfall>
{
    Q_OBJECT

public:
    enum class Property {
#define WATERFALL_PROPERTY_ENUM(name, Name, Type, Kind) Name,
        WATERFALL_PROPERTIES(WATERFALL_PROPERTY_ENUM)
#undef WATERFALL_PROPERTY_ENUM
    };
    static constexpr int propertyCount = int(Property::Available) + 1;

    static std::shared_ptr<Waterfall> create();
    ~Waterfall() override;

#define WATERFALL_ACCESSORS(name, Name, Type, Kind) \
    Type name() const { return m_values.value(Property::Name).value<Type>(); } \
    WATERFALL_SETTER_##Kind(Name, Type)
    WATERFALL_PROPERTIES(WATERFALL_ACCESSORS)
#undef WATERFALL_ACCESSORS

    static QString propertyName(Property property);
    // The status keys and their tokens 1 to 25; built once.
    static const QHash<QString, int> &waterfallTokens();

    // RadioStreamObject. Attaching sends nothing.
    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    QString streamId() const override { return m_streamId.load(); }
    // updatePanafallRef for a panadapter partner.
    void linkPartner(const std::shared_ptr<RadioStreamObject> &partner) override;
    // One tile packet: checked, copied into a tile, delivered on the run queue.
    void streamHandler(const VITA &packet) override;
    // The text of a waterfall's "display" line behind the stream id; keys
    // outside the table are logged and passed over. Immediate values are
    // stored at once and announced 1 ms later; later lines on the main queue.
    void statusParser(const QString &status, bool immediate) override;
    QString partnerStreamId() const override { return panadaptorId(); }
    void willRemoveStreamProcessor() override;

    void statusParserSelfStatus(const QString &status, bool selfStatus);
    void updatePanafallRef(const std::shared_ptr<Panafall> &panafall);
    // PanafallWaterfallData: stored at once, announced 1 ms later; nothing is sent.
    void updateXPixelSize(int width) override;

    std::shared_ptr<SdrRadioLink> radio() const { return m_radio.load().lock(); }
    void setRadio(const std::weak_ptr<SdrRadioLink> &radio) { m_radio.store(radio); }
    void setStreamId(const QString &streamId) { m_streamId.store(streamId); }
    std::shared_ptr<Panafall> panafall() const { return m_panafall.load().lock(); }
    void setPanafall(const std::weak_ptr<Panafall> &panafall) { m_panafall.store(panafall); }
    DispatchQueuePtr runQueue() const;
    void setRunQueue(DispatchQueuePtr queue);
    std::shared_ptr<WaterfallData> delegate() const { return m_delegate.load().lock(); }
    void setDelegate(const std::weak_ptr<WaterfallData> &sink);

    std::uint32_t timecode() const { return m_timecode.load(); }
    void setTimecode(std::uint32_t timecode) { m_timecode.store(timecode); }
    std::uint32_t droppedTiles() const { return m_droppedTiles.load(); }
    void setDroppedTiles(std::uint32_t count) { m_droppedTiles.store(count); }

    // The display commands, under the waterfall's own identifier: each
    // stores and announces on the caller's thread and sends on the run queue.
    void setLineDuration(int milliseconds);
    void setColorGain(int gain);
    void setAutoBlack(bool on);
    void setBlackLevel(int level);
    void setGradientIndex(int index);

    // Diagnostic: the first 36 payload bytes of a tile packet, as they are
    // and with each byte pair swapped.
    static void dumpWFHead(const VITA &packet);

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

private:
    Waterfall();

    void storeAndAnnounce(Property property, const QVariant &newValue);
    void announceLater(Property property);
    void applyStatus(Property property, const QVariant &newValue, bool immediate);
    void applyStatusPair(QStringView key, QStringView value, bool immediate);
    void command(Property property, const QVariant &newValue, const QString &text);

    DisplayValues<Property, propertyCount> m_values;
    AtomicText m_streamId;
    std::atomic<std::weak_ptr<SdrRadioLink>> m_radio;
    std::atomic<std::weak_ptr<Panafall>> m_panafall;
    std::atomic<std::weak_ptr<WaterfallData>> m_delegate;
    mutable std::mutex m_lock; // the run queue is made and replaced under it
    DispatchQueuePtr m_runQueue;
    // Written on the stream endpoint's queue only.
    std::atomic<std::uint32_t> m_timecode{0};
    std::atomic<std::uint32_t> m_droppedTiles{0};
};
