/*
 * Turns the log statuses of a looked-up station into alarms. checkAlarmsAfterLookupSpot screens
 * the spot, gathers the switches and common texts into one LookupContext, and runs the state, CQ
 * zone, IOTA and grid checks in that order. Each check reads its value from the spot's QSO record,
 * leaves when the value is unusable, and otherwise words its alarms in a local lambda and hands
 * them to raise, which passes them to SpotAlarms. No check returns a result, so a later one runs
 * whatever an earlier one did.
 */
#include "spots/intake/LookupStatusAlarms.h"

#include "core/GridSquare.h"
#include "core/LogFieldRules.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "spots/intake/AlarmTexts.h"
#include "spots/intake/SpotAlarms.h"

namespace {

// United States, Alaska and Hawaii: the entities whose states count.
bool usEntity(qint32 dxcc) { return dxcc == 291 || dxcc == 6 || dxcc == 110; }

// Both phrases follow "is" in the speech and body texts, as in "CA is not in the log", so a
// rewording must still read as the end of that sentence.
const QString notInLog = QStringLiteral("not in the log");
const QString notConfirmed = QStringLiteral("not confirmed in the log");

} // namespace

// What the four checks share for one lookup, worked out once so that its alarms agree in time,
// frequency and suffix.
struct LookupStatusAlarms::LookupContext
{
    std::shared_ptr<DXSpotObject> spot;
    SpotAlarmCheckHost::AlarmSwitches switches;
    QString call;
    QString time;
    QString megahertz;
    // Appended straight after a phrase or kind with no space between, so any separator has to be
    // part of the suffix itself.
    QString suffix;
};

LookupStatusAlarms::LookupStatusAlarms(SpotAlarmCheckHost &host, SpotAlarms &alarms)
    : m_host(host)
    , m_alarms(alarms)
{
}

void LookupStatusAlarms::checkAlarmsAfterLookupSpot(const std::shared_ptr<DXSpotObject> &spot,
                                                    const Statuses &statuses)
{
    if (!spot)
        return;
    // A lookup that ends while the log is busy raises no alarms and is not queued here for later.
    if (m_host.dataBaseBusy()) {
        debugLog(QStringLiteral("checkAlarmsAfterLookupSpot: Log is Busy"));
        return;
    }
    // The QSO record is tested here once; the call text below and the four checks dereference it
    // without looking again.
    if (!m_host.spotQualifiesForTable(*spot) || !spot->spot_qso)
        return;
    LookupContext context;
    context.spot = spot;
    context.switches = m_host.alarmSwitches();
    context.call = spot->spot_qso->call();
    context.time = SpotAlarms::alarmTimeText(*spot);
    // Five decimals, so 14.074 is shown as 14.07400.
    context.megahertz = QString::asprintf("%0.5f", spot->megahertz);
    context.suffix = SpotAlarms::statusSuffix(context.switches.byBand, context.switches.byMode,
                                              context.switches.byBoth, spot->mode, spot->band,
                                              SpotAlarms::SuffixForm::afterLookup);
    checkState(context, statuses.state);
    checkCqZone(context, statuses.cqZone);
    checkIota(context, statuses.iota);
    checkGrid(context, statuses.grid);
}

QString LookupStatusAlarms::alarmGrid(const QString &grid)
{
    // Tested first because left(4) of a shorter text would return that text whole. A longer
    // locator is cut to its square, so "fn31pr" goes to the validity test as "FN31".
    if (grid.size() < 4)
        return QString();
    const QString square = grid.left(4).toUpper();
    return validateShortGrid(square) ? square : QString();
}

void LookupStatusAlarms::checkState(const LookupContext &context, quint32 status)
{
    const QSOObject &qso = *context.spot->spot_qso;
    const QString state = qso.state();
    // The entity comes from the QSO record, not from the spot's own dxcc_id.
    if (!usEntity(qso.dxcc_id()) || state.isEmpty())
        return;
    const DXSpotObject &spot = *context.spot;
    auto texts = [&](const QString &kind, const QString &phrase, bool bodyWithMegahertz, const QString &title) {
        AlarmTexts t;
        t.typeText = QStringLiteral("State of %1 %2%3").arg(state, kind, context.suffix);
        t.speech = QStringLiteral("%1 is %2%3").arg(state, phrase, context.suffix);
        t.subject = QStringLiteral("Vellumar Alarm: %1 (%2)").arg(context.call, state);
        t.notificationBody = QStringLiteral("%1 (%2) was spotted at %3 UTC on %4 and is %5%6")
                                 .arg(context.call, state, context.time, spot.band, phrase, context.suffix);
        // notificationBody has to be filled before this line, since the form without the frequency
        // copies it.
        t.body = bodyWithMegahertz ? QStringLiteral("%1 (%2) was spotted at %3 UTC on %4 (%5 MHz) and is %6%7")
                                         .arg(context.call, state, context.time, spot.band, context.megahertz,
                                              phrase, context.suffix)
                                   : t.notificationBody;
        t.notificationTitle = title;
        return t;
    };
    // Status 0 passes both tests, so with both switches on an unworked state raises two alarms,
    // not-worked first; status 1 can raise only the not-confirmed one and status 2 none. The other
    // checks follow the same rule.
    if (context.switches.state && status == 0)
        raise(context, texts(QStringLiteral("Not Worked"), notInLog, false, QStringLiteral("State Alarm")));
    if (context.switches.stateConfirmed && status != 2)
        raise(context, texts(QStringLiteral("Not Confirmed"), notConfirmed, true,
                             QStringLiteral("State Not Confirmed Alarm")));
}

