/*
 * Builds rig control and wires it to the program: one MyRadioController, the links that carry its
 * traffic and a command set for each radio family. The constructor works in order of dependency,
 * from router and services through controller, clients and links to command sets and window
 * helpers. Callbacks reach the controller through a shared handle, which is null before the
 * controller exists and again during teardown, so they test it at each use. Reports to the program
 * go through AppController, some of them queued to the main thread. The destructor withdraws the
 * controller from the program before taking the parts down.
 */
#include "app/AppRig.h"
#include "app/AppRigKeyer.h"
#include "app/AppRigSettings.h"

#include "app/AppController.h"
#include "app/AppRigScanAndSets.h"
#include "app/AppFlexRig.h"
#include "app/AppRigTuning.h"
#include "app/AppFolders.h"
#include "app/AppRigVoice.h"
#include "app/AppRigRouter.h"
#include "app/AppRigExtras.h"
#include "rig/keying/KeyerWindowController.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppSettings.h"
#include "app/AppSounds.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "integration/NullListenersControl.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/NullRigControl.h"
#include "rig/core/NullRigServices.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/serial/IcomCommandSet.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/hamlib/RigctldCommandSet.h"
#include "rig/hamlib/RigctldRadioLink.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciCommandSet.h"
#include "rig/tci/TciPortList.h"
#include "rig/tci/TciRadioLink.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "sdr/radio/RadioFactory.h"
#include "sdr/radio/RadioInstance.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciCommandSet.h"
#include "rig/tci/TciPortList.h"
#include "rig/tci/TciRadioLink.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "sdr/radio/SdrSpotFeedPeers.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "rig/serial/YaesuTextCommandSet.h"
#include "rig/serial/AlincoCommandSet.h"
#include "rig/serial/AorCommandSet.h"
#include "rig/serial/CollinsCommandSet.h"
#include "rig/serial/DrakeCommandSet.h"
#include "rig/serial/IcomPcrCommandSet.h"
#include "rig/serial/JrcCommandSet.h"
#include "rig/serial/RacalCommandSet.h"
#include "rig/serial/TenTecCommandSet.h"
#include "app/AppBroadcasts.h"
#include "app/AppEntryPanel.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "integration/broadcast/BroadcastReports.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <functional>

