/*
 * Compares the published version with the running one, refreshes the data files, and downloads the
 * installer. Queues, alerts, paths and the midnight flag come from ProgramUpdatesHost. The nightly
 * refresh is a chain: scheduleMidnightAction waits for midnight, midnightArrived and
 * doMidnightAction add a random delay, and runNightlyUpdate queues the work and schedules the next
 * night. Queued jobs hold this object, the host or the progress panel by pointer or reference, so
 * these have to outlive the jobs.
 */
#include "app/ProgramUpdates.h"

#include "app/CachePurger.h"
#include "app/UpdateSettings.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimeZone>
#include <cmath>

namespace {

const QString kProgramName = QStringLiteral("Vellumar");
constexpr int kCachePurgeDelayMSecs = 300 * 1000;

// generateDouble gives 0 up to but not including 1, so the delay runs from 2 to just under 300
// seconds; 0.5 gives 151.
double uniformDelaySeconds()
{
    return 2.0 + QRandomGenerator::global()->generateDouble() * 298.0;
}

} // namespace

ProgramUpdates::Settings::Settings()
{
    versionCheck.requestMSecs = 15000;
    versionCheck.resourceMSecs = 15000;
    versionCheck.maxBodyBytes = 4096;
    installer.requestMSecs = 60000;
    installer.resourceMSecs = 0;
}

// Starts from the values set in the constructor, so the transfer limits stay and a blank installer
// path leaves the default one. The extra certificates go to all three kinds of transfer.
ProgramUpdates::Settings ProgramUpdates::Settings::fromSettings(const UpdateSettings &settings)
{
    Settings result;
    result.sources = DataFileSources::fromSettings(settings);
    const QString installerPath = settings.installerPath.value().trimmed();
    if (!installerPath.isEmpty())
        result.installerPath = installerPath;
    const QList<QSslCertificate> extraCa =
        DataFileUpdater::certificatesFromFile(settings.extraCaFile.value().trimmed());
    result.dataFiles.extraCaCertificates = extraCa;
    result.versionCheck.extraCaCertificates = extraCa;
    result.installer.extraCaCertificates = extraCa;
    return result;
}

ProgramUpdates::ProgramUpdates(ProgramUpdatesHost &host, Settings settings)
    : m_host(host)
    , m_settings(std::move(settings))
    , m_randomDelay(uniformDelaySeconds)
{
}

// Both steps run one after the other on the caller's thread and wait for the network; a failed
// version check does not keep the files from being refreshed.
void ProgramUpdates::startupUpdateCheck()
{
    checkForUpdates();
    checkForUpdatedFilesThread(nullptr);
}

// A build version containing "b" counts as 0.01 below its number: published 3.51 is newer than
// such a 3.51 (351 > 350), while 3.5 is not (350 > 350). Text that does not parse as a number
// gives false, so a garbled answer never offers an update.
bool ProgramUpdates::isNewerVersion(const QByteArray &published, const QString &shortVersion,
                                    const QString &buildVersion)
{
    bool publishedOk = false;
    bool runningOk = false;
    const double publishedVersion = QLocale::c().toDouble(QString::fromLatin1(published).trimmed(), &publishedOk);
    double runningVersion = QLocale::c().toDouble(shortVersion.trimmed(), &runningOk);
    if (!publishedOk || !runningOk || !std::isfinite(publishedVersion))
        return false;
    if (buildVersion.contains(QLatin1Char('b')))
        runningVersion -= 0.01;
    // In hundredths, so 3.5 and 3.51 - 0.01 compare equal.
    return std::llround(publishedVersion * 100) > std::llround(runningVersion * 100);
}

void ProgramUpdates::checkForUpdates(bool askedByUser)
{
    const QString url = m_settings.sources.makerBase + QStringLiteral("vlmrfc_data_files/vlmr_fc_version.dat");
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const DataFileUpdater::Fetch fetch = DataFileUpdater(m_settings.versionCheck).get(url, body, QStringLiteral("checkForUpdates"));
    if (!fetch.ok) {
        // The automatic check stays quiet; a check the user asked for
        // must not end in silence.
        if (askedByUser)
            reportFailedCheck(fetch);
        return;
    }
    if (!isNewerVersion(body.data(), m_host.shortVersionString(), m_host.buildVersion()))
        return;

    UserAlert alert;
    alert.message = QStringLiteral("There is a newer version of %1 available").arg(kProgramName);
    alert.informativeText = QStringLiteral("Would you like to download it now ?");
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Later")};
    alert.style = UserAlert::Style::Informational;
    const QUrl page(m_settings.sources.makerBase + kProgramName + QStringLiteral(".html"));
    ProgramUpdatesHost &host = m_host;
    // The alert may be dismissed after this method has returned, so the lambda holds the host and
    // a copy of the page. Button 0 is OK, the first in the list above; Later does nothing.
    alert.onDismiss = [&host, page](int button) {
        if (button == 0)
            host.openURL(page);
    };
    m_host.presentAlert(alert);
}

void ProgramUpdates::checkForUpdatesCommand()
{
    m_host.onUpdateQueue([this] { checkForUpdates(true); });
}

void ProgramUpdates::reportFailedCheck(const DataFileUpdater::Fetch &fetch)
{
    UserAlert alert;
    alert.message = QStringLiteral("The update check could not reach the server");
    // A status of 0 is taken as no answer at all and shows the error text; any other, such as 404,
    // is named in the message.
    alert.informativeText =
        fetch.status == 0
            ? QStringLiteral("%1 could not reach its update server to look for a newer version (%2). Check the "
                             "network connection and try again later.")
                  .arg(kProgramName, fetch.error)
            : QStringLiteral("The update server answered with status %1 instead of the version. Try again later.")
                  .arg(fetch.status);
    m_host.presentAlert(alert);
}

