#include "rig/flex/FlexRadioBinding.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/flex/FlexRadioPort.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Slice.h"

#include <cmath>

namespace {

// Beyond any frequency a slice can have: the alternate VFO must be nearer.
constexpr double alternateDistanceLimitMHz = 100000.0;

double megahertzOf(const Slice &slice) { return slice.sliceFrequency().toString().toDouble(); }

QString radioNotificationName(const char *name) { return QString::fromLatin1(name); }

} // namespace

// The choice outlives connections and runs of the program: until the radio
// lists its clients, the saved title is the one to bind to.
FlexRadioBinding::FlexRadioBinding(FlexRadioPort &port, Hooks hooks)
    : m_port(port)
    , m_hooks(std::move(hooks))
    , m_radioGuiClientSelected(Preferences().stringValue(QString::fromLatin1(selectedGuiClientKey), QString()))
{
}

FlexRadioBinding::~FlexRadioBinding()
{
    for (int token : std::as_const(m_observerTokens))
        SdrNotificationCenter::defaultCenter().removeObserver(token);
}

void FlexRadioBinding::observeRadio()
{
    SdrNotificationCenter &center = SdrNotificationCenter::defaultCenter();
    for (int token : std::as_const(m_observerTokens))
        center.removeObserver(token);
    m_observerTokens = {
        center.addObserver(radioNotificationName("com.quenbrysoftware.flex.available_client_list_changed"),
                           [this](const SdrNotification &note) { clientListChangedNotification(note); }),
        center.addObserver(radioNotificationName("SliceCreated"),
                           [this](const SdrNotification &note) { sliceCreatedNotification(note); }),
        center.addObserver(radioNotificationName("SliceDeleted"),
                           [this](const SdrNotification &note) { sliceDeletedNotification(note); }),
        // The rig shows no panadapter: their notifications are taken and left.
        center.addObserver(radioNotificationName("PanafallCreated"), [](const SdrNotification &) {}),
        center.addObserver(radioNotificationName("PanafallDeleted"), [](const SdrNotification &) {}),
    };
}

void FlexRadioBinding::closeRadio()
{
    for (int token : std::as_const(m_observerTokens))
        SdrNotificationCenter::defaultCenter().removeObserver(token);
    m_observerTokens.clear();
    {
        std::lock_guard lock(m_slicesMutex);
        m_slices.clear();
    }
    m_connectionState.store(0);
}

// The object must be a slice of the open radio; what is wrong is logged.
std::shared_ptr<Slice> FlexRadioBinding::checkedSlice(const SdrNotification &notification, const char *what) const
{
    const QString prefix = QString::fromLatin1(what);
    if (!notification.hasObject()) {
        debugLog(prefix + QStringLiteral(":Notification did not contain an object"));
        return nullptr;
    }
    const std::shared_ptr<Slice> slice = notification.objectAs<Slice>();
    if (!slice) {
        debugLog(prefix + QStringLiteral(":Notification Object is not a Slice:[%1]")
                              .arg(QString::fromLatin1(notification.object.type().name())));
        return nullptr;
    }
    const QString sliceRadioName = m_port.radioNameOf(*slice);
    const QString ourRadioName = m_port.radioName();
    if (sliceRadioName.isEmpty() || ourRadioName.isEmpty()) {
        debugLog(prefix + QStringLiteral(":missing sliceRadioName: %1, ourRadioName:%2").arg(sliceRadioName, ourRadioName));
        return nullptr;
    }
    if (sliceRadioName != ourRadioName) {
        debugLog(prefix + QStringLiteral(":Slice thisSliceNumber:[%1] belongs to radio:[%2] not to selected radio:[%3]")
                              .arg(slice->thisSliceNumber())
                              .arg(sliceRadioName, ourRadioName));
        return nullptr;
    }
    debugLog(prefix + QStringLiteral("Notification: our radio:[%1] slice radio:[%2] thisSliceNumber:[%3]")
                          .arg(ourRadioName, sliceRadioName)
                          .arg(slice->thisSliceNumber()));
    return slice;
}

