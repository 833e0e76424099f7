/*
 * Creates the rotor controller and fits it into the program, acting as the host that the
 * controller calls back. The constructor registers the controller, then builds the preferences
 * page, the panel, the menu items and the tool bar slider, each only where its window exists. From
 * then on the controller's signal turns the beam controls on and off and may put news in the
 * status line. The host functions pass the controller's questions and reports on to the
 * application controller. The destructor deletes the widgets before the controller they use.
 */
#include "app/AppRotor.h"

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSettings.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelView.h"
#include "platform/Preferences.h"
#include "rig/core/RadioPortList.h"
#include "rotor/MyRotorController.h"
#include "rotor/RotorBearingSlider.h"
#include "rotor/RotorPanel.h"
#include "rotor/RotorPrefsPage.h"
#include "rotor/RotorSettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

AppRotor::AppRotor(AppController &app) : m_app(app), m_settings(std::make_unique<RotorSettings>())
{
    MyRotorController::Services services;
    // The controller gets plain pointers to the settings and to this host, so both have to stay
    // valid for as long as it runs.
    services.settings = m_settings.get();
    services.host = this;
    // The ports are searched anew on each call and the virtual port preference is read again, so a
    // changed preference counts at the next search.
    services.findPorts = [] {
        return RadioPortList::findPorts(QStringLiteral("/dev"),
                                        Preferences().stringValue(QStringLiteral("qb_virtual_serial_port"), QString()));
    };
    m_controller = std::make_unique<MyRotorController>(std::move(services));
    ControllerSet &k = app.controllers();
    // A rotor that is already registered keeps its place. This controller is then still built and
    // used by the widgets here, but it is not the one the rest of the program finds.
    if (!k.rotor)
        k.rotor = m_controller.get();
    addToMainWindow();
    addMenuItems();
    addToolBarSlider();
    QObject::connect(m_controller.get(), &MyRotorController::beamControlsChanged, m_controller.get(),
                     [this](bool enabled) {
                         enableBeamControls(enabled);
                         // The beam controls are on exactly while the rotor's link is up.
                         const QString news = m_connectionNews.report(enabled, m_settings->driverName.value());
                         // An empty text means there is no news to show, so the status line keeps
                         // what it has.
                         if (!news.isEmpty() && m_app.mainWindow())
                             m_app.mainWindow()->setStatusText(news);
                     });
    // Has to come after the menu items are made, so that they start out disabled; the signal
    // connected above enables them later.
    enableBeamControls(false);
    // A runaway debug log switches the rotor's verbose lines off with the rest.
    app.registerDebugSwitch(QStringLiteral("rotor"), [controller = QPointer<MyRotorController>(m_controller.get())](bool on) {
        if (controller)
            controller->setDebugState(on);
    });
}

AppRotor::~AppRotor()
{
    ControllerSet &k = m_app.controllers();
    // The place is cleared only if it still holds this controller, so another rotor's registration
    // is left alone. The cast makes both sides pointers to the same base type.
    if (k.rotor == static_cast<RotorControl *>(m_controller.get()))
        k.rotor = nullptr;
    // The QPointers are null for items that went with their menu, and deleting null does nothing.
    for (QAction *item : {beam_menu_item.data(), long_path_menu_item.data(), beam_stop_menu_item.data()})
        delete item;
    // These widgets were built on the controller, so they are deleted here, in the body, while it
    // still exists; the members are destroyed only afterwards.
    delete m_panel.data();
    delete m_toolBarSlider.data();
    delete m_prefsPage.data();
}

void AppRotor::addToMainWindow()
{
    if (PrefsWindowController *prefs = m_app.prefsWindow()) {
        m_prefsPage = new RotorPrefsPage(*m_controller, *m_settings);
        QTabWidget *tabs = prefs->prefsTabView();
        // The wanted position is limited to the number of tabs: with three tabs, a position of 5
        // would become 3 and the page would go last.
        tabs->insertTab(std::min(prefsPageIndex, int(tabs->count())), m_prefsPage, QStringLiteral("Rotor"));
    }
    if (m_app.mainWindow()) {
        m_panel = new RotorPanel(*m_controller);
        MainTabs &tabs = m_app.mainTabs();
        // First: its Connect button is what the operator looks for there.
        tabs.addRadioRotorPanel(m_panel, QStringLiteral("Rotor"), 0);
        m_app.mainWindow()->setRadioRotorView(tabs.vfoRotatorTabView());
    }
}

