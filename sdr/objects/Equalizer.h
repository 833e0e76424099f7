#pragma once

#include "platform/DispatchQueue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <atomic>
#include <memory>

class SdrRadioLink;

// One of the radio's two 8-band audio equalizers ("rx" receive, "tx"
// transmit): the band levels and the on/off switch as the radio reports them
// in "eq" status lines, and the "eq" commands that change them.
//
// Threads: status lines are read on the radio's queue, where the comparisons
// read the current values, and the new values are stored and announced on
// the main queue, in the order of the line's keys. The setters store and
// announce on the caller's thread and send from the equalizer's own serial
// queue, holding the equalizer weakly. Each value is one atomic whole value.
class Equalizer : public QObject, public std::enable_shared_from_this<Equalizer>
{
    Q_OBJECT

public:
    static constexpr int bandCount = 8;

    // type: "rx" or "tx". Nothing is sent.
    static std::shared_ptr<Equalizer> create(const QString &type, const std::shared_ptr<SdrRadioLink> &radio);
    ~Equalizer() override;

    QString eqType() const { return m_eqType; }
    DispatchQueuePtr eqRunQueue() const { return m_eqRunQueue; }

    double eqBandValue(int band) const;
    bool eqEnabled() const { return m_eqEnabled.load(); }
    // The band's level; an equal value does nothing, another is stored and
    // sent as "eq <type>sc <band>=<integer part>".
    void setEqBandValue(int band, double value);
    void setEqBand0Value(double value) { setEqBandValue(0, value); }
    void setEqBand1Value(double value) { setEqBandValue(1, value); }
    void setEqBand2Value(double value) { setEqBandValue(2, value); }
    void setEqBand3Value(double value) { setEqBandValue(3, value); }
    void setEqBand4Value(double value) { setEqBandValue(4, value); }
    void setEqBand5Value(double value) { setEqBandValue(5, value); }
    void setEqBand6Value(double value) { setEqBandValue(6, value); }
    void setEqBand7Value(double value) { setEqBandValue(7, value); }
    // Always stores and sends "eq <type>sc mode=0|1", the same value too.
    void setEqEnabled(bool enabled);

    // The band keys of commands and status: "63Hz" … "8000Hz".
    static const QStringList &bandCmdName();
    // The display names: "63 Hz" … "1 KHz" … "8 KHz".
    static QStringList eqBandNames();
    QList<double> eqBandValues() const;
    // The announced name of a band's value: "eqBand0Value" … "eqBand7Value".
    static QString bandPropertyName(int band);

    // One status line's text after the object word "eq " (the equalizer's
    // name, then key=value pairs). A line without "sc" anywhere carries every
    // level 10 higher than stored. Values that differ from the current ones
    // are stored on the main queue.
    void statusParser(QStringView status, bool selfStatus);

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

private:
    Equalizer(const QString &type, const std::shared_ptr<SdrRadioLink> &radio);
    void storeBand(int band, double value);
    void storeEnabled(bool enabled);
    void send(const QString &command);

    const QString m_eqType;
    const std::weak_ptr<SdrRadioLink> m_radio;
    const DispatchQueuePtr m_eqRunQueue;
    std::array<std::atomic<double>, bandCount> m_bands{};
    std::atomic<bool> m_eqEnabled{false};
};
