/*
 * Routes the radio link's calls either to the TCI client or to the wrapped link, with m_tciOpen as
 * the switch. openRadioPort sets the flag and queues the socket's opening on the main thread;
 * radioIsAvailable then waits for the result, and closeRadioPort clears the flag and queues the
 * closing. The flag records that a TCI port was asked for, not that it is connected, so it stays
 * set after a lost connection until closeRadioPort runs. The client's signals come back through
 * connectionEnded and the connected hook.
 */
#include "rig/tci/TciRadioLink.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RadioNetworkOpeners.h"
#include "rig/core/RigPreferences.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciModeTables.h"

#include <QObject>
#include <QPointer>
#include <climits>

// The slots capture this, so they are tied to m_context, which this link owns: destroying it
// disconnects them even if the client lives on.
TciRadioLink::TciRadioLink(RadioLink &inner, TciClient &client, Hooks hooks)
    : m_inner(inner), m_client(client), m_hooks(std::move(hooks)), m_context(std::make_unique<QObject>())
{
    QObject::connect(&m_client, &TciClient::disconnected, m_context.get(),
                     [this](const QString &error) { connectionEnded(error); });
    QObject::connect(&m_client, &TciClient::connected, m_context.get(), [this](const QString &url) {
        if (m_hooks.connected)
            m_hooks.connected(url);
    });
}

TciRadioLink::~TciRadioLink() = default;

// The connection is made on the main thread, where the socket lives; the
// driver start's identification waits for its outcome.
bool TciRadioLink::openRadioPort(const PortSettings &settings, QString *failure)
{
    if (settings.portType != RigPreferences::TciServer)
        return m_inner.openRadioPort(settings, failure);
    const QString url = settings.portName.trimmed();
    if (url.isEmpty()) {
        debugLog(QStringLiteral("openSunSDR:start:missing url"));
        if (failure)
            *failure = QObject::tr("No TCI server URL.");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }
    m_tciOpen.store(true);
    // Must precede the queued open. Called after it, this could overwrite a Connected state the
    // main thread had already set.
    m_client.openRequested();
    // The client may be gone by the time the main queue runs the block; the QPointer is null then
    // and the open is skipped.
    QPointer<TciClient> client(&m_client);
    DispatchQueue::main()->async([client, url] {
        if (client)
            client->openSunSDRRadio(url);
    });
    // True means the open was queued. A refused connection is reported later, by the client's
    // disconnected signal.
    return true;
}

void TciRadioLink::closeRadioPort()
{
    // The exchange lets one caller take the TCI path; a further close goes to the wrapped link.
    // Clearing the flag before the socket closes is also what makes connectionEnded ignore a
    // requested close.
    if (!m_tciOpen.exchange(false)) {
        m_inner.closeRadioPort();
        return;
    }
    QPointer<TciClient> client(&m_client);
    DispatchQueue::main()->async([client] {
        if (client)
            client->closeSunSDRRadio();
    });
}

bool TciRadioLink::portIsOpen() const { return m_tciOpen.load() ? m_client.webSocketConnected() : m_inner.portIsOpen(); }

bool TciRadioLink::usesDevice(const QString &deviceNode) const
{
    return !m_tciOpen.load() && m_inner.usesDevice(deviceNode);
}

// With TCI open there is no device to wait for, so the answer is yes even before the socket
// connects; portIsOpen tells whether it has.
bool TciRadioLink::deviceReady() const { return m_tciOpen.load() || m_inner.deviceReady(); }

QString TciRadioLink::handshakeBits() const { return m_tciOpen.load() ? QString() : m_inner.handshakeBits(); }

void TciRadioLink::setRigControlOn(bool on)
{
    // Kept here for connectionEnded and passed on as well, whichever transport is open.
    m_rigOn.store(on);
    m_inner.setRigControlOn(on);
}

// The server pushes its messages into the client's queue: nothing to read.
void TciRadioLink::readUnsolicited()
{
    if (!m_tciOpen.load())
        m_inner.readUnsolicited();
}

