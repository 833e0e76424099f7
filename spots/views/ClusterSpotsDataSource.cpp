/*
 * Filters and sorts the cluster spots into the list behind the table, and keeps the filter
 * settings that decide what is shown. Setters change m_state, and publish() then hands out a
 * constant copy that jobs and queries read without touching the original. filterAndSortSpots
 * queues a job on a serial queue; it reads the store's spots under the store's lock, swaps the
 * result into m_findSpots under m_findLock and reports back on the main queue. Publishing must
 * come before queuing, as a job takes whatever copy is current at that moment.
 */
#include "spots/views/ClusterSpotsDataSource.h"

#include "core/ThreadChecks.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableHost.h"
#include "spots/views/SpotTableWindow.h"

#include <algorithm>

namespace {

// The band numbers the band boxes stand for, in box order.
constexpr std::array<int, SpotFilterState::bandCount> boxBandNumbers = {2, 5, 6, 9, 10, 12, 14,
                                                                       16, 18, 20, 22, 23, 24, 26};

// Newest first: the table's order until the operator picks a column.
bool newestFirst(const DXSpotObject &a, const DXSpotObject &b) { return a.compareTimes(b) < 0; }

} // namespace

ClusterSpotsDataSource::ClusterSpotsDataSource(SpotTableHost &host, SpotFilterSettings &settings,
                                               DispatchQueuePtr mainQueue, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_settings(settings)
    , m_mainQueue(mainQueue ? std::move(mainQueue) : DispatchQueue::main())
    , m_filterQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_cluster_spots_filter_queue")))
    , m_findLock(QStringLiteral("com.quenbrysoftware.vlmr_find_spots_array_lock"))
    , m_sortOrder(std::make_shared<const SortOrder>(newestFirst))
    , m_lastFilterUpdate(Clock::nowMSecsSinceEpoch())
    , m_alive(std::make_shared<ClusterSpotsDataSource *>(this))
{
    // Publishes the first state, so m_published holds one before a query or filter job
    // dereferences it.
    loadSpotFilterPrefs();
}

ClusterSpotsDataSource::~ClusterSpotsDataSource()
{
    // A queued filter job reaches into the controller: it stops at once
    // and ends before the controller goes; its hand-offs to the main queue
    // then find the controller gone.
    m_shuttingDown = true;
    m_filterQueue->drain(std::chrono::seconds(30));
    m_alive.reset();
}

void ClusterSpotsDataSource::onMain(std::function<void(ClusterSpotsDataSource &)> job)
{
    // The shared pointer holds only the controller's address, not the controller itself. Locking
    // it shows that the controller still exists but does not keep it alive, so destruction has to
    // happen on the thread that runs these jobs.
    m_mainQueue->async([alive = std::weak_ptr<ClusterSpotsDataSource *>(m_alive), job = std::move(job)] {
        if (const std::shared_ptr<ClusterSpotsDataSource *> source = alive.lock())
            job(**source);
    });
}

SpotFilter ClusterSpotsDataSource::filterOf(const SpotFilterState &state) const
{
    // The filter receives a function instead of the list, so the host is asked for the calls
    // worked today only when the filter wants them. The host is captured by reference and must
    // outlive the filter.
    return SpotFilter(state, [&host = m_host] { return host.workedTodayArray(); });
}

// ---- SpotTableControl ----

void ClusterSpotsDataSource::startClusterTable()
{
    // Until this is set, reloadClusterSpotsData ignores requests. The refilter below asks for the
    // busy display and so passes the interval check, which a routine request right after
    // construction might not.
    m_clusterTableStarted = true;
    if (m_window)
        m_window->startClusterTable();
    filterAndSortSpots(true);
}

void ClusterSpotsDataSource::shutDown()
{
    debugLog(QStringLiteral("ClusterSpotsDataSource:shutdown"));
    // Only raises the flag: a running job notices it and leaves its loop, while waiting for the
    // queue is left to the destructor.
    m_shuttingDown = true;
}

SpotTableWindow *ClusterSpotsDataSource::makeTableWindow(SpotTableCellHost &cellHost, SpotTableSettings &settings,
                                                         QWidget *parent)
{
    m_window = new SpotTableWindow(*this, m_host, cellHost, settings, parent);
    return m_window;
}

void ClusterSpotsDataSource::oneSecondTimer()
{
    if (m_window)
        m_window->oneSecondTimer();
}

void ClusterSpotsDataSource::selectSpotByCall(const QString &call)
{
    if (m_window)
        m_window->selectSpotByCall(call);
}

void ClusterSpotsDataSource::selectedPanel()
{
    if (m_window)
        m_window->selectedPanel();
}

void ClusterSpotsDataSource::findAction()
{
    if (m_window)
        m_window->findAction();
}

void ClusterSpotsDataSource::reloadClusterSpotsData()
{
    if (!m_clusterTableStarted)
        return;
    // A call from another thread is reported but still carried out.
    if (!DispatchQueue::isMainThread())
        threadCheckWarning();
    // A routine request, so a burst of new spots leads to at most one refilter per interval.
    filterAndSortSpots(false);
}

void ClusterSpotsDataSource::filterButtonsEnable(bool enabled)
{
    // The setting outranks a request to disable the buttons.
    emit filterButtonsEnabled(enabled || m_settings.filterBandButtonsAlwaysEnabled());
}

bool ClusterSpotsDataSource::spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot)
{
    return spot && spotQualifiesForTable(*spot);
}

