#pragma once

#include "sdr/objects/RadioDeviceRecords.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Meter;
class Slice;

// What the FlexRadio binding and the family's commands use of the open radio
// connection. RadioFlexPort answers for the program's one SDR connection;
// every call is safe on any thread and does nothing (or answers nothing)
// while no radio is open.
class FlexRadioPort
{
public:
    virtual ~FlexRadioPort() = default;

    // A radio object is held (it may still be connecting).
    virtual bool isOpen() const = 0;
    // The discovered name of the open radio, and of the radio a slice belongs to.
    virtual QString radioName() const = 0;
    virtual QString radioNameOf(const Slice &slice) const = 0;
    virtual bool supportsMultiFlex() const = 0;
    // The radio's description for the rig button's tool tip.
    virtual QString description() const = 0;
    virtual QList<Client> guiClients() const = 0;
    virtual void cmdBind(const QString &clientId) = 0;
    virtual void cmdNewSlice() = 0;
    virtual void cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode) = 0;
    virtual void cmdRemoveSlice(int sliceNumber) = 0;
    virtual void setTxState(bool transmit) = 0;
    // A tune cycle of the radio's tuner, or with none the tune carrier
    // through the bypassed tuner.
    virtual void startAutoTune() {}
    // 1 RECEIVE ... 9 UNKEY_REQUESTED; none while the radio has not said.
    virtual std::optional<int> interlockState() const = 0;
    virtual std::optional<qint64> rfPowerLevel() const = 0;
    virtual std::shared_ptr<Meter> meterWithShortName(const QString &shortName) const = 0;
    // The radio's CW keyer: text, speed and the clearing of its buffer.
    virtual void cmdSendCwx(const QString &) {}
    virtual void cmdSendWPM(int) {}
    virtual void cmdSendCWXClear() {}
    // The open radio's log level: 2 and above log the radio's traffic.
    virtual void setDebugLogLevel(int) {}
};
