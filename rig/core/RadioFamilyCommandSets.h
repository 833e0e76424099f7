#pragma once

#include "rig/core/RadioCommandSet.h"
#include "rig/core/RadioModelTable.h"

#include <atomic>
#include <map>

// The command set the controller talks to when more than one radio family
// is spoken: each family's own set is added once at start-up, and
// selectModel() makes the set of the identified model's family current.
// A model whose family has no set here gets no commands, as with
// NullRadioCommandSet. Calls run on the radio queue; the current set is
// swapped only by selectModel(), which the driver start calls before any
// poll, so the forwarding reads it without a lock.
class RadioFamilyCommandSets : public RadioCommandSet
{
public:
    // The set answers for every model of the family; it stays owned by the
    // caller and must outlive this object.
    void addFamily(RadioFamily family, RadioCommandSet *commands);
    RadioCommandSet *familySet(RadioFamily family) const;

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return current().pollsSelectedModel(); }
    bool getRadioReport(RigReport &report) override { return current().getRadioReport(report); }
    int lastError() const override { return current().lastError(); }
    bool answeredWithoutStatus() const override { return current().answeredWithoutStatus(); }
    void setHertz(quint64 hertz) override { current().setHertz(hertz); }
    void setModeNumeric(int mode) override { current().setModeNumeric(mode); }
    void setSplit(bool on) override { current().setSplit(on); }
    bool setSplitkHz(double kilohertz, quint64 rxHertz, int mode) override
    {
        return current().setSplitkHz(kilohertz, rxHertz, mode);
    }
    void setVFO(char vfo) override { current().setVFO(vfo); }
    void setVFOBwithVFOA() override { current().setVFOBwithVFOA(); }
    void setVFOAwithVFOB() override { current().setVFOAwithVFOB(); }
    void setSecondReceiver(bool on) override { current().setSecondReceiver(on); }
    void setRadioVolume(int level) override { current().setRadioVolume(level); }
    void setRadioSquelch(int level) override { current().setRadioSquelch(level); }
    void setSecondReceiverFollowsSplit(bool on) override;
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override { return current().canTune(megahertz); }
    void setTime(bool local) override { current().setTime(local); }
    void sendRaw(const QByteArray &bytes) override { current().sendRaw(bytes); }
    bool setRadioPTT(bool transmit) override { return current().setRadioPTT(transmit); }
    void setAudioRouting(const QString &title) override { current().setAudioRouting(title); }
    std::optional<bool> readVox() override { return current().readVox(); }
    void writeVox(bool on) override { current().writeVox(on); }
    void startAutoTune() override { current().startAutoTune(); }
    // Asks the model's own family, whichever is current.
    std::optional<std::uint8_t> defaultAddress(int radioType) const override;
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &send) override
    {
        return current().sendRadioCWText(text, send);
    }
    void stopRadioCW() override { current().stopRadioCW(); }
    void setRadioCWSpeed(int wordsPerMinute) override { current().setRadioCWSpeed(wordsPerMinute); }
    std::optional<CWSpeedRange> radioCWSpeedRange() const override { return current().radioCWSpeedRange(); }
    QByteArray readDecodedCWText() override { return current().readDecodedCWText(); }

private:
    RadioCommandSet &current() const;

    std::map<RadioFamily, RadioCommandSet *> m_families;
    std::atomic<RadioCommandSet *> m_current{nullptr};
    mutable NullRadioCommandSet m_none;
};
