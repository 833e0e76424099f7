#pragma once

#include "integration/ListenersControl.h"
#include "integration/listeners/QBDXLabServer.h"
#include "integration/listeners/WakeupListener.h"
#include "integration/wsjtx/WsjtDecoder.h"

#include <memory>

class DXLabSettings;
class ListenersHost;
class WsjtSettings;

// The delegate's network listeners: the WSJT-X UDP listener, opened from its
// settings (port, multicast group on the chosen interface, log-ADIF and
// spot-dial switches) and following the listen, log-ADIF and debug boxes;
// the wake-up listener, which hears this computer and its subnets; and the
// DXLab-style command server on its port, started and stopped by its box.
// Main thread, apart from the command server's stop and client drop, which
// any thread may call.
class ListenersController : public ListenersControl
{
public:
    ListenersController(WsjtSettings &settings, DXLabSettings &dxlabSettings, ListenersHost &host);
    ~ListenersController() override;

    WsjtDecoder &decoder() const { return *m_decoder; }
    WakeupListener &wakeupListener() const { return *m_wakeup; }
    QBDXLabServer &dxlabServer() const { return *m_dxlabServer; }

    // The stored port, or the default for one no UDP port can have.
    static quint16 listenPort(int storedPort, bool *illegal = nullptr);
    static QString listenToolTip(quint16 port, const QString &multicastGroup);
    // The command server's stored port, or 5002 for one no TCP port can have.
    static quint16 commanderPort(int storedPort, bool *illegal = nullptr);

    // ListenersControl
    void startListeningForWakeup() override;
    void startListeningForWSJTX_UDP() override;
    void startListeningForWSJT_TCP() override;
    void stopListeningForWakeup() override;
    void stopListeningForWSJTX_UDP() override;
    void stopListeningForWSJT_TCP() override;
    WsjtListenerStatus wsjtListenerStatus() const override;
    void maintainWsjtCalls() override;
    void setDXLabServerDebug(bool on) override;
    void disconnectDXLabSockets() override;

    // The boxes' actions; each box has stored its state already.
    void UDPWSJTBroadcastsCheckboxChanged(bool on);
    void wsjtLogAdifCheckBoxChanged(bool on);
    void wsjtDebugCheckBoxChanged(bool on);
    void DXLabTCPServerCheckboxChanged(bool on);
    // The port field's text: a port from 1 to 65535 is stored and, while the
    // listener runs, it listens there at once; anything else is refused,
    // the stored port kept, and the answer says why (empty: taken).
    QString wsjtPortFieldChanged(const QString &text);

private:
    WsjtSettings &m_settings;
    DXLabSettings &m_dxlabSettings;
    ListenersHost &m_host;
    std::unique_ptr<WsjtDecoder> m_decoder;
    std::unique_ptr<WakeupListener> m_wakeup;
    std::unique_ptr<QBDXLabServer> m_dxlabServer;
};
