/*
 * Connects the rig controller to a FlexRadio reached through the SDR discovery. A port wraps the
 * discovery's connection, a binding sits on the port, and a command set on the binding is
 * registered for the network Flex family. Control runs down through the openers and the VFO
 * pop-up, while slices, client lists and connection states come back through hooks and the state
 * handler. The port, binding and command set must be made in that order, before the openers and
 * pop-ups that take pointers to them.
 */
#include "app/AppFlexRig.h"

#include "app/AppController.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppSettings.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/flex/FlexCommandSet.h"
#include "rig/flex/FlexRadioBinding.h"
#include "rig/flex/RadioFlexPort.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "sdr/radio/RadioFactory.h"

#include <QComboBox>
#include <QPointer>

AppFlexRig::AppFlexRig(AppController &app, MyRadioController &controller, RadioFamilyCommandSets &families)
    : m_app(app), m_controller(controller), m_port(std::make_unique<RadioFlexPort>(app.sdrDiscovery().flexRadioConnection()))
{
    // The hooks hold a guarded pointer, which turns null when the controller is destroyed. A hook
    // that fires later then does nothing or returns a default such as false or 0.0.
    QPointer<MyRadioController> rig(&controller);
    FlexRadioBinding::Hooks hooks;
    hooks.rigDebug = [rig] { return rig && rig->debug(); };
    hooks.showSlices = [rig](const QStringList &titles) {
        if (!rig)
            return;
        QComboBox *popUp = rig->window()->vfoPopUp();
        // Refilling the list does not select a slice on the radio: the handler listens to
        // activated, which Qt sends for a user's choice and not for changes made by the program.
        popUp->clear();
        popUp->addItems(titles);
    };
    hooks.showGuiClients = [rig](const QStringList &titles, const QString &selected) {
        if (!rig)
            return;
        RigSettingsPanel *panel = rig->window()->settingsPanel();
        const QString key = QString::fromLatin1(FlexRadioBinding::selectedGuiClientKey);
        panel->setPopupItems(key, titles);
        // The titles must be in the pop-up before one of them can be selected.
        panel->selectPopupTitle(key, selected);
        // An empty list stops before the save, so that a moment without clients is not written to
        // the radio's preferences.
        if (titles.isEmpty())
            return;
        // The new selection is first taken from the window into the current radio set and then
        // saved; the other way round would save the set without it.
        rig->saveUIToCurrentRadioSet();
        rig->saveRadioPrefs();
    };
    hooks.radioHasSlices = [rig](const QString &description) {
        if (rig)
            rig->showFlexRadioDescription(description);
    };
    hooks.notify = [&app](const QString &title, const QString &text) { app.showNotificationWithTitle(title, text); };
    m_binding = std::make_unique<FlexRadioBinding>(*m_port, std::move(hooks));

    FlexCommandSet::Hooks commandHooks;
    commandHooks.splitDelayMs = [rig] { return rig ? rig->tuneSettings().splitDelayMs : 0.0; };
    commandHooks.modeFirst = [rig] { return rig && rig->tuneSettings().modeFirst; };
    m_commands = std::make_unique<FlexCommandSet>(*m_binding, std::move(commandHooks));
    // The family table gets a plain pointer, while ownership of the command set stays here.
    families.addFamily(RadioFamily::FlexRadioNetwork, m_commands.get());

    fillOpeners();
    connectPopUps();
    // The port pop-up follows discovery's list while port type 2 is chosen.
    m_discoveryObserver = SdrNotificationCenter::defaultCenter().addObserver(
        RadioFactory::availableRadioListChanged, [rig, &app](const SdrNotification &) {
            if (rig)
                rig->flexDiscoveryNotification(int(app.sdrDiscovery().availableRadioInstances().size()));
        });
}

AppFlexRig::~AppFlexRig()
{
    // The observer and the state handler live in objects outside this one, and the handler holds a
    // plain pointer to the binding. Both are removed in the destructor's body, while the binding
    // still exists, as members are destroyed after it.
    SdrNotificationCenter::defaultCenter().removeObserver(m_discoveryObserver);
    m_app.sdrDiscovery().setFlexStateHandler({});
}

