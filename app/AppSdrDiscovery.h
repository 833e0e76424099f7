#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class FlexRadioConnection;
class RadioInstance;
class RadioFactory;

// The delegate's side of SDR radio discovery: listens for networked
// FlexRadios from the start of the run, so the list of discovered radios is
// ready when the rig's FlexRadio port looks, and stops listening at shut-down.
// With no radio on the network it costs one idle UDP socket and a
// one-second check of an empty table. Holds the FlexRadio port's connection
// too, so the rig's port-type-2 open and driver stop reach one radio object,
// which the "rig" shut-down step closes with the discovery.
class AppSdrDiscovery
{
public:
    AppSdrDiscovery();
    ~AppSdrDiscovery();
    AppSdrDiscovery(const AppSdrDiscovery &) = delete;
    AppSdrDiscovery &operator=(const AppSdrDiscovery &) = delete;

    // Starts discovery once; without the discovery port the program runs on
    // without it (the factory has logged why).
    void start();
    // The rig's discovery switch (main thread): off closes the listener,
    // on starts it again. It acts only once the program's start-up has
    // started discovery, so a rig made before that binds no port.
    void startFlexDiscovery(bool on, bool debug);
    bool discoveryRunning() const;
    // The discovered radios; any thread, also while discovery is restarted.
    QList<std::shared_ptr<RadioInstance>> availableRadioInstances() const;
    std::shared_ptr<FlexRadioConnection> flexRadioConnection() const { return m_flexRadio; }
    // May be called from any thread: the listening ends on the main thread.
    void close();
    // The running discovery, or nullptr.
    RadioFactory *radioFactory() const { return m_factory.get(); }
    // The FlexRadio port: openFlexRadioInstance / closeFlexRadio.
    FlexRadioConnection &flexRadio() const { return *m_flexRadio; }
    // What the rig's FlexRadio port asks, in terms the rig folder knows: open
    // the discovered radio of that name (case ignored, the last listed wins),
    // one "sub ..." command, the GUI-client switch, close, and the connection's state changes.
    bool openFlexRadioNamed(const QString &name, bool debug);
    void subscribeFlex(const QString &subscription);
    void setFlexIsGui(bool isGui);
    void closeFlexRadio(bool debug);
    void setFlexStateHandler(std::function<void(int)> handler);

private:
    void closeFactory();

    // Readers off the main thread hold the lock while they read the factory,
    // which is dropped only under it.
    mutable std::mutex m_factoryMutex;
    std::unique_ptr<RadioFactory> m_factory;
    std::atomic<bool> m_started{false};
    std::shared_ptr<FlexRadioConnection> m_flexRadio;
};
