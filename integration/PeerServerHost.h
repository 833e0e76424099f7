#pragma once

#include <QString>
#include <QStringList>

// What the peer server asks of the delegate, all on the main thread: the radio
// commands of a peer, the status line, the shared peer state the windows show
// and the allow switch's box.
class PeerServerHost
{
public:
    virtual ~PeerServerHost() = default;

    // The peer state the delegate shares (services by name, connection,
    // running, the client type); the status table follows reloadServicesTable.
    struct State
    {
        QStringList services;
        bool isConnectedToService = false;
        bool serverRunning = false;
        QString clientType;
    };
    virtual void peerStateChanged(const State &state) = 0;
    // Reloads the status table now, or after the delay.
    virtual void reloadServicesTable(int delayMs = 0) = 0;
    // The allow switch as the box shows it (the box, not the stored setting).
    virtual bool allowBonjour() const = 0;
    // Turns the box off for this run only; the stored setting stays.
    virtual void turnAllowBonjourOff() = 0;
    // Devices on the network may connect; otherwise only this computer.
    virtual bool peerServerOpenToNetwork() const { return false; }

    virtual QString frequencyToMode(double megahertz) const = 0;
    // The connected radio can tune the frequency.
    virtual bool canTune(double megahertz) const = 0;
    virtual double currentRxMhz() const = 0;
    virtual void queueFrequencyAndModeString(double megahertz, const QString &mode) = 0;
    virtual void radioBump(double megahertzOffset) = 0;
    virtual void setStatusText(const QString &text) = 0;
};
