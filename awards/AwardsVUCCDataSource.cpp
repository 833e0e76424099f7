/*
 * Serves the grid square award table, whose rows come from the log itself rather than from a list
 * file. A pass counts into a new table and a sort change sorts a copy; both go through publish,
 * which swaps the result into m_table under the host's lock. When the lock is not obtained the old
 * table stays, and a pass then reports no result. The readers for other parts answer from m_table,
 * while the model draws from m_shown, which adoptPublishedRows moves on to the latest table.
 */
#include "awards/AwardsVUCCDataSource.h"

#include "awards/AwardTableModel.h"
#include "awards/AwardsHost.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"

const AwardTableController::Option AwardsVUCCDataSource::checkGridsOption{
    QStringLiteral("awardCheckGridsCheckBox"), QStringLiteral("awards_vucc_check_grids"),
    QStringLiteral("Only From My Location"), QString(), false};
const AwardTableController::Option AwardsVUCCDataSource::vuccOnlyOption{
    QStringLiteral("awardVuccOnlyCheckBox"), QStringLiteral("awards_vucc_only"), QStringLiteral("VUCC Only"),
    QString(), true};

namespace {

// A confirmation outranks a contact: worked 3 and received 1 gives 2, worked 3 and received 0
// gives 1, and neither gives 0.
quint32 vuccStatusOf(const vucc_award &row) { return row.received > 0 ? 2 : row.worked > 0 ? 1 : 0; }

} // namespace

AwardsVUCCDataSource::AwardsVUCCDataSource(AwardsHost &host, QObject *parent)
    : AwardTableController(host,
                           {QStringLiteral("AwardsVUCCDataSource"), QStringLiteral("fillInVUCCStats"),
                            QStringLiteral("dxcc Busy"), 4},
                           AwardWords::vucc(), parent)
{
    m_flags.checkLocation = optionValue(checkGridsOption);
    m_flags.vuccOnly = optionValue(vuccOnlyOption);
    // Runs in this body because a virtual call made during the base constructor would not reach
    // this class's overrides.
    createModel();
    // No list to load: the table can count as soon as the log is open.
    setIdle(true);
}

QList<AwardTableController::Option> AwardsVUCCDataSource::options() const
{
    return {checkGridsOption, vuccOnlyOption};
}

AwardsVUCCDataSource::Flags AwardsVUCCDataSource::flags() const
{
    // The copy made under the mutex lets a pass keep one set of options, even when one is switched
    // while it counts.
    QMutexLocker locker(&m_flagsMutex);
    return m_flags;
}

bool AwardsVUCCDataSource::vuccOnly() const { return flags().vuccOnly; }

void AwardsVUCCDataSource::applyOption(const Option &option, bool on)
{
    QMutexLocker locker(&m_flagsMutex);
    // An option with neither key changes nothing. A pass already counting keeps its own copy, so
    // the new value applies from the next pass.
    if (option.key == checkGridsOption.key)
        m_flags.checkLocation = on;
    else if (option.key == vuccOnlyOption.key)
        m_flags.vuccOnly = on;
}

// The one way into m_table. Readers hold the same lock over several calls, so the swap cannot fall
// between two of their answers.
bool AwardsVUCCDataSource::publish(std::shared_ptr<const VuccTable> table, const char *method)
{
    NamedLock *lock = host().vuccLock();
    // A host without a lock gets the table stored directly, which counts as success.
    if (!lock) {
        m_table.store(std::move(table));
        return true;
    }
    NamedLockGuard guard(*lock, method);
    // Lock not obtained: the new table is dropped and m_table stays as it was.
    if (!guard)
        return false;
    m_table.store(std::move(table));
    return true;
}

// ---- The pass ----

std::optional<AwardTableController::PassResult> AwardsVUCCDataSource::countLog(
    const std::optional<QSOList> &snapshot, const AwardSearch &search)
{
    const Flags options = flags();
    VuccCounting::Inputs inputs;
    inputs.search = search;
    inputs.sort = options.sort;
    inputs.vuccOnly = options.vuccOnly;
    if (options.checkLocation)
        inputs.stationLatitudeLongitude = std::make_pair(host().stationLatitude(), host().stationLongitude());
    inputs.cutShort = [this] { return passCutShort(); };
    VuccCounting::Result counted = VuccCounting::count(snapshot ? &*snapshot : nullptr, inputs);
    PassResult result;
    result.hadQsos = counted.hadQsos;
    result.cutShort = counted.cutShort;
    // Follows the options copied at the start of the pass, not a switch made during the count.
    result.gainsAllowed = options.vuccOnly;
    // Worked is the number of rows, one for each square, not the sum of their contacts. Both
    // totals are read before the table is moved out below.
    const int worked = int(counted.table.rows.size());
    const int confirmed = counted.table.unitsConfirmed;
    result.totals = {worked, confirmed};
    result.totalsText = QStringLiteral("%1 unique grid squares worked, %2 confirmed.").arg(worked).arg(confirmed);
    // Pads to at least three digits: 85 worked and 7 confirmed gives "VUCC: 085/007", while 1234
    // is printed in full.
    result.summaryText = QStringLiteral("VUCC: %1/%2")
                             .arg(worked, 3, 10, QLatin1Char('0'))
                             .arg(confirmed, 3, 10, QLatin1Char('0'));
    if (!publish(std::make_shared<const VuccTable>(std::move(counted.table)), "fillInVUCCStats")) {
        // The rows keep their previous content.
        logLine(QStringLiteral("vucc_lock timed out"));
        return std::nullopt;
    }
    return result;
}

