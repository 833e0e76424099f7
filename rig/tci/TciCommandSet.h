#pragma once

#include "rig/core/RadioCommandSet.h"
#include "rig/tci/TciReportParser.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class TciClient;

// The TCI family's status poll and setters (SunSDR2, ExpElec, ANAN Thetis):
// the poll applies what the server pushed since the last one, the setters
// send messages for the selected transceiver. What the poll learns that the
// setters need (transceiver, protocol version, offsets, limits) is kept here
// after each poll, since the report belongs to the controller.
class TciCommandSet : public RadioCommandSet
{
public:
    struct Hooks
    {
        // The server has n transceivers (on the radio queue).
        std::function<void(int transceivers)> transceiverCount;
        // The operator clicked a spot's call on the radio's panorama.
        std::function<void(const QString &call)> lookupCall;
        std::function<bool()> debugEnabled;
    };

    static constexpr int expElecColibriType = 152;

    TciCommandSet(TciClient &client, Hooks hooks = {});

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_tci.load(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return m_lastError.load(); }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    bool setSplitkHz(double kilohertz, quint64 rxHertz, int mode) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override {}
    void setSecondReceiver(bool on) override;
    void setRadioVolume(int level) override;
    void setRadioSquelch(int level) override;
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    void setTime(bool) override {}
    void sendRaw(const QByteArray &) override {}

    // Keying: false when the model takes no PTT (the caller beeps). On while
    // the radio has not enabled transmit only logs.
    bool setRadioPTT(bool on) override;
    // The CW keyer's messages; text is free text.
    void sendCWText(const QString &text);
    void setCWSpeed(int wordsPerMinute);
    void stopCW();

    // What the spot feed asks: the server takes "spot_clear" (TCI 1.2 on).
    bool sunCanClear() const { return m_sunCanClear.load(); }
    bool webSocketConnected() const;
    // The arguments joined by ",": each must already be encoded.
    void sendWebSocketMessage(const QString &name, const QStringList &args);
    // The keyer speed the radio last reported.
    int cwSpeedWPM() const { return m_cwSpeedWPM.load(); }

    // "TRX A" ... "TRX D" for a server of n transceivers.
    static QStringList transceiverTitles(int transceivers);

    // The CW keyer's messages for the radio CW of the keyer
    // (TciRadioCW.cpp); the ExpElec Colibri takes no speed.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override { stopCW(); }
    void setRadioCWSpeed(int wordsPerMinute) override;
    std::optional<CWSpeedRange> radioCWSpeedRange() const override;

private:
    bool send(const QString &name, const QString &args = QString());
    int rx() const { return m_rx.load(); }
    void keepForSetters(const RigReport &report);

    TciClient &m_client;
    Hooks m_hooks;
    TciReportParser m_parser;
    std::atomic<bool> m_tci{false};
    std::atomic<int> m_radioType{-1};
    std::atomic<int> m_rx{0};
    std::atomic<bool> m_sMeterSupported{false};
    std::atomic<double> m_version{2.0};
    std::atomic<std::int64_t> m_filterTuningA{0};
    std::atomic<std::uint64_t> m_rxCycles{0};
    std::atomic<char> m_secondReceiver{'0'};
    std::atomic<char> m_txEnable{0};
    std::atomic<std::uint64_t> m_limitLow{0};
    std::atomic<std::uint64_t> m_limitHigh{160000000};
    std::atomic<bool> m_sunCanClear{false};
    std::atomic<int> m_cwSpeedWPM{0};
    std::atomic<int> m_lastError{0};
};
