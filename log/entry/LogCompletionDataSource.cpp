/*
 * Table model of the logged contacts that match a call, with texts for the SKCC number, the band,
 * the elapsed times and the contact rate. refreshSnapshot() copies the log into entries on a
 * serial queue and passes them to the main queue, where setSnapshot() keeps them and callChanged()
 * filters them into m_qsoArray, the rows the table shows. A timer that runs only while the window
 * is visible renews the texts. The start date, band and switches that steer the filter are kept in
 * the settings.
 */
#include "log/entry/LogCompletionDataSource.h"

#include "core/DateTimeHelpers.h"
#include "core/DispatchTimers.h"
#include "core/TextWildcards.h"
#include "log/entry/CompletionSettings.h"
#include "log/entry/LogCompletionHost.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {

constexpr int helperColumns = 6;
// The position here is the column number that sortList(), data() and headerData() switch on, so a
// new or moved column has to change in all of them.
const char *const helperColumnIds[helperColumns] = {"call", "band", "mode", "utc", "srx_numeric", "stx_numeric"};
const char *const helperColumnTips[helperColumns] = {
    "Station worked call sign", "Band staion worked on", "Mode station worked on", "Time QSO started UTC",
    "Numeric contest exchange received", "Numeric contest exchange sent"};

} // namespace

// The setting stores a position in this list, so inserting or reordering titles changes what a
// stored value selects. Titles such as "20M" are compared directly with a contact's band and must
// be spelled the same way.
QStringList LogCompletionDataSource::bandTitles()
{
    return {QStringLiteral("Any Band"), QStringLiteral("Current Band"), QStringLiteral("160M"),
            QStringLiteral("80M"),      QStringLiteral("60M"),          QStringLiteral("40M"),
            QStringLiteral("30M"),      QStringLiteral("20M"),          QStringLiteral("17M"),
            QStringLiteral("15M"),      QStringLiteral("12M"),          QStringLiteral("10M"),
            QStringLiteral("6M"),       QStringLiteral("2M"),           QStringLiteral("70CM")};
}

LogCompletionDataSource::LogCompletionDataSource(LogCompletionHost &host, CompletionSettings &settings,
                                                 QObject *parent)
    : QAbstractTableModel(parent)
    , m_host(host)
    , m_settings(settings)
    , m_snapshotQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_contest_helper_queue")))
{
    const QString stored = settings.contestHelperDate.value();
    m_startDate = QDateTime::fromString(stored, Qt::ISODate);
    // A missing or unreadable date becomes the start of 1970, which lets every contact since then
    // through.
    if (!m_startDate.isValid())
        m_startDate = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    m_startDate = m_startDate.toUTC();
}

LogCompletionDataSource::~LogCompletionDataSource()
{
    if (m_timer)
        m_timer->cancel();
    // Blocks waiting on the main queue hold a weak pointer to this, so from here on they return
    // before touching the object.
    m_alive.reset();
    // A snapshot being taken ends before the host it asks may go.
    m_snapshotQueue->sync([] {});
}

LogCompletionDataSource::Snapshot LogCompletionDataSource::makeSnapshot(const QSOList &log)
{
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(size_t(log.size()));
    // Copies the values that filtering and sorting need, so later passes read the entries and not
    // the records. The record goes along for safeQSO(); null records are skipped.
    for (const QSORecord &qso : log) {
        if (qso)
            entries->push_back({qso->call(), qso->band_rx(), qso->qso_start().toMSecsSinceEpoch(), qso->mode(),
                                qso->srx_numeric(), qso->stx_numeric(), qso});
    }
    return entries;
}

void LogCompletionDataSource::refreshSnapshot()
{
    // One snapshot at a time; a change meanwhile takes one more afterwards.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    std::weak_ptr<int> alive = m_alive;
    // This block uses m_host without testing alive, which holds because the destructor waits for
    // the serial queue.
    m_snapshotQueue->async([this, alive] {
        const std::optional<QSOList> log = m_host.fullLogSnapshot();
        Snapshot snapshot = makeSnapshot(log.value_or(QSOList()));
        DispatchQueue::main()->async([this, alive, snapshot] {
            if (!alive.lock())
                return;
            // Cleared before the repeat below; otherwise refreshSnapshot() would only set
            // m_refreshAgain again and start nothing.
            m_refreshing = false;
            setSnapshot(snapshot);
            if (m_refreshAgain) {
                m_refreshAgain = false;
                refreshSnapshot();
            }
        });
    });
}

void LogCompletionDataSource::setSnapshot(Snapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    callChanged(m_callText);
}