// The 2D map reads these rows too, so it has to be drawn again after a new count.
void AwardsVUCCDataSource::afterPassShown() { host().redrawMap(); }

// ---- Readers ----

QList<VuccAward> AwardsVUCCDataSource::vucc_award_array() const
{
    // One load serves the whole loop, so the answer comes from a single table even if another is
    // published meanwhile.
    const std::shared_ptr<const VuccTable> table = m_table.load();
    QList<VuccAward> awards;
    awards.reserve(table->rows.size());
    for (const vucc_award &row : table->rows)
        awards.append({row.grid, vuccStatusOf(row)});
    return awards;
}

QHash<QString, quint32> AwardsVUCCDataSource::vucc_award_dictionary() const
{
    const std::shared_ptr<const VuccTable> table = m_table.load();
    QHash<QString, quint32> statuses;
    statuses.reserve(table->rows.size());
    for (const vucc_award &row : table->rows)
        statuses.insert(row.grid, vuccStatusOf(row));
    return statuses;
}

std::optional<VuccGridAward> AwardsVUCCDataSource::vuccSquare(const QString &square) const
{
    // Held until the return, because row points into this table; the values are copied out before
    // it is let go.
    const std::shared_ptr<const VuccTable> table = m_table.load();
    // Shortens a longer locator to its square and ignores case: "fn31pr" is looked up as "FN31". A
    // text under four characters is looked up as it is and not padded.
    const vucc_award *row = table->find(square.left(4).toUpper());
    if (!row)
        return std::nullopt;
    return VuccGridAward{row->worked, row->received, row->bands_worked, row->bands_confirmed};
}

// ---- The table ----

QList<AwardColumn> AwardsVUCCDataSource::columns() const
{
    // Each identifier needs its branch in objectValue, or the column stays empty.
    return {{QStringLiteral("grid"), QStringLiteral("Grid"), QString()},
            {QStringLiteral("worked"), QStringLiteral("Worked"), QString()},
            {QStringLiteral("sent"), QStringLiteral("Sent"), QString()},
            {QStringLiteral("received"), QStringLiteral("Received"), QString()},
            {QStringLiteral("bands_worked"), QStringLiteral("Bands Worked"), QString()},
            {QStringLiteral("bands_confirmed"), QStringLiteral("Bands Confirmed"), QString()},
            {QStringLiteral("confirmed_by"), QStringLiteral("Confirmed By"), QString()},
            {QStringLiteral("calls"), QStringLiteral("Calls"), QString()}};
}

int AwardsVUCCDataSource::shownRowCount() const { return int(m_shown->rows.size()); }

// The shown rows change here and nowhere else, so a pass that publishes does not shift row numbers
// under the model.
void AwardsVUCCDataSource::adoptPublishedRows() { m_shown = m_table.load(); }

QString AwardsVUCCDataSource::objectValue(const QString &identifier, int rowIndex) const
{
    if (rowIndex < 0 || rowIndex >= shownRowCount())
        return {};
    const vucc_award &row = m_shown->rows.at(rowIndex);
    if (identifier == QLatin1String("grid"))
        return row.grid;
    if (identifier == QLatin1String("worked"))
        return QString::number(row.worked);
    if (identifier == QLatin1String("sent"))
        return QString::number(row.sent);
    if (identifier == QLatin1String("received"))
        return QString::number(row.received);
    if (identifier == QLatin1String("calls"))
        return VuccCounting::callsText(row);
    if (identifier == QLatin1String("bands_worked"))
        return row.bands_worked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.bands_confirmed;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    return {};
}

void AwardsVUCCDataSource::sortDescriptorsDidChange(const QString &identifier, bool ascending)
{
    // A sort change takes effect only between passes.
    if (!idle())
        return;
    {
        QMutexLocker locker(&m_flagsMutex);
        // Kept even if the swap below fails, so the next pass sorts in this order anyway.
        m_flags.sort = {identifier, ascending};
    }
    // A published table is shared with its readers and must not change, so the sort works on a
    // copy.
    auto sorted = std::make_shared<VuccTable>(*m_table.load());
    VuccCounting::sort(*sorted, {identifier, ascending});
    // Sorted aside; the lock is held only for the swap.
    if (!publish(std::move(sorted), "sortDescriptorsDidChange"))
        return;
    model().reload();
}

QSet<QString> AwardsVUCCDataSource::callsOfShownRow(int row) const
{
    if (row < 0 || row >= shownRowCount())
        return {};
    const QStringList &calls = m_shown->rows.at(row).calls;
    // The row keeps its calls as a list; the set drops any repeats.
    return QSet<QString>(calls.cbegin(), calls.cend());
}

QStringList AwardsVUCCDataSource::keyColumns() const { return {QStringLiteral("grid")}; }

// Gives received before sent, the reverse of the column order, and expects a row below
// shownRowCount().
std::pair<int, int> AwardsVUCCDataSource::receivedAndSentOfShownRow(int row) const
{
    const vucc_award &grid = m_shown->rows.at(row);
    return {grid.received, grid.sent};
}
