/*
 * Checks the program's data files for newer copies and has the host reload what changed. One run
 * goes through the maker's files, with the band plans between two tables, and then the lists kept
 * on outside servers, for which the maker's server is the second choice. A Run object carries the
 * count, the server's state and the recalculation flag through these steps. A silent run skips the
 * reloads of table rows except those marked UpdateQueueAlways, while changed band plans reload in
 * both kinds of run.
 */
#include "updates/DataFileUpdateRun.h"

#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

using Reload = void (*)(DataFileReloads &);

// Tells where a row's reload runs. Rows with None have no reload: their files are just fetched and
// counted.
enum class Where { None, ReloadQueue, MainQueue, UpdateQueueAlways };

// One file on the maker's server. A null statusText means that the reload, if there is one,
// happens without a message, as for dxccnumeric_1.dat.
struct MakerFile
{
    const char *name;
    const char *statusText;
    Where where;
    Reload reload;
    // Set for files whose change makes the run call databaseChanged at its end.
    bool recalculates = false;
};

// Rows are checked from top to bottom, and a failed server ends the pass, so a row's place decides
// whether it is still tried. The list is in two tables so that checkBandPlans can run between
// them.
const MakerFile kMakerFilesBeforeBandPlans[] = {
    {"ReadMe.rtf", nullptr, Where::None, nullptr},
    {"bearings.dat", "Reload Bearings", Where::ReloadQueue, [](DataFileReloads &h) { h.loadBearings(); }},
    {"zips.dat", "Reload Zip Codes", Where::ReloadQueue, [](DataFileReloads &h) { h.loadZips(); }},
    {"cq.plist", "Reload CQ Suggestions", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCQSuggestions(); }},
    {"itu.plist", "Reload ITU Suggestions", Where::ReloadQueue, [](DataFileReloads &h) { h.loadITUSuggestions(); }},
    {"countries.dat", "Reload Countries", Where::MainQueue, [](DataFileReloads &h) { h.loadCountries(); }},
    {"geoloc_01.dtz", "Reload Geo", Where::ReloadQueue, [](DataFileReloads &h) { h.loadGeoloc(); }},
    {"rejected_prefixes.dat", "Reload Invalid Prefixes", Where::ReloadQueue,
     [](DataFileReloads &h) { h.loadRejectedPrefixes(); }},
    {"sig_prefixes.dat", "Reload Sig Prefixes", Where::ReloadQueue, [](DataFileReloads &h) { h.loadSigPrefixes(); }},
    {"cities.dat", "Reload Cities", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCities(); }},
    {"tci_ports.dat", nullptr, Where::None, nullptr},
    {"contest_id.dat", "Reload Contest IDs", Where::MainQueue, [](DataFileReloads &h) { h.loadContests(); }},
    {"cq_zone.dat", "Reload CQ Zone", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCQZONEAwards(); }},
    {"cwmacros.dat", nullptr, Where::None, nullptr},
    {"dxclusters.dat", "Reload DXClusters", Where::MainQueue, [](DataFileReloads &h) { h.loadDXClusters(); }},
    {"dxcommands.dat", nullptr, Where::None, nullptr},
    {"dxcclist.dat", "Reload DXCCs", Where::ReloadQueue,
     [](DataFileReloads &h) {
         // Both calls sit in one job, which keeps their order: the cache is reset before the new
         // list is loaded.
         h.resetDxccCache();
         h.loadDxccs();
     },
     true},
    {"club_log.gz", "Reload Club Log Countries", Where::ReloadQueue,
     [](DataFileReloads &h) { h.loadClubLogCountries(); }},
    {"dxccnumeric_1.dat", nullptr, Where::ReloadQueue, [](DataFileReloads &h) { h.loadDXCCAwards(); }, true},
    {"ptswtab.dat", nullptr, Where::None, nullptr},
    {"hamnets.dat", nullptr, Where::None, nullptr},
    {"beacons_10m.dat", nullptr, Where::None, nullptr},
    {"beacons_12m.dat", nullptr, Where::None, nullptr},
    {"beacons_15m.dat", nullptr, Where::None, nullptr},
    {"beacons_17m.dat", nullptr, Where::None, nullptr},
    {"beacons_20m.dat", nullptr, Where::None, nullptr},
    {"propagation.dat", "Reload PROP URLs", Where::ReloadQueue, [](DataFileReloads &h) { h.loadPropagationURLs(); }},
    {"memories.dat", nullptr, Where::None, nullptr},
    {"fulllist.json", "Reload IOTA", Where::ReloadQueue,
     [](DataFileReloads &h) {
         // The statistics come second in the same job, after the new awards are loaded.
         h.loadIotaAwards();
         h.fillInIotaStats();
     },
     true},
};

