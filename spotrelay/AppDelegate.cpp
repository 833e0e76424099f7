/*
 * Runs the relay: cluster lines from the telnet client and spots from the three web pollers all
 * end at the hand-off to the main program. A one-second timer drives login timeouts, reconnecting
 * and polling, and a five-second timer asks whether the main program is running. Logins and ticks
 * read the current settings, so an edit counts from the next one, while a second copy holds what
 * was last written. applicationDidFinishLaunching has to come first, as it loads the settings and
 * starts both timers.
 */
#include "spotrelay/AppDelegate.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>

namespace {

constexpr int statusIntervalMsecs = 5000;
constexpr int tickIntervalMsecs = 1000;

WebSpotPoller::Service potaService()
{
    return {QStringLiteral("pota"), 30.0, QStringLiteral("/spot/activator"), false};
}

WebSpotPoller::Service dxsummitService()
{
    return {QStringLiteral("dxsummit"), 30.0, QStringLiteral("/api/v1/spots"), false};
}

WebSpotPoller::Service wsprnetService()
{
    return {QStringLiteral("wsprnet"), 120.0, QStringLiteral("/drupal/wsprnet/spots"), true};
}

} // namespace

// Members are built in declaration order, so the network manager and the parsers exist before the
// pollers that use them, and outlive them. WSPRnet's parser takes the current UTC time where the
// other two take an option flag.
AppDelegate::AppDelegate(VellumarLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_handOff(link)
    , m_pota(potaService(), m_network,
             [this](const QByteArray &data, bool skimmers) { return m_parsers.parsePotaData(data, skimmers); })
    , m_dxsummit(dxsummitService(), m_network,
                 [this](const QByteArray &data, bool exclusive) {
                     return m_parsers.parseDxSummitData(data, exclusive);
                 })
    , m_wsprnet(wsprnetService(), m_network,
                [this](const QByteArray &data, bool) { return m_parsers.parseWsprnetData(data, Clock::nowUtc()); })
    , m_spotrelayQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.spotrelay_queue")))
{
    m_network.setTransferTimeout(30000);
    connect(&m_handOff, &VellumarHandOff::echo, this, &AppDelegate::echo);
    connect(&m_handOff, &VellumarHandOff::vellumarRunning, this, &AppDelegate::vellumarRunning);
    connect(&m_telnet, &TelnetClusterClient::echo, this, &AppDelegate::echo);
    connect(&m_telnet, &TelnetClusterClient::connectedChanged, this, &AppDelegate::connectedChanged);
    // The changed setting is announced at once but reaches the file only at the next prefsChanged.
    connect(&m_telnet, &TelnetClusterClient::reconnectSwitchedOff, this, [this] {
        m_settings.reconnect = false;
        emit settingsLoaded(m_settings);
    });
    // The task holds copies of both strings, because it may run after the signal's references are
    // gone.
    connect(&m_telnet, &TelnetClusterClient::spotLine, this, [this](const QString &line, const QString &host) {
        m_spotrelayQueue->async([this, line, host] { m_handOff.sendSpotLineToVellumar(line, host); });
    });
    for (WebSpotPoller *poller : {&m_pota, &m_dxsummit, &m_wsprnet})
        connect(poller, &WebSpotPoller::spotFound, &m_handOff, &VellumarHandOff::sendSpot);
    m_statusTimer.setInterval(statusIntervalMsecs);
    connect(&m_statusTimer, &QTimer::timeout, this, &AppDelegate::vlmrStatusTimer);
    m_secondTimer.setInterval(tickIntervalMsecs);
    connect(&m_secondTimer, &QTimer::timeout, this, &AppDelegate::oneSecondTick);
}

// Waiting here, before any member is destroyed, keeps m_handOff alive for the tasks that reach it
// through this.
AppDelegate::~AppDelegate()
{
    // The queue's last line may still be on its way to the main program.
    m_spotrelayQueue->drain();
}

void AppDelegate::applicationDidFinishLaunching()
{
    debugLog(QStringLiteral("applicationDidFinishLaunching:v%1").arg(QCoreApplication::applicationVersion()));
    m_settings = SpotRelaySettings::load();
    // The baseline for the next save, which compares passwords against it.
    m_saved = m_settings;
    emit settingsLoaded(m_settings);
    emit vellumarRunning(m_handOff.appIsRunning(true));
    m_statusTimer.start();
    m_secondTimer.start();
    // Both timers already run, so returning here skips only the cluster connection; web polling
    // goes on.
    if (!m_settings.reconnect) {
        emit echo(QStringLiteral("Auto Connect is disabled"));
        return;
    }
    if (!m_settings.dxcluster.trimmed().isEmpty() && !m_settings.callsign.trimmed().isEmpty())
        m_telnet.openTelnetConnection(login());
}

// Saving also catches text edits that settingsEdited kept only in memory.
void AppDelegate::applicationWillTerminate()
{
    prefsChanged();
    if (m_telnet.isOpen())
        m_telnet.closeTelnetConnection();
}

void AppDelegate::settingsEdited(const SpotRelaySettings &edited, bool save)
{
    m_settings = edited;
    if (save)
        prefsChanged();
}

void AppDelegate::prefsChanged()
{
    m_settings.save(m_saved);
    m_saved = m_settings;
}

// Switching off with nothing open closes nothing, so the disconnected state is announced directly.
void AppDelegate::connectedPressed(bool on)
{
    debugLog(QStringLiteral("connectedPressed:[%1]").arg(on ? 1 : 0));
    if (on)
        m_telnet.openTelnetConnection(login());
    else if (m_telnet.isOpen())
        m_telnet.closeTelnetConnection();
    else
        emit connectedChanged(false);
}

TelnetClusterClient::Login AppDelegate::login() const
{
    return {m_settings.dxcluster, m_settings.port, m_settings.callsign, m_settings.password};
}

// The login is built afresh each second, so a reconnect uses the latest fields. Pollers are ticked
// even when their service is off, since the on/off state is itself an argument.
void AppDelegate::oneSecondTick()
{
    m_telnet.loginTimeoutTimer();
    if (m_settings.reconnect)
        m_telnet.reconnectTimer(login());
    m_wsprnet.tick(m_settings.wsprnet, m_settings.wsprnetHost, false);
    m_dxsummit.tick(m_settings.dxsummit, m_settings.dxsummitHost, m_settings.dxsexclusive);
    m_pota.tick(m_settings.pota, m_settings.potaHost, m_settings.skimmers);
}

void AppDelegate::vlmrStatusTimer() { emit vellumarRunning(m_handOff.appIsRunning(false)); }
