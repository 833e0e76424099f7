#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioCommandSet.h"
#include "rig/serial/IcomFrames.h"
#include "rig/serial/IcomModel.h"

#include <QDateTime>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class SerialRadioPort;

// The binary CI-V command set of the Icom family (the Ten-Tec Omni VI and
// the XieGu radios speak it too): FE FE address E0 command ... FD, replies
// FE FE E0 address ... FD. The status poll lives in IcomStatusPoll.cpp;
// where the models differ is IcomModel, the frame bodies IcomFrames. The
// address and the echo read-back are the port's settings.
class IcomCommandSet : public RadioCommandSet
{
public:
    // modesSupported answers the identified radio's native-mode mask (bit
    // n - 1 for mode n); it decides the data-mode frames.
    IcomCommandSet(SerialRadioPort &port, std::function<std::uint64_t()> modesSupported);

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_icom.load(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return m_lastError.load(); }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override {}
    void setSecondReceiver(bool on) override;
    void setRadioVolume(int level) override;
    void setRadioSquelch(int level) override;
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    void setTime(bool local) override;
    void sendRaw(const QByteArray &bytes) override;
    // CI-V 1C 00 01 (transmit) or 1C 00 00, its acknowledgement read.
    bool setRadioPTT(bool transmit) override;
    std::optional<std::uint8_t> defaultAddress(int radioType) const override;

    // Reads of their own, also used by the poll; 0 when unanswered.
    std::uint64_t icomGetFrequency();
    std::uint64_t icomGetAlternateVFO(const RigReport &report);
    // The main band is the one selected; no caller needs it yet.
    bool icomMainBand();
    // Sets the radio's split offset; no caller needs it yet.
    void setIcomSplitOffset(double kilohertz);
    // An FB acknowledgement came.
    bool icomCheckResponse();

    // Start-up reads the per-mode filter numbers; the poll saves a change.
    void readIcomFilterWidths();
    IcomFrames::FilterNumbers filterNumbers() const;
    // Appends the mode's filter number to every mode frame.
    void setSendFilterWidthWithMode(bool on) { m_sendFilterWidthWithMode = on; }

    // CW by the radio's keyer (IcomRadioCW.cpp): command 17 with the text, 30
    // characters a frame, 17 FF to stop, and the keyer speed level 14 0C.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override;
    void setRadioCWSpeed(int wordsPerMinute) override;
    std::optional<CWSpeedRange> radioCWSpeedRange() const override;
    // The keyer speed as the radio's level 0 ... 255, over 6 ... 48 words per
    // minute.
    static int cwSpeedLevel(int wordsPerMinute);

private:
    bool debug() const;
    IcomModel model() const;
    RadioCapabilities capabilities() const;
    std::uint8_t address() const;
    bool radioHasMode(int mode) const;
    // Sends FE FE address E0 body FD; an empty body sends nothing.
    PString send(const QByteArray &body);
    // Sends the query and checks its reply into mBuffer.
    bool ask(const QByteArray &body, std::uint8_t command, int length);
    // Reads the acknowledgement of a set operation to keep the input in step.
    void readAcknowledgement(int length = 6);
    void storeFilter(std::uint32_t mode, std::uint8_t filter);
    void icomSetTime(IcomModel::Setting setting, const QDateTime &moment);
    void icomSetDate(IcomModel::Setting setting, const QDateTime &moment);
    // The poll's steps after the frequency.
    void readSplit(RigReport &report);
    bool readMode(RigReport &report, const IcomModel &radio);
    void readDataMode(RigReport &report, const IcomModel &radio);
    void readSMeter(RigReport &report, const IcomModel &radio);
    void readPower(RigReport &report, const IcomModel &radio);
    void readVolumeAndSquelch(RigReport &report, const IcomModel &radio);
    void readTransmit(RigReport &report, const RadioCapabilities &can);

    SerialRadioPort &m_port;
    std::function<std::uint64_t()> m_modesSupported;
    mutable std::mutex m_mutex;
    IcomModel m_model;                     // under m_mutex
    RadioCapabilities m_capabilities;      // under m_mutex
    IcomFrames::FilterNumbers m_filters{}; // under m_mutex
    std::atomic<bool> m_icom{false};
    std::atomic<bool> m_sendFilterWidthWithMode{false};
    std::atomic<int> m_lastError{0};
    // The reply of the last read; only the radio queue touches it.
    PString mBuffer;
};
