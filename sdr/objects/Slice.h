#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/SliceProperties.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <atomic>
#include <memory>

class Meter;

// One receiver of the connected radio: its tuned frequency, mode, filter,
// antennas, noise and AGC functions, audio, DAX, recording and FM settings as
// observable properties. The radio's status lines fill them
// (statusParser); setting one through its setter changes the radio's slice by
// a command. The rig controller uses slices as its VFOs.
//
// Every mirrored property holds a boxed value (a flag, an integer, a real,
// text or a text list as a QVariant) and is absent (an invalid QVariant) until
// the radio reports it or a setter stores it; only the four noise and filter
// switches start false. A setter stores what its caller gives, so read values
// through BoxedValue, which takes a flag or an integer alike.
//
// Threads: the radio's queue creates the slice and parses its first status
// line; the slice's own serial queue parses its later lines and sends its
// commands; the main thread stores status values and announces changes; the
// rig controller reads and sets from its own queue. Every property is one
// atomic whole value and the meter map is copy-on-write, so readers never see
// a half-written value and never wait.
class Slice : public QObject, public RadioLinkSlice, public std::enable_shared_from_this<Slice>
{
    Q_OBJECT

public:
    enum class Property {
#define SLICE_PROPERTY_ENUM(name, Name) name,
        SLICE_PROPERTIES(SLICE_PROPERTY_ENUM)
#undef SLICE_PROPERTY_ENUM
    };
    static constexpr int propertyCount = int(Property::sliceSampleRate) + 1;
    using MeterMap = StreamTable<Meter>::Map;

    // A new slice of the radio numbered sliceNumber. Nothing is sent.
    static std::shared_ptr<Slice> create(const std::shared_ptr<SdrRadioLink> &radio, qint64 sliceNumber);
    ~Slice() override;

#define SLICE_PROPERTY_ACCESSORS(name, Name) \
    QVariant name() const { return value(Property::name); } \
    void set##Name(const QVariant &newValue) { setValue(Property::name, newValue); }
    SLICE_PROPERTIES(SLICE_PROPERTY_ACCESSORS)
#undef SLICE_PROPERTY_ACCESSORS
    // Tunes with or without moving the panadapter along.
    void setSliceFrequency(const QVariant &frequency, bool autopan);

    // A property by its enum, and its name as announced.
    QVariant value(Property property) const;
    static QString propertyName(Property property);
    // The setter behind every set…: commanded properties store, announce and
    // send their command; the others store and announce.
    void setValue(Property property, const QVariant &newValue);

    std::shared_ptr<SdrRadioLink> radio() const { return m_radio.lock(); }
    qint64 thisSliceNumber() const { return m_sliceNumber; }
    DispatchQueuePtr sliceRunQueue() const { return m_sliceRunQueue; }
    int debugLogLevel() const { return m_debugLogLevel; }
    bool sliceGhostStatus() const { return m_ghostStatus.load(); }
    void setSliceGhostStatus(bool ghost) { m_ghostStatus.store(ghost); }

    // The status keys and their codes 1 to 76; built once.
    static const QHash<QString, int> &statusSliceTokens();

    // The radio's status for this slice: the rest of a status line after the
    // slice number and one space. The whole text is read. Immediate: every
    // value is stored before the call returns and announced on the main
    // queue 1 ms later (a new slice's first line, so its values are readable
    // at once). Otherwise each value is stored and announced by a main-queue
    // job, in line order.
    void statusParser(QStringView status, bool immediate);
    // The radio parsers' self-status entry; slices are parsed through
    // statusParser(status, immediate) only, so this just says so in the log.
    void statusParserSelfStatus(QStringView status, bool selfStatus);
    // Called for an "in_use" of 0; the radio removes slices itself.
    void youAreBeingDeleted() {}

    // The meters of this slice by short name ("LEVEL" …).
    void addMeter(const std::shared_ptr<Meter> &meter);
    void removeMeter(const std::shared_ptr<Meter> &meter);
    std::shared_ptr<const MeterMap> meters() const { return m_meters.snapshot(); }
    std::shared_ptr<Meter> meterNamed(const QString &shortName) const { return m_meters.find(shortName); }

    // The display letter: the reported index letter on a radio with the V3
    // API, else "A" plus the slice number.
    QVariant sliceTitle() const;
    bool sliceAGCOff() const;
    // Hz of a text in MHz ("14.074" → 14074000); digits past the sixth
    // decimal are dropped.
    static qint64 freqStringToHertz(const QString &megahertz);
    // "14.074.000" from the slice's frequency.
    QString formatSliceFrequency() const;
    qint64 formatSliceFrequencyAsNumber() const;
    // "14.074000" from Hz.
    static QString formatFrequencyNumberAsCommandString(qint64 hertz);
    static QString formatFrequencyNumberAsString(qint64 hertz) { return formatFrequencyNumberAsCommandString(hertz); }
    // "2.7 KHz" or "500 Hz": the width between the filter edges.
    QString formatSliceFilterBandwidth() const;

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

private:
    Slice(const std::shared_ptr<SdrRadioLink> &radio, qint64 sliceNumber);

    // Stores without announcing (a new slice's defaults, the immediate parse).
    void storeQuietly(Property property, const QVariant &newValue);
    void storeAndAnnounce(Property property, const QVariant &newValue);
    // Sends a command on the slice's queue; dropped when slice or radio are gone.
    void queueCommand(const QString &command);
    // The command a setter sends for the new value; empty for plain properties.
    // False when the value must not be sent (it would break the line).
    bool commandFor(Property property, const QVariant &newValue, QString &command) const;
    // A status value: stored now or on the main queue as immediate says.
    void applyStatus(Property property, const QVariant &newValue, bool immediate);
    qsizetype applyStatusPair(QStringView status, qsizetype at, bool immediate);

    const std::weak_ptr<SdrRadioLink> m_radio;
    const qint64 m_sliceNumber;
    const int m_debugLogLevel;
    DispatchQueuePtr m_sliceRunQueue;
    std::array<std::atomic<std::shared_ptr<const QVariant>>, propertyCount> m_values;
    StreamTable<Meter> m_meters;
    std::atomic<bool> m_ghostStatus{false};
};