const MakerFile kMakerFilesAfterBandPlans[] = {
    {"geobase.dtx", "Reload list", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCustomerList(); }},
    {"summitslist.csv.gz", "Reload Summits", Where::ReloadQueue, [](DataFileReloads &h) { h.loadSummits(); }},
    {"CWops.dat", "Reload CWops", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCWops(); }},
    {"parkslist.csv.gz", "Reload Parks", Where::UpdateQueueAlways, [](DataFileReloads &h) { h.loadParks(); }},
};

// A list with a server of its own. The name serves both as the local file and as the file on the
// maker's server, while path is what the outside server calls it: skcc.dat comes from
// "/search/skcclist.txt" there.
struct OutsideList
{
    const char *name;
    // A pointer to member, so the constant table can name a server address that is known only from
    // m_sources at run time.
    QString DataFileSources::*base;
    const char *path;
    qint64 leastSize;
    const char *statusText;
    Reload reload;
};

// MASTER.SCP has neither text nor reload; a new copy is counted and nothing more.
const OutsideList kOutsideLists[] = {
    {"lotw-user-activity.csv", &DataFileSources::lotwBase, "/lotw-user-activity.csv", 500000, "Reload ARRL LoTW",
     [](DataFileReloads &h) { h.loadLotw(); }},
    {"skcc.dat", &DataFileSources::skccBase, "/search/skcclist.txt", 500000, "Reload SKCC",
     [](DataFileReloads &h) { h.loadSkccs(); }},
    {"AGMemberList.dat", &DataFileSources::eqslBase, "/qslcard/DownloadedFiles/AGMemberList.txt", 800000,
     "Reload eQSL AG", [](DataFileReloads &h) { h.loadeQSL_AG(); }},
    {"MASTER.SCP", &DataFileSources::scpBase, "/MASTER.SCP", 250000, nullptr, nullptr},
};

// The folders are kept with a trailing "/"; a path holds one separator.
QString localFilePath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

qint64 fileSize(const QString &path)
{
    // A missing file has size 0 and so falls below any of the least sizes in the table.
    return QFileInfo(path).size();
}

} // namespace

// The state of a single check, created on the stack of checkForUpdatedFilesThread and passed down
// by reference.
struct DataFileUpdateRun::Run
{
    // Null in a silent run. Queued jobs keep this pointer after the run has returned, so the panel
    // must outlive them.
    UpdateProgress *progress = nullptr;
    // Shows a text in the panel from the main queue; empty in a silent run.
    DataFileUpdater::StatusCallback show;
    int filesUpdated = 0;
    // Overwritten with the result of the maker's pass before checkOutsideLists reads it.
    bool serverDown = true;
    bool recalculate = false;
    bool visible() const { return progress != nullptr; }
};

DataFileUpdateRun::DataFileUpdateRun(DataFileSources sources, QString dataPath, QString bandPlansPath,
                                     DataFileReloads &host, DataFileUpdater updater)
    : m_sources(std::move(sources))
    , m_dataPath(std::move(dataPath))
    , m_bandPlansPath(std::move(bandPlansPath))
    , m_host(host)
    , m_updater(std::move(updater))
{
}

