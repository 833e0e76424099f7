/*
 * Counts spots per pair of spotted and reporting entity and raises an alarm when one pair's score
 * reaches the threshold. For each spot calculateBandOpeningAlarms drops old reports, filters and
 * counts the spot, then looks for the strongest pair, shows it on the status line and may raise
 * the alarm. _propagationReports is the state that carries over from spot to spot. An alarm clears
 * the pair's reports together with marking its spots, so the count for that pair begins again from
 * nothing.
 */
#include "spots/cluster/BandOpeningAlarms.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/BandOpeningHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/intake/SpotAlarms.h"
#include "spots/intake/SpotStoreControl.h"

#include <chrono>

namespace {

// 1800 s give 30.0, which the texts print without decimals as "30".
const double windowMinutes = BandOpeningAlarms::windowSeconds / 60.0;

QString oneDecimal(double value) { return QString::asprintf("%0.1f", value); }
QString noDecimals(double value) { return QString::asprintf("%0.0f", value); }

} // namespace

BandOpeningAlarms::BandOpeningAlarms(ClusterSettings &settings, BandOpeningHost &host)
    : m_settings(settings)
    , m_host(host)
{
}

// Dividing by 5.0 keeps the fractions: 2 reports and 3 skimmer reports score 2.6.
double BandOpeningAlarms::score(const propagation_report &report)
{
    return report.reports + report.skimmer_reports / 5.0;
}

