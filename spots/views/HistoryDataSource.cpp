#include "spots/views/HistoryDataSource.h"

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotArchiveFiles.h"
#include "spots/views/SpotHistoryHost.h"
#include "spots/views/SpotHistorySettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

constexpr double bytesInAMebibyte = 1048576.0;

double elapsedSeconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

bool historyOrigin(qint16 origin)
{
    return origin == DXSpotObject::OriginTelnet || origin == DXSpotObject::OriginExternal
           || origin == DXSpotObject::OriginWSJTX;
}

} // namespace

HistoryDataSource::HistoryDataSource(SpotHistoryHost &host, SpotHistorySettings &settings, DispatchQueuePtr mainQueue,
                                     QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_settings(settings)
    , m_mainQueue(mainQueue ? std::move(mainQueue) : DispatchQueue::main())
    , m_queue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_history_queue")))
    , m_lock(QStringLiteral("com.quenbrysoftware.vlmr_history_spots_array_lock"))
    , m_shown(std::make_shared<const Shown>())
    , m_lastPurge(Clock::nowMSecsSinceEpoch())
    , m_alive(std::make_shared<HistoryDataSource *>(this))
{
    // The stored title only when the pop-up still offers it.
    const QStringList titles = SpotHistorySettings::ageTitles();
    const QString stored = m_settings.ageTitle.value();
    m_ageHistory = titles.contains(stored) ? stored : titles.first();
    m_showSkimmers = m_settings.showSkimmers.value();
}

HistoryDataSource::~HistoryDataSource()
{
    m_alive.reset();
    // A job still running holds this object.
    m_queue->sync([] {});
}

void HistoryDataSource::onMain(std::function<void(HistoryDataSource &)> job)
{
    m_mainQueue->async([alive = std::weak_ptr<HistoryDataSource *>(m_alive), job = std::move(job)] {
        if (const std::shared_ptr<HistoryDataSource *> source = alive.lock())
            job(**source);
    });
}

QString HistoryDataSource::historyPath() const
{
    const QString folder = m_host.dataPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + historyFileName();
}

QString HistoryDataSource::ageHistory() const
{
    std::lock_guard lock(m_criteriaMutex);
    return m_ageHistory;
}

void HistoryDataSource::startUp() { loadHistorySpots(); }

void HistoryDataSource::oneSecondTimer() { emit oneSecondTick(); }

// ---- Taking spots ----

void HistoryDataSource::addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot || !m_ready.load() || !historyOrigin(spot->origin))
        return;
    if (spot->dxde_skimmer && !m_showSkimmers.load())
        return;
    m_queue->async([this, spot] { insertSpot(spot); });
}

void HistoryDataSource::insertSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    NamedLockGuard guard(m_lock, "addSpotToHistory", m_deadline);
    if (!guard) {
        debugLog(QStringLiteral("addSpotToHistory:timed out waiting for lock"));
        return;
    }
    if (duplicateSpot(*spot))
        return;
    m_history.prepend(spot);
    m_byCall.insert(spot->combinedCallsign.toCaseFolded(), spot.get());
    const qint64 now = Clock::nowMSecsSinceEpoch();
    if (now - m_lastPurge > ageingIntervalMs)
        ageEntries(now);
}

// A repeat: the same report from the same spotter less than 5 s apart.
bool HistoryDataSource::duplicateSpot(const DXSpotObject &spot) const
{
    const QString call = spot.combinedCallsign.toCaseFolded();
    for (auto entry = m_byCall.constFind(call); entry != m_byCall.cend() && entry.key() == call; ++entry) {
        if ((*entry)->duplicatesSpot(spot, false))
            return true;
    }
    return false;
}

// Under the lock.
void HistoryDataSource::fileCalls()
{
    m_byCall.clear();
    m_byCall.reserve(m_history.size());
    for (const std::shared_ptr<DXSpotObject> &entry : std::as_const(m_history))
        m_byCall.insert(entry->combinedCallsign.toCaseFolded(), entry.get());
}

int HistoryDataSource::ageLimitHours(const QString &title)
{
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return 1;
    const int number = title.left(blank).toInt();
    const QString rest = title.mid(blank + 1);
    if (rest.contains(QLatin1String("Day")))
        return number * 24;
    if (rest.contains(QLatin1String("Hour")))
        return number;
    return 1;
}