void FlexRadioBinding::sliceCreatedNotification(const SdrNotification &notification)
{
    if (m_port.isOpen() && m_hooks.radioHasSlices)
        m_hooks.radioHasSlices(m_port.description());
    const std::shared_ptr<Slice> slice = checkedSlice(notification, "sliceCreated");
    if (!slice)
        return;
    {
        std::lock_guard lock(m_slicesMutex);
        for (qsizetype index = 0; index < m_slices.size(); ++index) {
            if (m_slices.at(index)->thisSliceNumber() == slice->thisSliceNumber()) {
                debugLog(QStringLiteral("sliceCreated:Notification remove old slice"));
                m_slices.removeAt(index);
                break;
            }
        }
        debugLog(QStringLiteral("sliceCreated:Notification add slice"));
        m_slices.append(slice);
    }
    loadSlicePopup();
}

void FlexRadioBinding::sliceDeletedNotification(const SdrNotification &notification)
{
    const std::shared_ptr<Slice> slice = checkedSlice(notification, "sliceDeleted");
    if (!slice)
        return;
    debugLog(QStringLiteral("sliceDeleted:Slice:thisSliceNumber:[%1] radio:[%2]")
                 .arg(slice->thisSliceNumber())
                 .arg(m_port.radioNameOf(*slice)));
    bool removed = false;
    {
        std::lock_guard lock(m_slicesMutex);
        for (qsizetype index = 0; index < m_slices.size(); ++index) {
            if (m_slices.at(index)->thisSliceNumber() == slice->thisSliceNumber()) {
                m_slices.removeAt(index);
                removed = true;
                break;
            }
        }
    }
    debugLog(removed ? QStringLiteral("sliceDeleted:Remove slice") : QStringLiteral("sliceDeleted:Not Found"));
    loadSlicePopup();
}

QStringList FlexRadioBinding::sliceTitles() const
{
    QStringList titles;
    for (const std::shared_ptr<Slice> &slice : flexSlices())
        titles.append(QStringLiteral("VFO %1").arg(slice->sliceTitle().toString()));
    return titles;
}

void FlexRadioBinding::loadSlicePopup()
{
    if (m_hooks.showSlices)
        m_hooks.showSlices(sliceTitles());
}

QList<std::shared_ptr<Slice>> FlexRadioBinding::flexSlices() const
{
    std::lock_guard lock(m_slicesMutex);
    return m_slices;
}

// ---- GUI clients ----

QString FlexRadioBinding::guiClientTitle(const Client &client)
{
    for (const std::optional<QString> &text : {client.station, client.program, client.clientId}) {
        if (text && !text->isEmpty())
            return *text;
    }
    return QString();
}