// Accepts a name that stays inside its folder: "../x.dat" fails on the slash, while "a..b" passes.
bool DataFileUpdateRun::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // The limit 0x20 shuts out control characters, including a carriage return left at the end
        // of a line.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool DataFileUpdateRun::isBandPlanFileName(const QString &name)
{
    // Needs something before the suffix: "a.dat" passes with 5 characters, ".dat" has just 4 and
    // fails. The suffix must be in lower case.
    return isPlainFileName(name) && name.endsWith(QLatin1String(".dat")) && name.size() > 4;
}

// The name goes unchanged into both the request and the local path, so a name read from a download
// has to pass isBandPlanFileName first.
int DataFileUpdateRun::checkMakerFile(const QString &name, const QString &folder, const Run &run)
{
    return m_updater.checkForDBUpdates(m_sources.makerBase + QStringLiteral("vlmrfc_data_files/") + name,
                                       localFilePath(folder, name), run.show);
}

namespace {

// Reports and reloads one refreshed file of the maker's list. Reloads marked
// "always" run in every run, right here on the update queue.
void reloadRow(const MakerFile &row, DataFileReloads &host, const DataFileUpdater::StatusCallback &show)
{
    const bool visible = bool(show);
    const QString text = row.statusText ? QString::fromLatin1(row.statusText) : QString();
    // Tested before the check for a visible run, which would otherwise drop this reload in a
    // silent one. Such a row must have a reload, as it is called without a null test.
    if (row.where == Where::UpdateQueueAlways) {
        if (visible && !text.isEmpty())
            show(text);
        row.reload(host);
        return;
    }
    if (!visible || !row.reload)
        return;
    Reload reload = row.reload;
    if (row.where == Where::MainQueue) {
        // The status text and the reload belong to one main-queue job.
        host.onMainQueue([show, text, reload, &host] {
            if (!text.isEmpty())
                show(text);
            reload(host);
        });
        return;
    }
    if (!text.isEmpty())
        show(text);
    host.onReloadQueue([&host, reload] { reload(host); });
}

} // namespace

// Returns false as soon as the maker's server fails; files refreshed before that stay counted, and
// their reloads stand.
bool DataFileUpdateRun::checkMakerFiles(Run &run)
{
    auto checkRows = [&](const MakerFile *begin, const MakerFile *end) {
        for (const MakerFile *row = begin; row != end; ++row) {
            const int result = checkMakerFile(QString::fromLatin1(row->name), m_dataPath, run);
            // One failure is taken as the whole server being down: this file is recorded, and the
            // rows after it are neither tried nor recorded.
            if (result == DataFileUpdater::ServerFailed) {
                m_failedFiles.append(QString::fromLatin1(row->name));
                return false;
            }
            if (result != DataFileUpdater::Updated)
                continue;
            ++run.filesUpdated;
            // Once set, the flag stays set. The work itself waits for the end of the run, so
            // several such files cause one recalculation.
            run.recalculate = run.recalculate || row->recalculates;
            reloadRow(*row, m_host, run.show);
        }
        return true;
    };
    // The && stops at the first failure: if the server is lost during the band plans, the second
    // table is not tried.
    return checkRows(std::begin(kMakerFilesBeforeBandPlans), std::end(kMakerFilesBeforeBandPlans))
           && checkBandPlans(run)
           && checkRows(std::begin(kMakerFilesAfterBandPlans), std::end(kMakerFilesAfterBandPlans));
}

