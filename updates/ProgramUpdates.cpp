/*
 * Compares the published version with the running one, runs the data-file updates and fetches the
 * installer. A check turns the fetched text into a number, where 0 stands for unreadable, and that
 * number picks the alert. The nightly update is a chain of main-queue timers: midnight, then a
 * random wait, then the run, which arms the next midnight. A flag kept by the host makes a second
 * request to schedule do nothing while one is pending. Queued jobs that hold this object need it
 * to outlive them.
 */
#include "updates/ProgramUpdates.h"

#include "core/CachePurger.h"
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

// From 2 s to just under 300 s: a 32-bit random number over 2^32.
double uniformDelaySeconds()
{
    // The generator value 2147483648, half the range, gives 2 + 298 * 0.5 = 151 s. The divisor is
    // one above the largest 32-bit value, so 300 s is never reached.
    return 2.0 + 298.0 * (double(QRandomGenerator::global()->generate()) / 4294967296.0);
}

} // namespace

ProgramUpdates::Settings::Settings()
{
    versionCheck.requestMSecs = 15000;
    versionCheck.resourceMSecs = 15000;
    // The answer is collected in memory, so its size is capped.
    versionCheck.maxBodyBytes = 4096;
    installer.requestMSecs = 60000;
    // Zero lifts the limit on the whole transfer, since a large installer on a slow line may need
    // many minutes; the idle limit above still applies.
    installer.resourceMSecs = 0;
}

ProgramUpdates::ProgramUpdates(ProgramUpdatesHost &host, Settings settings)
    : m_host(host)
    , m_settings(std::move(settings))
    , m_randomDelay(uniformDelaySeconds)
{
}

// Both calls block in turn on the calling queue, and the data-file run follows whatever the
// version check found.
void ProgramUpdates::startupUpdateCheck()
{
    checkForUpdates();
    checkForUpdatedFilesThread(nullptr);
}

// Makes versions comparable after arithmetic: 3.52 - 0.01 and a parsed 3.51 may differ in their
// last bits as doubles, but both end as the same value here.
double ProgramUpdates::roundedVersion(double version)
{
    // Hundredths, halves away from zero, in single precision as published.
    return double(std::round(float(version) * 100.0f) / 100.0f);
}

// A beta counts as one step below its release: short version 3.52 with a "b" in the build version
// gives 3.51, so a published 3.52 is offered to it. A short version that is no number reads as 0.
double ProgramUpdates::runningVersion(const QString &shortVersion, const QString &buildVersion)
{
    double version = QLocale::c().toDouble(shortVersion.trimmed());
    if (buildVersion.contains(QLatin1Char('b')))
        version -= 0.01;
    return roundedVersion(version);
}

double ProgramUpdates::latestVersion(const QByteArray &published)
{
    // Narrows the text to its first and last digit, so "v3.52" with a line end gives 3.52. Without
    // a digit the range is empty, the parse fails and the result is 0; a letter between the
    // digits, as in "3.x5", fails too.
    const QString text = QString::fromUtf8(published);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !text.at(first).isDigit())
        ++first;
    while (last > first && !text.at(last - 1).isDigit())
        --last;
    bool ok = false;
    const double version = QLocale::c().toDouble(text.mid(first, last - first), &ok);
    return ok && std::isfinite(version) ? roundedVersion(version) : 0.0;
}

bool ProgramUpdates::isNewerVersion(const QByteArray &published, const QString &shortVersion,
                                    const QString &buildVersion)
{
    return latestVersion(published) > runningVersion(shortVersion, buildVersion);
}

