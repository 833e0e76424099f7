#pragma once

#include "sdr/objects/RadioDeviceRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class FlexRadioPort;
class Meter;
class Slice;
struct SdrNotification;

// The rig controller's binding to the open FlexRadio: the slices the SDR
// client announces (this program's and, on a multiFLEX radio, the other GUI
// clients'), the GUI client whose slices the rig follows, and the three slice
// roles the poll and the commands use as VFOs.
//
// The notifications arrive on the main thread; the poll and the commands
// read the slices on the rig's tune queue, so every reader takes a snapshot
// of the list under its lock and never walks the list itself.
class FlexRadioBinding
{
public:
    struct Hooks
    {
        // The rig's debug switch: the rig-debug lines.
        std::function<bool()> rigDebug;
        // Main thread: the VFO pop-up lists the known slices ("VFO A" ...).
        std::function<void(const QStringList &titles)> showSlices;
        // Main thread: the GUI-client pop-up, its titles and the one selected
        // (empty titles: no client); the window is then saved into the
        // current radio set with the rig preferences.
        std::function<void(const QStringList &titles, const QString &selected)> showGuiClients;
        // Main thread: a slice of the open radio was announced; the rig
        // controls are enabled and the rig button tells the radio's description.
        std::function<void(const QString &description)> radioHasSlices;
        // The operator's notification (title, text).
        std::function<void(const QString &title, const QString &text)> notify;
    };

    static constexpr int connectedState = 2;
    static constexpr const char *selectedGuiClientKey = "flex_selected_gui_client";

    FlexRadioBinding(FlexRadioPort &port, Hooks hooks);
    ~FlexRadioBinding();
    FlexRadioBinding(const FlexRadioBinding &) = delete;
    FlexRadioBinding &operator=(const FlexRadioBinding &) = delete;

    FlexRadioPort &port() const { return m_port; }

    // The open radio's notifications: observed once the radio object is
    // made, no longer once it is closed, which also forgets every slice.
    void observeRadio();
    void closeRadio();

    void sliceCreatedNotification(const SdrNotification &notification);
    void sliceDeletedNotification(const SdrNotification &notification);
    void clientListChangedNotification(const SdrNotification &notification);

    // The last connection state the open radio reported; the roles need 2.
    void setConnectionState(int state) { m_connectionState.store(state); }
    int connectionState() const { return m_connectionState.load(); }

    // GUI clients. A client's title is its station, else its program, else
    // its id; a client with none of them has no title and is not offered.
    static QString guiClientTitle(const Client &client);
    // The client the operator chose by its pop-up title (main thread); the
    // rig controller stores the choice and decides whether to bind.
    void selectGuiClient(const QString &title);
    QString selectedGuiClientTitle() const;
    std::optional<Client> selectedGuiClient() const;
    void bindToSelectedClient();
    bool sliceBelongsToSelectedClient(const QString &clientHandle) const;
    QStringList guiClientTitles() const;

    // The three roles of one snapshot of the slices.
    struct Roles
    {
        std::shared_ptr<Slice> active;
        std::shared_ptr<Slice> transmit;
        std::shared_ptr<Slice> alternate;
    };
    Roles roles() const;
    // The known slices, a copy taken under the list's lock.
    QList<std::shared_ptr<Slice>> flexSlices() const;
    // The roles, computed on each call from one snapshot.
    std::shared_ptr<Slice> activeVFO() const;
    std::shared_ptr<Slice> transmitVFO() const;
    std::shared_ptr<Slice> alternateVFO() const;
    // Asks the radio for one more slice, on the first known slice's frequency,
    // antenna and mode when there is one.
    void createFlexSlice();
    std::shared_ptr<Meter> meterWithShortName(const QString &shortName) const;
    // The rig window's VFO pop-up titles of the known slices.
    QStringList sliceTitles() const;

private:
    bool debug() const { return m_hooks.rigDebug && m_hooks.rigDebug(); }
    std::shared_ptr<Slice> checkedSlice(const SdrNotification &notification, const char *what) const;
    void loadSlicePopup();
    void rebuildGuiClientPopup();

    FlexRadioPort &m_port;
    Hooks m_hooks;
    std::atomic<int> m_connectionState{0};
    mutable std::mutex m_slicesMutex; // guards m_slices
    QList<std::shared_ptr<Slice>> m_slices;
    mutable std::mutex m_clientMutex; // guards m_radioGuiClientSelected
    QString m_radioGuiClientSelected;
    QList<int> m_observerTokens; // main thread
};
