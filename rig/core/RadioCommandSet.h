#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RigReport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <optional>

// The radio family's own commands: the status poll and the setters the
// poll loop and the tune requests end in. Every call runs on the radio
// queue, one at a time; the transport in rig/serial implements the families
// it speaks, app/ hands it to the controller. NullRadioCommandSet answers
// for a model whose commands are not here.
class RadioCommandSet
{
public:
    virtual ~RadioCommandSet() = default;

    // The model the driver start identified; the calls below speak its dialect.
    virtual void selectModel(int radioType) = 0;
    // Whether the selected model's status can be read here; without it the
    // driver starts but nothing polls.
    virtual bool pollsSelectedModel() const = 0;
    // One status read into the report; false when the radio did not answer
    // in full. lastError() then holds the system's error number (0: none).
    virtual bool getRadioReport(RigReport &report) = 0;
    virtual int lastError() const = 0;
    // The last failed read got a full-length reply that was not a status
    // line: the poll ends through its frame rather than at once.
    virtual bool answeredWithoutStatus() const { return false; }
    // The frequency of the VFO in use, in hertz.
    virtual void setHertz(quint64 hertz) = 0;
    // A native mode number, 1 to 55.
    virtual void setModeNumeric(int mode) = 0;
    // Transmit on the other VFO (on) or on the receive VFO (off).
    virtual void setSplit(bool on) = 0;
    // A family whose radio takes a split as one request (the rigctld
    // daemon) sends it here and answers true; the controller then leaves out
    // its own VFO steps. kilohertz 0 ends split.
    virtual bool setSplitkHz(double, quint64, int) { return false; }
    // '0' VFO A, '1' VFO B.
    virtual void setVFO(char vfo) = 0;
    virtual void setVFOBwithVFOA() = 0;
    // The other copy, VFO B into A; families without one send nothing.
    virtual void setVFOAwithVFOB() {}
    // The second receiver on or off; families without one send nothing.
    virtual void setSecondReceiver(bool) {}
    // Volume and squelch on the 0 ... 259 scale the families derive theirs from.
    virtual void setRadioVolume(int) {}
    virtual void setRadioSquelch(int) {}
    // The K3/K4 second receiver carries split and takes the sub-VFO's mode.
    // Called from the main thread whenever the rig settings change.
    virtual void setSecondReceiverFollowsSplit(bool) {}
    // What the selected model can do, as the controller decided (a setting
    // may turn a query off); the family asks only what is allowed.
    virtual void setCapabilities(const RadioCapabilities &) {}
    // The frequency lies in the selected model's tuning range.
    virtual bool canTune(double megahertz) const = 0;
    // Sets the radio's clock to now, in local time or UTC; the controller
    // calls it just before a minute turns.
    virtual void setTime(bool local) = 0;
    // The raw exchange the split of the K3/K4 second receiver and the small
    // Yaesu radios need: text ("LN0;SB1;") or bytes, input discarded after.
    virtual void sendRaw(const QByteArray &bytes) = 0;
    // The model's transmit (on) or receive command; false when the model has
    // none here, and the controller beeps instead.
    virtual bool setRadioPTT(bool) { return false; }
    // The transmit audio the operator chose (the audio-routing pop-up's
    // title), which the Kenwood family's transmit command names.
    virtual void setAudioRouting(const QString &) {}
    // The radio's VOX switch: read (nothing when no whole reply came) and
    // set, the input that follows drained. Only the Kenwood group has one.
    virtual std::optional<bool> readVox() { return std::nullopt; }
    virtual void writeVox(bool) {}
    // Starts the radio's antenna tuner (FlexRadio): a tune cycle, or the
    // tune carrier through the bypassed tuner when the radio has none.
    virtual void startAutoTune() {}
    // The factory address a model of the family answers on (the CI-V
    // address); none for a model the family does not speak to.
    virtual std::optional<std::uint8_t> defaultAddress(int) const { return std::nullopt; }

    // ---- CW keyed by the radio itself ----
    // What one send may take: stop is asked between commands and in every
    // wait on the radio (the operator's cancel, or the time the text could
    // take is over); waitForTransmitEnd keeps the send until the radio has
    // stopped transmitting (the Kenwood radios when the keyer does not type
    // ahead).
    struct CWSend
    {
        std::function<bool()> stop;
        bool waitForTransmitEnd = false;
    };
    // Has the selected model key the text (upper case) with its own CW
    // command, in as many commands as it takes. The family drops its own
    // command delimiter from the text first, whoever the caller, so the
    // text can never end a command early and run on as commands of its
    // own. Answers the text the radio took, for the keyer's status view;
    // empty when the family keys nothing.
    virtual QByteArray sendRadioCWText(const QByteArray &, const CWSend &) { return {}; }
    virtual void stopRadioCW() {}
    virtual void setRadioCWSpeed(int) {}
    // The words per minute the speed control offers for the selected model;
    // none: the control keeps its own range and no speed is sent.
    struct CWSpeedRange
    {
        int lowest = 0;
        int highest = 0;
    };
    virtual std::optional<CWSpeedRange> radioCWSpeedRange() const { return std::nullopt; }
    // Text the radio decoded from the air and holds for the program (the
    // Elecraft "TB" buffer); empty when none waits.
    virtual QByteArray readDecodedCWText() { return {}; }
};

// No commands: nothing polls, nothing is sent.
class NullRadioCommandSet : public RadioCommandSet
{
public:
    void selectModel(int) override {}
    bool pollsSelectedModel() const override { return false; }
    bool getRadioReport(RigReport &) override { return false; }
    int lastError() const override { return 0; }
    void setHertz(quint64) override {}
    void setModeNumeric(int) override {}
    void setSplit(bool) override {}
    void setVFO(char) override {}
    void setVFOBwithVFOA() override {}
    bool canTune(double) const override { return false; }
    void setTime(bool) override {}
    void sendRaw(const QByteArray &) override {}
};
