#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

// The address, mask and broadcast address of the interface the UDP
// broadcasts go out on.
struct NetInterfaceAddresses
{
    QString address;
    QString mask;
    QString broadcast;
};

// One IPv4 address of an interface as the system lists it: its name, its
// IFF_ flags and its addresses as dotted texts (empty when not given).
struct NetInterfaceEntry
{
    QString name;
    unsigned int flags = 0;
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

    // Chooses the first IPv4 interface that is up, running and can broadcast
    // (loopback never) and writes its addresses; a valid userBroadcast, when
    // given, replaces its broadcast address. With logEntries every qualifying
    // interface is logged, the chosen one marked. False when no interface
    // qualifies (or none could be listed).
    static bool getNetInterface(NetInterfaceAddresses *addresses, const QString &userBroadcast = QString(),
                                bool logEntries = false);
    // The system's IPv4 interface addresses; nothing when they cannot be read.
    static std::optional<QList<NetInterfaceEntry>> systemInterfaces();
    // Replaces the system's list in the choice above (tests aim the broadcasts
    // at an address of their own); an empty function restores the system's.
    using InterfaceLister = std::function<std::optional<QList<NetInterfaceEntry>>()>;
    static void setInterfaceLister(InterfaceLister lister);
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
