#pragma once

#include <QObject>
#include <QString>

class QTimer;

// The address, mask and broadcast address of the interface the UDP
// broadcasts go out on.
struct NetInterfaceAddresses
{
    QString address;
    QString mask;
    QString broadcast;
};

// Watches whether the computer can reach a network at all. Asks Qt's network
// information backend (NetworkManager or GLib) when one loads; without one it
// looks at the interfaces every few seconds. Reports as flags in which
// reachableFlag is set while a network is reachable. Lives on the main thread.
class NetworkReachability : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 reachableFlag = 2;

    explicit NetworkReachability(QObject *parent = nullptr);
    ~NetworkReachability() override;

    // Answers whether a source of changes could be set up (the backend or the
    // interface poll); the current state is in flags().
    bool start(int pollIntervalMs = 5000);
    void stop();
    quint32 flags() const;

    // 32 binary digits, most significant first, a blank after each eight.
    static QString flagsText(quint32 flags);

    // The first interface that is up, can broadcast and has an IPv4 address;
    // false when there is none.
    static bool getNetInterface(NetInterfaceAddresses *addresses);
    // Whether an interface other than loopback is up with an address.
    static bool anyInterfaceUp();

signals:
    // Every report of the source, changed or not (the poll reports changes only).
    void statusReported(quint32 flags);

private:
    void reportFromBackend();
    void poll();

    bool m_useBackend = false;
    bool m_lastPolledUp = false;
    QTimer *m_pollTimer = nullptr;
    QMetaObject::Connection m_backendConnection;
};