void AppRotor::addMenuItems()
{
    MainWindow *window = m_app.mainWindow();
    if (!window)
        return;
    QMenu *menu = window->logMenu()->addMenu(QStringLiteral("Rotor"));
    menu->setObjectName(QStringLiteral("rotor_menu"));
    beam_menu_item = menu->addAction(QStringLiteral("Beam to Station"));
    beam_menu_item->setObjectName(QStringLiteral("beam_menu_item"));
    long_path_menu_item = menu->addAction(QStringLiteral("Beam Long Path"));
    long_path_menu_item->setObjectName(QStringLiteral("long_path_menu_item"));
    beam_stop_menu_item = menu->addAction(QStringLiteral("Stop Rotor"));
    beam_stop_menu_item->setObjectName(QStringLiteral("beam_stop_menu_item"));
    // The controller is the context object of these connections, so they end when it is destroyed
    // and the functions, which use this object, are not called after that.
    QObject::connect(beam_menu_item, &QAction::triggered, m_controller.get(), [this] { m_app.goToBeam(); });
    QObject::connect(long_path_menu_item, &QAction::triggered, m_controller.get(), [this] { m_app.goToReverse(); });
    QObject::connect(beam_stop_menu_item, &QAction::triggered, m_controller.get(),
                     [this] { m_controller->immediateRotorStop(); });
}

void AppRotor::addToolBarSlider()
{
    MainWindow *window = m_app.mainWindow();
    if (!window || !window->toolbar())
        return;
    // The tool bar takes ownership of the slider when it is added, so the QPointer is what tells
    // the destructor whether the slider is still there to delete.
    m_toolBarSlider = new RotorBearingSlider(*m_controller, RotorBearingSlider::Place::toolBar);
    m_toolBarSlider->setMaximumWidth(160);
    window->toolbar()->addWidget(m_toolBarSlider);
}

// Runs once with false from the constructor and then at each change the controller signals. The
// menu items are missing without a main window, and the entry panel or its view may be absent, so
// each is tested by itself.
void AppRotor::enableBeamControls(bool enabled)
{
    for (QAction *item : {beam_menu_item.data(), long_path_menu_item.data(), beam_stop_menu_item.data()})
        if (item)
            item->setEnabled(enabled);
    if (AppEntryPanel *panel = m_app.entryPanel()) {
        if (EntryPanelView *view = panel->view()) {
            view->beamButton()->setEnabled(enabled);
            view->reverseBeamButton()->setEnabled(enabled);
        }
    }
}

// The host functions from here on keep no copies: settings and station values are read at the time
// of the call, so a change is seen at the next one.
void AppRotor::displayRotor(double azimuth, double elevation) { m_app.displayRotor(azimuth, elevation); }

void AppRotor::udpRotorStatusReport(const QString &status) { m_app.broadcasts().reports().udpRotorStatusReport(status); }

void AppRotor::udpRotorReport(double bearing, bool longPath, double distance)
{
    m_app.broadcasts().reports().udpRotorReport(bearing, longPath, distance);
}

void AppRotor::showNotification(const QString &title, const QString &informativeText)
{
    m_app.showNotificationWithTitle(title, informativeText);
}

QString AppRotor::distanceString(double kilometres) const { return m_app.distanceString(kilometres); }

QString AppRotor::currentBand() const { return m_app.currentBand(); }

double AppRotor::stationLatitude() const { return m_app.stationLatitude(); }

double AppRotor::stationLongitude() const { return m_app.stationLongitude(); }

void AppRotor::compassBeam(double bearing) { m_app.compassBeam(bearing); }

QFont AppRotor::myHelvetica(int size) const { return AppController::myHelvetica(size); }

bool AppRotor::floatBearingDisplay() const { return m_app.settings().general.floatBearingDisplay.value(); }

void AppRotor::bearingPanelClosed()
{
    // Closing at shut-down is not the operator's choice: the panel comes back next time.
    if (!m_app.shuttingDown())
        m_app.settings().views.bearingPanelVisible.set(false);
}

QByteArray AppRotor::bearingPanelFrame() const { return m_app.settings().views.bearingPanelFrame.value(); }

// The frame is stored as plain bytes that are not interpreted here; bearingPanelFrame() hands back
// the stored value.
void AppRotor::saveBearingPanelFrame(const QByteArray &frame) { m_app.settings().views.bearingPanelFrame.set(frame); }

void AppRotor::beep() { QApplication::beep(); }