void LogCompletionDataSource::setWindowVisible(bool visible)
{
    m_windowVisible = visible;
    // The timer's existence also tells whether the window was already visible, so a repeated call
    // with the same value starts neither a second timer nor another snapshot.
    if (visible && !m_timer) {
        std::weak_ptr<int> alive = m_alive;
        m_timer = qb_create_dispatch_timer(1'000'000'000ULL, 100'000'000ULL, DispatchQueue::main(), [this, alive] {
            if (alive.lock())
                contestHelperTimer();
        });
        refreshSnapshot();
    } else if (!visible && m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

// The start time is inclusive. With the title "20M" and a start of 1000, a matching call on 20M at
// 1000 qualifies, while one at 999 or on 40M does not.
bool LogCompletionDataSource::qsoQualifies(const Entry &entry, const QString &pattern, qint64 startMSecs,
                                           int bandIndex, const QString &bandTitle, const QString &currentBand)
{
    if (entry.call.isEmpty() || !TextWildcards::hasPrefixWildCard(entry.call, pattern))
        return false;
    const bool bandOk = bandIndex == anyBandItem || (bandIndex == currentBandItem && entry.band == currentBand)
        || entry.band == bandTitle;
    return bandOk && entry.startMSecs >= startMSecs;
}

void LogCompletionDataSource::callChanged(const QString &text)
{
    // With a hidden window, fewer than two characters or the display off, the rows and the SKCC
    // text stay as they were.
    if (!m_windowVisible || text.size() < 2 || !displayOn())
        return;
    if (m_snapshot && !m_snapshot->empty()) {
        const QString pattern = text.toUpper();
        const qint64 start = m_startDate.toMSecsSinceEpoch();
        const int index = bandIndex();
        const QString title = bandTitles().value(index);
        // Read once before the loop, so that all entries are measured against the same band.
        m_currentBand = m_host.currentBand();
        beginResetModel();
        m_qsoArray.clear();
        for (const Entry &entry : *m_snapshot) {
            if (qsoQualifies(entry, pattern, start, index, title, m_currentBand))
                m_qsoArray.push_back(entry);
        }
        // Sorting inside the reset lets views see only the finished list.
        sortList();
        endResetModel();
    }
    const std::optional<QString> skcc = m_host.skccNumber(text);
    m_skccText = skcc ? QStringLiteral("SKCC %1").arg(*skcc) : QStringLiteral("SKCC");
    emit displayChanged();
}

// Hours appear only when there are some: 125 seconds give "02:05", 3725 give "01:02:05".
QString LogCompletionDataSource::elapsedText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const int minutes = int((seconds % 3600) / 60);
    const int secs = int(seconds % 60);
    if (hours != 0)
        return QString::asprintf("%02lld:%02d:%02d", static_cast<long long>(hours), minutes, secs);
    return QString::asprintf("%02d:%02d", minutes, secs);
}

void LogCompletionDataSource::contestHelperTimer()
{
    if (!m_windowVisible)
        return;
    m_bandText = m_host.currentBand();
    const QDateTime lastQSO = m_host.lastQSO();
    const QDateTime lastBandChange = m_host.lastBandChange();
    // Until both times are known, only the band text is renewed.
    if (lastQSO.isValid() && lastBandChange.isValid()) {
        const QDateTime now = Clock::nowUtc();
        // A time ahead of the clock counts as zero, so no negative duration is shown.
        const qint64 sinceQSO = std::max<qint64>(0, lastQSO.secsTo(now));
        const qint64 sinceBand = std::max<qint64>(0, lastBandChange.secsTo(now));
        m_lastQSOText = elapsedText(sinceQSO);
        m_lastBandChangeText = elapsedText(sinceBand);
        m_rateText = QString::asprintf("%03.1f", m_host.qsosPerMinute());
        // The first second after a band change (and every whole hour after
        // it) the list follows the new band.
        if (sinceBand % 3600 == 0)
            callChanged(m_callText);
    }
    emit displayChanged();
}

void LogCompletionDataSource::clusterSpot(const QString &call)
{
    if (!clusterOn())
        return;
    // Kept because the timer, a new snapshot and changed preferences filter again with this text.
    m_callText = call.toUpper();
    callChanged(m_callText);
    emit displayChanged();
}

void LogCompletionDataSource::dupesPrefsChanged(bool displayOn, const QDateTime &start, int bandIndex)
{
    m_settings.contestHelperDisplayQso.set(displayOn ? 1 : 0);
    // An invalid date leaves the previous start and its setting in place.
    if (start.isValid()) {
        m_startDate = start.toUTC();
        m_settings.contestHelperDate.set(m_startDate.toString(Qt::ISODate));
    }
    m_settings.contestHelperBand.set(std::clamp(bandIndex, 0, int(bandTitles().size()) - 1));
    callChanged(m_callText);
    // callChanged() returns early when the display has just been switched off, yet rowCount() then
    // drops to 0, so views need this reset of their own.
    beginResetModel();
    endResetModel();
}

