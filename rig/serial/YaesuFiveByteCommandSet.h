#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioCommandSet.h"
#include "rig/serial/YaesuFiveByte.h"

#include <QByteArray>
#include <atomic>
#include <mutex>

class PString;
class SerialRadioPort;

// The five-byte command set of the older Yaesu radios (FT-1000MP ...
// FT-100), the FT-817 group, the FT-847 and the VR-5000. The status polls
// of the older radios live in YaesuFiveByteStatusPoll.cpp, those of the
// FT-817 group, FT-847 and VR-5000 in YaesuPortableStatusPoll.cpp. Other
// families are not polled.
class YaesuFiveByteCommandSet : public RadioCommandSet
{
public:
    explicit YaesuFiveByteCommandSet(SerialRadioPort &port);

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return model().known(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return m_lastError.load(); }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override {}
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    // These radios have no clock to set.
    void setTime(bool) override {}
    void sendRaw(const QByteArray &bytes) override;
    // Opcode 0F with 1 or 0; the FT-817 group and FT-847 08 and 88.
    bool setRadioPTT(bool transmit) override;

    // The FT-1000MP's and FT-1000D's CW (YaesuRadioCW.cpp): one fixed
    // command starts and stops the radio's own message; the text itself does
    // not go to the radio.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override;

private:
    using Kind = YaesuFiveByteModel::Kind;

    bool send(const QByteArray &command);
    bool command_d4(std::uint8_t opcode, std::uint8_t parameter);
    // Sends and reads up to count bytes; answers the count that came.
    int ask(const QByteArray &command, PString &reply, int count, int timeoutSixtieths);
    int read(PString &reply, int count, int timeoutSixtieths);
    YaesuFiveByteModel model() const;
    RadioCapabilities capabilities() const;
    char vfo() const { return m_vfo.load(); }
    // The FT-817 group's byte at a memory address; none when nothing came.
    std::optional<std::uint8_t> readMemory(std::uint8_t address);

    // The status polls, by model.
    bool pollFT1000MP(const RadioCapabilities &can, RigReport &report);
    bool pollFT920(const RadioCapabilities &can, RigReport &report);
    bool pollFT1000DOr990(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollFT900(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollFT757GXII(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollFT100(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollFT817(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollFT847(const YaesuFiveByteModel &radio, const RadioCapabilities &can, RigReport &report);
    bool pollVR5000(RigReport &report);
    // Steps several polls share.
    void readMemoryChannel(RigReport &report);
    void readMeter(double factor, RigReport &report);
    std::optional<PString> readFlags(int count);

    SerialRadioPort &m_port;
    mutable std::mutex m_modelMutex;
    YaesuFiveByteModel m_model;        // under m_modelMutex
    RadioCapabilities m_capabilities;  // under m_modelMutex
    std::atomic<char> m_vfo{'0'};
    // The memory channel the last poll saw, for the memory recall.
    std::atomic<int> m_channel{0};
    std::atomic<int> m_lastError{0};
};
