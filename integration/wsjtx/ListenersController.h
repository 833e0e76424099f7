#pragma once

#include "integration/ListenersControl.h"
#include "integration/wsjtx/WsjtDecoder.h"

#include <memory>

class ListenersHost;
class WsjtSettings;

// The delegate's network listeners. Today the WSJT-X UDP listener: it opens
// and closes listening from the settings (port, multicast group on the
// chosen interface, log-ADIF and spot-dial switches) and follows the listen,
// log-ADIF and debug boxes. The wake-up listener and the DXLab-style server
// are not part of it yet: their steps do nothing. Main thread.
class ListenersController : public ListenersControl
{
public:
    ListenersController(WsjtSettings &settings, ListenersHost &host);
    ~ListenersController() override;

    WsjtDecoder &decoder() const { return *m_decoder; }

    // The stored port, or the default for one no UDP port can have.
    static quint16 listenPort(int storedPort, bool *illegal = nullptr);
    static QString listenToolTip(quint16 port, const QString &multicastGroup);

    // ListenersControl
    void startListeningForWakeup() override {}
    void startListeningForWSJTX_UDP() override;
    void startListeningForWSJT_TCP() override {}
    void stopListeningForWakeup() override {}
    void stopListeningForWSJTX_UDP() override;
    void stopListeningForWSJT_TCP() override {}
    WsjtListenerStatus wsjtListenerStatus() const override;
    void maintainWsjtCalls() override;
    void setDXLabServerDebug(bool) override {}

    // The boxes' actions; each box has stored its state already.
    void UDPWSJTBroadcastsCheckboxChanged(bool on);
    void wsjtLogAdifCheckBoxChanged(bool on);
    void wsjtDebugCheckBoxChanged(bool on);

private:
    WsjtSettings &m_settings;
    ListenersHost &m_host;
    std::unique_ptr<WsjtDecoder> m_decoder;
};