void LogCompletionDataSource::nowButtonPushed()
{
    // Contacts started before this moment no longer qualify.
    m_startDate = Clock::nowUtc();
    m_settings.contestHelperDate.set(m_startDate.toString(Qt::ISODate));
    callChanged(m_callText);
    emit displayChanged();
}

void LogCompletionDataSource::clusterButtonChanged(bool on)
{
    m_settings.contestHelperClusterButton.set(on ? 1 : 0);
    m_settings.contestHelperDate.set(m_startDate.toString(Qt::ISODate));
}

bool LogCompletionDataSource::displayOn() const { return m_settings.contestHelperDisplayQso.value() != 0; }
bool LogCompletionDataSource::clusterOn() const { return m_settings.contestHelperClusterButton.value() != 0; }
int LogCompletionDataSource::bandIndex() const
{
    // Clamped on reading as well, since the stored value may be out of range: with 15 titles, 40
    // becomes 14.
    return std::clamp(m_settings.contestHelperBand.value(), 0, int(bandTitles().size()) - 1);
}

QSORecord LogCompletionDataSource::safeQSO(int row) const
{
    // The selected row may lie beyond a list that has since become shorter; the null result makes
    // doubleClick() do nothing.
    if (row < 0 || size_t(row) >= m_qsoArray.size())
        return nullptr;
    return m_qsoArray[size_t(row)].qso;
}

void LogCompletionDataSource::doubleClick()
{
    if (const QSORecord qso = safeQSO(m_selectedRow))
        m_host.showContactOnPanel(qso);
}

void LogCompletionDataSource::sortList()
{
    // Reorders the rows without telling the views, so callers wrap it in a model reset. The stable
    // sort keeps rows with equal keys in their previous order.
    const int column = m_sortColumn;
    auto key = [column](const Entry &entry) -> QVariant {
        switch (column) {
        case 1: return entry.band;
        case 2: return entry.mode;
        // Times sort by their milliseconds, not by the text shown.
        case 3: return entry.startMSecs;
        case 4: return entry.srx;
        case 5: return entry.stx;
        default: return entry.call;
        }
    };
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    if (column == 0) {
        std::stable_sort(m_qsoArray.begin(), m_qsoArray.end(), [ascending](const Entry &a, const Entry &b) {
            return ascending ? a.call < b.call : b.call < a.call;
        });
        return;
    }
    std::stable_sort(m_qsoArray.begin(), m_qsoArray.end(), [&](const Entry &a, const Entry &b) {
        const auto order = QVariant::compare(key(a), key(b));
        // Descending order asks for Greater, not for "not Less": equal keys must compare false
        // both ways, as std::stable_sort requires.
        return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
    });
}

void LogCompletionDataSource::sort(int column, Qt::SortOrder order)
{
    // Qt uses column -1 for "no sorting"; here it becomes 0, the call column.
    m_sortColumn = std::clamp(column, 0, helperColumns - 1);
    m_sortOrder = order;
    beginResetModel();
    sortList();
    endResetModel();
}

QString LogCompletionDataSource::columnIdentifier(int column)
{
    return column >= 0 && column < helperColumns ? QLatin1String(helperColumnIds[column]) : QString();
}

int LogCompletionDataSource::rowCount(const QModelIndex &parent) const
{
    // Switching the display off hides the rows but keeps m_qsoArray. A valid parent has no rows,
    // since the table is flat.
    return parent.isValid() || !displayOn() ? 0 : int(m_qsoArray.size());
}

int LogCompletionDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : helperColumns;
}

QVariant LogCompletionDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_qsoArray.size())
        return {};
    const int column = index.column();
    if (role == Qt::ToolTipRole)
        return column >= 0 && column < helperColumns ? QString::fromLatin1(helperColumnTips[column]) : QString();
    if (role != Qt::DisplayRole)
        return {};
    const Entry &entry = m_qsoArray[size_t(index.row())];
    switch (column) {
    case 0: return entry.call;
    case 1: return entry.band;
    case 2: return entry.mode;
    // The entry holds milliseconds since 1970, turned back into a UTC time for display.
    case 3: return DateTimeHelpers::adifDateSeconds(QDateTime::fromMSecsSinceEpoch(entry.startMSecs, QTimeZone::utc()));
    case 4: return QString::number(entry.srx);
    case 5: return QString::number(entry.stx);
    default: return {};
    }
}

QVariant LogCompletionDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[helperColumns] = {"Call", "Band", "Mode", "UTC", "Rcvd #", "Sent #"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < helperColumns)
        return QString::fromLatin1(titles[section]);
    // Other roles and the row headers get Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}
