#pragma once

#include "rig/serial/PString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

class RadioConnectionChecks;
class SerialRadioPort;

// Proves that the chosen model is really on the open port before it is
// polled: one model-specific exchange per attempt (the driver start tries up
// to five times) and, on success, the native modes the radio offers. The
// exchanges are cut by family: Kenwood, Elecraft and Yaesu text radios here,
// the Icom CI-V and PCR radios in RadioIdentificationIcom.cpp, the rest in
// RadioIdentificationOthers.cpp.
class RadioIdentification
{
public:
    struct Environment
    {
        int portType = 0; // RigPreferences::PortType
        bool debug = false;
        // The PCR receivers are started with the operator's levels.
        std::uint16_t radioVolume = 0;
        std::uint16_t radioSquelch = 0;
        // On success, for the rig window's tool tips (the caller posts to
        // the main queue): the radio's name and whether the port is serial.
        std::function<void(const QString &radioName, bool serialPort)> showConnected;
        // The TS-590S firmware decides whether the visual scan is offered.
        std::function<void(bool visible)> showVisualScanButton;
    };

    RadioIdentification(SerialRadioPort &port, RadioConnectionChecks &connections, Environment environment);

    // One identification attempt for the model at radioType.
    bool radioIsAvailable(int radioType);
    std::uint64_t radioModesSupported() const { return mRadioModesSupported; }
    bool canDoVisualScan() const { return mCanDoVisualScan; }

private:
    bool runExchange(int radioType, const QString &title);
    bool kenwood(const QString &title);
    void kenwoodFirmware(const QByteArray &id);
    bool elecraft(const QString &title);
    bool yaesuText(const QString &title);
    bool yaesuFiveByte(const QString &title);
    bool icom(const QString &title);
    bool icomPCR(const QString &title);
    void startPCR(bool pcr2500);
    bool aor(const QString &title);
    bool jrcOrDrake(const QString &title);
    bool tenTec(const QString &title);
    bool otherSerial(const QString &title);
    bool network(int radioType, const QString &title);
    void afterSuccess(const QString &title);

    // The exchange's small steps; every read lands in mBuffer.
    void send(const QByteArray &command);
    int read(int count, int timeoutSixtieths);
    void drain(int count = 255);
    QByteArray reply() const { return mBuffer.bytes(); }
    void adds(std::uint64_t modes) { mRadioModesSupported |= modes; }
    void exactly(std::uint64_t modes) { mRadioModesSupported = modes; }
    void pause(double seconds);
    bool portCarriesSerialBytes() const;

    // Lets a slow radio digest "AI0;", "K22;", "K31;" or "VA" before the next command.
    static constexpr double settlePause = 0.04;

    SerialRadioPort &m_port;
    RadioConnectionChecks &m_connections;
    Environment m_environment;
    PString mBuffer;
    std::uint64_t mRadioModesSupported = 0;
    bool mCanDoVisualScan = false;
};