// Refreshes the list of plans, then each plan it names. An unchanged list is still walked, because
// a plan can change while the list does not.
bool DataFileUpdateRun::checkBandPlans(Run &run)
{
    const int listResult = checkMakerFile(QStringLiteral("bandplans.lst"), m_bandPlansPath, run);
    if (listResult == DataFileUpdater::ServerFailed) {
        m_failedFiles.append(QStringLiteral("bandplans.lst"));
        return false;
    }
    // Covers the list and the plans together: a new list and two new plans add 3 to the count but
    // cause one reload.
    bool changed = listResult == DataFileUpdater::Updated;
    run.filesUpdated += changed ? 1 : 0;

    bool failed = false;
    QFile list(localFilePath(m_bandPlansPath, QStringLiteral("bandplans.lst")));
    // If the file cannot be opened the text is empty, and no plan is checked.
    const QString text = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A final newline leaves an empty last entry: "a.dat\nb.dat\n" splits into three.
        if (line.isEmpty())
            continue;
        // A downloaded list must never steer a request or a write outside the band-plan folder.
        if (!isBandPlanFileName(line)) {
            debugLog(QStringLiteral("checkForUpdatedFilesThread:skipping band plan entry [%1]").arg(line));
            continue;
        }
        const int result = checkMakerFile(line, m_bandPlansPath, run);
        if (result == DataFileUpdater::ServerFailed) {
            m_failedFiles.append(line);
            failed = true;
            // Leaves the loop rather than the method, so that plans refreshed before the failure
            // are still reloaded below.
            break;
        }
        if (result == DataFileUpdater::Updated) {
            ++run.filesUpdated;
            changed = true;
        }
    }

    if (changed) {
        QString planName = m_host.bandPlanPopupName();
        if (planName.isEmpty())
            planName = QStringLiteral("USA");
        // The callback is empty in a silent run and must not be called then; the reload below
        // happens either way.
        if (run.visible())
            run.show(QStringLiteral("Reload %1").arg(planName));
        // Keeps this out of the job, which may run after the method has returned. The host must
        // still exist by then.
        DataFileReloads &host = m_host;
        m_host.onMainQueue([&host, planName] {
            host.loadBandPlanPopup();
            // Queued from inside the first job, so the plan is loaded after the popup has been
            // filled.
            host.onMainQueue([&host, planName] { host.loadBandPlan(planName); });
        });
    }
    return !failed;
}

// Each list is tried at its own server first and at the maker's second. A failure is recorded and
// the loop goes on, since the next list has another server.
void DataFileUpdateRun::checkOutsideLists(Run &run)
{
    for (const OutsideList &outside : kOutsideLists) {
        const QString name = QString::fromLatin1(outside.name);
        const QString localPath = localFilePath(m_dataPath, name);
        // Shared by both sources of a list. A silent run counts the file but does not reload it.
        auto refreshed = [&] {
            ++run.filesUpdated;
            if (!run.visible() || !outside.reload)
                return;
            run.show(QString::fromLatin1(outside.statusText));
            DataFileReloads &host = m_host;
            Reload reload = outside.reload;
            m_host.onReloadQueue([&host, reload] { reload(host); });
        };

        // A list below its least size is an error page or a cut-off copy: the
        // updater keeps the old file and answers -1, so the maker's copy is tried.
        const int result = m_updater.checkForDBUpdates(m_sources.*outside.base + QString::fromLatin1(outside.path),
                                                       localPath, run.show, outside.leastSize);
        // The size on disk is tested as well: with a least size of 500000, a file of 499999 bytes
        // goes on to the maker's copy instead of being reloaded.
        if (result == DataFileUpdater::Updated && fileSize(localPath) >= outside.leastSize) {
            refreshed();
            continue;
        }
        // The local copy is current, so the maker's server is not asked.
        if (result == DataFileUpdater::Unchanged)
            continue;
        // With the maker's server already known to be down, the list is recorded as failed without
        // another request.
        if (run.serverDown) {
            m_failedFiles.append(name);
            continue;
        }
        const int fallback = checkMakerFile(name, m_dataPath, run);
        if (fallback == DataFileUpdater::Updated) {
            refreshed();
        } else if (fallback == DataFileUpdater::ServerFailed) {
            // No later list tries the maker's server again in this run.
            run.serverDown = true;
            m_failedFiles.append(name);
        }
    }
}