void ProgramUpdates::checkForUpdates(bool calledFromMenu)
{
    const QString buildVersion = m_host.buildVersion();
    const double running = runningVersion(m_host.shortVersionString(), buildVersion);
    const QString url = m_settings.sources.makerBase + QStringLiteral("vlmrfc_data_files/vlmr_fc_version.dat");
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const DataFileUpdater::Fetch fetch =
        DataFileUpdater(m_settings.versionCheck).get(url, body, QStringLiteral("checkForUpdates"));
    // Only an unreachable server ends the check here. Any other failed fetch goes on with empty
    // data, which reads as 0 and leads to the "Server Error" alert.
    if (!fetch.ok && fetch.unreachable()) {
        reportUnreachableServer(fetch, calledFromMenu);
        return;
    }
    // An error page or a cut-off answer is no version file: it must never
    // pass for a number (a "404" page would offer a download).
    const QByteArray data = fetch.ok ? body.data() : QByteArray();
    const double latest = latestVersion(data);
    if (data.isEmpty())
        debugLog(QStringLiteral("checkForUpdates:data missing"));
    else if (latest == 0)
        debugLog(QStringLiteral("checkForUpdates:data:latestVersion:[%1] data.bytes:[%2] latestVersionString:[%3]")
                     .arg(latest)
                     .arg(QString::fromUtf8(data), QString::fromUtf8(data).trimmed()));
    debugLog(QStringLiteral("checkForUpdates:calledFromMenu:%1, version:[%2] adjusted:[%3] Latest Available Version:[%4]")
                 .arg(calledFromMenu ? QStringLiteral("YES") : QStringLiteral("NO"), buildVersion,
                      QLocale::c().toString(running, 'f', 2), QLocale::c().toString(latest, 'f', 2)));
    presentVersionAnswer(calledFromMenu, running, latest);
}

void ProgramUpdates::presentVersionAnswer(bool calledFromMenu, double running, double latest)
{
    UserAlert alert;
    alert.origin = QStringLiteral("checkForUpdates");
    // Zero must be tested first: it is not above a normal running version, so a check from the
    // menu would otherwise report 0.00 as the latest release.
    if (latest == 0) {
        alert.message = QStringLiteral("Server Error");
        alert.informativeText = QStringLiteral("Error retrieving latest version number from server.");
        alert.style = UserAlert::Style::Warning;
    } else if (latest > running) {
        alert.message = QStringLiteral("There is a newer version of %1 available").arg(kProgramName);
        alert.informativeText = QStringLiteral("Would you like to download it now ?");
        alert.buttons = {QStringLiteral("OK"), QStringLiteral("Later")};
        alert.style = UserAlert::Style::Informational;
        const QUrl page(m_settings.sources.makerBase + kProgramName + QStringLiteral(".html"));
        // The callback may run after this method has returned, so it holds the host and a copy of
        // the page address, not this object or its locals.
        ProgramUpdatesHost &host = m_host;
        alert.onDismiss = [&host, page](int button) {
            // Button 0 is "OK", the first in the list above; "Later" does nothing.
            if (button == 0)
                host.openURL(page);
        };
    } else if (calledFromMenu) {
        alert.message = QStringLiteral("%1 %2 is the latest release version")
                            .arg(kProgramName, QLocale::c().toString(latest, 'f', 2));
        alert.informativeText = QStringLiteral("Your software (%1) is up to date.").arg(m_host.buildVersion());
        alert.style = UserAlert::Style::Informational;
    } else {
        return;
    }
    m_host.presentAlert(alert);
}

void ProgramUpdates::checkForUpdatesCommand()
{
    m_host.onUpdateQueue([this] { checkForUpdates(true); });
}

// At start an unreachable server raises no alert: a notification says it,
// and the next check tries again. The user who asked is answered in an alert,
// since a notification may never show on this desktop.
void ProgramUpdates::reportUnreachableServer(const DataFileUpdater::Fetch &fetch, bool calledFromMenu)
{
    debugLog(QStringLiteral("checkForNewVersionOf:error:[%1], %2 Cannot reach server.").arg(fetch.error, kProgramName));
    if (!calledFromMenu) {
        m_host.postNotification(QStringLiteral("%1 Cannot reach the server").arg(kProgramName),
                                QStringLiteral("Please check your internet connection."));
        return;
    }
    const QString reason = fetch.error.isEmpty() ? QStringLiteral("the server did not answer") : fetch.error;
    UserAlert alert = UserAlert::warning(QStringLiteral("Could not check for updates: %1").arg(reason),
                                         QStringLiteral("Please check your internet connection."),
                                         QStringLiteral("checkForUpdates"));
    m_host.presentAlert(alert);
}