// Under the lock, on the history queue. An entry exactly at the limit stays.
void HistoryDataSource::ageEntries(qint64 now)
{
    m_lastPurge = now;
    const qint64 cutoff = now - qint64(ageLimitHours(ageHistory())) * 3600 * 1000;
    SpotsArray removed;
    m_history.removeIf([&removed, cutoff](const std::shared_ptr<DXSpotObject> &entry) {
        const bool old = entry->timestamp.isValid() && entry->timestamp.toMSecsSinceEpoch() < cutoff;
        if (old)
            removed.append(entry);
        return old;
    });
    // Filed again also when none left: a stored record's call may have changed.
    fileCalls();
    if (!removed.isEmpty()) {
        // A thumbnail goes only when no entry left shows the same station.
        QSet<QString> inUse;
        for (const std::shared_ptr<DXSpotObject> &entry : std::as_const(m_history))
            inUse.insert(entry->baseCall);
        QStringList keys;
        for (const std::shared_ptr<DXSpotObject> &entry : std::as_const(removed)) {
            if (!entry->baseCall.isEmpty() && !inUse.contains(entry->baseCall) && !keys.contains(entry->baseCall))
                keys.append(entry->baseCall);
        }
        if (!keys.isEmpty())
            onMain([keys](HistoryDataSource &source) { source.m_host.purgeCachedThumbnailsWithKeys(keys); });
    }
    if (m_dataFromFindArray.load()) {
        // Its job runs after this one, on this queue.
        onMain([](HistoryDataSource &source) { source.reloadOnMain(); });
    } else {
        std::stable_sort(m_history.begin(), m_history.end(),
                         [](const std::shared_ptr<DXSpotObject> &a, const std::shared_ptr<DXSpotObject> &b) {
                             return a->timestamp > b->timestamp;
                         });
    }
}

// ---- Search and refresh ----

bool HistoryDataSource::spotMeetsSearchCriteria(const DXSpotObject &spot, const SearchCriteria &criteria)
{
    if (!criteria.call.isEmpty() && !spot.combinedCallsign.startsWith(criteria.call))
        return false;
    if (!criteria.band.isEmpty() && !spot.band.startsWith(criteria.band))
        return false;
    if (!criteria.mode.isEmpty() && quint32(mappedModeType(criteria.mode)) != spot.mode_type)
        return false;
    switch (criteria.confirmations) {
    case 0: return true;
    case 1: return spot.dxccConfirmedMap != 0;
    case 2: return spot.dxccConfirmedMap == 0;
    default: return false;
    }
}

void HistoryDataSource::searchFieldChanged(const QString &call, const QString &band, const QString &mode,
                                           qint64 confirmations)
{
    SearchCriteria criteria{call.toUpper(), band.toUpper(), mode.toUpper(), confirmations};
    m_dataFromFindArray = criteria.active();
    {
        std::lock_guard lock(m_criteriaMutex);
        m_criteria = std::move(criteria);
    }
    reloadHistoryData();
}

// The criteria are taken on the main thread; a caller on another thread
// comes back there first.
void HistoryDataSource::reloadHistoryData()
{
    if (!DispatchQueue::isMainThread() && m_mainQueue == DispatchQueue::main()) {
        onMain([](HistoryDataSource &source) { source.reloadOnMain(); });
        return;
    }
    reloadOnMain();
}

void HistoryDataSource::reloadOnMain()
{
    if (!m_ready.load())
        return;
    SearchCriteria criteria;
    {
        std::lock_guard lock(m_criteriaMutex);
        criteria = m_criteria;
    }
    m_queue->async([this, criteria] { rebuildShownList(criteria); });
}

// On the history queue, the only writer of the lists: the search list is
// built aside and swapped in, and the shown list published whole.
void HistoryDataSource::rebuildShownList(const SearchCriteria &criteria)
{
    const bool active = criteria.active();
    SpotsArray found;
    if (active) {
        for (const std::shared_ptr<DXSpotObject> &entry : std::as_const(m_history)) {
            if (spotMeetsSearchCriteria(*entry, criteria))
                found.append(entry);
        }
    }
    auto shown = std::make_shared<Shown>();
    {
        NamedLockGuard guard(m_lock, "reloadHistoryData", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("reloadHistoryData:timed out waiting for lock"));
            return;
        }
        if (active)
            m_search.swap(found);
        else
            m_search.clear();
        shown->spots = active ? m_search : m_history;
        shown->historyCount = m_history.size();
    }
    shown->ageTitle = ageHistory();
    m_shown.store(std::move(shown));
    onMain([](HistoryDataSource &source) { emit source.historyReloaded(); });
}