// Port type 2: the SDR connection of the discovered radio of that name,
// whose state changes reach the controller and the binding.
void AppFlexRig::fillOpeners()
{
    RadioNetworkOpeners &openers = m_controller.networkOpeners();
    AppSdrDiscovery &discovery = m_app.sdrDiscovery();
    MyRadioController *controller = &m_controller;
    FlexRadioBinding *binding = m_binding.get();
    discovery.setFlexStateHandler([controller, binding](int state) {
        // The binding learns the state first, so whatever the controller does in response finds
        // the binding up to date.
        binding->setConnectionState(state);
        controller->radioConnectionStateChange(state);
    });
    openers.flexDiscoveryRunning = [&discovery] { return discovery.discoveryRunning(); };
    // The radio closed or replaced no longer reports its states (they may
    // still be on their way), so the controller is told here that there is
    // no connection: the open's wait for "connected" must not end on the last
    // radio's state, nor the rig count a closed radio as open.
    openers.openFlexRadioInstance = [&discovery, controller, binding](const QString &name) {
        controller->setRadioConnectionState(0);
        binding->closeRadio();
        // On failure the old radio is already closed and the state stays at 0, so a failed open
        // does not bring the previous radio back. The binding observes the new radio only once the
        // open has succeeded.
        if (!discovery.openFlexRadioNamed(name, controller->debug()))
            return false;
        binding->observeRadio();
        return true;
    };
    openers.closeFlexRadio = [&discovery, controller, binding] {
        discovery.closeFlexRadio(controller->debug());
        binding->closeRadio();
        // Setting the state comes last, so the controller ends at "no connection" whatever was
        // reported during the closing.
        controller->setRadioConnectionState(0);
    };
    openers.subscribeFlex = [&discovery](const QString &subscription) { discovery.subscribeFlex(subscription); };
    openers.setFlexIsGui = [&discovery](bool isGui) { discovery.setFlexIsGui(isGui); };
    openers.flexGuiClients = [binding] { return binding->guiClientTitles(); };
    openers.bindToSelectedClient = [binding] { binding->bindToSelectedClient(); };
    openers.selectFlexGuiClient = [binding](const QString &title) { binding->selectGuiClient(title); };
    FlexRadioPort *port = m_port.get();
    // A closed port answers false without being asked about its radio.
    openers.flexRadioSupportsMultiFlex = [port] { return port->isOpen() && port->supportsMultiFlex(); };
    openers.setFlexDebugLogLevel = [port](int level) { port->setDebugLogLevel(level); };
    // A radio just opened may still show the spots of an earlier session.
    AppController &app = m_app;
    openers.resetSmartSDRSpots = [&app] {
        SdrSpotsControl &spots = orNull<NullSdrSpotsControl>(app.controllers().sdrSpots);
        // Both conditions are read at each call, so a change of the setting takes effect at the
        // next reset without refilling the openers.
        if (app.settings().spots.smartSdrSpots.value() && spots.flexOpenForSpots())
            spots.resetSmartSDRSpots();
    };
}

void AppFlexRig::connectPopUps()
{
    MyRadioController *controller = &m_controller;
    FlexRadioBinding *binding = m_binding.get();
    FlexCommandSet *commands = m_commands.get();
    // Choosing a slice in the VFO pop-up makes it the active one, between polls.
    QComboBox *vfos = m_controller.window()->vfoPopUp();
    QObject::connect(vfos, &QComboBox::activated, controller, [controller, binding, commands](int index) {
        // The same pop-up serves other port types, whose choices must not reach the Flex commands.
        if (controller->window()->settingsPanel()->selectedPortType() != RigPreferences::FlexRadio)
            return;
        const QList<std::shared_ptr<Slice>> slices = binding->flexSlices();
        // The slices are fetched anew and may be fewer than when the pop-up was filled; an index
        // of -1 or one past the end is ignored.
        if (index < 0 || index >= slices.size())
            return;
        // The command wants the slice's own number, not its row: if row 1 holds slice 3, the digit
        // is '3'. The sum gives a decimal digit for numbers 0 to 9.
        const char digit = char('0' + slices.at(index)->thisSliceNumber());
        // The command is run on the tuning queue, not in the window's handler. The digit is
        // captured by value, so later changes to the slice list do not alter it.
        controller->queues().tuneRadio->async([commands, digit] { commands->setVFO(digit); });
    });
}
