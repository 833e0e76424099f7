/*
 * Gives the band-opening alarms what they need from the program. The constructor makes the alarms
 * with the cluster settings and this object as host, and they call back through the methods below.
 * Sounds, speech and notifications go to the application controller, e-mail and text messages to
 * the spot alarms, and status text to the cluster session. The spot alarms are looked up at each
 * call, so they may be absent when this object is made.
 */
#include "app/AppBandOpenings.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/ControllerSet.h"
#include "app/AppSpotAlarms.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/BandOpeningAlarms.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/intake/NullSpotStoreControl.h"

#include <QImage>
#include <QTimer>

// m_alarms is declared last, so both references are set by the time the alarms receive this host.
AppBandOpenings::AppBandOpenings(AppController &app, DXClusterController &session)
    : m_app(app)
    , m_session(session)
    , m_alarms(std::make_unique<BandOpeningAlarms>(app.settings().cluster, *this))
{
}

AppBandOpenings::~AppBandOpenings() = default;

BandOpeningHost::OwnEntity AppBandOpenings::stationEntity() const
{
    // Without a station spot the entity goes back as default-constructed, so the caller has to
    // cope with an own entity that is not filled in.
    OwnEntity own;
    if (const auto station = m_app.stationSpot()) {
        own.dxcc_id = station->dxcc_id;
        own.dxcc_country = station->dxcc_country;
    }
    return own;
}

QString AppBandOpenings::getDXCCName(qint32 number) { return m_app.getDXCCName(number); }

// Shown at the main thread's next turn, after the spot's own status.
void AppBandOpenings::showClusterStatus(const QString &text)
{
    DXClusterController *session = &m_session;
    // The session is also the timer's context object: if it is destroyed before the next turn, Qt
    // drops the call. The lambda holds the session and a copy of the text, not this object.
    QTimer::singleShot(0, session, [session, text] { session->showClusterStatus(text); });
}

// The spot alarms' first pop-up and sound, with the alarm e-mail and
// text-message recipients of the entry panel.
SpotAlarmHost::ActionSettings AppBandOpenings::bandOpeningActionSettings() const
{
    AppSpotAlarms *spotAlarms = m_app.spotAlarms();
    // Default settings stand in while there are no spot alarms, so the caller gets a usable value
    // either way.
    return spotAlarms ? spotAlarms->actionSettings(SpotAlarmHost::ActionPopUp::alarmType)
                      : SpotAlarmHost::ActionSettings();
}

void AppBandOpenings::playSystemSound(int index) { m_app.playSystemSound(index); }

void AppBandOpenings::queueSpeechString(const QString &text) { m_app.queueSpeechString(text); }

void AppBandOpenings::sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                                   const QString &content)
{
    // Without spot alarms the message is dropped, and the caller is not told.
    if (AppSpotAlarms *spotAlarms = m_app.spotAlarms())
        spotAlarms->sendEmailNow(sendNow, name, address, subject, content);
}

void AppBandOpenings::sendSMS(const QString &number, const QString &subject, const QString &content)
{
    if (AppSpotAlarms *spotAlarms = m_app.spotAlarms())
        spotAlarms->sendSMS(number, subject, content);
}

void AppBandOpenings::showNotification(const QString &title, const QString &text)
{
    m_app.showNotificationWithImage(title, text, QImage());
}

SpotStoreControl &AppBandOpenings::spotStore() { return orNull<NullSpotStoreControl>(m_app.controllers().spotStore); }
