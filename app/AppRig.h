#pragma once

#include "core/ConnectionNews.h"

#include <QAction>
#include <QPointer>
#include <functional>
#include <memory>

class AppController;
class AppFlexRig;
class IcomCommandSet;
class KenwoodCommandSet;
class YaesuFiveByteCommandSet;
class YaesuTextCommandSet;
class IcomPcrCommandSet;
class TenTecCommandSet;
class AorCommandSet;
class JrcCommandSet;
class DrakeCommandSet;
class RacalCommandSet;
class AlincoCommandSet;
class CollinsCommandSet;
class RadioFamilyCommandSets;
class MyRadioController;
class NullRadioConnectionChecks;
class PortRouter;
class RigctldCommandSet;
class RigctldRadioLink;
class RigServices;
class SerialRadioLink;
class SerialTiming;
class TciClient;
class TciCommandSet;
class TciRadioLink;
class TciSpotLink;

// The delegate's side of the rig controller: makes it with its rig window,
// mode mapping and radio transport (the serial port and the port router),
// sets it in the controller set, and adds the Window menu's items that show
// the rig window and switch the radio sets.
class AppRig
{
public:
    explicit AppRig(AppController &app);
    ~AppRig();

    MyRadioController &controller() const { return *m_controller; }
    PortRouter &portRouter() const { return *m_router; }
    AppFlexRig &flexRig() const { return *m_flexRig; }
    // The TCI client as the spot feed uses it, and whether it is connected
    // as the rig's port.
    TciSpotLink *tciSpotLink() const;
    bool tciOpen() const;

    // The folder the port router's FIFOs live in; "/tmp" unless set.
    static constexpr const char *routerFolderKey = "microham_router_folder";

    // The waits of rig control: the controller's pauses, and the serial
    // exchanges' pauses and read time-outs. An empty member keeps the real
    // one. The program never sets them; a test that drives a fake radio
    // through the whole program sets them before it makes the AppController
    // (and clears them after), so it does not sit out pauses meant for a slow
    // real radio.
    struct Waits
    {
        std::function<void(double seconds)> pause;
        std::shared_ptr<SerialTiming> serialTiming;
    };
    static void setWaitsForTests(Waits waits);

private:
    void addMenuItems();

    AppController &m_app;
    // The radio's connects and disconnects, for the main window's status line
    // (made before the controller, so it outlives it).
    ConnectionNews m_connectionNews{QStringLiteral("Radio")};
    std::unique_ptr<PortRouter> m_router;
    std::unique_ptr<RigServices> m_services;
    std::unique_ptr<NullRadioConnectionChecks> m_connections;
    std::shared_ptr<MyRadioController *> m_rigHandle;
    std::unique_ptr<MyRadioController> m_controller;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_kenwood;
    std::unique_ptr<IcomCommandSet> m_icom;
    std::unique_ptr<RigctldCommandSet> m_rigctld;
    std::unique_ptr<RigctldRadioLink> m_rigctldLink; // port type 4, then m_link
    // The TCI family: the WebSocket client, its commands, the port type's transport.
    std::unique_ptr<TciClient> m_tciClient;
    std::unique_ptr<TciRadioLink> m_tciLink;
    std::unique_ptr<TciCommandSet> m_tci;
    std::unique_ptr<TciSpotLink> m_tciSpotLink;
    std::unique_ptr<YaesuTextCommandSet> m_yaesuText;
    std::unique_ptr<YaesuFiveByteCommandSet> m_yaesuFiveByte;
    std::unique_ptr<IcomPcrCommandSet> m_icomPcr;
    std::unique_ptr<TenTecCommandSet> m_tenTec;
    std::unique_ptr<AorCommandSet> m_aor; // both AOR families
    std::unique_ptr<JrcCommandSet> m_jrc;
    std::unique_ptr<DrakeCommandSet> m_drake;
    std::unique_ptr<RacalCommandSet> m_racal;
    std::unique_ptr<AlincoCommandSet> m_alinco;
    std::unique_ptr<CollinsCommandSet> m_collins;
    // Each radio family's commands, chosen by the identified model.
    std::unique_ptr<RadioFamilyCommandSets> m_families;
    // The FlexRadio family: its binding, commands and pop-ups.
    std::unique_ptr<AppFlexRig> m_flexRig;
    QPointer<QAction> m_windowMenuItem; // in the main window's menu, which may go first
    QPointer<QAction> m_radioSetMenuItem;

    // ---- Rig window settings actions ----
    std::unique_ptr<class AppRigSettings> m_settingsActions;

    // ---- Rig window tuning controls ----
    std::unique_ptr<class AppRigTuning> m_tuning;

    // ---- Port router channels ----
    std::unique_ptr<class AppRigRouter> m_routerChannels;

    // ---- Keyer window and macros ----
    std::unique_ptr<class AppRigKeyer> m_rigKeyer;

public:
    // The keyer window and its macros; none until the controller exists.
    AppRigKeyer *rigKeyer() const { return m_rigKeyer.get(); }

private:

    // ---- Voice keyer ----
    std::unique_ptr<class AppRigVoice> m_voice;

public:
    AppRigVoice &voiceKeyer() const { return *m_voice; }

private:

    // ---- Memories and scan list ----
    std::unique_ptr<class AppRigExtras> m_extras; // the memory list and the scan list

    // ---- Visual band scan and radio-set table ----
    std::unique_ptr<class AppRigScanAndSets> m_scanAndSets;
};
