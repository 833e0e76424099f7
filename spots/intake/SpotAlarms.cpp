/*
 * Turns a matched spot into a flagged record, at most one action and a fresh alarm count.
 * raiseAlarm flags first, then asks the store whether the alarm is a repeat, and acts only when it
 * is not. Flags are written under the store's spot lock, either at once or by a job on m_flagQueue
 * that recounts after its write. Those jobs use this object and its host, so the destructor drains
 * the queue and the host must outlive it.
 */
#include "spots/intake/SpotAlarms.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStoreControl.h"

#include <chrono>

SpotAlarms::SpotAlarms(SpotAlarmHost &host)
    : m_host(host)
    , m_flagQueue(DispatchQueue::createSerial(QString::fromLatin1(flagQueueLabel)))
{
}

SpotAlarms::~SpotAlarms() { m_flagQueue->drain(); }

void SpotAlarms::raiseAlarm(const std::shared_ptr<DXSpotObject> &spot, const AlarmTexts &texts, ActionPopUp popUp)
{
    if (!spot)
        return;
    flagSpot(spot, texts.typeText);
    const bool repeat = m_host.spotStore().duplicateAlarm(spot, m_host.alarmSkipDuplicates());
    if (!repeat)
        carryOutAction(m_host.actionSettings(popUp), texts, spot);
    // A repeat is counted too, as it loses only its action. If the flag write went to the queue,
    // that job counts again once the flag is set.
    m_host.countAlarms();
}

void SpotAlarms::flagSpot(const std::shared_ptr<DXSpotObject> &spot, const QString &typeText)
{
    // Captures by value, since the queued try can run after this call has returned: the shared
    // pointer keeps the spot alive and the text is the closure's own.
    auto write = [spot, typeText] {
        spot->alarm_raised = true;
        spot->addAlarmType(typeText);
    };
    if (m_host.spotStore().withSpotsArrayLock(std::chrono::milliseconds(0), write))
        return;
    m_flagQueue->async([this, write] {
        if (!m_host.spotStore().withSpotsArrayLock(NamedLock::defaultDeadline, write)) {
            debugLog(QStringLiteral("raiseAlarm:_dx_spots_array_lock:timeout, the spot is not flagged"));
            return;
        }
        m_host.countAlarms();
    });
}

void SpotAlarms::carryOutAction(const SpotAlarmHost::ActionSettings &settings, const AlarmTexts &texts,
                                const std::shared_ptr<DXSpotObject> &spot)
{
    switch (settings.action) {
    case sound:
        m_host.playSystemSound(settings.soundIndex);
        break;
    case speech:
        m_host.queueSpeechString(texts.speech);
        break;
    case email:
        m_host.sendEmailNow(true, settings.emailName, settings.emailAddress, texts.subject, texts.body);
        break;
    case textMessage:
        m_host.sendSMS(settings.smsNumber, texts.subject, texts.body);
        break;
    case notification:
        m_host.showNotificationForSpot(texts.notificationTitle, texts.notificationBody, spot);
        break;
    default:
        break;
    }
}

void SpotAlarms::dxpeditionAlarm(const std::shared_ptr<DXSpotObject> &spot)
{
    if (spot)
        raiseAlarm(spot, dxpeditionTexts(*spot), ActionPopUp::alarmType);
}

void SpotAlarms::copyAlarmsToStoredSpot(const DXSpotObject &copy)
{
    if (!copy.alarm_raised)
        return;
    // The caller's spot is only borrowed, so the job gets a copy that lives until it has run.
    auto shown = std::make_shared<DXSpotObject>(copy);
    m_flagQueue->async([this, shown] {
        // The search runs on a snapshot before the lock is taken, so the lock is held for the
        // writes alone. A snapshot that could not be had is treated as an empty store.
        const SpotsArray spots = m_host.spotStore().getFullSpotsArraySnapShot().value_or(SpotsArray());
        SpotsArray stored;
        for (const std::shared_ptr<DXSpotObject> &spot : spots) {
            if (spot && spot->exactSpot(*shown))
                stored.append(spot);
        }
        if (stored.isEmpty())
            return;
        // Split so that each type text is added on its own: "A Band Spotted, B Posted Spot" makes
        // two addAlarmType calls.
        const QStringList types = shown->alarms.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        const bool written = m_host.spotStore().withSpotsArrayLock(NamedLock::defaultDeadline, [&] {
            for (const std::shared_ptr<DXSpotObject> &spot : stored) {
                spot->alarm_raised = true;
                for (const QString &type : types)
                    spot->addAlarmType(type);
            }
        });
        if (!written) {
            debugLog(QStringLiteral("copyAlarmsToStoredSpot:_dx_spots_array_lock:timeout, the spot is not flagged"));
            return;
        }
        m_host.countAlarms();
    });
}

QString SpotAlarms::alarmTimeText(const DXSpotObject &spot) { return getUTCFormatMDHM(spot.timestamp); }

// Each non-empty result starts with a space, ready to append. byBoth matters only when band and
// mode are both checked: CW and 20m give " in CW and on 20m" with it and " in CW or on 20m"
// without. The form used after a lookup gives " in CW on 20m" either way.
QString SpotAlarms::statusSuffix(bool byBand, bool byMode, bool byBoth, const QString &mode, const QString &band,
                                 SuffixForm form)
{
    if (byBand && byMode) {
        if (form == SuffixForm::afterLookup)
            return QStringLiteral(" in %1 on %2").arg(mode, band);
        return byBoth ? QStringLiteral(" in %1 and on %2").arg(mode, band) : QStringLiteral(" in %1 or on %2").arg(mode, band);
    }
    if (byBand)
        return QStringLiteral(" on %1").arg(band);
    if (byMode)
        return QStringLiteral(" in %1").arg(mode);
    return QString();
}

AlarmTexts SpotAlarms::dxpeditionTexts(const DXSpotObject &spot)
{
    const QString &call = spot.combinedCallsign;
    const QString time = alarmTimeText(spot);
    AlarmTexts texts;
    texts.typeText = QStringLiteral("DXpedition %1 Spotted").arg(call);
    texts.speech = QStringLiteral("%1 DXpedition has been spotted on %2 %3 and is not in the log")
                       .arg(call, StringToolkit::expandMeters(spot.band), spot.mode);
    texts.subject = QStringLiteral("Vellumar: %1 DXpedition spotted").arg(call);
    texts.body = QStringLiteral("%1 was spotted at %2 UTC on %3 %4 and is not in the log").arg(call, time, spot.band, spot.mode);
    texts.notificationTitle = QStringLiteral("DXpedition Alarm");
    // Set apart from body because it names the DXpedition, which the body leaves to the subject
    // sent with it.
    texts.notificationBody =
        QStringLiteral("%1 DXpedition was spotted at %2 UTC on %3 %4 and is not in the log").arg(call, time, spot.band, spot.mode);
    return texts;
}