void TciRadioLink::resetBytesReadInPoll()
{
    if (m_tciOpen.load())
        m_client.resetBytesReadInPoll();
    else
        m_inner.resetBytesReadInPoll();
}

int TciRadioLink::totalBytesReadInPoll() const
{
    // The client counts in 64 bits; the cap keeps a huge count from turning negative in the int.
    return m_tciOpen.load() ? int(std::min<qint64>(m_client.bytesReadInPoll(), INT_MAX)) : m_inner.totalBytesReadInPoll();
}

// The radio is there when the socket is connected; asking for its
// transceivers starts the exchange.
bool TciRadioLink::radioIsAvailable(int radioType)
{
    if (!m_tciOpen.load())
        return m_inner.radioIsAvailable(radioType);
    // Blocks the calling thread for up to a second, so it must not run on the main thread, which
    // has to make the connection being waited for.
    if (!m_client.waitForConnection(identificationWait))
        return false;
    return m_client.sendWebSocketMessage(QStringLiteral("trx_count"));
}

std::uint64_t TciRadioLink::radioModesSupported() const
{
    return m_tciOpen.load() ? TciModeTables::supportedModes() : m_inner.radioModesSupported();
}

double TciRadioLink::setPowerStandby(int radioType, bool standby)
{
    // A TCI radio gets no power command and the caller gets 0.0.
    return m_tciOpen.load() ? 0.0 : m_inner.setPowerStandby(radioType, standby);
}

void TciRadioLink::sendClosingCommands(int radioType)
{
    if (!m_tciOpen.load())
        m_inner.sendClosingCommands(radioType);
}

// Main thread. A close the operator asked for reports nothing; a connection
// that ends or cannot be made while the rig is on switches the rig off.
void TciRadioLink::connectionEnded(const QString &error)
{
    if (!m_tciOpen.load() || !m_rigOn.load())
        return;
    PortSettings settings;
    {
        // Copied so that the hook and the alert run without the mutex: a hook that reopened the
        // port on this thread would otherwise deadlock in openRadioPort.
        std::lock_guard lock(m_mutex);
        settings = m_settings;
    }
    if (m_hooks.connectionLost)
        m_hooks.connectionLost();
    // The hook has run for any loss by now; the alert is kept for errors whose text contains
    // "refused", in any letter case.
    if (!error.contains(QLatin1String("refused"), Qt::CaseInsensitive))
        return;
    const std::optional<RadioModel> model = RadioModelTable::model(settings.radioType);
    const QString driver = model ? QString::fromLatin1(model->title) : QString();
    UserAlertPresenter::presentWarning(
        QObject::tr("TCI Failure."),
        QObject::tr("No TCI Server for %1 on port %2\n%3").arg(driver, settings.portName, error),
        QStringLiteral("websocketDidDisconnect"));
}

// The openers hold this link by pointer and the slot holds the controller by reference, so both
// must outlive their use. Call it once: each further call adds another connection and would start
// the driver again for the same connect.
void TciRadioLink::fillOpeners(MyRadioController &controller, std::function<QStringList()> scanPorts)
{
    RadioNetworkOpeners &openers = controller.networkOpeners();
    openers.openTciRadio = [this](const QString &url) {
        PortSettings settings;
        settings.portType = RigPreferences::TciServer;
        settings.portName = url;
        QString failure;
        return openRadioPort(settings, &failure);
    };
    openers.tciConnected = [this] { return m_client.webSocketConnected(); };
    openers.closeTciRadio = [this] { closeRadioPort(); };
    openers.scanTciPorts = std::move(scanPorts);
    // Qt runs slots in the order they were connected, so the constructor's connected hook gets the
    // URL before the driver starts.
    QObject::connect(&m_client, &TciClient::connected, m_context.get(),
                     [&controller] { controller.startNetworkRadioDriver(); });
}