// Needs a run with a panel: it uses both show and progress without testing them.
void DataFileUpdateRun::finishVisibleRun(const Run &run)
{
    const QString files = run.filesUpdated == 1 ? QStringLiteral("file") : QStringLiteral("files");
    run.show(QStringLiteral("Check for updated files: %1 %2 updated.").arg(run.filesUpdated).arg(files));
    if (run.recalculate) {
        debugLog(QStringLiteral("checkForUpdatedFilesThread: recalculate status."));
        run.show(QStringLiteral("Check for updated files: recalculate status."));
        m_host.databaseChanged(QStringLiteral("checkForUpdatedFilesThread"));
    }
    DataFileReloads &host = m_host;
    UpdateProgress *progress = run.progress;
    // The delay in milliseconds leaves the closing text readable before the panel hides: 4 seconds
    // after an update, 2 when nothing changed.
    m_host.onMainQueueAfter(run.filesUpdated > 0 ? 4000 : 2000, [&host, progress] {
        progress->hideProgress();
        // Asked when the job runs, so a sound setting changed during the delay counts.
        if (host.soundsOn())
            host.playDing();
    });
}

// Does the whole check on the calling thread and returns the number of files updated. A null
// progress makes the run silent.
int DataFileUpdateRun::checkForUpdatedFilesThread(UpdateProgress *progress)
{
    // Tested before anything is touched, so the failed files of the previous run are kept. The 0
    // returned here looks the same as a run without updates.
    if (m_host.shuttingDown()) {
        debugLog(QStringLiteral("checkForUpdatedFilesThread:shuttingDown"));
        return 0;
    }
    m_failedFiles.clear();
    // Paired with the call that clears the flag after the checks; an early return added in between
    // would leave it set.
    m_host.setUpdatingFiles(true);
    debugLog(QStringLiteral("checkForUpdatedFilesThread:start"));
    m_host.checkFolders();
    Run run;
    run.progress = progress;
    if (progress) {
        DataFileReloads &host = m_host;
        // Captures the panel and host rather than run, because queued texts may be shown after run
        // is gone.
        run.show = [&host, progress](const QString &text) {
            host.onMainQueue([progress, text] { progress->setStatusText(text); });
        };
        m_host.onMainQueue([progress] {
            progress->setStatusText(QStringLiteral("Check for Updated Files"));
            progress->showProgress();
        });
    }
    QElapsedTimer elapsed;
    elapsed.start();
    debugLog(QStringLiteral("checkForUpdatedFilesThread:dataFolderPath:[%1]").arg(m_dataPath));

    // Has to finish before the outside lists, which need serverDown to know whether a second try
    // at the maker's server makes sense.
    run.serverDown = !checkMakerFiles(run);
    checkOutsideLists(run);

    // Cleared before databaseChanged is called, in a visible run as in a silent one.
    m_host.setUpdatingFiles(false);
    const QString files = run.filesUpdated == 1 ? QStringLiteral("file") : QStringLiteral("files");
    debugLog(QStringLiteral("checkForUpdatedFilesThread: %1 %2 updated, quenbry_down:%3, %4 seconds elapsed")
                 .arg(run.filesUpdated)
                 .arg(files, run.serverDown ? QStringLiteral("YES") : QStringLiteral("NO"),
                      QLocale::c().toString(elapsed.elapsed() / 1000.0, 'f', 2)));
    if (run.visible()) {
        // Makes the databaseChanged call for a visible run itself, so either branch makes it at
        // most once.
        finishVisibleRun(run);
    } else if (run.recalculate) {
        debugLog(QStringLiteral("checkForUpdatedFilesThread: recalculate status."));
        m_host.databaseChanged(QStringLiteral("checkForUpdatedFilesThread"));
    }
    return run.filesUpdated;
}