bool ClusterSpotsDataSource::spotQualifiesForTable(const DXSpotObject &spot) const
{
    // The loaded pointer keeps one complete state alive for the whole test, even if publish()
    // replaces it meanwhile.
    const std::shared_ptr<const SpotFilterState> state = m_published.load();
    return filterOf(*state).spotQualifiesForTable(spot);
}

bool ClusterSpotsDataSource::shouldDisplaySpotInTable(const DXSpotObject &spot) const
{
    const std::shared_ptr<const SpotFilterState> state = m_published.load();
    return filterOf(*state).shouldDisplaySpotInTable(spot);
}

bool ClusterSpotsDataSource::clusterBandFiltersFollowRadio() const
{
    return m_published.load()->clusterBandFiltersFollowRadio;
}

// ---- FilteredSpotList ----

std::optional<SpotsArray> ClusterSpotsDataSource::findSpotsArraySnapShot(std::chrono::milliseconds deadline)
{
    // A deadline of zero or less means one attempt without waiting. An empty optional says that
    // the lock was not had, which callers must tell apart from an empty list. The copy has its own
    // order and length but shares the spot objects with the table.
    if (deadline.count() <= 0) {
        if (!m_findLock.tryLock())
            return std::nullopt;
        SpotsArray copy(m_findSpots.cbegin(), m_findSpots.cend());
        m_findLock.unlock();
        return copy;
    }
    NamedLockGuard guard(m_findLock, "findSpotsArraySnapShot", deadline);
    if (!guard)
        return std::nullopt;
    return SpotsArray(m_findSpots.cbegin(), m_findSpots.cend());
}

// ---- Filter settings ----

void ClusterSpotsDataSource::publish()
{
    // Derived values are worked out before the copy is made, because a published state is constant
    // and would keep stale ones. The signal comes last so that its receivers read the new state.
    m_state.computeShortcuts();
    m_published.store(std::make_shared<const SpotFilterState>(m_state));
    emit filtersChanged();
}

void ClusterSpotsDataSource::loadSpotFilterPrefs()
{
    // Reading the settings replaces the whole state, so the search text and its category are
    // carried across to keep a current search going.
    const QString search = m_state.callSearchString;
    const int category = m_state.searchCallCategory;
    m_state = SpotFilterState::fromSettings(m_settings);
    m_state.callSearchString = search;
    m_state.searchCallCategory = category;
    publish();
}

void ClusterSpotsDataSource::saveSpotFilterPrefs()
{
    m_state.save(m_settings);
    publish();
}

void ClusterSpotsDataSource::saveAndRefilter()
{
    // Saving also publishes, and must come first: the job queued next would otherwise filter with
    // the previous state.
    saveSpotFilterPrefs();
    filterAndSortSpots(true);
}

