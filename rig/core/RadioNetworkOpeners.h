#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What opening and closing the rig ask of the networked radios' own
// connections: the SDR client (FlexRadio), the TCI client and the rigctld
// client live in their own folders and app/ fills the members they answer.
// An empty member means that connection is not there: opening its port type
// fails as a refused connection would, and closing skips it.
struct RadioNetworkOpeners
{
    // What the FlexRadio open reads of one discovered radio.
    struct FlexRadioRecord
    {
        QString name;
        double firmwareVersion = 0.0; // the discovery record's "fversion"
        bool supportsMultiFlex = false;
    };

    // ---- FlexRadio SDR ----
    // Discovery is running (a discovery wait without it gives up at once).
    std::function<bool()> flexDiscoveryRunning;
    // The radios discovery lists now; any thread, never waits.
    std::function<QList<FlexRadioRecord>()> availableRadioInstances;
    // Opens the SDR connection to the discovered radio of that name; main
    // thread. The connection then reports its state through
    // MyRadioController::setRadioConnectionState.
    std::function<bool(const QString &name)> openFlexRadioInstance;
    // Ends the SDR connection when the rig is switched off; main thread.
    std::function<void()> closeFlexRadio;
    // The open connection: this client is not a GUI client, then one
    // "sub ..." command per subscription; main thread.
    std::function<void(bool isGui)> setFlexIsGui;
    std::function<void(const QString &subscription)> subscribeFlex;
    // The GUI clients the radio lists (any thread), and binding to the one
    // chosen in the GUI-client pop-up (main thread).
    std::function<QStringList()> flexGuiClients;
    std::function<void()> bindToSelectedClient;
    // The GUI client the operator chose, by its pop-up title: the one the
    // binding and the poll follow from now on (main thread).
    std::function<void(const QString &title)> selectFlexGuiClient;
    // An SDR radio is open and serves several GUI clients at once; any thread.
    std::function<bool()> flexRadioSupportsMultiFlex;
    // The open SDR radio's log level (2 detailed, 1 normal); nothing while
    // no radio is open. Main thread.
    std::function<void(int level)> setFlexDebugLogLevel;
    // Resends the spot feed to the radio's panadapter when the program feeds
    // it and the radio takes spots; main thread.
    std::function<void()> resetSmartSDRSpots;

    // ---- TCI ----
    // The TCI servers to offer when no port name was chosen.
    std::function<QStringList()> scanTciPorts;
    // Starts the TCI connection to the URL; false when it cannot start. Once
    // connected the TCI client starts the driver
    // (MyRadioController::startNetworkRadioDriver). Main thread.
    std::function<bool(const QString &url)> openTciRadio;
    std::function<bool()> tciConnected;
    std::function<void()> closeTciRadio;
    // Resends the spot feed to the TCI server when the program feeds it and
    // the server takes spots; main thread.
    std::function<void()> resetTciSpots;

    // ---- Hamlib rigctld ----
    // Connects to rigctld; on failure the error text for the operator. Runs on
    // the open/close queue and may block for the connect time-out; on success
    // the controller starts the driver itself.
    std::function<bool(const QString &host, int port, QString *error)> openTCPRadio;
    std::function<bool()> tcpRadioIsOpen;
    // Main thread.
    std::function<void()> closeTCPSocketRadio;
};
