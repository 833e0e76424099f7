/*
 * Takes one arriving spot through the alarm tests and raises an alarm for each match.
 * checkSpotAlarms first drops spots that cannot be tested now, then reads the switches once into a
 * SpotContext, so the later tests work from the same settings and texts. The list entries are
 * tried before the entity tests. Each match builds its AlarmTexts and goes through raise to
 * SpotAlarms, and one spot can match several times.
 */
#include "spots/intake/SpotAlarmChecks.h"

#include "core/StringToolkit.h"
#include "core/TextWildcards.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/intake/AlarmTexts.h"
#include "spots/intake/SpotAlarms.h"

#include <limits>

namespace {

const QString anyBand = QStringLiteral("Any Band");

// The band comes in twice: spokenBand goes into the speech, band into the written body. The
// notification gets a copy of that body, so a caller that changes body afterwards must set
// notificationBody again.
AlarmTexts spottedTexts(const QString &typeText, const QString &who, const QString &spokenBand, const QString &time,
                        const QString &band, const QString &notificationTitle)
{
    AlarmTexts texts;
    texts.typeText = typeText;
    texts.speech = QStringLiteral("%1 has been spotted on %2").arg(who, spokenBand);
    texts.subject = QStringLiteral("Vellumar: %1 spotted").arg(who);
    texts.body = QStringLiteral("%1 was spotted at %2 UTC on %3").arg(who, time, band);
    texts.notificationTitle = notificationTitle;
    texts.notificationBody = texts.body;
    return texts;
}

} // namespace

// What every test of one spot shares, read once per spot.
struct SpotAlarmChecks::SpotContext
{
    std::shared_ptr<DXSpotObject> spot;
    SpotAlarmCheckHost::AlarmSwitches switches;
    QString call;       // upper case, as the entries are compared
    QString time;
    QString spokenBand;
    QString suffix;
};

SpotAlarmChecks::SpotAlarmChecks(SpotAlarmCheckHost &host, SpotAlarms &alarms)
    : m_host(host)
    , m_alarms(alarms)
{
}

void SpotAlarmChecks::checkSpotAlarms(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot || !readyForAlarms(*spot))
        return;
    SpotContext context;
    context.spot = spot;
    context.switches = m_host.alarmSwitches();
    const SpotAlarmCheckHost::AlarmSwitches &switches = context.switches;
    context.time = SpotAlarms::alarmTimeText(*spot);
    const int specificDxcc = specificDxccNumber(*spot, switches);
    // Zero counts as set: an entity chosen but unknown still passes the early return below. It
    // then matches no spot, because specificDxccNumber gives 0 only when the spot's own id is not
    // 0.
    const bool specificDxccSet = specificDxcc >= 0;
    if (!switches.announceAllSpots && !switches.specificCall && !switches.dxcc && !switches.dxccConfirmed
        && !specificDxccSet)
        return;
    context.suffix = SpotAlarms::statusSuffix(switches.byBand, switches.byMode, switches.byBoth, spot->mode, spot->band,
                                              SpotAlarms::SuffixForm::spotAlarm);
    // An empty limit means the same as the pop-up's open choice, so checkEntry has one value to
    // compare with. Only this spot's copy of the switches changes.
    if (context.switches.bandLimit.isEmpty())
        context.switches.bandLimit = anyBand;
    context.call = spot->combinedCallsign.toUpper();
    context.spokenBand = StringToolkit::expandMeters(spot->band);

    // Goes straight to the speech queue and not through raise, so the announcement neither flags
    // the spot nor counts as an alarm, and the tests below still run.
    if (switches.announceAllSpots)
        m_host.queueSpeechString(QStringLiteral("%1 from %2 on %3 %4")
                                     .arg(spot->combinedCallsign, spot->dxcc_country, context.spokenBand, spot->mode));
    if (switches.specificCall) {
        // One set holds all kinds of entries, so each is tried as every kind. A QSet has no fixed
        // order, so which match is raised first can differ between runs.
        for (const QString &entry : switches.specificCalls)
            checkEntry(context, entry);
    }
    if (specificDxccSet && specificDxcc == spot->dxcc_id) {
        const QString &title = switches.specificDxccTitle;
        raise(context,
              spottedTexts(QStringLiteral("Specific DXCC %1 Spotted").arg(title), title, context.spokenBand,
                           context.time, spot->band, QStringLiteral("Specific DXCC Alarm")),
              false);
    }
    if ((switches.dxcc || switches.dxccConfirmed) && spot->dxcc_id != 0)
        checkDxccStatus(context);
}

