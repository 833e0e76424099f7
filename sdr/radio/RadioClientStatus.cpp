// The radio's GUI clients ("client"), its remote-access state ("wan") and
// its profiles ("profile").
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/RadioStatusStores.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"

#include <QHash>

namespace {

// Applies client, remote-access and profile lines to the radio's state, by different routes. A
// client line becomes a Client record that changes m_guiClients under m_recordsMutex, matched by
// handle; logging and the list notification follow from a copy once the lock is released.
// Remote-access values are converted on the spot and stored later on the main queue through
// publish. Profile lists go to applyProfileList, while the current profile names go through
// publish, the global one being stored directly as well.
QString clientFlagWord(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Works on the caller's copy of the list, so writing one line per client does not hold up other
// users of the records' lock. Optional fields that are absent print as empty brackets.
void logClients(const QString &radioName, const QList<Client> &clients)
{
    debugLog(QStringLiteral("parseClientToken:radio:                [%1]").arg(radioName));
    for (const Client &client : clients) {
        debugLog(QStringLiteral("parseClientToken:handle:[%1] status:[%2] id:[%3] program:[%4] station:[%5] "
                                "forced:%6 wan_validation_failed:%7 duplicate_client_id:%8 local_ptt:%9")
                     .arg(client.clientHandle, client.clientStatus, client.clientId.value_or(QString()),
                          client.program.value_or(QString()), client.station.value_or(QString()),
                          clientFlagWord(client.forced), clientFlagWord(client.wanValidationFailed), clientFlagWord(client.duplicateClientId),
                          clientFlagWord(client.localPtt)));
    }
    debugLog(QStringLiteral("parseClientToken:--------------------------------"));
}

} // namespace

// The handle says which client is meant and the status word says what to do: "connected" adds or
// replaces, "disconnected" removes, and any other word leaves the list as it is. A line lacking
// either is dropped before the lock is taken.
void Radio::parseClientToken(StatusScanner &scanner)
{
    const Client client = Client::fromStatus(scanner.remaining());
    if (client.clientHandle.isEmpty()) {
        debugLog(QStringLiteral("parseClientToken:no client handle"));
        return;
    }
    if (client.clientStatus.isEmpty()) {
        debugLog(QStringLiteral("parseClientToken:no client status"));
        return;
    }

    // Cleared in one case only, when a new client is dropped because the list is full; no list
    // notification is posted then.
    bool changed = true;
    QList<Client> clients;
    {
        // Found and changed under one hold of the lock, so no reader sees the
        // list between the search and the change.
        std::lock_guard lock(m_recordsMutex);
        // Stays -1 when no entry has this handle. The index is valid only while the lock is held,
        // since another thread could change the list afterwards.
        qsizetype known = -1;
        for (qsizetype at = 0; at < m_guiClients.size(); ++at) {
            if (m_guiClients.at(at).clientHandle == client.clientHandle) {
                known = at;
                break;
            }
        }
        if (client.clientStatus == QLatin1String("connected")) {
            // Known clients are tested ahead of the limit, so a full list still accepts updates
            // for the clients in it.
            if (known >= 0) {
                if (debugLogLevel() >= traceLogLevel)
                    debugLog(QStringLiteral("parseClientToken:updating client %1").arg(client.clientHandle));
                // The entry is replaced whole and keeps its place in the list. A field missing
                // from the new line is not carried over from the old record.
                m_guiClients[known] = client;
            } else if (m_guiClients.size() >= maxGuiClients) {
                debugLog(QStringLiteral("parseClientToken:client list full (%1), client %2 dropped")
                             .arg(maxGuiClients)
                             .arg(client.clientHandle));
                changed = false;
            } else {
                debugLog(QStringLiteral("parseClientToken:adding client %1").arg(client.clientHandle));
                m_guiClients.append(client);
            }
        } else if (client.clientStatus == QLatin1String("disconnected")) {
            if (known >= 0) {
                debugLog(QStringLiteral("parseClientToken:removing disconnected client %1").arg(client.clientHandle));
                m_guiClients.removeAt(known);
                // Reached only if the handle was in the list, so a repeated "disconnected" line
                // for our own handle does not announce the loss again.
                if (client.clientHandle == statusClientHandle()) {
                    debugLog(QStringLiteral("parseClientToken:removing us! %1").arg(client.clientHandle));
                    postRadioNotification(RadioNotification::SomeoneKilledUs, shared_from_this());
                }
            } else {
                debugLog(QStringLiteral("parseClientToken:disconnected client %1").arg(client.clientHandle));
            }
        } else {
            debugLog(QStringLiteral("parseClientToken:clientStatusToken:         [%1] ???").arg(client.clientStatus));
        }
        // Copied while the lock is still held, so the log below shows the list exactly as this
        // line left it.
        clients = m_guiClients;
    }
    if (debugLogLevel() >= traceLogLevel)
        logClients(radioName().value_or(QString()), clients);
    // Observers hear of it on the main queue, as of every notification of
    // the client; the list has changed by then.
    if (changed && m_radioInstance && m_radioInstance->supportsMultiFlex)
        SdrNotificationCenter::defaultCenter().post(
            {QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed"), shared_from_this(), {}});
}

void Radio::parseWanToken(StatusScanner &scanner)
{
    using WanKey = StatusWanKey;
    using M = RadioStateModel;
    // Maps each key code to the member that stores it. The entries are of more than one type, one
    // for flags and others for numbers, and the type found decides below how the word is
    // converted. A new remote-access key needs an entry here to have any effect.
    static const QHash<int, RadioStatusStore> stores{
        {int(WanKey::UpnpSupported), &M::storeUpnp_supported},
        {int(WanKey::ServerConnected), &M::storeServer_connected},
        {int(WanKey::RadioAuthenticated), &M::storeRadio_authenticated},
        {int(WanKey::PublicUpnpTlsPort), &M::storePublic_upnp_tls_port},
        {int(WanKey::PublicUpnpUdpPort), &M::storePublic_upnp_udp_port},
        {int(WanKey::PublicTlsPort), &M::storePublic_tls_port},
        {int(WanKey::PublicUdpPort), &M::storePublic_udp_port},
        {int(WanKey::Enabled), &M::storeWan_enabled},
    };
    // Every value is read as a word, because its conversion depends on the store looked up in the
    // callback.
    StatusKeyWalk::walk(
        scanner, tokenTables().statusWanTokens, [](int) { return StatusValueReader::Word; },
        [this](int code, const StatusValue &value) {
            const auto found = stores.constFind(code);
            // A key that the token table knows but this map does not is skipped without a log
            // line.
            if (found == stores.constEnd())
                return;
            // The flags are words here ("1", "true"), read by their first letter or digit.
            if (const auto *flag = std::get_if<RadioFlagStore>(&*found)) {
                // The flag is converted now and captured by value along with the store, because
                // the step runs later on the main queue, when the scanner and this value may be
                // gone.
                publish([store = *flag, set = StatusKeyWalk::boolValue(value.text)](Radio &radio) {
                    (radio.*store)(set);
                });
                return;
            }
            // Entries that are not flags are the port numbers: only the integer member is filled,
            // from the word's text, before the common publishing route takes it.
            StatusValue number;
            number.integer = StatusKeyWalk::integerFromText(value.text);
            publishStatusValue(*this, *found, number);
        },
        QStringLiteral("parseWanToken"));
}

// Reads "<kind> <key>=<value>": from "tx current=Field Day" come the kind "tx", the key "current"
// and the value "Field Day". Keys other than "list" and "current" change nothing.
void Radio::parseProfileToken(StatusScanner &scanner)
{
    const QString kind = scanner.scanUpTo(QLatin1Char(' '));
    scanner.scanCharacter(QLatin1Char(' '));
    const QString key = scanner.scanUpTo(QLatin1Char('='));
    // Only a missing "=" drops the line. An empty value behind it is valid, so "mic list=" passes
    // an empty list on.
    if (!scanner.scanCharacter(QLatin1Char('='))) {
        // A line cut before its value would empty the list it names.
        debugLog(QStringLiteral("parseProfileToken:no value, line dropped:[%1]").arg(scanner.text()));
        return;
    }
    // Names may hold spaces: the value runs to the end of the line.
    const QString value = scanner.scanUpTo(QLatin1Char('\n'));
    const bool global = kind == QLatin1String("global");
    const bool tx = kind == QLatin1String("tx");
    const bool mic = kind == QLatin1String("mic");
    // Unknown kinds stop here, so the branches below may treat whatever is neither global nor tx
    // as mic.
    if (!global && !tx && !mic)
        return;

    if (key == QLatin1String("list")) {
        applyProfileList(global ? ProfileKind::Global : tx ? ProfileKind::Transmit : ProfileKind::Mic, value);
    } else if (key == QLatin1String("current")) {
        if (global) {
            // Stored at once as well, so the radio queue reads the new name right
            // behind the line; the cell is one atomic value, safe to read anywhere.
            storeCurrentGlobalProfile(value);
            publish([value](Radio &radio) { radio.storeCurrentGlobalProfile(value); });
        } else {
            // Name and kind are captured by value, since the step runs on the main queue after
            // this call has returned. Until then the transmit and microphone names keep their
            // former values.
            publish([value, tx](Radio &radio) {
                if (tx)
                    radio.storeCurrentTxProfile(value);
                else
                    radio.storeCurrentMicProfile(value);
            });
        }
    }
}
