#pragma once

#include "sdr/link/RadioStreamObjects.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <atomic>
#include <memory>
#include <mutex>

class SdrRadioLink;

// One of the radio's meters: defined once from the radio's meter status text
// ("7.src=SLC#7.num=3#7.nam=LEVEL#…"), then fed raw readings from the meter
// stream, each scaled into the meter's unit by its unit code.
//
// Threads: the definition runs on the radio queue before the meter is put into
// the radio's tables; readings arrive on the main queue; readers (the rig
// controller) ask from any thread. The definition sits under a mutex, the
// reading is an atomic value, so no reader sees half of either.
class Meter : public RadioMeter
{
public:
    // Source codes of the "src" key.
    enum Source { UnknownSource = 0, CodecSource = 1, TransmitSource = 2, SliceSource = 3, RadioSource = 4, AmpSource = 5 };
    // Unit codes of the "unit" key (no unit has code 6).
    enum Units {
        NoUnits = 0, Volts = 1, Amps = 2, DB = 3, DBFS = 4, DBm = 5, DegF = 7, DegC = 8, SWR = 9, Watts = 10,
        Percent = 11,
    };

    // What the status text defines.
    struct Definition
    {
        int sliceNum = 0;
        int meterSource = UnknownSource;
        QString meterSourceString;
        int meter = 0;
        QString shortName;
        QString meterDescription;
        float low = 0.0f;
        float high = 0.0f;
        int units = NoUnits;
        QString unitsLabel;
        int fps = 0;
    };

    static std::shared_ptr<Meter> create();

    // Defines the meter from its status text (the rest of the status line
    // after the object word; reading stops at a line feed). Pairs are
    // "n.key=value", each ended by "#"; a last pair without "#" is lost.
    void setupMeter(const std::shared_ptr<SdrRadioLink> &radio, QStringView statusText);
    // One raw reading (a signed 16-bit number) from the meter stream.
    void updateMeter(qint64 rawValue) override;

    Definition definition() const;
    void setDefinition(const Definition &definition);
    int sliceNum() const;
    int meterSource() const;
    QString meterSourceString() const;
    int meter() const;
    QString shortName() const;
    QString meterDescription() const;
    float low() const;
    float high() const;
    int units() const;
    QString unitsLabel() const;
    int fps() const;
    int debugLogLevel() const { return m_debugLogLevel.load(); }
    // The latest reading in the meter's unit; 0 until the first.
    float value() const { return m_value.load(); }
    void setValue(float value) { m_value.store(value); }
    std::shared_ptr<SdrRadioLink> radio() const { return m_radio.lock(); }

    // The status keys and their tokens ("src" 1 … "fps" 8).
    static const QHash<QString, int> &meterTokens();
    // The factor a raw reading is multiplied by for a unit code and the
    // radio's discovery-protocol version; 1 for units read as they come.
    static float scaleFactor(int units, double pversion);

private:
    Meter() = default;
    void applyPair(Definition &definition, QStringView pair);

    std::weak_ptr<SdrRadioLink> m_radio;
    std::atomic<int> m_debugLogLevel{0};
    mutable std::mutex m_definitionMutex; // guards m_definition
    Definition m_definition;
    std::atomic<float> m_value{0.0f};
    // A Watts reading has no scale and is kept raw; say so once, not at meter rates.
    std::atomic<bool> m_loggedUnscaledUnits{false};
};