bool SpotAlarmChecks::readyForAlarms(const DXSpotObject &spot)
{
    if (spot.combinedCallsign.isEmpty())
        return false;
    const QDateTime started = m_host.startupTime();
    // An invalid start time turns the quiet period off instead of blocking the alarms. The limit
    // is 60 * 1000 ms: a spot 59999 ms after start-up is dropped, one at 60000 ms is tested.
    if (started.isValid() && Clock::nowMSecsSinceEpoch() - started.toMSecsSinceEpoch() < startupQuietSeconds * 1000)
        return false;
    // A closed or busy log drops the spot for all tests, the list entries included; it is not
    // queued for a later try.
    if (!m_host.dataBaseOpen()) {
        debugLog(QStringLiteral("checkSpotAlarms: Log is not open"));
        return false;
    }
    if (m_host.dataBaseBusy()) {
        debugLog(QStringLiteral("checkSpotAlarms: Log is Busy"));
        return false;
    }
    return true;
}

// -1 when no entity is chosen; 0 for a title the entity table does not
// hold, which no spot with an entity matches.
int SpotAlarmChecks::specificDxccNumber(const DXSpotObject &spot, const SpotAlarmCheckHost::AlarmSwitches &switches)
{
    const QString &title = switches.specificDxccTitle;
    if (spot.dxcc_id == 0 || title.isEmpty() || title == QLatin1String("None"))
        return -1;
    const qint64 number = m_host.dxccNumberForName(title);
    // The range check keeps the narrowing to int from turning a large number into some other
    // entity's; such a number becomes 0, like an unknown name.
    return number > 0 && number <= std::numeric_limits<int>::max() ? int(number) : 0;
}

// Tries one entry as call or pattern, as spotter, as comment keyword and as band, and raises each
// that matches, so a single entry can raise several alarms for one spot. The plain call and
// spotter tests upper-case the spot's side only, so they need entries in upper case; the keyword
// and band tests ignore case.
void SpotAlarmChecks::checkEntry(const SpotContext &context, const QString &entry)
{
    const DXSpotObject &spot = *context.spot;
    if (entry.isEmpty())
        return;
    const bool prefix = entry.contains(QLatin1Char('*'));
    bool callMatches = false;
    if (!context.call.isEmpty()) {
        callMatches = prefix ? TextWildcards::matchesWildcard(context.call, entry)
                             : entry == context.call || entry == spot.baseCall.toUpper();
    }
    const QString &bandLimit = context.switches.bandLimit;
    // The limit applies to the call test alone and compares exactly. With 20m chosen, a 40m spot
    // of a listed call raises nothing here, yet the tests below still see it.
    if (callMatches && (bandLimit == anyBand || bandLimit == spot.band)) {
        const QString typeText = prefix ? QStringLiteral("Prefix %1 Spotted").arg(entry)
                                        : QStringLiteral("Specific Call %1 Spotted").arg(entry);
        raise(context,
              spottedTexts(typeText, spot.combinedCallsign, context.spokenBand, context.time, spot.band,
                           prefix ? QStringLiteral("Prefix Alarm") : QStringLiteral("Specific Call Alarm")),
              false);
    }
    if (!spot.dxde.isEmpty() && spot.dxde.toUpper() == entry) {
        AlarmTexts texts;
        texts.typeText = QStringLiteral("%1 Posted Spot").arg(entry);
        texts.speech = QStringLiteral("%1 has posted a spot on %2 with %3")
                           .arg(spot.dxde, context.spokenBand, spot.combinedCallsign);
        texts.subject = QStringLiteral("Vellumar: %1 spotter").arg(spot.dxde);
        texts.body = QStringLiteral("%1 posted a spot at %2 UTC on %3 with %4")
                         .arg(spot.dxde, context.time, spot.band, spot.combinedCallsign);
        texts.notificationTitle = QStringLiteral("Specific Call Alarm");
        texts.notificationBody = texts.body;
        raise(context, texts, false);
    }
    // Matches anywhere in the comment, inside words too: the entry TEST also fires on "contest".
    if (!spot.comments.isEmpty() && spot.comments.contains(entry, Qt::CaseInsensitive)) {
        AlarmTexts texts =
            spottedTexts(QStringLiteral("Comment Keyword \"%1\" Spotted").arg(entry), spot.combinedCallsign,
                         context.spokenBand, context.time, spot.band, QStringLiteral("Comment Keyword Alarm"));
        texts.speech = QStringLiteral("%1 has been spotted on %2 with keyword: %3")
                           .arg(spot.combinedCallsign, context.spokenBand, entry);
        texts.body = QStringLiteral("%1 was spotted at %2 UTC on %3 with keyword: %4")
                         .arg(spot.combinedCallsign, context.time, spot.band, entry);
        texts.notificationBody = texts.body;
        raise(context, texts, false);
    }
    if (!spot.band.isEmpty() && spot.band.compare(entry, Qt::CaseInsensitive) == 0) {
        // The band is spoken as stored here, not in meters.
        raise(context,
              spottedTexts(QStringLiteral("%1 Band Spotted").arg(entry), spot.combinedCallsign, spot.band,
                           context.time, spot.band, QStringLiteral("Band Alarm")),
              false);
    }
}