void ClusterSpotsDataSource::takeFilterButtons(const FilterButtons &boxes)
{
    m_state.bands = boxes.bands;
    m_state.phone = boxes.phone;
    m_state.cw = boxes.cw;
    m_state.data = boxes.data;
    m_state.local = boxes.local;
    m_state.worked = boxes.worked;
    m_state.confirmed = boxes.confirmed;
    m_state.ignoreBand = boxes.ignoreBand;
    m_state.reloadRejectedCalls();
}

void ClusterSpotsDataSource::bandButtonsChanged(const FilterButtons &boxes, std::optional<int> clickedBand,
                                                bool commandHeld)
{
    FilterButtons taken = boxes;
    // With the command key held, the clicked box's new value goes to every band: switching one on
    // switches all on. The range test protects the index into the array.
    if (commandHeld && clickedBand && *clickedBand >= 0 && *clickedBand < SpotFilterState::bandCount)
        taken.bands.fill(boxes.bands[*clickedBand]);
    takeFilterButtons(taken);
    saveAndRefilter();
}

void ClusterSpotsDataSource::onlyCQSpotsButtonChanged(bool on)
{
    m_state.onlyCq = on;
    saveAndRefilter();
}

void ClusterSpotsDataSource::rejectCallsChanged(bool on, const QString &text, bool onBandToday)
{
    m_state.rejectCalls = on;
    m_state.rejectedCallsString = text;
    m_state.rejectCallsOnBandToday = onBandToday;
    m_state.reloadRejectedCalls();
    saveAndRefilter();
}

void ClusterSpotsDataSource::followBandButtonChanged(bool on)
{
    m_state.clusterBandFiltersFollowRadio = on;
    // The flag has to be set first, as the call returns at once while following is off. It may
    // also return early without a connected radio, so the save below is still needed to keep the
    // flag. Switching off leaves the band boxes as they are.
    if (on)
        setFollowBandFilters();
    saveSpotFilterPrefs();
}

void ClusterSpotsDataSource::setBandButtons(bool on)
{
    // Changes and publishes the bands only in memory: nothing is saved and no refilter is asked
    // for here.
    m_state.bands.fill(on);
    publish();
}

void ClusterSpotsDataSource::callSearchChanged(const QString &text)
{
    m_state.callSearchString = text;
    saveAndRefilter();
}

void ClusterSpotsDataSource::setSearchCallCategory(int category)
{
    m_state.searchCallCategory = category;
    m_state.callSearchString.clear();
    saveAndRefilter();
}

// ---- Local distance and units ----

void ClusterSpotsDataSource::localDistanceChanged(double distanceInUnit)
{
    m_state.kilometerValues = m_settings.kilometers.value();
    // The limits are in kilometres, so the entry is converted before it is tested. A value outside
    // them is replaced by the nearest limit, with a beep, and is then saved like any other.
    double kilometres = m_state.kilometerValues ? distanceInUnit : distanceInUnit * SpotFilterState::kilometresPerMile;
    if (kilometres < minLocalDistanceKm || kilometres > maxLocalDistanceKm) {
        kilometres = std::clamp(kilometres, minLocalDistanceKm, maxLocalDistanceKm);
        m_host.beep();
    }
    m_state.localDistanceKm = kilometres;
    saveAndRefilter();
}

void ClusterSpotsDataSource::unitsChanged()
{
    // The distance is held in kilometres: only its display changes.
    m_state.kilometerValues = m_settings.kilometers.value();
    publish();
    filterAndSortSpots(true);
}

QString ClusterSpotsDataSource::localDistanceText() const
{
    // Rounding to one decimal affects the text only; the distance held keeps its full precision.
    const double shown = m_state.kilometerValues ? m_state.localDistanceKm : m_state.localDistanceKm * SpotFilterState::milesPerKilometre;
    return QString::asprintf("%0.1f", shown);
}

QString ClusterSpotsDataSource::unitLabel() const
{
    return m_state.kilometerValues ? QStringLiteral("km") : QStringLiteral("mi");
}

