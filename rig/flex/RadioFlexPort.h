/*
 * Declares the port that serves the FlexRadio binding and commands from the program's SDR
 * connection, looking the radio up anew on each call.
 */
#pragma once

#include "rig/flex/FlexRadioPort.h"

#include <memory>

class FlexRadioConnection;
class Radio;

// The FlexRadio port over the program's SDR connection: whatever radio the
// connection holds when a call comes.
class RadioFlexPort : public FlexRadioPort
{
public:
    // The connection may be null; the port then acts as if no radio were open.
    explicit RadioFlexPort(std::shared_ptr<FlexRadioConnection> connection);

    bool isOpen() const override;
    QString radioName() const override;
    QString radioNameOf(const Slice &slice) const override;
    bool supportsMultiFlex() const override;
    QString description() const override;
    QList<Client> guiClients() const override;
    void cmdBind(const QString &clientId) override;
    void cmdNewSlice() override;
    void cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode) override;
    void cmdRemoveSlice(int sliceNumber) override;
    void setTxState(bool transmit) override;
    void startAutoTune() override;
    std::optional<int> interlockState() const override;
    std::optional<qint64> rfPowerLevel() const override;
    std::shared_ptr<Meter> meterWithShortName(const QString &shortName) const override;
    void cmdSendCwx(const QString &text) override;
    void cmdSendWPM(int wordsPerMinute) override;
    void cmdSendCWXClear() override;
    void setDebugLogLevel(int level) override;

private:
    // The one way to the radio for the methods here; null while none is open, so each caller must
    // test it.
    std::shared_ptr<Radio> radio() const;

    // Shared ownership: the connection lives at least as long as this port.
    std::shared_ptr<FlexRadioConnection> m_connection;
};
