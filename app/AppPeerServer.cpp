/*
 * Joins the peer protocol to the running program. The controller calls the host methods, which
 * forward tuning requests to AppController and publish the peer state there; the services table
 * pulls that state back as a snapshot when it refreshes. The allow switch exists as a stored
 * setting, as a box and as m_allowBonjour, and the last is what the controller gets as its answer.
 * attach() connects the preferences widgets and accepts null for either.
 */
#include "app/AppPeerServer.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "integration/PeerServiceTableModel.h"
#include "integration/PeerServerController.h"
#include "platform/DnsSdServiceDiscovery.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

AppPeerServer::AppPeerServer(AppController &app, std::unique_ptr<ServiceDiscovery> discovery)
    : m_app(app)
    , m_discovery(discovery ? std::move(discovery) : std::make_unique<DnsSdServiceDiscovery>())
    , m_allowBonjour(app.settings().general.allowBonjour.value())
{
    // Made in the body and not in the initializer list: the controller takes this object as its
    // host, and m_allowBonjour, which the host answers from, is declared after m_controller and so
    // is initialized later.
    m_controller = std::make_unique<PeerServerController>(*this, *m_discovery);
    // The model holds no state of its own from here; it calls this function for a snapshot. The
    // function keeps a reference to app, so app must outlive the model.
    m_servicesModel = std::make_unique<PeerServiceTableModel>([&app] {
        PeerServiceTableModel::State state;
        state.connected = app.isConnectedToService();
        state.services = app.services();
        state.clientType = app.clientType();
        state.defaultTableTextColor = app.defaultTableTextColor();
        return state;
    });
    // The stored switch changed (the box, a reset, a script): the run follows it.
    app.settings().general.allowBonjour.onChanged(m_controller.get(), [this](bool on) {
        m_allowBonjour = on;
    });
    // A running server listens again on the addresses the switch now allows.
    app.settings().general.peerServerOpenToNetwork.onChanged(m_controller.get(), [this](bool) {
        // With the switch off there is nothing to restart.
        if (!m_allowBonjour)
            return;
        // Off first, then on, so that the listening is set up anew. The changed value is not
        // passed along, as peerServerOpenToNetwork() reads the stored setting at each call.
        m_controller->allowBonjourClicked(false);
        m_controller->allowBonjourClicked(true);
    });
}

AppPeerServer::~AppPeerServer()
{
    // The shared pointer is cleared only while it still names this controller, so one registered
    // since by another owner stays. Members are destroyed after this body, so m_controller is
    // still valid here.
    if (m_app.controllers().peerServer == m_controller.get())
        m_app.controllers().peerServer = nullptr;
}

void AppPeerServer::attach(QTableView *servicesTable, QCheckBox *allowBonjour)
{
    if (servicesTable) {
        // The view does not take ownership; the model stays with this object.
        servicesTable->setModel(m_servicesModel.get());
        servicesTable->setSelectionMode(QAbstractItemView::NoSelection);
        servicesTable->horizontalHeader()->setStretchLastSection(true);
    }
    m_allowBonjourBox = allowBonjour;
    if (allowBonjour) {
        // The binding saves the box as "allow_bonjour"; the server follows it.
        QObject::connect(allowBonjour, &QCheckBox::clicked, m_controller.get(), [this](bool on) {
            // Set before the controller is called, so that allowBonjour() already gives the new
            // answer if it is asked during that call.
            m_allowBonjour = on;
            m_controller->allowBonjourClicked(on);
        });
    }
}

void AppPeerServer::peerStateChanged(const State &state)
{
    // This only stores the state; the table is refreshed through reloadServicesTable().
    m_app.setServices(state.services);
    m_app.setIsConnectedToService(state.isConnectedToService);
    m_app.setServerRunning(state.serverRunning);
    m_app.setClientType(state.clientType);
}

void AppPeerServer::reloadServicesTable(int delayMs)
{
    // Zero or a negative delay refreshes within the call. A positive one, say 500, returns at once
    // and refreshes half a second later; it cancels no earlier request, so two such calls refresh
    // twice.
    if (delayMs <= 0) {
        m_servicesModel->refresh();
        return;
    }
    // The model is also the timer's context, so a refresh still pending when the model is
    // destroyed is dropped.
    QTimer::singleShot(delayMs, m_servicesModel.get(), [model = m_servicesModel.get()] { model->refresh(); });
}

bool AppPeerServer::allowBonjour() const { return m_allowBonjour; }

bool AppPeerServer::peerServerOpenToNetwork() const
{
    return m_app.settings().general.peerServerOpenToNetwork.value();
}

void AppPeerServer::turnAllowBonjourOff()
{
    m_allowBonjour = false;
    // setChecked() does not emit clicked, so the handler from attach() does not run and the
    // controller is not called again from here.
    if (m_allowBonjourBox)
        m_allowBonjourBox->setChecked(false);
}

QString AppPeerServer::frequencyToMode(double megahertz) const { return m_app.frequencyToMode(megahertz); }
bool AppPeerServer::canTune(double megahertz) const { return m_app.canTune(megahertz); }
double AppPeerServer::currentRxMhz() const { return m_app.currentRxMhz(); }

void AppPeerServer::queueFrequencyAndModeString(double megahertz, const QString &mode)
{
    m_app.queueFrequencyAndModeString(megahertz, mode);
}

void AppPeerServer::radioBump(double megahertzOffset) { m_app.radioBump(megahertzOffset); }

void AppPeerServer::setStatusText(const QString &text)
{
    // Without a main window the text is dropped.
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}
