#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/display/DisplayValues.h"
#include "sdr/link/RadioStreamObjects.h"

#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class PanafallData;
class SdrRadioLink;
class Waterfall;

// Every observable value of a panadapter: name, Name, type and how it is set
// from outside (COMMAND: a setter of its own sends a display command; PLAIN:
// the setter only stores; STATUS: only the radio's status sets it). The
// first 33 are the status keys' values in the order of their tokens.
#define PANAFALL_PROPERTIES(X) \
    X(center, Center, float, COMMAND) \
    X(bandwidth, Bandwidth, float, COMMAND) \
    X(minDbm, MinDbm, float, COMMAND) \
    X(maxDbm, MaxDbm, float, COMMAND) \
    X(fps, Fps, int, COMMAND) \
    X(average, Average, int, COMMAND) \
    X(weightedAverage, WeightedAverage, bool, COMMAND) \
    X(rfGain, RfGain, int, COMMAND) \
    X(rxAnt, RxAnt, QString, COMMAND) \
    X(wide, Wide, bool, PLAIN) \
    X(loopA, LoopA, bool, COMMAND) \
    X(loopB, LoopB, bool, COMMAND) \
    X(band, Band, QString, COMMAND) \
    X(daxIQ, DaxIQ, int, COMMAND) \
    X(daxIQRate, DaxIQRate, qint64, COMMAND) \
    X(capacity, Capacity, int, PLAIN) \
    X(available, Available, int, PLAIN) \
    X(waterfallId, WaterfallId, QString, PLAIN) \
    X(minBW, MinBW, double, PLAIN) \
    X(maxBW, MaxBW, double, PLAIN) \
    X(xvtrLabel, XvtrLabel, QString, PLAIN) \
    X(preLabel, PreLabel, QString, PLAIN) \
    X(antList, AntList, QStringList, PLAIN) \
    X(nb, Nb, bool, COMMAND) \
    X(nbLevel, NbLevel, int, COMMAND) \
    X(nbUpdating, NbUpdating, bool, PLAIN) \
    X(wnb, Wnb, bool, COMMAND) \
    X(wnbLevel, WnbLevel, int, COMMAND) \
    X(wnbUpdating, WnbUpdating, bool, STATUS) \
    X(bandZoom, BandZoom, qint64, PLAIN) \
    X(segmentZoom, SegmentZoom, qint64, PLAIN) \
    X(clientHandle, ClientHandle, QString, PLAIN) \
    X(daxiqChannel, DaxiqChannel, qint64, PLAIN) \
    X(autoCenter, AutoCenter, bool, PLAIN) \
    X(panDimensions, PanDimensions, QSizeF, COMMAND) \
    X(userSetSize, UserSetSize, QSizeF, PLAIN) \
    X(preAmpList, PreAmpList, QStringList, PLAIN)

#define PANAFALL_SETTER_COMMAND(Name, Type)
#define PANAFALL_SETTER_STATUS(Name, Type)
#define PANAFALL_SETTER_PLAIN(Name, Type) \
    void set##Name(const Type &newValue) { m_values.store(Property::Name, QVariant::fromValue(newValue)); }

// One panadapter of the connected radio: the spectrum display the radio
// computes and streams. It keeps the settings of its "display pan" status
// lines, sends its display commands, knows its waterfall, and turns the FFT
// packets of its stream into records for a data sink.
//
// Threads: the radio queue attaches it and parses its first status line; the
// main queue applies later lines and announces; a caller's thread runs the
// display commands, which leave on the panadapter's own serial queue
// "com.quenbrysoftware.qbsdr.panafallQueue-<id>", where FFT records reach the
// sink too; FFT packets arrive on the stream endpoint's queue. Every value is
// atomic (DisplayValues), so none is ever read half-written.
class Panafall : public QObject, public RadioStreamObject, public std::enable_shared_from_this<Panafall>
{
    Q_OBJECT

public:
    enum class Property {
#define PANAFALL_PROPERTY_ENUM(name, Name, Type, Kind) Name,
        PANAFALL_PROPERTIES(PANAFALL_PROPERTY_ENUM)
#undef PANAFALL_PROPERTY_ENUM
    };
    static constexpr int propertyCount = int(Property::PreAmpList) + 1;
    // The most bins one FFT packet may carry.
    static constexpr std::uint32_t maxBinsPerPacket = 16384;

    static std::shared_ptr<Panafall> create();
    ~Panafall() override;

#define PANAFALL_ACCESSORS(name, Name, Type, Kind) \
    Type name() const { return m_values.value(Property::Name).value<Type>(); } \
    PANAFALL_SETTER_##Kind(Name, Type)
    PANAFALL_PROPERTIES(PANAFALL_ACCESSORS)
#undef PANAFALL_ACCESSORS

    static QString propertyName(Property property);
    // The status keys and their tokens 1 to 41; built once.
    static const QHash<QString, int> &panafallTokens();