int ProgramUpdates::checkForUpdatedFilesThread(UpdateProgress *progress)
{
    const AppFolderPaths &paths = m_host.paths();
    DataFileUpdateRun run(m_settings.sources, paths.dataPath, paths.bandPlansPath, m_host,
                          DataFileUpdater(m_settings.dataFiles));
    const int updated = run.checkForUpdatedFilesThread(progress);
    // A run the user asked for says what could not be fetched; the automatic
    // runs leave it to the debug log.
    if (progress && !run.failedFiles().isEmpty())
        reportFailedFiles(run.failedFiles());
    return updated;
}

void ProgramUpdates::reportFailedFiles(const QStringList &files)
{
    UserAlert alert;
    alert.message = QStringLiteral("Some files could not be updated");
    alert.informativeText = QStringLiteral("No server answered for %1. The previous copies are kept; "
                                           "the debug log tells what failed.")
                                .arg(files.join(QStringLiteral(", ")));
    // A run started by updateInternetFiles gets here on the update queue, so the alert is copied
    // and presented from the main queue.
    ProgramUpdatesHost &host = m_host;
    m_host.onMainQueue([&host, alert] { host.presentAlert(alert); });
}

// Steps the date instead of adding 24 hours, so days of 23 or 25 hours at a clock change still end
// at local midnight. At exactly 00:00 it gives the following midnight, not the present moment.
QDateTime ProgramUpdates::nextLocalMidnight(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date().addDays(1), QTime(0, 0), local.timeZone());
}

void ProgramUpdates::scheduleMidnightAction()
{
    if (m_host.midnightActionScheduled()) {
        debugLog(QStringLiteral("scheduleMidnightAction:already scheduled"));
        return;
    }
    // The flag allows one pending midnight timer; midnightArrived must clear it before scheduling
    // again, or the next call would return early and the chain would end.
    m_host.setMidnightActionScheduled(true);
    const QDateTime now = Clock::nowUtc();
    const QDateTime midnight = nextLocalMidnight(now);
    const QLocale c = QLocale::c();
    debugLog(QStringLiteral("scheduleMidnightAction: %1 at %2")
                 .arg(c.toString(midnight, QStringLiteral("MMMM d, yyyy")),
                      c.toString(midnight, QStringLiteral("HH:mm:ss t"))));
    // A midnight that has just passed gives 0 and runs at once. Even a 25-hour day is 90,000,000
    // ms, which fits an int.
    m_host.onMainQueueAfter(int(std::max<qint64>(now.msecsTo(midnight), 0)), [this] { midnightArrived(); });
}

void ProgramUpdates::midnightArrived()
{
    m_host.setMidnightActionScheduled(false);
    if (m_host.checkForUpdatesEnabled()) {
        doMidnightAction();
        return;
    }
    // Checked again the next night, so turning the check box back on needs no restart.
    scheduleMidnightAction();
}

void ProgramUpdates::doMidnightAction()
{
    // Returning here schedules nothing further, which ends the nightly chain.
    if (m_host.shuttingDown()) {
        debugLog(QStringLiteral("doMidnightAction:shuttingDown"));
        return;
    }
    const double delaySeconds = m_randomDelay();
    debugLog(QStringLiteral("doMidnightAction:delay:%1 seconds").arg(QLocale::c().toString(delaySeconds, 'f', 1)));
    m_host.onMainQueueAfter(int(std::lround(delaySeconds * 1000)), [this] { runNightlyUpdate(); });
}

void ProgramUpdates::runNightlyUpdate()
{
    debugLog(QStringLiteral("doMidnightAction:Updating"));
    m_host.showAutoUpdateStatus(QStringLiteral("Updating"));
    m_host.onUpdateQueue([this] {
        ProgramUpdatesHost &host = m_host;
        // The five minutes count from the start of this job, since the purge is queued before the
        // files are fetched.
        m_host.onBackgroundQueueAfter(kCachePurgeDelayMSecs, [&host] {
            CachePurger([&host] { return host.shuttingDown(); }).cleanUpFileCaches(host.paths());
        });
        checkForUpdatedFilesThread(nullptr);
    });
    // Does not wait for the update to end. The delay of at least two seconds has carried the clock
    // past midnight, so this finds the midnight of the following night.
    scheduleMidnightAction();
}

void ProgramUpdates::updateInternetFiles()
{
    UpdateProgress *panel = m_panel;
    m_host.onUpdateQueue([this, panel] { checkForUpdatedFilesThread(panel); });
}

QString ProgramUpdates::installerFileName() const
{
    return QFileInfo(m_settings.installerPath).fileName();
}

void ProgramUpdates::downloadApplication()
{
    UpdateProgress *panel = m_panel;
    const QString name = installerFileName();
    if (panel) {
        panel->setStatusText(QStringLiteral("Downloading %1").arg(name));
        panel->showProgress();
    }
    const QString url = m_settings.sources.makerBase + m_settings.installerPath;
    const QString target = m_host.downloadsPath() + QLatin1Char('/') + name;
    const DataFileUpdater updater(m_settings.installer);
    ProgramUpdatesHost &host = m_host;
    // The strings and the updater are copied, since this method can return before the download
    // begins.
    m_host.onBackgroundQueueAfter(0, [&host, panel, url, target, updater] {
        // A failed or cut-off download leaves no file behind (and an older
        // installer of the same name as it was).
        QSaveFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            if (updater.get(url, file, QStringLiteral("downloadApplication")).ok)
                file.commit();
            else
                file.cancelWriting();
        }
        // Reached after success, failure or a target that could not be opened, so the progress
        // display is taken down in each case.
        if (panel)
            host.onMainQueue([panel] { panel->hideProgress(); });
    });
}
