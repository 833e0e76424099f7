#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioCommandSet.h"
#include "rig/serial/TextCommandSet.h"
#include "rig/serial/KenwoodModel.h"

#include <QByteArray>
#include <atomic>
#include <mutex>

class SerialRadioPort;

// The text command set of the Kenwood family (the Elecraft radios and the
// DZKit Sienna speak it too): two letters, parameters, ";". The status poll
// lives in KenwoodStatusPoll.cpp; where the models differ is KenwoodModel,
// the mode characters KenwoodModes. Other families are not polled.
class KenwoodCommandSet : public TextCommandSet
{
public:
    explicit KenwoodCommandSet(SerialRadioPort &port);

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_kenwood.load(); }
    bool getRadioReport(RigReport &report) override;
    bool answeredWithoutStatus() const override { return m_answeredWithoutStatus.load(); }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override;
    void setSecondReceiver(bool on) override;
    void setRadioVolume(int level259) override;
    void setRadioSquelch(int level259) override;
    void setSecondReceiverFollowsSplit(bool on) override { m_subReceiver = on; }
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    void setTime(bool local) override;
    void sendRaw(const QByteArray &bytes) override;
    // "TX;" with the audio source where the model takes one, "RX;"; the TS-480 "TX1;".
    bool setRadioPTT(bool transmit) override;
    void setAudioRouting(const QString &title) override;
    // "VX;" answered "VX1;" or "VX0;"; "VX1;"/"VX0;" sets it.
    std::optional<bool> readVox() override;
    void writeVox(bool on) override;

    // The last volume and squelch levels sent (0 ... 259).
    quint16 radioVolume() const { return m_radioVolume.load(); }
    quint16 radioSquelch() const { return m_radioSquelch.load(); }

    // Decodes a 38-character "IF" answer into the report for the model;
    // false, report untouched, when it is not one.
    static bool decodeIF(const QByteArray &reply, RigReport &report, const KenwoodModel &model = {},
                         bool dataMode = false);

    // CW by the radio's keyer (KenwoodRadioCW.cpp): "KY" text 24 characters
    // at a time while the radio's buffer has room, "KY0;" to stop, "KS" speed,
    // and the Elecraft "TB" buffer of decoded text.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override;
    void setRadioCWSpeed(int wordsPerMinute) override;
    std::optional<CWSpeedRange> radioCWSpeedRange() const override;
    QByteArray readDecodedCWText() override;

private:
    KenwoodModel model() const;
    RadioCapabilities capabilities() const;
    char vfo() const { return m_vfo.load(); }
    // The poll's steps after the status reply.
    bool readDataMode(bool &dataMode);
    void readFilter(RigReport &report, const KenwoodModel &model, bool dataMode);
    void readOtherVfo(RigReport &report);
    void readSMeter(RigReport &report, const KenwoodModel &model);
    void readPower(RigReport &report, const KenwoodModel &model);
    void readVolumeAndSquelch(RigReport &report, const KenwoodModel &model);
    void sendLevel(const QByteArray &command, int level259, std::atomic<quint16> &kept);
    // The radio's CW waits: true when the radio answered it is done, false
    // when the send was stopped first.
    bool waitWhileCWBufferFull(const CWSend &job);
    void waitWhileTransmitting(const CWSend &job);

    mutable std::mutex m_modelMutex;
    KenwoodModel m_model;               // under m_modelMutex
    RadioCapabilities m_capabilities;   // under m_modelMutex
    QString m_audioRouting;             // under m_modelMutex
    std::atomic<bool> m_kenwood{false};
    std::atomic<int> m_radioType{-1};
    std::atomic<char> m_vfo{'0'};
    std::atomic<char> m_splitStatus{'0'};
    std::atomic<bool> m_subReceiver{false};
    std::atomic<bool> m_answeredWithoutStatus{false};
    std::atomic<quint16> m_radioVolume{0};
    std::atomic<quint16> m_radioSquelch{0};
};