// A title of " 5 " gives 5.0. One that is no number gives 0, and as the strongest path scores
// above 0, each counted spot then leads to an alarm.
double BandOpeningAlarms::threshold(const QString &title)
{
    bool ok = false;
    const double value = title.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// The pointer leads into _propagationReports, so it holds only until that list is next changed. An
// entity number of 0 matches nothing, not even another 0.
propagation_report *BandOpeningAlarms::matchSpotDxccInPropagationReports(qint32 spotDxcc, qint32 reportingDxcc)
{
    if (spotDxcc == 0 || reportingDxcc == 0)
        return nullptr;
    for (propagation_report &report : _propagationReports) {
        if (report.spot_dxcc_numeric == spotDxcc && report.reporter_dxcc_numeric == reportingDxcc)
            return &report;
    }
    return nullptr;
}

void BandOpeningAlarms::calculateBandOpeningAlarms(const std::shared_ptr<DXSpotObject> &spot)
{
    // Old reports go first, even when the spot itself is then not counted, so neither the count
    // nor the comparison below sees them.
    expireReports();
    if (!spot || !counts(*spot))
        return;
    countSpot(*spot);
    const propagation_report *strongest = strongestPath();
    if (!strongest)
        return;
    // Copied: an alarm removes the pair's reports.
    const propagation_report best = *strongest;
    const double bestScore = score(best);
    m_host.showClusterStatus(statusText(best, bestScore));
    if (bestScore >= threshold(m_settings.bandOpeningThreshold.value()))
        raiseAlarm(best, bestScore);
}

void BandOpeningAlarms::expireReports()
{
    // One time is taken for the whole pass. A report exactly 1800 s old stays, one of 1801 s goes.
    const QDateTime now = Clock::nowUtc();
    _propagationReports.removeIf(
        [&](const propagation_report &report) { return report.timestamp.secsTo(now) > windowSeconds; });
}

// With the own-country setting on, one end of the path must be the own entity. Paths within one
// entity count only when the same-entity setting allows them.
bool BandOpeningAlarms::counts(const DXSpotObject &spot) const
{
    if (m_settings.bandOpeningsMyCountry.value()) {
        const qint32 own = m_host.stationEntity().dxcc_id;
        if (spot.dxcc_id != own && spot.reporting_dxcc_id != own)
            return false;
    }
    return m_settings.bandOpeningsSameDXCC.value() || spot.dxcc_id != spot.reporting_dxcc_id;
}

void BandOpeningAlarms::countSpot(const DXSpotObject &spot)
{
    // A known pair keeps the time of its first spot, so its whole count expires 30 minutes after
    // that spot, however recent the later ones are. A spot with an entity number of 0 finds no
    // match and gets a report of its own.
    if (propagation_report *report = matchSpotDxccInPropagationReports(spot.dxcc_id, spot.reporting_dxcc_id)) {
        if (spot.dxde_skimmer)
            ++report->skimmer_reports;
        else
            ++report->reports;
        // The pair is counted across bands: a spot on another band adds to the same report.
        report->addBand(spot.band);
        return;
    }
    propagation_report report;
    report.spot_dxcc_numeric = spot.dxcc_id;
    report.reporter_dxcc_numeric = spot.reporting_dxcc_id;
    // A spot without a time is counted as heard now, so it still ages out.
    report.timestamp = spot.timestamp.isValid() ? spot.timestamp : Clock::nowUtc();
    report.band = spot.band;
    // The first spot counts under its own kind, so a new report scores 1.0, or 0.2 for a skimmer.
    report.reports = spot.dxde_skimmer ? 0 : 1;
    report.skimmer_reports = spot.dxde_skimmer ? 1 : 0;
    _propagationReports.append(report);
}

// On equal scores the earlier report stays the strongest.
const propagation_report *BandOpeningAlarms::strongestPath() const
{
    const propagation_report *best = nullptr;
    // Starting at 0 with a strict comparison gives null for an empty list.
    double bestScore = 0.0;
    for (const propagation_report &report : _propagationReports) {
        if (score(report) > bestScore) {
            best = &report;
            bestScore = score(report);
        }
    }
    return best;
}

QString BandOpeningAlarms::statusText(const propagation_report &best, double bestScore)
{
    const QString spotted = m_host.getDXCCName(best.spot_dxcc_numeric);
    const QString reporter = m_host.getDXCCName(best.reporter_dxcc_numeric);
    const QString minutes = noDecimals(windowMinutes);
    const bool myCountry = m_settings.bandOpeningsMyCountry.value();
    const QString ownPrefix =
        myCountry ? QStringLiteral("To/From %1, ").arg(m_host.stationEntity().dxcc_country) : QString();
    // A score of 1.0 or less reads "once", which includes a lone skimmer spot at 0.2; 1.2 reads
    // "1.2 times". The strings go to one arg() call, so a percent sign in a name is not taken for
    // a place marker.
    if (bestScore > 1.0)
        return ownPrefix
               + QStringLiteral("%1 Reported by %2 %3 times in %4 minutes on %5.")
                     .arg(spotted, reporter, oneDecimal(bestScore), minutes, best.band);
    return ownPrefix + QStringLiteral("%1 Reported by %2 once in %3 minutes on %4.").arg(spotted, reporter, minutes, best.band);
}

void BandOpeningAlarms::raiseAlarm(const propagation_report &best, double bestScore)
{
    const SpotAlarmHost::ActionSettings settings = m_host.bandOpeningActionSettings();
    // Sound is the one action that needs no text, so it is done before the text is built and falls
    // to the default of the switch below.
    if (settings.action == SpotAlarms::sound)
        m_host.playSystemSound(settings.soundIndex);
    const QString spotted = m_host.getDXCCName(best.spot_dxcc_numeric);
    const QString reporter = m_host.getDXCCName(best.reporter_dxcc_numeric);
    QString alarmText = QStringLiteral("%1 reports of %2 from %3 in the last %4 minutes on %5.")
                            .arg(oneDecimal(bestScore), spotted, reporter, noDecimals(windowMinutes), best.band);
    if (m_settings.bandOpeningsMyCountry.value())
        alarmText = QStringLiteral("To/From %1, ").arg(m_host.stationEntity().dxcc_country) + alarmText;
    const QString subject = QString::fromLatin1(alarmSubject);
    switch (settings.action) {
    case SpotAlarms::speech:
        m_host.queueSpeechString(alarmText);
        break;
    case SpotAlarms::email:
        m_host.sendEmailNow(true, settings.emailName, settings.emailAddress, subject, alarmText);
        break;
    case SpotAlarms::textMessage:
        m_host.sendSMS(settings.smsNumber, subject, alarmText);
        break;
    case SpotAlarms::notification:
        m_host.showNotification(subject, alarmText);
        break;
    default:
        break;
    }
    // This runs whatever the action was, even none: it also removes the pair's reports, without
    // which the next counted spot would raise the same alarm again.
    markSpots(best.spot_dxcc_numeric, best.reporter_dxcc_numeric,
              QStringLiteral("%1 Open to %2 on %3").arg(spotted, reporter, best.band));
}

// The GUI thread never waits for the store's lock: when the store's queue
// holds it, this pass marks nothing and the pair keeps its reports, so the
// next counted spot raises the alarm again.
void BandOpeningAlarms::markSpots(qint32 spotDxcc, qint32 reportingDxcc, const QString &label)
{
    SpotStoreControl &store = m_host.spotStore();
    const SpotsArray spots = store.tryGetQualifiedSpotsArraySnapShot().value_or(SpotsArray());
    // The time is taken once, before the lock, so that all spots are measured against the same
    // moment.
    const QDateTime now = Clock::nowUtc();
    const bool taken = store.withSpotsArrayLock(std::chrono::milliseconds(0), [&] {
        for (const std::shared_ptr<DXSpotObject> &spot : spots) {
            // Only spots of exactly this pair, from a spot source and with a valid time less than
            // 1800 s ago, are marked.
            if (!spot || !spot->fromSpotSource() || spot->dxcc_id != spotDxcc
                || spot->reporting_dxcc_id != reportingDxcc || !spot->timestamp.isValid()
                || spot->timestamp.secsTo(now) >= windowSeconds)
                continue;
            spot->alarm_raised = true;
            spot->addAlarmType(label);
        }
        // Removed inside the lock's callback, so that the reports go only when the lock was
        // obtained.
        _propagationReports.removeIf([&](const propagation_report &report) {
            return report.spot_dxcc_numeric == spotDxcc && report.reporter_dxcc_numeric == reportingDxcc;
        });
    });
    if (!taken)
        debugLog(QStringLiteral("calculateBandOpeningAlarms: spot list busy, the opening's spots are not marked"));
}