    // RadioStreamObject.
    // Keeps the radio and the identifier, makes the run queue if there is
    // none yet, and asks the radio for the preamplifier list
    // ("display pan rfgain_info <id>").
    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    QString streamId() const override { return m_streamId.load(); }
    // updateWaterfallRef for a waterfall partner.
    void linkPartner(const std::shared_ptr<RadioStreamObject> &partner) override;
    // An FFT packet the caller keeps: its bins are converted in a copy.
    void streamHandler(const VITA &packet) override;
    // An FFT packet handed over: its datagram becomes the record's buffer.
    void takeStreamPacket(VITA &&packet) override;
    // The text of a "display pan" line behind the stream id. Immediate values
    // are stored before the call returns and announced 1 ms later on the main
    // queue; later lines are stored and announced on the main queue. Unknown
    // keys are passed over; waterfall settings go to the linked waterfall at once.
    void statusParser(const QString &status, bool immediate) override;
    QString partnerStreamId() const override { return waterfallId(); }
    QString ownerClientHandle() const override { return clientHandle(); }
    void willRemoveStreamProcessor() override;

    // The radio parsers' self-status entry: panadapters are parsed through
    // statusParser(status, immediate) only, so this just says so in the log.
    void statusParserSelfStatus(const QString &status, bool selfStatus);
    void updateWaterfallRef(const std::shared_ptr<Waterfall> &waterfall);
    // The reply to "display pan rfgain_info": with error 0, the preamplifier list.
    void radioCommandResponse(std::uint32_t sequence, const QString &reply);

    std::shared_ptr<SdrRadioLink> radio() const { return m_radio.load().lock(); }
    void setRadio(const std::weak_ptr<SdrRadioLink> &radio) { m_radio.store(radio); }
    void setStreamId(const QString &streamId) { m_streamId.store(streamId); }
    std::shared_ptr<Waterfall> waterfall() const { return m_waterfall.load().lock(); }
    void setWaterfall(const std::weak_ptr<Waterfall> &waterfall) { m_waterfall.store(waterfall); }
    DispatchQueuePtr runQueue() const;
    void setRunQueue(DispatchQueuePtr queue);
    std::shared_ptr<PanafallData> delegate() const { return m_delegate.load().lock(); }
    void setDelegate(const std::weak_ptr<PanafallData> &sink);

    std::uint32_t lastFFTFrameIndex() const { return m_lastFFTFrameIndex.load(); }
    void setLastFFTFrameIndex(std::uint32_t index) { m_lastFFTFrameIndex.store(index); }
    std::uint32_t droppedFrames() const { return m_droppedFrames.load(); }
    void setDroppedFrames(std::uint32_t count) { m_droppedFrames.store(count); }

    // The display commands: each stores and announces on the caller's thread
    // and sends on the panadapter's queue; texts holding a blank, CR, LF or
    // NUL are refused with a log line, nothing stored or sent.
    void setPanDimensions(const QSizeF &size);
    void setCenter(float center);
    // Sends the autocenter switch as it was, then clears it.
    void setBandwidth(float bandwidth);
    void setMinDbm(float dbm);
    void setMaxDbm(float dbm);
    void setFps(int fps);
    void setAverage(int average);
    void setWeightedAverage(bool on);
    void setLoopA(bool on);
    void setLoopB(bool on);
    void setRfGain(int gain);
    void setBand(const QString &band);
    void setRxAnt(const QString &antenna);
    void setNb(bool on);
    void setNbLevel(int level);
    void setWnb(bool on);
    void setWnbLevel(int level);
    void setDaxIQ(int channel);
    void setDaxIQRate(qint64 rate);

    // Diagnostic: the first 16 payload bytes of a packet, as they are and
    // with each byte pair swapped.
    static void dumpHeader(const VITA &packet);

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

private:
    Panafall();

    void storeAndAnnounce(Property property, const QVariant &newValue);
    void applyStatus(Property property, const QVariant &newValue, bool immediate);
    void applyStatusPair(QStringView key, QStringView value, bool immediate);
    // A display command: stored and announced here, sent from the run queue.
    void command(Property property, const QVariant &newValue, const QString &text);
    void queueCommand(const QString &text);
    DispatchQueuePtr ensureRunQueue(const QString &suffix);

    DisplayValues<Property, propertyCount> m_values;
    AtomicText m_streamId;
    std::atomic<std::weak_ptr<SdrRadioLink>> m_radio;
    std::atomic<std::weak_ptr<Waterfall>> m_waterfall;
    std::atomic<std::weak_ptr<PanafallData>> m_delegate;
    mutable std::mutex m_lock; // the run queue is made and replaced under it
    DispatchQueuePtr m_runQueue;
    // Written on the stream endpoint's queue only.
    std::atomic<std::uint32_t> m_lastFFTFrameIndex{0};
    std::atomic<std::uint32_t> m_droppedFrames{0};
};