std::shared_ptr<DXSpotObject> HistoryDataSource::qualifiedSpotForRow(qsizetype row) const
{
    const std::shared_ptr<const Shown> shown = m_shown.load();
    return row >= 0 && row < shown->spots.size() ? shown->spots.at(row) : nullptr;
}

// ---- Settings ----

void HistoryDataSource::ageHistoryPopupChanged(const QString &title)
{
    m_settings.ageTitle.set(title);
    std::lock_guard lock(m_criteriaMutex);
    m_ageHistory = title;
}

void HistoryDataSource::showSkimmersChanged(bool on)
{
    m_showSkimmers = on;
    m_settings.showSkimmers.set(on);
    reloadHistoryData();
}

// ---- The history file ----

void HistoryDataSource::loadHistorySpots()
{
    m_queue->async([this] { readHistoryFile(); });
}

void HistoryDataSource::readHistoryFile()
{
    QElapsedTimer timer;
    timer.start();
    const QString path = historyPath();
    const qint64 bytes = path.isEmpty() ? 0 : QFileInfo(path).size();
    if (bytes == 0) {
        m_ready = true;
        return;
    }
    const bool showPanel = bytes > progressPanelBytes;
    if (showPanel)
        onMain([](HistoryDataSource &source) { source.m_host.showProgressPanel(QStringLiteral("Loading History Spots")); });
    // Decoded before the lock is taken: the window never waits for the file.
    std::optional<SpotsArray> restored = decodeSpotsAtPath(path, "loadHistorySpots", maxHistoryBytes);
    if (!restored)
        keepUnreadableFile(path);
    qsizetype count = 0;
    {
        NamedLockGuard guard(m_lock, "loadHistorySpots", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("loadHistorySpots:timed out waiting for lock"));
        } else {
            if (restored) {
                m_history = std::move(*restored);
                fileCalls();
            }
            count = m_history.size();
        }
    }
    debugLog(QStringLiteral("loadHistorySpots:%1 spots loaded from last session (%2 MB), %3 s. elapsed.")
                 .arg(count)
                 .arg(double(bytes) / bytesInAMebibyte, 0, 'f', 2)
                 .arg(elapsedSeconds(timer), 0, 'f', 2));
    onMain([showPanel](HistoryDataSource &source) {
        if (showPanel)
            source.m_host.hideProgressPanel();
        source.m_ready = true;
        source.reloadOnMain();
    });
}

// A file that could not be read is set aside, so that the next save (or the
// deletion of an empty history) does not destroy what the operator had.
void HistoryDataSource::keepUnreadableFile(const QString &path) const
{
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        debugLog(QStringLiteral("loadHistorySpots: %1 could not be read; kept as %2, the history starts empty")
                     .arg(path, aside));
    else
        debugLog(QStringLiteral("loadHistorySpots: %1 could not be read nor set aside").arg(path));
}

void HistoryDataSource::saveHistorySpots()
{
    m_ready = false;
    m_queue->async([this] {
        writeHistoryFile();
        m_host.setHistorySaved(true);
    });
}

void HistoryDataSource::writeHistoryFile()
{
    QElapsedTimer timer;
    timer.start();
    const QString path = historyPath();
    if (path.isEmpty()) {
        debugLog(QStringLiteral("saveHistorySpots: no data folder, nothing saved"));
        return;
    }
    SpotsArray spots;
    {
        NamedLockGuard guard(m_lock, "saveHistorySpots", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("saveHistorySpots:timed out waiting for lock"));
            debugLog(QStringLiteral("saveHistorySpots:0 spots saved from this session 0.00 s. elapsed. Success:NO"));
            return;
        }
        spots = m_history;
    }
    if (spots.isEmpty()) {
        QFile file(path);
        if (file.exists() && !file.remove())
            debugLog(QStringLiteral("saveHistorySpots:Error: %1").arg(file.errorString()));
        debugLog(QStringLiteral("saveHistorySpots:0 spots saved from this session"));
        return;
    }
    const bool showPanel = spots.size() >= progressPanelSpots;
    if (showPanel)
        onMain([](HistoryDataSource &source) { source.m_host.showProgressPanel(QStringLiteral("Saving History Spots")); });
    const bool saved = encodeSpots(spots, path, false);
    debugLog(QStringLiteral("saveHistorySpots:%1 spots saved from this session %2 s. elapsed. Success:%3")
                 .arg(spots.size())
                 .arg(elapsedSeconds(timer), 0, 'f', 2)
                 .arg(saved ? QStringLiteral("YES") : QStringLiteral("NO")));
    if (showPanel)
        onMain([](HistoryDataSource &source) { source.m_host.hideProgressPanel(); });
}
