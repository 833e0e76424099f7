/*
 * Turns signals that other programs post on the session bus into calls on the host. Once
 * registerDistributedNotifications has connected the names, an arriving signal runs its callback
 * slot. Some slots call the host directly with what they got, the others go through a handler that
 * picks values out of the user-info map first. The handlers treat each key as optional, so a
 * sender may fill in just what it knows. The object keeps a plain reference to the host, which
 * therefore has to outlive it.
 */
#include "integration/DistributedNotifications.h"

#include "core/LenientNumber.h"
#include "integration/DistributedNotificationHost.h"
#include "platform/DebugLog.h"

#include <QDBusError>
#include <QDBusVariant>

const QString DistributedNotifications::senderInterface = QStringLiteral("com.quenbrysoftware");

namespace {

// A value handed over as a number (not a text that reads as one).
bool isNotificationNumber(const QVariant &value)
{
    // Text and booleans fall to the default branch: the string "14.074" is not a number here,
    // although QVariant could convert it to one.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString text(const QVariantMap &userInfo, const char *key) { return userInfo.value(QLatin1String(key)).toString(); }

} // namespace

DistributedNotifications::DistributedNotifications(DistributedNotificationHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

bool DistributedNotifications::observe(QDBusConnection &bus, const char *member, const char *signature,
                                       const char *slot)
{
    // The empty service and path match any sender and any object. The slot is a SLOT() string
    // resolved at run time, so its parameter list has to fit the signature: "a{sv}" arrives as a
    // QVariantMap, "" as no argument.
    const bool connected = bus.connect(QString(), QString(), senderInterface, QLatin1String(member),
                                       QLatin1String(signature), this, slot);
    if (!connected)
        debugLog(QStringLiteral("registerDistributedNotifications:%1.%2 not observed: %3")
                     .arg(senderInterface, QLatin1String(member), bus.lastError().message()));
    return connected;
}

bool DistributedNotifications::registerDistributedNotifications(QDBusConnection bus, bool satChangedMessages)
{
    // A repeated call ends before the switch is stored, so the value of the successful
    // registration stays in force and no signal is connected twice.
    if (m_registered)
        return true;
    m_satChangedMessages = satChangedMessages;
    // Checked before m_registered is set, so a call that found no bus can be repeated later.
    if (!bus.isConnected()) {
        debugLog(QStringLiteral("registerDistributedNotifications:no session bus"));
        return false;
    }
    m_registered = true;
    // A name that cannot be connected is logged by observe and the rest still follow; true from
    // here means the bus was there, not that each name is observed.
    observe(bus, "request_update", "", SLOT(distributedRequestUpdateNotificationCallback()));
    observe(bus, "request_lookup", "a{sv}", SLOT(distributedLookupCallSignNotificationCallback(QVariantMap)));
    observe(bus, "spotrelay_spot", "a{sv}", SLOT(distributedAddSpotNotificationCallback(QVariantMap)));
    observe(bus, "spotrelay_line", "a{sv}", SLOT(distributedAddLineNotificationCallback(QVariantMap)));
    observe(bus, "satellite_log_qso", "a{sv}", SLOT(distributedLogQSONotificationCallback(QVariantMap)));
    if (m_satChangedMessages)
        observe(bus, "satellite_sat_changed", "a{sv}", SLOT(distributedSatChangedNotificationCallback(QVariantMap)));
    return true;
}

void DistributedNotifications::distributedRequestUpdateNotificationCallback() { m_host.qbsdrRequestedUpdate(); }

void DistributedNotifications::distributedLookupCallSignNotificationCallback(const QVariantMap &userInfo)
{
    distributedLookupCall(userInfo);
}

void DistributedNotifications::distributedAddSpotNotificationCallback(const QVariantMap &userInfo)
{
    m_host.processExternalClusterSpot(userInfo);
}

void DistributedNotifications::distributedAddLineNotificationCallback(const QVariantMap &userInfo)
{
    m_host.processExternalClusterLine(userInfo);
}

void DistributedNotifications::distributedLogQSONotificationCallback(const QVariantMap &userInfo)
{
    logExternalQSO(userInfo);
}

void DistributedNotifications::distributedSatChangedNotificationCallback(const QVariantMap &userInfo)
{
    satChanged(userInfo);
}

void DistributedNotifications::distributedLookupCall(const QVariantMap &userInfo)
{
    if (userInfo.contains(QStringLiteral("callsign"))) {
        const QString call = text(userInfo, "callsign");
        if (!call.isEmpty())
            m_host.lookupThisCall(call);
    }
    // Only a real number sets the frequency; a text is ignored. Fifteen significant digits give
    // 14.074 back as "14.074", without the binary rounding tail.
    const QVariant megahertz = userInfo.value(QStringLiteral("megahertz"));
    if (isNotificationNumber(megahertz))
        m_host.setLogFrequency(QString::number(megahertz.toDouble(), 'g', 15));
    // Unlike the call, a mode that is present but empty is still passed on.
    if (userInfo.contains(QStringLiteral("mode")))
        m_host.setLogMode(text(userInfo, "mode"));
    // Validity tells a missing key from a zero, so a split of 0 does reach the host. Both numbers
    // and texts are accepted here.
    const QVariant split = userInfo.value(QStringLiteral("split"));
    if (split.isValid())
        m_host.queueSplitkHz(isNotificationNumber(split) ? split.toDouble()
                                             : LenientNumber::leadingDouble(split.toString().trimmed().toUtf8()));
}

void DistributedNotifications::logExternalQSO(const QVariantMap &userInfo)
{
    const QString call = text(userInfo, "call");
    const QString record = text(userInfo, "qso");
    debugLog(QStringLiteral("logExternalQSO:call:[%1]").arg(call));
    // An empty record skips the import and ends in the error message below.
    const QSORecord qso = record.isEmpty() ? QSORecord() : m_host.importADIFRecordToLog(record, true, true);
    if (qso)
        m_host.processIncomingLoggedQSO(qso);
    else
        debugLog(QStringLiteral("logExternalQSO:error importing QSO with %1 from ADIF string").arg(call));
}

void DistributedNotifications::satChanged(const QVariantMap &userInfo)
{
    // The signal is not connected while the switch is off, but this handler is public, so a direct
    // call is held back here too.
    if (!m_satChangedMessages)
        return;
    debugLog(QStringLiteral("Skyvane:satChanged:name:[%1] channel:[%2]")
                 .arg(text(userInfo, "sat"), text(userInfo, "channel")));
}
