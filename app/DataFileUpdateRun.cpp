/*
 * Walks the reference-data files one by one, downloads the ones the server has newer, and hands
 * the matching reloads to the host. The tables say which files exist and on which queue each
 * reload runs; checkForUpdatedFilesThread drives the maker's files, then the outside lists, and
 * one Run object carries the counts and flags between the steps. A failed maker's server ends the
 * maker's part but not the outside lists, which then go without their fallback. Requests block the
 * calling thread, while most reloads and status texts are queued and may run after the walk has
 * moved on.
 */
#include "app/DataFileUpdateRun.h"

#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

using Reload = void (*)(DataFileReloads &);

// Says where a reload runs. None marks files that are only fetched; UpdateQueueAlways runs the
// reload directly on the walking thread, with or without a status callback, while the two queued
// kinds reload only in a visible run.
enum class Where { None, ReloadQueue, MainQueue, UpdateQueueAlways };

// One row per file of the maker. A null reload means the file is counted as updated but nothing is
// reloaded.
struct MakerFile
{
    const char *name;
    // Null keeps the reload silent, as for dxccnumeric_1.dat, which is reloaded without a text.
    const char *statusText;
    Where where;
    Reload reload;
    // An update of this file asks for one databaseChanged call at the end of the run, also when
    // the run is not visible.
    bool recalculates = false;
};

// Row order is the order of the requests. A server failure ends the walk, so the rows after the
// failing one are not checked in that run.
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
         // Both calls share one job, so the cache is reset before the list is loaded, whatever
         // else is queued.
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
         // The statistics are filled in after the awards are loaded, in the same job, so the order
         // holds.
         h.loadIotaAwards();
         h.fillInIotaStats();
     },
     true},
};

// These rows are reached only when the first table and the band plans went through without a
// server failure.
const MakerFile kMakerFilesAfterBandPlans[] = {
    {"geobase.dtx", "Reload list", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCustomerList(); }},
    {"summitslist.csv.gz", "Reload Summits", Where::ReloadQueue, [](DataFileReloads &h) { h.loadSummits(); }},
    {"CWops.dat", "Reload CWops", Where::ReloadQueue, [](DataFileReloads &h) { h.loadCWops(); }},
    {"parkslist.csv.gz", "Reload Parks", Where::UpdateQueueAlways, [](DataFileReloads &h) { h.loadParks(); }},
};

// A list fetched from its own site first, with the maker's file of the same name as second choice.
struct OutsideList
{
    const char *name;
    // A pointer to the member that holds the site's base, so the table can stay constant while
    // each run uses the sources it was given.
    QString DataFileSources::*base;
    const char *path;
    // In bytes. A smaller answer is refused, so that a short page sent in place of the list does
    // not replace the good local copy.
    qint64 leastSize;
    const char *statusText;
    Reload reload;
};

// The last row has no reload: its update is counted but not reported as a reload, and its fallback
// result leaves serverDown as it was.
const OutsideList kOutsideLists[] = {
    {"lotw-user-activity.csv", &DataFileSources::lotwBase, "/lotw-user-activity.csv", 500000, "Reload ARRL LoTW",
     [](DataFileReloads &h) { h.loadLotw(); }},
    {"skcc.dat", &DataFileSources::skccBase, "/search/skcclist.txt", 500000, "Reload SKCC",
     [](DataFileReloads &h) { h.loadSkccs(); }},
    {"AGMemberList.dat", &DataFileSources::eqslBase, "/qslcard/DownloadedFiles/AGMemberList.txt", 800000,
     "Reload eQSL AG", [](DataFileReloads &h) { h.loadeQSL_AG(); }},
    {"MASTER.SCP", &DataFileSources::scpBase, "/MASTER.SCP", 250000, nullptr, nullptr},
};

// Gives 0 for a missing file, which therefore fails any positive minimum.
qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// The state of one walk, created on the stack of checkForUpdatedFilesThread. Queued jobs must copy
// what they need from it, because they may run after it is gone.
struct DataFileUpdateRun::Run
{
    DataFileUpdater::StatusCallback status;
    int filesUpdated = 0;
    // While true, the outside lists make no fallback request. It is set from the result of the
    // maker's walk and can change again during the outside lists.
    bool serverDown = true;
    bool recalculate = false;
    bool visible() const { return bool(status); }
};

// The host is kept by reference and is also captured by queued jobs, so it must outlive both this
// object and those jobs.
DataFileUpdateRun::DataFileUpdateRun(DataFileSources sources, QString dataPath, QString bandPlansPath,
                                     DataFileReloads &host, DataFileUpdater updater)
    : m_sources(std::move(sources))
    , m_dataPath(std::move(dataPath))
    , m_bandPlansPath(std::move(bandPlansPath))
    , m_host(host)
    , m_updater(updater)
{
}

