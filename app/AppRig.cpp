#include "app/AppRig.h"

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppSetUpOperations.h"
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
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "rig/serial/YaesuTextCommandSet.h"
#include "app/AppBroadcasts.h"
#include "app/AppEntryPanel.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "integration/broadcast/BroadcastReports.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>

namespace {

// The port router is offered while its FIFOs exist; the other parts of rig
// control built elsewhere answer as null objects until they arrive.
class RouterRigServices : public NullRigServices
{
public:
    explicit RouterRigServices(PortRouter &router) : m_router(router) {}
    bool routerFifosExist() const override { return m_router.routerFifosExist(); }
    QStringList routerPortNames() override { return m_router.scanRouterPorts(); }

private:
    PortRouter &m_router;
};

// The entry panel's and the contest tab's frequency, band and power follow
// the radio; an empty power (the radio does not report it) leaves the
// operator's own.
void showRadioInEntryPanel(AppController &app, double megahertz, const QString &band, const QString &power)
{
    AppEntryPanel *panel = app.entryPanel();
    LookupController *controller = panel ? panel->lookupController() : nullptr;
    if (!controller || !controller->hasResources())
        return;
    const QString text = controller->resources().megahertzFormatter().stringForMegahertz(megahertz).value_or(QString());
    for (EntryField field : {EntryField::megahertzTextField, EntryField::contestMegahertzTextField})
        controller->setText(field, text);
    for (EntryField field : {EntryField::bandTextField, EntryField::contestBandTextField})
        controller->setText(field, band);
    if (power.isEmpty())
        return;
    for (EntryField field : {EntryField::powTextField, EntryField::contestPowTextField})
        controller->setText(field, power);
}

} // namespace

AppRig::AppRig(AppController &app) : m_app(app)
{
    PortRouter::Hooks hooks;
    // The router's hooks reach the controller, which is made after it.
    auto rig = std::make_shared<MyRadioController *>(nullptr);
    m_rigHandle = rig;
    hooks.pipeBroken = [rig] {
        if (*rig)
            (*rig)->routerPipeBroken();
    };
    hooks.pollingDisabled = [rig] { return !*rig || (*rig)->pollingDisabled(); };
    m_router = std::make_unique<PortRouter>(
        Preferences().stringValue(QString::fromLatin1(routerFolderKey), QStringLiteral("/tmp")), std::move(hooks));
    m_services = std::make_unique<RouterRigServices>(*m_router);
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
    services.beep = [] { QApplication::beep(); };
    services.playSound = [&app](const QString &path) {
        if (AppSetUpOperations *setUp = app.setUpOperations())
            setUp->sounds().playFile(path);
    };
    services.soundsOn = [&app] { return app.settings().general.sounds.value(); };
    services.disconnectDXLabSockets = [&app] {
        orNull<NullListenersControl>(app.controllers().listeners).disconnectDXLabSockets();
    };
    services.radioReport = [&app](double megahertz, const QString &band, const QString &mode, const QString &power,
                                  bool debug) {
        DispatchQueue::main()->async(
            [&app, megahertz, band, mode, power, debug] { app.radioReport(megahertz, band, mode, power, debug); });
    };
    // What each good poll tells the rest of the program, on the main thread.
    services.modeHasChanged = [&app](const QString &mode) {
        if (AppEntryPanel *panel = app.entryPanel())
            panel->modeHasChanged(mode);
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
    services.updateBandsDisplay = [&app] { orNull<NullBandsControl>(app.controllers().bands).setNeedsDisplay(); };
    services.udpRadioReport = [&app, rig](double rxMHz, double txMHz, const QString &band, const QString &mode,
                                          double power) {
        const bool hertzDigit = *rig && (*rig)->megahertzFormatter().showHz();
        app.broadcasts().reports().udpRadioReport(rxMHz, txMHz, band, mode, power, hertzDigit);
    };
    m_controller = std::make_unique<MyRadioController>(std::move(services));
    *rig = m_controller.get();
    m_connections = std::make_unique<NullRadioConnectionChecks>();
    m_link = std::make_unique<SerialRadioLink>(m_controller->serialReadThreadBusy(), *m_connections,
                                               std::shared_ptr<SerialTiming>(), m_router.get());
    m_controller->setRadioLink(m_link.get());
    m_link->setEchoSentHandler([rig] {
        if (*rig)
            (*rig)->flashEchoBulb(QStringLiteral("green_ball"));
    });
    m_kenwood = std::make_unique<KenwoodCommandSet>(m_link->port());
    m_families = std::make_unique<RadioFamilyCommandSets>();
    m_families->addFamily(RadioFamily::KenwoodAscii, m_kenwood.get());
    m_yaesuText = std::make_unique<YaesuTextCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::YaesuAscii, m_yaesuText.get());
    m_yaesuFiveByte = std::make_unique<YaesuFiveByteCommandSet>(m_link->port());
    m_families->addFamily(RadioFamily::YaesuFiveByte, m_yaesuFiveByte.get());
    m_controller->setRadioCommands(m_families.get());
    m_controller->darkWindowsChanged(app.darkWindows());
    ControllerSet &k = app.controllers();
    if (!k.rig)
        k.rig = m_controller.get();
    if (!k.modeMapping)
        k.modeMapping = &m_controller->logModeMappingDataSource();
    addMenuItems();
}

void AppRig::addMenuItems()
{
    MainWindow *window = m_app.mainWindow();
    if (!window)
        return;
    m_windowMenuItem = window->windowsMenu()->addAction(QStringLiteral("Rig Control"));
    m_windowMenuItem->setObjectName(QStringLiteral("show_rig_window"));
    QObject::connect(m_windowMenuItem, &QAction::triggered, m_controller.get(),
                     [controller = m_controller.get()] { controller->showWindow(); });
    m_radioSetMenuItem = m_controller->radioSetTopMenu();
    if (m_radioSetMenuItem)
        window->windowsMenu()->addAction(m_radioSetMenuItem);
}

// The controller goes first: its queues may still use the transport.
AppRig::~AppRig()
{
    ControllerSet &k = m_app.controllers();
    if (k.rig == static_cast<RigControl *>(m_controller.get()))
        k.rig = nullptr;
    if (k.modeMapping == static_cast<ModeMappingControl *>(&m_controller->logModeMappingDataSource()))
        k.modeMapping = nullptr;
    delete m_windowMenuItem.data();
    if (MainWindow *window = m_app.mainWindow(); window && m_radioSetMenuItem)
        window->windowsMenu()->removeAction(m_radioSetMenuItem);
    *m_rigHandle = nullptr;
    m_controller.reset();
    m_families.reset();
    m_kenwood.reset();
    m_yaesuText.reset();
    m_yaesuFiveByte.reset();
    m_link.reset();
}