void LookupStatusAlarms::checkCqZone(const LookupContext &context, quint32 status)
{
    const QString zone = context.spot->spot_qso->cq_zone();
    if (!(context.switches.cqZone || context.switches.cqZoneConfirmed) || !LogFieldRules::validCqZone(zone))
        return;
    const DXSpotObject &spot = *context.spot;
    // Takes the type text ready made, unlike the other checks' lambdas, because the two CQ zone
    // forms differ in more than the kind.
    auto texts = [&](const QString &typeText, const QString &phrase, const QString &title) {
        AlarmTexts t;
        t.typeText = typeText;
        t.speech = QStringLiteral("CQ Zone %1 is %2%3").arg(zone, phrase, context.suffix);
        t.subject = QStringLiteral("Vellumar Alarm: %1 (%2)").arg(context.call, zone);
        t.body = QStringLiteral("%1 in CQ Zone %2 was spotted at %3 UTC on %4 (%5 MHz) and is %6%7")
                     .arg(context.call, zone, context.time, spot.band, context.megahertz, phrase, context.suffix);
        t.notificationTitle = title;
        t.notificationBody = QStringLiteral("%1 in CQ Zone %2 was spotted at %3 UTC on %4 and is %5%6")
                                 .arg(context.call, zone, context.time, spot.band, phrase, context.suffix);
        return t;
    };
    if (context.switches.cqZone && status == 0)
        raise(context, texts(QStringLiteral("CQ Zone %1 Not Worked%2").arg(zone, context.suffix), notInLog,
                             QStringLiteral("CQ Zone Alarm")));
    // The not-confirmed type text names no zone.
    if (context.switches.cqZoneConfirmed && status != 2)
        raise(context, texts(QStringLiteral("CQ Zone Not Confirmed%1").arg(context.suffix), notConfirmed,
                             QStringLiteral("CQ Zone Not Confirmed Alarm")));
}

void LookupStatusAlarms::checkIota(const LookupContext &context, quint32 status)
{
    const QString reference = context.spot->spot_qso->iota();
    if (reference.isEmpty() || reference.contains(QLatin1Char('?')))
        return;
    // Repeats the two raise conditions from the end of the method so that the name is looked up
    // only when an alarm will follow; with status 1 and only the iota switch on, it leaves here. A
    // change to either condition has to be made in both places.
    if (!(context.switches.iota && status == 0) && !(context.switches.iotaConfirmed && status != 2))
        return;
    const QString name = m_host.iotaIdToName(reference);
    const DXSpotObject &spot = *context.spot;
    auto texts = [&](const QString &kind, const QString &phrase, const QString &title) {
        AlarmTexts t;
        t.typeText = QStringLiteral("IOTA %1 %2%3").arg(reference, kind, context.suffix);
        t.speech = QStringLiteral("IOTA %1 (%2) is %3%4").arg(reference, name, phrase, context.suffix);
        t.subject = QStringLiteral("Vellumar Alarm: %1 in IOTA %2 (%3)").arg(context.call, reference, name);
        // One arg call fills in all the values, so a percent sign and digit inside an island name
        // is not taken for a placeholder, as it could be with chained calls.
        t.body = QStringLiteral("%1 in IOTA %2 (%3) was spotted at %4 UTC on %5 (%6 MHz) and is %7%8")
                     .arg(context.call, reference, name, context.time, spot.band, context.megahertz, phrase,
                          context.suffix);
        t.notificationTitle = title;
        t.notificationBody = QStringLiteral("%1 in IOTA %2 (%3) was spotted at %4 UTC on %5 and is %6%7")
                                 .arg(context.call, reference, name, context.time, spot.band, phrase, context.suffix);
        return t;
    };
    if (context.switches.iota && status == 0)
        raise(context, texts(QStringLiteral("Not Worked"), notInLog, QStringLiteral("IOTA Alarm")));
    if (context.switches.iotaConfirmed && status != 2)
        raise(context,
              texts(QStringLiteral("Not Confirmed"), notConfirmed, QStringLiteral("IOTA Not Confirmed Alarm")));
}

void LookupStatusAlarms::checkGrid(const LookupContext &context, quint32 status)
{
    const QString grid = alarmGrid(context.spot->spot_qso->grid());
    if (grid.isEmpty())
        return;
    const DXSpotObject &spot = *context.spot;
    auto texts = [&](const QString &kind, const QString &phrase, const QString &title) {
        AlarmTexts t;
        t.typeText = QStringLiteral("Grid %1 %2%3").arg(grid, kind, context.suffix);
        t.speech = QStringLiteral("Grid %1 is %2%3").arg(grid, phrase, context.suffix);
        t.subject = QStringLiteral("Vellumar Alarm: %1 in Grid %2").arg(context.call, grid);
        t.body = QStringLiteral("%1 in Grid %2 was spotted at %3 UTC on %4 (%5 MHz) and is %6%7")
                     .arg(context.call, grid, context.time, spot.band, context.megahertz, phrase, context.suffix);
        t.notificationTitle = title;
        t.notificationBody = QStringLiteral("%1 in Grid %2 was spotted at %3 UTC on %4 and is %5%6")
                                 .arg(context.call, grid, context.time, spot.band, phrase, context.suffix);
        return t;
    };
    if (context.switches.grid && status == 0)
        raise(context, texts(QStringLiteral("Not Worked"), notInLog, QStringLiteral("Grid Alarm")));
    if (context.switches.gridConfirmed && status != 2)
        raise(context,
              texts(QStringLiteral("Not Confirmed"), notConfirmed, QStringLiteral("Grid Not Confirmed Alarm")));
}

void LookupStatusAlarms::raise(const LookupContext &context, const AlarmTexts &texts)
{
    // The four checks raise through this one call, so changing the pop-up here changes it for all
    // their alarms.
    m_alarms.raiseAlarm(context.spot, texts, SpotAlarms::ActionPopUp::alarmTypeTwo);
}