// Accepts a bare name such as "USA.plist" and refuses "../USA.plist" because of the slash. Empty
// names, the two dot names, backslashes and embedded null characters are refused as well.
bool DataFileUpdateRun::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Band plans and data files come from the same remote folder; only the local folder differs. No
// minimum size is passed, so the maker's copy is accepted at any length.
int DataFileUpdateRun::checkMakerFile(const QString &name, const QString &folder,
                                      const DataFileUpdater::StatusCallback &status)
{
    return m_updater.checkForDBUpdates(m_sources.makerBase + QStringLiteral("vlmrfc_data_files/") + name,
                                       folder + QLatin1Char('/') + name, status);
}

namespace {

// Returns false when the server failed and the maker's list ends.
bool checkRows(const MakerFile *begin, const MakerFile *end, DataFileReloads &host, bool visible,
               const DataFileUpdater::StatusCallback &status, int &filesUpdated, bool &recalculate,
               const std::function<int(const QString &)> &check, int &lastResult)
{
    for (const MakerFile *row = begin; row != end; ++row) {
        lastResult = check(QString::fromLatin1(row->name));
        // Stops at once, since every further request to a failed server could block until its own
        // time-out.
        if (lastResult == DataFileUpdater::ServerFailed)
            return false;
        if (lastResult != DataFileUpdater::Updated)
            continue;
        ++filesUpdated;
        // Once set it stays set, so several such files in one run still lead to a single
        // recalculation.
        recalculate = recalculate || row->recalculates;
        if (row->where == Where::UpdateQueueAlways) {
            if (visible && row->statusText)
                host.onMainQueue([status, text = QString::fromLatin1(row->statusText)] { status(text); });
            // Runs here, before the next file is requested, and does not depend on the run being
            // visible.
            row->reload(host);
            continue;
        }
        // Without a status callback the new file is only left on disk and counted; nothing is
        // queued for it.
        if (!visible || !row->reload)
            continue;
        if (row->statusText)
            host.onMainQueue([status, text = QString::fromLatin1(row->statusText)] { status(text); });
        Reload reload = row->reload;
        // Copies the function pointer and refers to the host, not to this function's other locals,
        // because the job can run after the return.
        auto job = [&host, reload] { reload(host); };
        // Rows marked None have a null reload and were skipped above, so the other branch means
        // the reload queue.
        if (row->where == Where::MainQueue)
            host.onMainQueue(job);
        else
            host.onReloadQueue(job);
    }
    return true;
}

} // namespace

// Runs first table, band plans, second table, and returns false at the first server failure.
// Updates found before the failure stay in the run's count and flags.
bool DataFileUpdateRun::checkMakerFiles(Run &run)
{
    int last = 0;
    auto check = [&](const QString &name) { return checkMakerFile(name, m_dataPath, run.status); };
    const auto *before = std::begin(kMakerFilesBeforeBandPlans);
    if (!checkRows(before, std::end(kMakerFilesBeforeBandPlans), m_host, run.visible(), run.status, run.filesUpdated,
                   run.recalculate, check, last))
        return false;
    if (!checkBandPlans(run))
        return false;
    if (!checkRows(std::begin(kMakerFilesAfterBandPlans), std::end(kMakerFilesAfterBandPlans), m_host, run.visible(),
                   run.status, run.filesUpdated, run.recalculate, check, last))
        return false;
    return true;
}

bool DataFileUpdateRun::checkBandPlans(Run &run)
{
    // The list is fetched before it is read below, so plans newly named by the server are checked
    // in the same run.
    const int listResult = checkMakerFile(QStringLiteral("bandplans.lst"), m_bandPlansPath, run.status);
    if (listResult == DataFileUpdater::ServerFailed)
        return false;
    bool changed = listResult == DataFileUpdater::Updated;
    run.filesUpdated += changed ? 1 : 0;

    bool failed = false;
    QFile list(m_bandPlansPath + QStringLiteral("/bandplans.lst"));
    // The local list is read even when it was unchanged, since a single plan can be newer while
    // the list is not. An unreadable list counts as empty.
    const QString text = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        // A downloaded list must never steer a write outside the band-plan folder.
        if (!isPlainFileName(line)) {
            debugLog(QStringLiteral("checkForUpdatedFilesThread:skipping band plan entry [%1]").arg(line));
            continue;
        }
        const int result = checkMakerFile(line, m_bandPlansPath, run.status);
        if (result == DataFileUpdater::ServerFailed) {
            // Leaves the loop but not the method: plans fetched before the failure still have to
            // be reloaded below.
            failed = true;
            break;
        }
        if (result == DataFileUpdater::Updated) {
            ++run.filesUpdated;
            changed = true;
        }
    }

    if (changed) {
        QString planName = m_host.bandPlanPopupName();
        // With no plan chosen in the popup, "USA" is the one loaded.
        if (planName.isEmpty())
            planName = QStringLiteral("USA");
        if (run.visible())
            m_host.onMainQueue([status = run.status, planName] { status(QStringLiteral("Reload %1").arg(planName)); });
        DataFileReloads &host = m_host;
        // Unlike most data files, band plans are reloaded in a run without status too. The plan is
        // queued from inside the first job, so it is asked for only after the popup has been
        // reloaded.
        m_host.onMainQueue([&host, planName] {
            host.loadBandPlanPopup();
            host.onMainQueue([&host, planName] { host.loadBandPlan(planName); });
        });
    }
    return !failed;
}