int ProgramUpdates::checkForUpdatedFilesThread(UpdateProgress *progress)
{
    const AppFolderPaths &paths = m_host.paths();
    DataFileUpdateRun run(m_settings.sources, paths.dataPath, paths.bandPlansPath, m_host,
                          DataFileUpdater(m_settings.dataFiles));
    // Blocks until the run ends; the failed files are read from the run object only afterwards.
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
    ProgramUpdatesHost &host = m_host;
    // The run is on the update queue, so the alert crosses to the main queue as a copy.
    m_host.onMainQueue([&host, alert] { host.presentAlert(alert); });
}

// Goes by the calendar date, not by adding 24 hours, so days of 23 or 25 hours still end at
// midnight. The change to local time comes first because the UTC date may differ. At exactly 00:00
// the result is the following midnight, not the present one.
QDateTime ProgramUpdates::nextLocalMidnight(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date().addDays(1), QTime(0, 0), local.timeZone());
}

void ProgramUpdates::scheduleMidnightAction()
{
    // Without this test, switching the check box off and on before midnight would start a second
    // timer, and with it a second nightly chain.
    if (m_host.midnightActionScheduled()) {
        debugLog(QStringLiteral("scheduleMidnightAction:already scheduled"));
        return;
    }
    m_host.setMidnightActionScheduled(true);
    const QDateTime now = Clock::nowUtc();
    const QDateTime midnight = nextLocalMidnight(now);
    const QLocale c = QLocale::c();
    debugLog(QStringLiteral("scheduleMidnightAction: %1 at %2")
                 .arg(c.toString(midnight, QStringLiteral("MMMM d, yyyy")),
                      c.toString(midnight, QStringLiteral("HH:mm:ss t"))));
    // Even a 25-hour day is 90,000,000 ms, which fits an int; a negative wait becomes 0.
    m_host.onMainQueueAfter(int(std::max<qint64>(now.msecsTo(midnight), 0)), [this] { midnightArrived(); });
}

// Turning the box off leaves a pending timer running; midnightArrived reads the setting again and
// then does nothing.
void ProgramUpdates::checkForUpdatesCheckBoxChanged(bool on)
{
    m_host.setCheckForUpdatesEnabled(on);
    if (on)
        scheduleMidnightAction();
}

// With the box off nothing more is armed: turning it on again schedules the
// next night.
void ProgramUpdates::midnightArrived()
{
    // The flag is cleared even when the box is off, or a later scheduleMidnightAction would take
    // the spent timer for a pending one.
    m_host.setMidnightActionScheduled(false);
    if (m_host.checkForUpdatesEnabled())
        doMidnightAction();
}

void ProgramUpdates::doMidnightAction()
{
    // Cleared here too, since this method is public and can be called without midnightArrived. A
    // shutdown ends the chain, as nothing is armed again.
    m_host.setMidnightActionScheduled(false);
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
        // The purge delay counts from the start of this job on the update queue, not from
        // midnight, and does not wait for the data-file run to finish.
        m_host.onBackgroundQueueAfter(kCachePurgeDelayMSecs, [&host] {
            CachePurger([&host] { return host.shuttingDown(); }).cleanUpFileCaches(host.paths());
        });
        checkForUpdatedFilesThread(nullptr);
    });
    // Arms the next night without waiting for the queued update, so a failed run cannot break the
    // chain. The random wait has already passed midnight, so the next one is a day ahead.
    scheduleMidnightAction();
}

void ProgramUpdates::updateInternetFiles()
{
    // The panel is read now, so a later setProgressPanel does not affect the queued run; a null
    // panel makes the run silent.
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
    // Everything the job needs is captured without this object, but the host and the panel must
    // outlive the download.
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
        // Reached on success, on failure and when the target could not be opened, so the panel
        // never stays up.
        if (panel)
            host.onMainQueue([panel] { panel->hideProgress(); });
    });
}