QStringList FlexRadioBinding::guiClientTitles() const
{
    QStringList titles;
    for (const Client &client : m_port.guiClients()) {
        const QString title = guiClientTitle(client);
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}

void FlexRadioBinding::clientListChangedNotification(const SdrNotification &)
{
    const qsizetype count = m_port.guiClients().size();
    if (count == 0) {
        debugLog(QStringLiteral("flexClientListChangedNotification:%1 clients, disconnect radio").arg(count));
        if (m_hooks.notify)
            m_hooks.notify(QStringLiteral("No GUI Clients"), QStringLiteral("There are no multiFLEX GUI clients to bind to."));
    } else {
        debugLog(QStringLiteral("flexClientListChangedNotification:%1 %2")
                     .arg(count)
                     .arg(count == 1 ? QStringLiteral("client") : QStringLiteral("clients")));
    }
    rebuildGuiClientPopup();
}

// The pop-up's selection is the binding's choice: the saved title when the
// radio lists it, else the first client.
void FlexRadioBinding::rebuildGuiClientPopup()
{
    const QStringList titles = guiClientTitles();
    QString selected;
    if (!titles.isEmpty()) {
        const QString saved = Preferences().stringValue(QString::fromLatin1(selectedGuiClientKey), QString());
        selected = titles.contains(saved) ? saved : titles.first();
    }
    {
        std::lock_guard lock(m_clientMutex);
        m_radioGuiClientSelected = selected;
    }
    if (m_hooks.showGuiClients)
        m_hooks.showGuiClients(titles, selected);
}

void FlexRadioBinding::selectGuiClient(const QString &title)
{
    std::lock_guard lock(m_clientMutex);
    m_radioGuiClientSelected = title;
}

QString FlexRadioBinding::selectedGuiClientTitle() const
{
    std::lock_guard lock(m_clientMutex);
    return m_radioGuiClientSelected;
}

std::optional<Client> FlexRadioBinding::selectedGuiClient() const
{
    if (!m_port.isOpen()) {
        debugLog(QStringLiteral("selectedGuiClient:No Radio"));
        return std::nullopt;
    }
    const QList<Client> clients = m_port.guiClients();
    if (clients.isEmpty()) {
        if (debug())
            debugLog(QStringLiteral("selectedGuiClient:No GUI clients"));
        return std::nullopt;
    }
    // Matched by the title the pop-up shows, so a client titled by its
    // program or id is found as well as one titled by its station.
    const QString wanted = selectedGuiClientTitle();
    if (!wanted.isEmpty()) {
        for (const Client &client : clients) {
            if (guiClientTitle(client) == wanted)
                return client;
        }
    }
    return clients.first();
}

void FlexRadioBinding::bindToSelectedClient()
{
    const std::optional<Client> client = selectedGuiClient();
    if (!client || client->clientId.value_or(QString()).isEmpty()) {
        debugLog(QStringLiteral("bindToSelectedClient:No Client to bind to"));
        return;
    }
    debugLog(QStringLiteral("bindToSelectedClient:Binding to clientID:[%1] clientHandle:[%2] program:[%3] station:[%4]")
                 .arg(client->clientId.value_or(QString()), client->clientHandle, client->program.value_or(QString()),
                      client->station.value_or(QString())));
    m_port.cmdBind(*client->clientId);
}

bool FlexRadioBinding::sliceBelongsToSelectedClient(const QString &clientHandle) const
{
    if (!m_port.supportsMultiFlex())
        return true;
    const std::optional<Client> client = selectedGuiClient();
    if (!client)
        return true;
    return !client->clientHandle.isEmpty() && !clientHandle.isEmpty() && client->clientHandle == clientHandle;
}

// ---- Roles ----

FlexRadioBinding::Roles FlexRadioBinding::roles() const
{
    Roles found;
    if (m_connectionState.load() != connectedState)
        return found;
    const QList<std::shared_ptr<Slice>> slices = flexSlices();
    if (slices.isEmpty()) {
        if (debug())
            debugLog(QStringLiteral("activeVFO:Radio connected but no slices"));
        return found;
    }
    // The selected client is looked up once for the whole snapshot.
    const bool multiFlex = m_port.supportsMultiFlex();
    const std::optional<Client> client = multiFlex ? selectedGuiClient() : std::nullopt;
    const auto belongs = [multiFlex, &client](const Slice &slice) {
        if (!multiFlex || !client)
            return true;
        const QString handle = slice.clientHandle().toString();
        return !client->clientHandle.isEmpty() && !handle.isEmpty() && client->clientHandle == handle;
    };
    for (const std::shared_ptr<Slice> &slice : slices) {
        if (!belongs(*slice))
            continue;
        if (!found.active && BoxedValue::truth(slice->sliceActive()))
            found.active = slice;
        if (!found.transmit && BoxedValue::truth(slice->sliceTxEnabled()))
            found.transmit = slice;
    }
    const double activeMHz = found.active ? megahertzOf(*found.active) : 0.0;
    double nearest = alternateDistanceLimitMHz;
    for (const std::shared_ptr<Slice> &slice : slices) {
        if (!belongs(*slice) || BoxedValue::truth(slice->sliceActive()))
            continue;
        const double distance = std::fabs(megahertzOf(*slice) - activeMHz);
        if (distance < nearest) {
            nearest = distance;
            found.alternate = slice;
        }
    }
    return found;
}

std::shared_ptr<Slice> FlexRadioBinding::activeVFO() const { return roles().active; }
std::shared_ptr<Slice> FlexRadioBinding::transmitVFO() const { return roles().transmit; }
std::shared_ptr<Slice> FlexRadioBinding::alternateVFO() const { return roles().alternate; }

void FlexRadioBinding::createFlexSlice()
{
    const QList<std::shared_ptr<Slice>> slices = flexSlices();
    if (slices.isEmpty()) {
        m_port.cmdNewSlice();
        return;
    }
    const Slice &first = *slices.first();
    m_port.cmdNewSlice(first.sliceFrequency().toString(), first.sliceRxAnt().toString(), first.sliceMode().toString());
}

std::shared_ptr<Meter> FlexRadioBinding::meterWithShortName(const QString &shortName) const
{
    if (shortName.isEmpty() || !m_port.isOpen())
        return nullptr;
    return m_port.meterWithShortName(shortName);
}
