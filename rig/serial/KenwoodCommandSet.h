#pragma once

#include "rig/core/RadioCommandSet.h"

#include <QByteArray>
#include <atomic>

class SerialRadioPort;

// The text command set of the Kenwood family (Elecraft radios speak it too):
// "IF;" for the status, "FA"/"FB" for the frequencies, "MD" for the mode,
// "FR"/"FT" for the receive and transmit VFOs. Other families are not polled.
class KenwoodCommandSet : public RadioCommandSet
{
public:
    explicit KenwoodCommandSet(SerialRadioPort &port);

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_kenwood.load(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return m_lastError.load(); }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override;
    bool canTune(double megahertz) const override;
    void queueSetTimeOnMinute(bool local) override;
    void sendRaw(const QByteArray &bytes) override;

    // The radio's mode digit of a native mode, 0 when it has none, and back.
    static int kenwoodModeDigit(int nativeMode);
    static int nativeModeOfDigit(char digit);
    // Decodes a 38-byte "IF" answer into the report; false when it is not one.
    static bool decodeIF(const QByteArray &reply, RigReport &report);

private:
    bool send(const QByteArray &command);
    QByteArray ask(const QByteArray &command, int length);
    char otherVfo() const { return m_vfo.load() == '1' ? '0' : '1'; }

    SerialRadioPort &m_port;
    std::atomic<bool> m_kenwood{false};
    std::atomic<double> m_highestMegahertz{60.0};
    std::atomic<char> m_vfo{'0'};
    std::atomic<int> m_lastError{0};
};