QString ClusterSpotsDataSource::localButtonToolTip() const
{
    const double shown = m_state.kilometerValues ? m_state.localDistanceKm : m_state.localDistanceKm * SpotFilterState::milesPerKilometre;
    return QString::asprintf("Only show spots where DX de spotter is closer to you than %0.0f ", shown) + unitLabel();
}

// ---- Following the radio's band ----

void ClusterSpotsDataSource::setFollowBandFilters(std::optional<std::pair<int, QString>> radioBand)
{
    if (!m_state.clusterBandFiltersFollowRadio || !m_host.radioConnected())
        return;
    // When the caller passes a band, the band number and name come from it, and the receive
    // frequency serves only the log text.
    const double megahertz = m_host.currentRxMhz();
    const int band = radioBand ? radioBand->first : m_host.frequencyToBandNumeric(megahertz);
    const QString bandString = radioBand ? radioBand->second : m_host.frequencyToBand(megahertz);
    debugLog(QStringLiteral("setFollowBandFilters:aNotification:[%1] mHz:[%2] band:[%3] bandString:[%4]")
                 .arg(radioBand ? QStringLiteral("YES") : QStringLiteral("NO"))
                 .arg(megahertz)
                 .arg(band)
                 .arg(bandString));
    // Band 0 returns before the boxes are cleared, so the previous band's filter stays in force.
    if (band == 0)
        return;
    m_state.bands.fill(false);
    // The position in the table is the index of the box: band number 9 is the fourth entry, so
    // bands[3] is switched on. A band not listed leaves all boxes off, which is saved without a
    // refilter.
    const auto box = std::find(boxBandNumbers.cbegin(), boxBandNumbers.cend(), band);
    if (box != boxBandNumbers.cend()) {
        m_state.bands[std::distance(boxBandNumbers.cbegin(), box)] = true;
    } else {
        debugLog(QStringLiteral("setFollowBandFilters:mHz:[%1] band:[%2] bandString:[%3] is not in a Ham band")
                     .arg(megahertz)
                     .arg(band)
                     .arg(bandString));
    }
    saveSpotFilterPrefs();
    if (box != boxBandNumbers.cend())
        filterAndSortSpots(false);
}

// ---- The filter job ----

void ClusterSpotsDataSource::setSortOrder(SortOrder order)
{
    // An empty order brings back newest first. A new object is made each time, so jobs already
    // queued keep the order they were given.
    m_sortOrder = std::make_shared<const SortOrder>(order ? std::move(order) : SortOrder(newestFirst));
    sortArrays();
}

void ClusterSpotsDataSource::filterAndSortSpots(bool showBusy)
{
    // Requests during a scrolling pause are dropped, not stored up.
    if (m_scrollingPause)
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // Requests with the busy display always run, while routine ones are skipped when the last
    // refilter is too recent. filterJobFinished ends the busy display, except when shutdown stops
    // the job first.
    if (showBusy)
        emit filterBusy(true);
    else if (now - m_lastFilterUpdate < routineRefilterInterval.count())
        return; // the next request does the work
    m_lastFilterUpdate = now;
    // State and order are captured now, so later changes need a job of their own. The queue is
    // serial, so the list from the latest request is the last one swapped in.
    m_filterQueue->async(
        [this, state = m_published.load(), order = m_sortOrder, showBusy] { runFilterJob(state, order, showBusy); });
}

// On the filter queue. The master list's lock is held while the spots are
// read, as the store writes their status under it; the table's list is
// swapped in afterwards under its own lock, so the two are never held
// together and a reader of either waits only for a swap.
void ClusterSpotsDataSource::runFilterJob(const std::shared_ptr<const SpotFilterState> &state,
                                          const std::shared_ptr<const SortOrder> &order, bool showBusy)
{
    if (m_shuttingDown || m_host.shuttingDown())
        return;
    SpotStoreControl &store = m_host.spotStore();
    const std::optional<SpotsArray> master = store.getFullSpotsArraySnapShot();
    // No copy of a list that holds spots: its lock was not had.
    const bool masterRead = master || store.getFullSpotsArrayCount() == 0;
    // A missing copy with a count of 0 is treated as an empty list and clears the table. A missing
    // copy with a count above 0 means the lock timed out, and the table keeps what it has.
    const std::optional<SpotsArray> shown =
        masterRead ? buildShownList(*state, *order, master.value_or(SpotsArray())) : std::nullopt;
    if (shown)
        swapInShownList(*shown, !state->allSpotsQualify);
    else
        debugLog(QStringLiteral("filterAndSortSpots:_dx_spots_array_lock timed out, the table keeps its list"));
    // Posted after a timeout as well, so that the busy display ends either way.
    onMain([showBusy](ClusterSpotsDataSource &source) { source.filterJobFinished(showBusy); });
}