void DataFileUpdateRun::checkOutsideLists(Run &run)
{
    for (const OutsideList &outside : kOutsideLists) {
        const QString name = QString::fromLatin1(outside.name);
        const QString localPath = m_dataPath + QLatin1Char('/') + name;
        // Shared by both sources, so an update counts and reloads the same way whether it came
        // from the outside site or from the maker.
        auto refreshed = [&] {
            ++run.filesUpdated;
            if (!run.visible() || !outside.reload)
                return;
            m_host.onMainQueue([status = run.status, text = QString::fromLatin1(outside.statusText)] { status(text); });
            DataFileReloads &host = m_host;
            Reload reload = outside.reload;
            m_host.onReloadQueue([&host, reload] { reload(host); });
        };

        const int result = m_updater.checkForDBUpdates(m_sources.*outside.base + QString::fromLatin1(outside.path),
                                                       localPath, run.status, outside.leastSize);
        // The size on disk is checked as well as the download; a file below the minimum is handled
        // like a failure and goes on to the fallback.
        if (result == DataFileUpdater::Updated && fileSize(localPath) >= outside.leastSize) {
            refreshed();
            continue;
        }
        // Also covers a failed download or write, where the old file stays and no fallback is
        // tried.
        if (result == DataFileUpdater::Unchanged)
            continue;
        if (run.serverDown)
            continue;
        const int fallback = checkMakerFile(name, m_dataPath, run.status);
        // If the maker fails here, the later lists skip their fallback: a failure for
        // lotw-user-activity.csv means skcc.dat tries only its own site.
        if (outside.reload)
            run.serverDown = fallback == DataFileUpdater::ServerFailed;
        if (fallback == DataFileUpdater::Updated)
            refreshed();
    }
}

int DataFileUpdateRun::checkForUpdatedFilesThread(const DataFileUpdater::StatusCallback &status)
{
    // Must come before setUpdatingFiles(true), as this return does not clear the flag.
    if (m_host.shuttingDown()) {
        debugLog(QStringLiteral("checkForUpdatedFilesThread:shuttingDown"));
        return 0;
    }
    m_host.setUpdatingFiles(true);
    debugLog(QStringLiteral("checkForUpdatedFilesThread:start"));
    m_host.checkFolders();
    Run run;
    run.status = status;
    if (run.visible())
        m_host.onMainQueue([status] { status(QStringLiteral("Check for Updated Files")); });
    QElapsedTimer elapsed;
    elapsed.start();
    debugLog(QStringLiteral("checkForUpdatedFilesThread:dataFolderPath:[%1]").arg(m_dataPath));

    // The result has to be known before checkOutsideLists, which reads serverDown to decide on
    // fallbacks.
    run.serverDown = !checkMakerFiles(run);
    checkOutsideLists(run);

    m_host.setUpdatingFiles(false);
    const QString files = run.filesUpdated == 1 ? QStringLiteral("file") : QStringLiteral("files");
    // The time is turned from milliseconds into seconds with two decimals, so 1500 is logged as
    // 1.50.
    debugLog(QStringLiteral("checkForUpdatedFilesThread: %1 %2 updated, quenbry_down:%3, %4 seconds elapsed")
                 .arg(run.filesUpdated)
                 .arg(files, run.serverDown ? QStringLiteral("YES") : QStringLiteral("NO"),
                      QLocale::c().toString(elapsed.elapsed() / 1000.0, 'f', 2)));
    if (run.visible()) {
        const QString text = QStringLiteral("Check for updated files: %1 %2 updated.").arg(run.filesUpdated).arg(files);
        m_host.onMainQueue([status, text] { status(text); });
    }
    if (run.recalculate) {
        debugLog(QStringLiteral("checkForUpdatedFilesThread: recalculate status."));
        if (run.visible())
            m_host.onMainQueue([status] { status(QStringLiteral("Check for updated files: recalculate status.")); });
        // Called directly on this thread and once per run, after the updating flag has been
        // cleared.
        m_host.databaseChanged(QStringLiteral("checkForUpdatedFilesThread"));
    }
    return run.filesUpdated;
}
