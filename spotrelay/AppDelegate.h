#pragma once

#include "platform/DispatchQueue.h"
#include "spotrelay/DBusVellumarLink.h"
#include "spotrelay/SpotRelaySettings.h"
#include "spotrelay/TelnetClusterClient.h"
#include "spotrelay/VellumarHandOff.h"
#include "spotrelay/WebSpotParsers.h"
#include "spotrelay/WebSpotPoller.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include <memory>

// spotrelay's one owner: its settings, the telnet client, the three pollers,
// the hand-off to the main program and the timers, for the whole run. The
// window shows what it says and hands back the operator's changes.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(VellumarLink &link, QObject *parent = nullptr);
    ~AppDelegate() override;

    const SpotRelaySettings &settings() const { return m_settings; }
    TelnetClusterClient &telnet() { return m_telnet; }

    // Loads the settings, looks for the main program, starts the timers and
    // connects when auto-connect is on.
    void applicationDidFinishLaunching();
    // Saves the settings and closes the connection (with its "quit").
    void applicationWillTerminate();

    // The window's controls changed; save writes them at once.
    void settingsEdited(const SpotRelaySettings &edited, bool save);
    void prefsChanged();
    void connectedPressed(bool on);

signals:
    void echo(const QString &text);
    void settingsLoaded(const SpotRelaySettings &settings);
    void connectedChanged(bool on);
    void vellumarRunning(bool running);

private:
    void oneSecondTick();
    void vlmrStatusTimer();
    TelnetClusterClient::Login login() const;

    VellumarLink &m_link;
    SpotRelaySettings m_settings;
    SpotRelaySettings m_saved;
    VellumarHandOff m_handOff;
    TelnetClusterClient m_telnet;
    QNetworkAccessManager m_network;
    WebSpotParsers m_parsers;
    WebSpotPoller m_pota;
    WebSpotPoller m_dxsummit;
    WebSpotPoller m_wsprnet;
    // Cluster lines go to the main program one after another here, so a
    // slow answer never holds up the node's reading.
    DispatchQueuePtr m_spotrelayQueue;
    QTimer m_statusTimer;
    QTimer m_secondTimer;
};