namespace {

// The port router is offered while its FIFOs exist, the TCI servers of
// their list file; the other parts of rig control built elsewhere answer as
// null objects until they arrive.
class RouterRigServices : public NullRigServices
{
public:
    // The rig comes as a handle because this object is made before the controller; the pointer
    // inside is filled in later.
    RouterRigServices(PortRouter &router, std::shared_ptr<MyRadioController *> rig, std::function<QString()> logPath,
                      AppSdrDiscovery &discovery)
        : m_router(router), m_rig(std::move(rig)), m_logPath(std::move(logPath)), m_discovery(discovery)
    {
    }
    // Discovery itself starts with the program's start-up; the rig restarts
    // it when a wait found no radio.
    void startFlexDiscovery(bool on) override { m_discovery.startFlexDiscovery(on, *m_rig && (*m_rig)->debug()); }
    bool routerFifosExist() const override { return m_router.routerFifosExist(); }
    QStringList routerPortNames() override { return m_router.scanRouterPorts(); }
    // The data folder is read at each scan: the operator may move it.
    QStringList tciServerNames() override
    {
        return TciPortList(m_logPath(), AppFolders::shippedDataFilesPath()).scanSunSDRPorts();
    }
    // The controller reads discovery's list through its FlexRadio hooks.
    void waitOnFlexDiscovery(const QString &caller, double seconds) override
    {
        // With no controller there is no discovery list to watch, so the call returns at once
        // instead of waiting.
        if (*m_rig)
            (*m_rig)->waitOnFlexDiscovery(caller, seconds);
    }

private:
    // Borrowed, like the discovery object below: both must outlive the services.
    PortRouter &m_router;
    // Shared ownership of the pointer's storage, not of the controller: a callback that outlives
    // the controller still reads a valid, null pointer.
    std::shared_ptr<MyRadioController *> m_rig;
    std::function<QString()> m_logPath;
    AppSdrDiscovery &m_discovery;
};

// What the FlexRadio open reads of each discovered radio.
QList<RadioNetworkOpeners::FlexRadioRecord> discoveredFlexRadios(AppController &app)
{
    QList<RadioNetworkOpeners::FlexRadioRecord> radios;
    for (const std::shared_ptr<RadioInstance> &instance : app.sdrDiscovery().availableRadioInstances()) {
        // Null entries are dropped, while a radio without a name is kept with an empty one, so the
        // result can be shorter than discovery's list.
        if (instance)
            radios.append({instance->name.value_or(QString()), instance->fversion, instance->supportsMultiFlex});
    }
    return radios;
}

// The spot feed's view of the TCI client.
class TciSpotFeedLink : public TciSpotLink
{
public:
    // Borrows the command set, so the AppRig destructor drops this object before m_tci.
    explicit TciSpotFeedLink(TciCommandSet &commands) : m_commands(commands) {}
    bool webSocketConnected() const override { return m_commands.webSocketConnected(); }
    bool sunCanClear() const override { return m_commands.sunCanClear(); }
    void sendWebSocketMessage(const QString &command, const QStringList &args) override
    {
        m_commands.sendWebSocketMessage(command, args);
    }

private:
    TciCommandSet &m_commands;
};

// The waits a test has set in place of the real ones; none in the program.
AppRig::Waits &waitsForTests()
{
    // Built at the first call, so a test can fill it before any AppRig exists.
    static AppRig::Waits waits;
    return waits;
}

// After a TCI server has connected, the radio's panorama gets the spots
// again once it has settled.
constexpr std::chrono::seconds tciSpotsResendDelay{5};

// The entry panel's and the contest tab's frequency, band and power follow
// the radio; an empty power (the radio does not report it) leaves the
// operator's own.
void showRadioInEntryPanel(AppController &app, double megahertz, const QString &band, const QString &power)
{
    AppEntryPanel *panel = app.entryPanel();
    LookupController *controller = panel ? panel->lookupController() : nullptr;
    // While the panel or its controller is absent, the report is dropped; nothing is stored for
    // later.
    if (controller)
        controller->showRadioFrequency(megahertz, band, power);
}

// Identification, standby and the rest reach the rigctld client through
// these; the other network radios answer as not connected until they arrive.
class RigctldConnectionChecks : public NullRadioConnectionChecks
{
public:
    RigctldConnectionChecks(RigctldCommandSet &rigctld, std::shared_ptr<MyRadioController *> rig)
        : m_rigctld(rigctld), m_rig(std::move(rig))
    {
    }
    bool rigctldConnected() const override { return m_rigctld.isConnected(); }
    // The FlexRadio connection's state as the SDR binding last reported it.
    int flexConnectionState() const override { return *m_rig ? (*m_rig)->radioConnectionState() : 0; }
    // Only state 2 counts as connected, so the 0 given when there is no controller reads as not
    // connected.
    bool flexConnected() const override { return flexConnectionState() == 2; }
    void startRigctldCommands() override { m_rigctld.startRigctldCommands(); }
    void sendRigctlSocketMessage(const QString &command, bool extended) override
    {
        m_rigctld.sendRigctlSocketMessage(command, extended);
    }

private:
    RigctldCommandSet &m_rigctld;
    std::shared_ptr<MyRadioController *> m_rig;
};

// The daemon went away while rig control was on: the rig is switched off,
// then the operator hears why.
void rigctldConnectionLost(AppController &app, MyRadioController &rig, const QString &description, bool closedByPeer)
{
    // A loss while rig control is off concerns no open radio, so it passes without a beep or an
    // alert.
    if (!rig.rigControlEnabled())
        return;
    QApplication::beep();
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    // Taken before the radio is closed, so the alert names the port in use when the connection
    // failed.
    const QString port = panel->tcpAddressText();
    // openCloseRadio is told only who calls, not whether to open or close, so the box is unticked
    // before that call.
    panel->setRigControlChecked(false);
    rig.openCloseRadio(QStringLiteral("socketDidDisconnect"));
    panel->setRigControlToolTip(QObject::tr("Radio NOT Connected"));
    // A close by the other side gets a notification that needs no answer; any other failure goes
    // on to the alert with driver, port and error text.
    if (closedByPeer) {
        app.showNotificationWithTitle(QObject::tr("Radio disconnected"), description);
        return;
    }
    // On the heap and deleted on close, because open() returns at once and the box outlives this
    // function. A blocking exec() would hold up the socket callback that led here.
    auto *alert = new QMessageBox(app.mainWindow());
    alert->setObjectName(QStringLiteral("rigAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setText(QObject::tr("Radio Failure"));
    alert->setInformativeText(
        QObject::tr("No Radio Server for %1 on port %2\n%3").arg(rig.currentDriverName(), port, description));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->open();
}

} // namespace

// Call this before an AppRig is made: its constructor copies the pause and the serial timing once,
// and later changes do not reach that object.
void AppRig::setWaitsForTests(Waits waits) { waitsForTests() = std::move(waits); }

AppRig::AppRig(AppController &app) : m_app(app)
{
    PortRouter::Hooks hooks;
    // The router's hooks reach the controller, which is made after it.
    auto rig = std::make_shared<MyRadioController *>(nullptr);
    // Keeps a share of the handle, so the destructor can null the one pointer that all these hooks
    // read.
    m_rigHandle = rig;
    hooks.pipeBroken = [rig] {
        if (*rig)
            (*rig)->routerPipeBroken();
    };
    // Answers true while there is no controller, so the router does not take polling as enabled
    // before anything can poll.
    hooks.pollingDisabled = [rig] { return !*rig || (*rig)->pollingDisabled(); };
    m_router = std::make_unique<PortRouter>(
        Preferences().stringValue(QString::fromLatin1(routerFolderKey), QStringLiteral("/tmp")), std::move(hooks));
    // Needs the router by reference, hence made after it. The log path is passed as a function, so
    // a moved folder is seen at the next scan.
    m_services = std::make_unique<RouterRigServices>(*m_router, rig, [&app] { return app.paths().logPath; }, app.sdrDiscovery());
    // These first members are set by position and must keep the order of the Services declaration;
    // the rest are set by name below. The folders are functions, read at each use, while the
    // shipped data path and the version are fixed values.
    MyRadioController::Services services{
        m_services.get(),
        [&app] { return app.paths().dataPath; },
        [&app] { return app.paths().logPath; },
        [&app] { orNull<NullSpotTableControl>(app.controllers().spotTable).reloadClusterSpotsData(); },
        AppFolders::shippedDataFilesPath(),
        QCoreApplication::applicationVersion(),
        [&app]() -> QWidget * { return app.mainWindow(); },
    };
    services.notify = [&app](const QString &title, const QString &text) {
        app.showNotificationWithTitle(title, text);
    };
    // Empty in the program, where no test has set a wait.
    services.pause = waitsForTests().pause;
    services.beep = [] { QApplication::beep(); };
    services.playSound = [&app](const QString &path) {
        // Without the set-up operations there is no sound player, and the request is dropped.
        if (AppSetUpOperations *setUp = app.setUpOperations())
            setUp->sounds().playFile(path);
    };
    services.soundsOn = [&app] { return app.settings().general.sounds.value(); };
    services.disconnectDXLabSockets = [&app] {
        orNull<NullListenersControl>(app.controllers().listeners).disconnectDXLabSockets();
    };
    services.radioReport = [&app](double megahertz, const QString &band, const QString &mode, const QString &power,
                                  bool debug) {
        // The values are copied into the block, so the report can come from another thread and the
        // sender need not wait for the main thread.
        DispatchQueue::main()->async(
            [&app, megahertz, band, mode, power, debug] { app.radioReport(megahertz, band, mode, power, debug); });
    };
    // What each good poll tells the rest of the program, on the main thread.
    // The radio's mode as the rig window shows it: the entry panel's mode
    // fields follow, so a contact is logged in the mode the radio is in.
    services.modeHasChanged = [&app](const QString &mode) {
        AppEntryPanel *panel = app.entryPanel();
        if (LookupController *controller = panel ? panel->lookupController() : nullptr)
            controller->showRadioMode(mode);
    };
    services.manualFrequencyChange = [&app](const QString &megahertz, const QString &mode) {
        if (AppEntryPanel *panel = app.entryPanel())
            panel->manualFrequencyChange(megahertz, mode);
    };
    services.showRadioInEntryPanel = [&app](double megahertz, const QString &band, const QString &power) {
        showRadioInEntryPanel(app, megahertz, band, power);
    };
    // A contact shown from the log keeps the screen until it times out.
    services.showingStoredQso = [&app] { return app.screenDisplayingQSO(); };
    services.vfoLoggingOffset = [&app] { return app.vfoLoggingOffset(); };
    services.clusterBandFiltersFollowRadio = [&app] { return app.clusterBandFiltersFollowRadio(); };
    services.radioBandChanged = [&app](int band, const QString &name) { app.radioBandChanged(band, name); };
    // orNull yields a null object while no bands view is registered, so the call needs no test of
    // its own. The spot table and the listeners are reached in the same way above.
    services.updateBandsDisplay = [&app] { orNull<NullBandsControl>(app.controllers().bands).setNeedsDisplay(); };
    services.udpRadioReport = [&app, rig](double rxMHz, double txMHz, const QString &band, const QString &mode,
                                          double power) {
        // Whether the hertz digit is shown is the controller's formatter setting; with no
        // controller the report goes out without it.
        const bool hertzDigit = *rig && (*rig)->megahertzFormatter().showHz();
        app.broadcasts().reports().udpRadioReport(rxMHz, txMHz, band, mode, power, hertzDigit);
    };
    // The services are moved away here, so every member must be set above this line. The next
    // statement fills the handle, and from then on the hooks made earlier reach the controller.
    m_controller = std::make_unique<MyRadioController>(std::move(services));
    *rig = m_controller.get();
    // The rig window alone said when the radio was lost: the main window's
    // status line says it too.
    QObject::connect(m_controller.get(), &MyRadioController::connectionShown, m_controller.get(),
                     [this](bool connected, const QString &radioName) {
                         const QString news = m_connectionNews.report(connected, radioName);
                         // An empty text means there is nothing new to say, and the status line
                         // keeps what it shows.
                         if (!news.isEmpty() && m_app.mainWindow())
                             m_app.mainWindow()->setStatusText(news);
                     });
    m_controller->setRadioCWLinksColor([&app] { return app.linksColor(); });
    // The FlexRadio open reads discovery's records; the SDR binding, the TCI
    // client and the rigctld client fill their own members of the openers.
    m_controller->networkOpeners().availableRadioInstances = [&app] { return discoveredFlexRadios(app); };
    m_connections = std::make_unique<NullRadioConnectionChecks>();
    // Uses the controller's report lock, so it can only be made once the controller exists.
    m_rigctld = std::make_unique<RigctldCommandSet>(m_controller->socketReportLock());
    RigctldCommandSet::Hooks rigctldHooks;
    // Asked at each use, so switching debug on or off needs no new wiring.
    rigctldHooks.debug = [rig] { return *rig && (*rig)->debug(); };
    rigctldHooks.showRigName = [rig](const QString &name) {
        // Found by object name: the line edit in the rig window must keep the name "rig_name", or
        // the name the daemon reports is silently not shown.
        if (QLineEdit *field = *rig ? (*rig)->window()->findChild<QLineEdit *>(QStringLiteral("rig_name")) : nullptr)
            field->setText(name);
    };
    rigctldHooks.connectionLost = [&app, rig](const QString &description, bool closedByPeer) {
        // Once teardown has nulled the handle, a late loss is ignored and raises no alert while
        // the program closes.
        if (*rig)
            rigctldConnectionLost(app, **rig, description, closedByPeer);
    };
    m_rigctld->setHooks(std::move(rigctldHooks));
    m_connections = std::make_unique<RigctldConnectionChecks>(*m_rigctld, rig);
    // The innermost link. It borrows the controller's busy flag, the connection checks and the
    // router, so all three come first.
    m_link = std::make_unique<SerialRadioLink>(m_controller->serialReadThreadBusy(), *m_connections,
                                               waitsForTests().serialTiming, m_router.get());
    m_tciClient = std::make_unique<TciClient>();
    m_tciClient->setDebugEnabled([rig] { return *rig && (*rig)->debug(); });
    TciRadioLink::Hooks tciLinkHooks;
    // A lost TCI server takes the controller's path for a broken router pipe, after a beep.
    tciLinkHooks.connectionLost = [rig] {
        QApplication::beep();
        if (*rig)
            (*rig)->routerPipeBroken();
    };
    tciLinkHooks.connected = [&app](const QString &url) {
        // Stored on connection and not on the attempt, so a server that never answered does not
        // replace the stored one here.
        Preferences().setString(QStringLiteral("sunsdr_tci_port_name"), url);
        // The resend comes seconds later, when the program may already be gone.
        DispatchQueue::main()->after(tciSpotsResendDelay, [program = QPointer<AppController>(&app)] {
            // The QPointer reads null once the AppController has been deleted, where a captured
            // reference would dangle.
            if (!program)
                return;
            AppController &app = *program;
            SdrSpotsControl &spots = orNull<NullSdrSpotsControl>(app.controllers().sdrSpots);
            // Both conditions are read after the delay, so spots switched off or a server closed
            // within the five seconds stop the resend.
            if (app.settings().spots.sunSdrSpots.value() && spots.sunSDROpenForSpots())
                spots.resetSunSDRSpots();
        });
    };
    // The links are nested: rigctld wraps TCI, which wraps the serial link. Each must exist before
    // the one around it, and the controller is given just the outermost.
    m_tciLink = std::make_unique<TciRadioLink>(*m_link, *m_tciClient, std::move(tciLinkHooks));
    m_rigctldLink = std::make_unique<RigctldRadioLink>(*m_tciLink, *m_rigctld);
    m_controller->setRadioLink(m_rigctldLink.get());
    m_rigctldLink->fillOpeners(m_controller->networkOpeners());
    // Holds a plain pointer to the services, which must therefore last as long as the controller
    // can ask for server names.
    m_tciLink->fillOpeners(*m_controller, [services = m_services.get()] { return services->tciServerNames(); });
    // The link is destroyed after the controller, so an echo can still arrive when there is no
    // bulb to flash; the handle test covers that.
    m_link->setEchoSentHandler([rig] {
        if (*rig)
            (*rig)->flashEchoBulb(QStringLiteral("green_ball"));
    });
    // The serial command sets share the single port of m_link and do not own it, so they are made
    // after the link.
    m_kenwood = std::make_unique<KenwoodCommandSet>(m_link->port());
    // The table is given plain pointers, and the command sets stay owned by AppRig. A new family
    // needs a member to hold it as well as an addFamily call, and must live as long as the table
    // is in use.
    m_families = std::make_unique<RadioFamilyCommandSets>();
    m_families->addFamily(RadioFamily::KenwoodAscii, m_kenwood.get());
    // Icom gets a function instead of a value, so the supported modes are those the link reports
    // when asked.
    m_icom = std::make_unique<IcomCommandSet>(m_link->port(), [link = m_link.get()] { return link->radioModesSupported(); });
    m_families->addFamily(RadioFamily::IcomCIV, m_icom.get());
    // The same object that m_rigctldLink wraps, so commands and connection share one state.
    m_families->addFamily(RadioFamily::HamlibRigctld, m_rigctld.get());
    TciCommandSet::Hooks tciHooks;
    // The VFO pop-up lists the server's transceivers.
    tciHooks.transceiverCount = [rig](int transceivers) {
        // Widgets may be touched on the main thread only. The handle is read inside the block
        // because the controller may have gone by the time it runs.
        DispatchQueue::main()->async([rig, transceivers] {
            QComboBox *popUp = *rig && (*rig)->window() ? (*rig)->window()->vfoPopUp() : nullptr;
            // An unchanged count leaves the pop-up alone, because clearing it would lose the
            // operator's choice: with 2 entries listed, a repeated report of 2 does nothing, while
            // a report of 1 rebuilds the list.
            if (!popUp || popUp->count() == transceivers)
                return;
            popUp->clear();
            popUp->addItems(TciCommandSet::transceiverTitles(transceivers));
        });
    };
    tciHooks.lookupCall = [&app](const QString &call) {
        DispatchQueue::main()->async([&app, call] {
            // The panel is looked up when the block runs, not when the call arrives, as it may
            // have come or gone in between.
            if (AppEntryPanel *panel = app.entryPanel())
                panel->lookupThisCall(call);
        });
    };
    m_tci = std::make_unique<TciCommandSet>(*m_tciClient, std::move(tciHooks));
    m_families->addFamily(RadioFamily::TCI, m_tci.get());
    // Wraps m_tci, so it is made after it.
    m_tciSpotLink = std::make_unique<TciSpotFeedLink>(*m_tci);
    m_yaesuText = std::make_unique<YaesuTextCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::YaesuAscii, m_yaesuText.get());
    m_yaesuFiveByte = std::make_unique<YaesuFiveByteCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::YaesuFiveByte, m_yaesuFiveByte.get());
    m_icomPcr = std::make_unique<IcomPcrCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::IcomPCR, m_icomPcr.get());
    m_tenTec = std::make_unique<TenTecCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::TenTec, m_tenTec.get());
    m_aor = std::make_unique<AorCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::AorAscii, m_aor.get());
    // One AOR object is registered under two families, so whatever state it holds is common to
    // both.
    m_families->addFamily(RadioFamily::AorAR7030, m_aor.get());
    m_jrc = std::make_unique<JrcCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::JRC, m_jrc.get());
    m_drake = std::make_unique<DrakeCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::Drake, m_drake.get());
    m_racal = std::make_unique<RacalCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::Racal, m_racal.get());
    m_alinco = std::make_unique<AlincoCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::Alinco, m_alinco.get());
    m_collins = std::make_unique<CollinsCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::Collins, m_collins.get());
    // Takes the family table by reference, so it is made after the table and dropped before it.
    m_flexRig = std::make_unique<AppFlexRig>(app, *m_controller, *m_families);
    // Handed over once the families above are registered, so the controller does not start with a
    // half-filled table.
    m_controller->setRadioCommands(m_families.get());
    m_controller->darkWindowsChanged(app.darkWindows());
    ControllerSet &k = app.controllers();
    // Fills the slot only when it is empty, so a control registered earlier stays in use. The mode
    // mapping below follows the same rule.
    if (!k.rig)
        k.rig = m_controller.get();
    if (!k.modeMapping)
        k.modeMapping = &m_controller->logModeMappingDataSource();
    // ---- Rig window settings actions ----
    m_settingsActions = std::make_unique<AppRigSettings>(app, *m_controller);

    // ---- Rig window tuning controls ----
    m_tuning = std::make_unique<AppRigTuning>(app, *m_controller);

    // ---- Port router channels ----
    m_routerChannels = std::make_unique<AppRigRouter>(*m_router, m_rigHandle);

    // ---- Keyer window and macros ----
    m_rigKeyer = std::make_unique<AppRigKeyer>(m_app, *m_controller);

    // ---- Voice keyer ----
    m_voice = std::make_unique<AppRigVoice>(app, *m_controller,
                                            [keyer = &m_rigKeyer->keyer()] { keyer->saveKeyerPrefs(); });
    // The voice keyer sits in the keyer's window and saves through the keyer, so m_rigKeyer must
    // be made before it.
    m_voice->placeInKeyerWindow(*m_rigKeyer);

    // ---- Memories and scan list ----
    m_extras = std::make_unique<AppRigExtras>(app);

    // ---- Visual band scan and radio-set table ----
    m_scanAndSets = std::make_unique<AppRigScanAndSets>(app, *m_controller, *m_link);

    addMenuItems();
}

