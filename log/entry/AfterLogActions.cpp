/*
 * Works through the follow-up of one logged contact on the main thread. afterLogActions picks the
 * steps from the settings and the services present, and hands results on: the service names
 * returned by the upload step decide whether a second notification is queued, and one thumbnail
 * serves both notifications. The delayed notification and the script are only queued, so the
 * method returns without waiting for them.
 */
#include "log/entry/AfterLogActions.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "core/ThreadChecks.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LogReportBroadcaster.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/OnlineLogbookUploads.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

using Switch = EntryPanelSettings::Switch;

AfterLogActions::AfterLogActions(const Services &services)
    : m_services(services)
    , m_script(services.host ? services.host->adifHost() : nullptr)
{
}

AfterLogActions::~AfterLogActions() = default;

void AfterLogActions::afterLogActions(const QSORecord &qso)
{
    if (!qso)
        return;
    if (!DispatchQueue::isMainThread())
        threadCheckWarning();

    playLoggedSound();
    // With real-time uploads switched off the text stays empty, which also suppresses the
    // "Uploaded" notification below.
    const QString uploaded =
        m_services.settings->isOn(Switch::allowRealTimeUploads) ? startRealTimeUploads(qso) : QString();
    const QString image = m_services.host->thumbnailImageForQSO(*qso);
    showLoggedNotification(*qso, image);
    if (!uploaded.isEmpty())
        queueUploadedNotification(*qso, uploaded, image);
    if (m_services.broadcaster)
        m_services.broadcaster->udpLogReport(*qso);

    // The folder is searched again for each contact, so a script added or removed while the
    // program runs counts from the next contact on.
    const QString scriptPath = AfterLogScript::scriptPathIn(m_services.host->logPath());
    if (!scriptPath.isEmpty())
        m_script.run(scriptPath, qso);
}

void AfterLogActions::playLoggedSound()
{
    if (!m_services.settings->isOn(Switch::soundsButton))
        return;
    // An empty title selects the program's own log sound; otherwise the title is turned into a
    // system sound index.
    const QString title = m_services.settings->alarmSoundTitle();
    if (title.isEmpty())
        m_services.host->playLogSound();
    else
        m_services.host->playSystemSound(m_services.host->systemSoundIndex(title));
}

QString AfterLogActions::startRealTimeUploads(const QSORecord &qso)
{
    OnlineLogbookUploads *uploads = m_services.uploads;
    EntryPanelSettings *settings = m_services.settings;
    if (!uploads)
        return QString();
    // Sharing adds no name to the result, so a contact that was only shared brings no "Uploaded"
    // notification.
    if (settings->isOn(Switch::tweetLoggedQSOs))
        uploads->shareQSO(qso);

    struct Service
    {
        Switch box;
        const char *name;
        std::function<bool()> prefsHaveBeenSet;
        std::function<void()> post;
    };
    // The lambdas refer to locals and to qso, so the table must be used up before this method
    // returns and never be stored or queued.
    const Service services[] = {
        {Switch::clubLogUploadLoggedQSOs, "Club Log", [&] { return uploads->clubLogPrefsHaveBeenSet(1); },
         [&] { uploads->postOneQSOToClubLog(qso, false, false, 1); }},
        {Switch::eQSLUploadLoggedQSOs, "eQSL", [&] { return uploads->eQSLPrefsHaveBeenSet(1); },
         [&] { uploads->postNewQSOToeQSLRealTime(qso, false, false, 1); }},
        {Switch::qrzUploadLoggedQSOs, "QRZ Logbook", [&] { return uploads->qrzPrefsHaveBeenSet(1); },
         [&] { uploads->postToQrzRealTime(qso, false, false, 1); }},
        {Switch::lotwUploadLoggedQSOs, "LoTW", [&] { return uploads->lotwPrefsHaveBeenSet(1); },
         [&] { uploads->postNewQSOToLoTWRealTime(qso, false, 1); }},
        {Switch::HRDLOG_UploadLoggedQSOs, "HRDLog", [&] { return uploads->HRDLOGPrefsHaveBeenSet(1); },
         [&] { uploads->postToHRDLOG(qso, 0, false, 1); }},
    };
    QString uploaded;
    for (const Service &service : services) {
        // A service that is on but not set up is skipped silently: with Club Log and LoTW on and
        // only LoTW set up, the result is "LoTW".
        if (!settings->isOn(service.box) || !service.prefsHaveBeenSet())
            continue;
        service.post();
        uploaded = StringToolkit::addWithOptionalCommaIfNotRedundant(uploaded, QString::fromLatin1(service.name));
    }
    return uploaded;
}

void AfterLogActions::showLoggedNotification(const QSOObject &qso, const QString &image)
{
    m_services.host->showNotificationWithTitle(
        QStringLiteral("%1 Logged").arg(qso.call()),
        QStringLiteral("QSO with %1 logged on %2 %3 at %4 UTC")
            .arg(qso.call(), qso.band_rx(), qso.mode(), getUTCFormatMDHM(qso.qso_done())),
        image);
}

void AfterLogActions::queueUploadedNotification(const QSOObject &qso, const QString &services, const QString &image)
{
    // Taken now, so the delayed text names the call as it was logged even if the record is edited
    // meanwhile.
    const QString call = qso.call();
    DispatchQueue::main()->after(m_uploadedDelay, [alive = std::weak_ptr<int>(m_alive), host = m_services.host, call,
                                                   services, image] {
        // The captured host is touched only after this test, since the job may outlive the object
        // that queued it.
        if (alive.expired())
            return;
        const QString text = QStringLiteral("QSO with %1 Uploaded to %2").arg(call, services);
        host->showNotificationWithTitle(QStringLiteral("%1 Uploaded").arg(call), text, image);
        debugLog(text);
    });
}