std::optional<SpotsArray> ClusterSpotsDataSource::buildShownList(const SpotFilterState &state, const SortOrder &order,
                                                                 const SpotsArray &spots)
{
    const SpotFilter filter = filterOf(state);
    SpotsArray shown;
    // The list passed in is already a private copy; the lock protects the fields of the shared
    // spots while the filter and the sort read them.
    const bool read = m_host.spotStore().withSpotsArrayLock(m_deadline, [&] {
        if (state.allSpotsQualify) {
            shown = spots;
        } else {
            shown.reserve(spots.size());
            for (const std::shared_ptr<DXSpotObject> &spot : spots) {
                // Leaving early on shutdown keeps the destructor's wait short. What was gathered
                // so far is still sorted and returned.
                if (m_shuttingDown || m_host.shuttingDown())
                    break;
                if (filter.shouldDisplaySpotInTable(*spot))
                    shown.append(spot);
            }
        }
        // A stable sort keeps spots that compare equal in the order in which the store had them.
        std::stable_sort(shown.begin(), shown.end(),
                         [&order](const std::shared_ptr<DXSpotObject> &a, const std::shared_ptr<DXSpotObject> &b) {
                             return order(*a, *b);
                         });
    });
    if (!read)
        return std::nullopt;
    return shown;
}

void ClusterSpotsDataSource::swapInShownList(SpotsArray spots, bool filtered)
{
    NamedLockGuard guard(m_findLock, "filterAndSortSpots", m_deadline);
    if (guard) {
        // Swapping keeps the lock short: the old list ends up in the parameter and is released
        // after the guard.
        m_findSpots.swap(spots);
        m_rowCount = m_findSpots.size();
    }
    // Without the lock the table keeps its list but still shows it.
    m_dataFromFindArray = filtered || !guard;
}

void ClusterSpotsDataSource::filterJobFinished(bool showBusy)
{
    emit tableReloaded();
    m_host.refreshWatchedCalls();
    if (showBusy)
        emit filterBusy(false);
    // Only refilters with the busy display refresh the panadapter; routine ones leave it alone.
    if (showBusy && !m_shuttingDown && !m_host.shuttingDown())
        m_host.reloadPanadapterSpots();
}

// The table's own list, on the filter queue: the store's order stays.
void ClusterSpotsDataSource::sortArrays()
{
    m_filterQueue->async([this, order = m_sortOrder] {
        if (m_shuttingDown)
            return;
        // Unlike the filter job, this one takes the store's lock while holding m_findLock. Code
        // that already holds the store's lock must therefore not wait for m_findLock, or both
        // sides stall until a deadline passes.
        NamedLockGuard guard(m_findLock, "sortArrays", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("sortArrays:time out trying to sort find_spots_array"));
            return;
        }
        // The spots' time stamps are written under the master list's lock.
        const bool sorted = m_host.spotStore().withSpotsArrayLock(m_deadline, [&] {
            std::stable_sort(
                m_findSpots.begin(), m_findSpots.end(),
                [&order](const std::shared_ptr<DXSpotObject> &a, const std::shared_ptr<DXSpotObject> &b) {
                    return (*order)(*a, *b);
                });
        });
        // Released before logging or posting, so that readers of the table's list wait no longer
        // than the sort itself.
        guard.unlock();
        if (!sorted) {
            debugLog(QStringLiteral("sortArrays:time out trying to sort find_spots_array"));
            return;
        }
        onMain([](ClusterSpotsDataSource &source) { emit source.tableReloaded(); });
    });
}