// Asks the log once, narrowed to band and mode as the switches say, and raises up to two alarms
// from the answer. With both DXCC switches on, status 0 raises not worked and then not confirmed,
// status 1 only not confirmed, and status 2 neither.
void SpotAlarmChecks::checkDxccStatus(const SpotContext &context)
{
    const DXSpotObject &spot = *context.spot;
    const SpotAlarmCheckHost::AlarmSwitches &switches = context.switches;
    const quint32 status =
        m_host.getDxccStatus(spot.dxcc_id, switches.byBand, spot.band, switches.byMode, spot.mode, switches.byBoth);
    const QString &country = spot.dxcc_country;
    // Five decimals, so 14.074 reads 14.07400. Only the body carries it; the notification leaves
    // the frequency out.
    const QString megahertz = QString::asprintf("%0.5f", spot.megahertz);
    // The suffix is either empty or starts with its own space, so the patterns put none before it.
    auto statusTexts = [&](const QString &kind, const QString &logPhrase, const QString &notificationTitle) {
        AlarmTexts texts;
        texts.typeText = QStringLiteral("DXCC %1 %2%3").arg(country, kind, context.suffix);
        texts.speech = QStringLiteral("%1 is %2%3").arg(country, logPhrase, context.suffix);
        texts.subject = QStringLiteral("Vellumar Alarm: %1 (%2)").arg(spot.combinedCallsign, country);
        texts.body = QStringLiteral("%1 (%2) was spotted at %3 UTC on %4 (%5 MHz.) and is %6%7")
                         .arg(spot.combinedCallsign, country, context.time, spot.band, megahertz, logPhrase,
                              context.suffix);
        texts.notificationTitle = notificationTitle;
        texts.notificationBody = QStringLiteral("%1 (%2) was spotted at %3 UTC on %4 and is %5%6")
                                     .arg(spot.combinedCallsign, country, context.time, spot.band, logPhrase,
                                          context.suffix);
        return texts;
    };
    if (switches.dxcc && status == 0)
        raise(context, statusTexts(QStringLiteral("Not Worked"), QStringLiteral("not in the log"),
                                   QStringLiteral("DXCC  Alarm")),
              true);
    if (switches.dxccConfirmed && status != 2)
        raise(context, statusTexts(QStringLiteral("Not Confirmed"), QStringLiteral("not confirmed in the log"),
                                   QStringLiteral("DXCC Not Confirmed Alarm")),
              true);
}

void SpotAlarmChecks::raise(const SpotContext &context, const AlarmTexts &texts, bool secondPopUp)
{
    m_alarms.raiseAlarm(context.spot, texts,
                        secondPopUp ? SpotAlarms::ActionPopUp::alarmTypeTwo : SpotAlarms::ActionPopUp::alarmType);
}