TciSpotLink *AppRig::tciSpotLink() const { return m_tciSpotLink.get(); }

// The link must be open and the web socket up as well. Testing m_tciLink first also covers
// teardown, where the link is dropped before the client, so the client is not touched after that.
bool AppRig::tciOpen() const { return m_tciLink && m_tciLink->tciOpen() && m_tciClient->webSocketConnected(); }

void AppRig::addMenuItems()
{
    MainWindow *window = m_app.mainWindow();
    // Without a main window neither menu entry is made.
    if (!window)
        return;
    m_windowMenuItem = window->windowsMenu()->addAction(QStringLiteral("Rig Control"));
    m_windowMenuItem->setObjectName(QStringLiteral("show_rig_window"));
    // The controller is the context object, so the connection ends with it and the plain pointer
    // in the lambda is not used afterwards.
    QObject::connect(m_windowMenuItem, &QAction::triggered, m_controller.get(),
                     [controller = m_controller.get()] { controller->showWindow(); });
    // This action comes from the controller, so the destructor only takes it out of the menu,
    // while the "Rig Control" item made here is deleted.
    m_radioSetMenuItem = m_controller->radioSetTopMenu();
    if (m_radioSetMenuItem)
        window->windowsMenu()->addAction(m_radioSetMenuItem);
}

