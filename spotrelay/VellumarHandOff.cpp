/*
 * Turns spots into the forms the main program takes and passes them on through VellumarLink. Web
 * spots become an echo line and a key-value map, posted without asking whether the program runs.
 * Cluster lines first ask for the program and its version, and the version picks the notification
 * or the scripting command. Results come back only as signals and log entries; nothing is queued
 * or tried again here.
 */
#include "spotrelay/VellumarHandOff.h"

#include "core/LenientNumber.h"
#include "platform/DebugLog.h"
#include "spotrelay/VellumarLink.h"

#include <QLocale>

#ifndef VELLUMAR_FIRST_SPOT_NOTIFICATION_VERSION
#error "the top CMakeLists defines the first version with the spot notifications"
#endif

namespace {

// Pads short text and cuts long text, so the columns after it stay in place.
QString fixedWidth(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

QString spotTime(const std::optional<QDateTime> &timestamp)
{
    if (!timestamp || !timestamp->isValid())
        return QStringLiteral("(null)");
    return QLocale::c().toString(timestamp->toUTC(), QStringLiteral("HHmm'Z'"));
}

// An empty value leaves its key out altogether, so the receiver sees it as missing and not as an
// empty text.
void putText(QVariantMap &map, const char *key, const QString &value)
{
    if (!value.isEmpty())
        map.insert(QLatin1String(key), value);
}

// Tests for presence, not for zero: a latitude of 0.0 is still sent.
void putNumber(QVariantMap &map, const char *key, const std::optional<double> &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

} // namespace

double VellumarHandOff::firstVersionWithNotifications()
{
    // Read by the same function as the running program's version, so both sides of the comparison
    // are on one scale.
    return versionNumber(QStringLiteral(VELLUMAR_FIRST_SPOT_NOTIFICATION_VERSION));
}

VellumarHandOff::VellumarHandOff(VellumarLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
}

QString VellumarHandOff::echoLine(const WebSpot &spot)
{
    // The frequency is shown in kilohertz: 14.074 becomes " 14074.0", eight characters wide. The
    // texts go into one arg() call, so a "%1" inside a comment is not taken for a placeholder.
    QString line = QStringLiteral("%1 DX de %2 %3  %4 %5 %6")
                       .arg(spot.service, fixedWidth(spot.spotter, 9),
                            QString::asprintf("%8.1f", spot.megahertz * 1000.0), fixedWidth(spot.call, 12),
                            fixedWidth(spot.comment, 30), spotTime(spot.timestamp));
    if (!spot.potaRef.isEmpty())
        line += QLatin1Char(' ') + spot.potaRef;
    return line;
}

QVariantMap VellumarHandOff::spotDictionary(const WebSpot &spot)
{
    QVariantMap map;
    putText(map, "combinedCallsign", spot.call);
    putText(map, "mode", spot.mode);
    // Dates cross the bus as UTC text, the form the receiver reads.
    if (spot.timestamp && spot.timestamp->isValid())
        map.insert(QStringLiteral("timestamp"),
                   QLocale::c().toString(spot.timestamp->toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // This and dxde_call go in without a test, so the receiver finds both keys even when they hold
    // 0 or an empty text.
    map.insert(QStringLiteral("megahertz"), spot.megahertz);
    putText(map, "comments", spot.comment);
    putText(map, "source", spot.source);
    putText(map, "grid", spot.grid);
    putNumber(map, "latitude", spot.latitude);
    putNumber(map, "longitude", spot.longitude);
    map.insert(QStringLiteral("dxde_call"), spot.spotter);
    putNumber(map, "de_latitude", spot.deLatitude);
    putNumber(map, "de_longitude", spot.deLongitude);
    putText(map, "pota_ref", spot.potaRef);
    return map;
}

double VellumarHandOff::versionNumber(const QString &text)
{
    return LenientNumber::leadingDouble(text.trimmed().toLatin1());
}

// Each backslash and quote becomes one dot, so the length and the columns of the line do not
// change: 5' up becomes 5. up.
QString VellumarHandOff::scriptSafeLine(QString line)
{
    for (const QChar quote : {QLatin1Char('\\'), QLatin1Char('\''), QLatin1Char('"')})
        line.replace(quote, QLatin1Char('.'));
    return line;
}

void VellumarHandOff::sendSpot(const WebSpot &spot)
{
    emit echo(echoLine(spot));
    m_link.postNotification(QStringLiteral("spotrelay_spot"), spotDictionary(spot));
}

bool VellumarHandOff::appIsRunning(bool log)
{
    QString version;
    const bool running = m_link.appIsRunning(&version);
    if (running && log)
        debugLog(QStringLiteral("appIsRunning:Vellumar Version %1 is running").arg(version));
    return running;
}

void VellumarHandOff::sendSpotLineToVellumar(const QString &line, const QString &host)
{
    if (line.isEmpty())
        return;
    QString version;
    // Asked anew for each line, so a main program started or ended between two lines is noticed at
    // the next one.
    if (!m_link.appIsRunning(&version)) {
        debugLog(QStringLiteral("Vellumar is not running"));
        emit vellumarRunning(false);
        return;
    }
    emit vellumarRunning(true);
    // No answer to the version question reads as 0: an older program.
    if (versionNumber(version) >= firstVersionWithNotifications()) {
        m_link.postNotification(QStringLiteral("spotrelay_line"),
                                {{QStringLiteral("line"), line}, {QStringLiteral("source"), host}});
        return;
    }
    // Only this way alters the line, and it has no place for host; the notification above carries
    // both unchanged.
    const QString error = m_link.processSpot(scriptSafeLine(line));
    if (!error.isEmpty()) {
        const QString text = QStringLiteral("AppleScript Error:%1").arg(error);
        debugLog(text);
        emit echo(text);
    }
}