// The controller goes first: its queues may still use the transport.
AppRig::~AppRig()
{
    ControllerSet &k = m_app.controllers();
    // Clears the slot only if it still holds this controller, the counterpart of the empty-slot
    // test in the constructor; another object's registration is left alone.
    if (k.rig == static_cast<RigControl *>(m_controller.get()))
        k.rig = nullptr;
    if (k.modeMapping == static_cast<ModeMappingControl *>(&m_controller->logModeMappingDataSource()))
        k.modeMapping = nullptr;
    // data() is null if the menu has already deleted the item, and deleting null does nothing.
    delete m_windowMenuItem.data();
    // Done while the controller is still alive, because the action came from it.
    if (MainWindow *window = m_app.mainWindow(); window && m_radioSetMenuItem)
        window->windowsMenu()->removeAction(m_radioSetMenuItem);
    *m_rigHandle = nullptr;
    // The handle is null by now, so hooks that fire from here on do nothing. Discovery's handler
    // is cleared too, before the objects it could reach are destroyed.
    m_app.sdrDiscovery().setFlexStateHandler({});
    m_controller.reset();
    m_flexRig.reset();
    // The table goes before the command sets, since it holds plain pointers to them.
    m_families.reset();
    m_kenwood.reset();
    m_icom.reset();
    // From here each wrapper goes before what it refers to: the rigctld link before the TCI link,
    // the spot link before m_tci, and both TCI users before the client. Keep this order when
    // adding a part.
    m_rigctldLink.reset();
    m_tciSpotLink.reset();
    m_tci.reset();
    m_tciLink.reset();
    m_tciClient.reset();
    m_yaesuText.reset();
    m_yaesuFiveByte.reset();
    m_link.reset();
    m_rigctld.reset();
}
